#!/usr/bin/env python3
"""Writes MusE's song for the smoke check and drives MusE's GUI through it
(tools/muse/smoke.sh starts the X server, openbox, JACK and MusE and runs
this).

    smoke.py song FOLDER             the song (smoke.med) and its test file
    smoke.py run CASE FOLDER OUT     one case on $DISPLAY, MusE already started

The song has one wave track, "Tones", playing the test file of
tools/jack/jackaudio.py, with the plug-in (MusE's native VST, the VST2) in
the first slot of its effect rack, routed to the output "Out 1". MusE 4.1
offers no program list for an effect in a rack (its slot's menu has
Change, Move, Remove, Bypass, the generic and the native GUI and Save
Preset, a preset file of MusE's own; programs are offered for synths), so
the programs are stepped with the editor's own preset stepper, and MusE's
view of the parameters is its generic GUI of the plug-in.

`run` waits for MusE's main window and its JACK ports, then as a user
would, each step waiting for the windows' state first (a bound of
MUSE_SMOKE_PATIENCE seconds, 60 by default, that only tells a hang from
slow work):
  1. plays the song from its start and records MusE's output "Out 1" with
     jack_rec for RECORD_SECONDS: the mid must come through and the side at
     30 Hz be cut (the plug-in processes the audio);
  2. opens MusE's generic GUI of the plug-in and its native GUI (the
     editor) from the rack slot's menu, waits until the editor has drawn,
     steps twice to the next program and twice back with the editor's
     preset stepper (the generic GUI must follow each step and show its
     first view again at the end) and closes the editor with openbox's
     close request;
  3. in the case "editor-open", opens the editor again and leaves it open
     while the transport rolls;
  4. saves the song (ctrl+s) and closes MusE's main window with openbox's
     close request, which ends MusE.
The shell script then waits for MusE's end and judges it. Each step prints
a line with the time; screenshots go to OUT as <case>-<step>.png. Exit
status 1 when a step failed.
"""

import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "x11"))
sys.path.insert(0, str(HERE.parent / "jack"))
from xwindows import Failed, Pilot, XDisplay, act  # noqa: E402
from brackwater_editor import drawn, editor_inside, step_programs_seen  # noqa: E402
import jackaudio  # noqa: E402

PATIENCE = float(os.environ.get("MUSE_SMOKE_PATIENCE", "60"))
RATE = 48000
RECORD_SECONDS = 3
PORTS = ["MusE:Out 1-0", "MusE:Out 1-1"]

# Places inside MusE's main window, from its top left corner, for MusE
# 4.1's layout at the default font on a fresh configuration: the first slot
# of the effect rack in the arranger's strip of the selected track, and the
# items of the slot's menu from the menu's top left corner.
RACK_SLOT = (32, 198)
MENU_GENERIC_GUI, MENU_NATIVE_GUI = (60, 129), (60, 152)
GENERIC_PARAMETERS = (0, 30)   # the generic GUI's parameters start here and fill it


def song(folder):
    folder = Path(folder)
    jackaudio.write_tones(folder / "tones.wav", RATE)
    length = jackaudio.TONES_SECONDS * RATE
    (folder / "smoke.med").write_text("""<?xml version="1.0"?>
<muse version="3.3">
  <song>
    <info></info>
    <showinfo>0</showinfo>
    <automation>1</automation>
    <cpos>0</cpos>
    <rpos>0</rpos>
    <lpos>0</lpos>
    <master>1</master>
    <loop>0</loop>
    <punchin>0</punchin>
    <punchout>0</punchout>
    <record>0</record>
    <solo>0</solo>
    <type>1</type>
    <recmode>0</recmode>
    <cycle>0</cycle>
    <click>0</click>
    <quantize>0</quantize>
    <len>230400</len>
    <follow>1</follow>
    <sampleRate>%(rate)d</sampleRate>
    <AudioOutput>
      <name>Out 1</name>
      <channels>2</channels>
      </AudioOutput>
    <wavetrack>
      <name>Tones</name>
      <channels>2</channels>
      <selected>1</selected>
      <plugin file="KVL Brackwater" label="KVL Brackwater" channel="2">
        </plugin>
      <part>
        <name>tones</name>
        <poslen sample="0" len="%(length)d" />
        <event>
          <poslen sample="0" len="%(length)d" />
          <frame>0</frame>
          <file>tones.wav</file>
          </event>
        </part>
      </wavetrack>
    <Route>
      <source track="1"/>
      <dest track="0"/>
      </Route>
    </song>
  </muse>
""" % {"rate": RATE, "length": length})


