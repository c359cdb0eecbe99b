#pragma once

// A bare virtual X server has no window manager, so the window-manager atoms
// that JUCE looks up with "only if exists" are missing and its property calls
// fail with BadAtom. Interning them up front makes the server look like a
// desktop session. Does nothing when no display is set.
void primeXServerAtoms();
