#!/usr/bin/env python3
"""The plug-in's editor inside a host's window, for the smoke checks of
hosts (tools/qtractor/smoke.py, tools/muse/smoke.py): where it is, whether
it has drawn, and its preset stepper, which a user clicks to step through
the programs from the editor itself, with the host's view of the parameters
following each step.
"""

import time

from xwindows import act

# The X server hands each client ids under a base of its own (Xvfb's default
# of 256 clients leaves 21 bits of each id to the client): the editor is a
# window of the plug-in's own connection inside the host's window.
CLIENT_BITS = 0x1FFFFF
# The halves of the stepper right of the preset's name in the editor's
# toolbar, from the editor's top left corner, at the editor's default size.
PRESET_PREVIOUS, PRESET_NEXT = (292, 8), (292, 20)


def editor_inside(x, window):
    """The outermost window inside a host's window that another client made, or None."""
    base = window & ~CLIENT_BITS
    for inner in x.descendants(window):
        if inner & ~CLIENT_BITS != base:
            return inner
    return None


def drawn(x, window):
    """True once a window shows more than a few colours (the editor has drawn)."""
    rectangle = x.rectangle(window)
    at = x.pixels(rectangle) if rectangle else None
    if at is None:
        return False
    colours = {at(px, py) for px in range(rectangle[0], rectangle[0] + rectangle[2], 7)
               for py in range(rectangle[1], rectangle[1] + rectangle[3], 7)}
    return len(colours) > 20


def step_preset(pilot, host_window, which):
    """Clicks the editor's stepper (PRESET_NEXT or PRESET_PREVIOUS), the host's
    window holding the editor brought to the front first."""
    act("xdotool", "windowactivate", "--sync", str(host_window))
    editor = pilot.need(lambda: editor_inside(pilot.x, host_window), "the editor inside 0x%x" % host_window)
    rectangle = pilot.need(lambda: pilot.x.rectangle(editor), "the editor's place")
    pilot.click((rectangle[0] + which[0], rectangle[1] + which[1]), host_window,
                "the editor's preset stepper")
    # The pointer leaves the stepper, so that what the editor shows under it settles.
    time.sleep(0.2)
    act("xdotool", "mousemove", str(rectangle[0] + rectangle[2] // 2), str(rectangle[1] + rectangle[3] - 5))


def step_programs_seen(pilot, host_window, view, offset, first, seen_as):
    """Steps twice to the next program and twice back with the editor's stepper in the
    host's window; after each step the host's view of the parameters (the window `view`
    from `offset` to its bottom right corner, brought to the front to be seen) must change,
    and at the end show again what it first showed (`first`, its steady digest). `seen_as`
    names the view in what is waited for; each step's screen is kept."""
    x = pilot.x
    previous = first
    for n, which in enumerate((PRESET_NEXT, PRESET_NEXT, PRESET_PREVIOUS, PRESET_PREVIOUS)):
        step_preset(pilot, host_window, which)
        act("xdotool", "windowactivate", "--sync", str(view))
        if n == 3:
            pilot.need(lambda: x.area_digest(view, offset) == first,
                       seen_as + " as it first was, back at the first program")
        else:
            pilot.need(lambda: x.area_digest(view, offset) not in (previous, None),
                       seen_as + " changed by the editor's preset stepper")
        previous = pilot.steady_digest(view, offset, seen_as)
        pilot.shot("editor-step-%d" % (n + 1))