class MusE:
    """MusE's windows as a user sees them."""

    def __init__(self, pilot):
        self.pilot = pilot
        self.x = pilot.x

    def named(self, test):
        return [w for w in self.x.clients() if test(self.x.name(w)) and self.x.viewable(w)]

    def main(self):
        found = self.named(lambda name: name.startswith("MusE Project: smoke"))
        return found[0] if found else None

    def editor(self):
        found = [w for w in self.named(lambda name: name == "Tones:KVL Brackwater — MusE")
                 if editor_inside(self.x, w)]
        return found[0] if found else None

    def generic(self):
        found = self.named(lambda name: name.startswith("Tones: KVL Brackwater") and name.endswith("— MusE"))
        return found[0] if found else None

    def rack_menu(self, item, what):
        """Picks an item of the rack slot's menu."""
        main = self.main()
        act("xdotool", "windowactivate", "--sync", str(main))
        slot = self.pilot.at(main, RACK_SLOT)
        self.pilot.need(self.x.pointer_free, "free pointer to open the rack slot's menu")
        self.pilot.need(lambda: self.x.window_at(slot) == main, "the rack slot in the front")
        self.pilot.move_to(slot)
        before = set(self.x.stacking())
        act("xdotool", "click", "3")
        # The menu is a window of MusE's own over the main one, opened where the pointer is.
        menu = self.pilot.need(lambda: self.pilot.popup_over(before), "the rack slot's menu")
        self.pilot.settled(menu, "the rack slot's menu")
        place = self.x.rectangle(menu)
        self.pilot.move_to((place[0] + item[0], place[1] + item[1]))
        act("xdotool", "click", "1")
        self.pilot.last_click = time.monotonic()
        self.pilot.need(lambda: not self.x.viewable(menu), "the menu closed after %s" % what)

    def open_editor(self):
        self.rack_menu(MENU_NATIVE_GUI, "Show Native GUI")
        editor = self.pilot.shown(self.editor, "the plug-in's editor (MusE's native GUI)")
        self.pilot.settled(editor, "the editor")
        self.pilot.need(lambda: drawn(self.x, editor), "the editor drawn")
        return editor

    def open_generic(self):
        self.rack_menu(MENU_GENERIC_GUI, "Show Generic GUI")
        generic = self.pilot.shown(self.generic, "MusE's generic GUI of the plug-in")
        self.pilot.settled(generic, "the generic GUI")
        return generic



def run(case, folder, out):
    x = XDisplay()
    pilot = Pilot(x, out, case, PATIENCE)
    step = pilot.step
    m = MusE(pilot)
    environment = dict(os.environ)

    main = pilot.shown(m.main, "MusE's main window")
    pilot.settled(main, "MusE's main window")
    pilot.need(lambda: jackaudio.ports_listed(PORTS, environment), "MusE's output ports on JACK")
    pilot.shot("start")

    def play_and_record():
        heard = jackaudio.play_and_record(pilot, lambda: pilot.keys(m.main(), "space"), PORTS, RECORD_SECONDS,
                                          Path(folder) / "out1.wav", environment)
        if heard is None:
            raise Failed("jack_rec recorded nothing")
        pilot.say("output Out 1: " + heard["say"])
        if not heard["ok"]:
            raise Failed("the output is not the plug-in's: " + heard["say"])

    step("play the song and record the output", play_and_record)

    def editor_and_programs():
        generic = m.open_generic()
        first = pilot.steady_digest(generic, GENERIC_PARAMETERS, "MusE's view of the parameters")
        pilot.shot("generic-first")
        editor = m.open_editor()
        pilot.shot("editor")
        step_programs_seen(pilot, editor, generic, GENERIC_PARAMETERS, first, "MusE's view of the parameters")
        pilot.say("programs stepped in the editor (next, next, previous, previous): MusE's view followed each step")
        act("wmctrl", "-i", "-c", "0x%x" % editor)
        pilot.need(lambda: not x.viewable(editor), "the editor closed")
        pilot.say("editor opened, drawn and closed")

    step("open the editor, step programs in it and close it", editor_and_programs)

    if case == "editor-open":
        def editor_open():
            m.open_editor()
            pilot.keys(m.main(), "space")
            editor = pilot.need(m.editor, "the editor still open")
            act("xdotool", "windowactivate", "--sync", str(editor))
            pilot.shot("editor-open")
            pilot.say("editor open, the transport rolling")

        step("open the editor for the end", editor_open)

    step("save and quit", lambda: pilot.save_and_close(m.main, "song", "unsaved"))
    return pilot.verdict()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "song":
        song(sys.argv[2])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "run":
        return run(sys.argv[2], sys.argv[3], sys.argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
