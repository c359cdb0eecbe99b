#pragma once

#include <atomic>

// The two process-wide options of the AAX host binding, kept as settings in
// the section "on_load". The processor base reads them when the AAX wrapper
// constructs it (the other deliverables only keep the settings present); the
// binding reads them when it registers an instance's parameters and when it
// describes the plug-in, so a changed setting counts for instances created
// afterwards.
//
// Threads: written by processor construction and read by the binding, both on
// the host's message thread; atomic because hosts may build instances on
// other threads too.

// "AAX_stepped_force_old_behavior": every parameter is reported as continuous.
inline std::atomic<bool> aaxForceOldStepMode { false };

// "AAX_useLegacyPluginID": each component is also described under the
// processor's own plug-in IDs when they differ from JUCE's default ones.
inline std::atomic<bool> aaxUseLegacyPluginID { false };
