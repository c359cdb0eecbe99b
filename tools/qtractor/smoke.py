#!/usr/bin/env python3
"""Writes Qtractor's session for the smoke check and drives Qtractor's GUI
through it (tools/qtractor/smoke.sh starts the X server, openbox, JACK and
Qtractor and runs this).

    smoke.py session FOLDER PLUGIN       the session (smoke.qtr) and its test file
    smoke.py run CASE FOLDER OUT         one case on $DISPLAY, Qtractor already started

The session has two tracks, each with the plug-in (VST2) inserted: "Tones",
an audio track playing the test file of tools/jack/jackaudio.py, and
"Programs", a MIDI track. Qtractor 0.9.31 lists no VST2 program in a
plug-in's preset list (only "(default)" and presets of its own); it lists
the programs of the plug-ins on a MIDI track as that track's instrument,
bank and program, and a program picked there is handed to the plug-in
(effSetProgram) and its parameters read back into Qtractor's view. So the
programs are picked there.

`run` waits for Qtractor's main window and its JACK ports, then as a user
would, each step waiting for the windows' state first (a bound of
QTRACTOR_SMOKE_PATIENCE seconds, 60 by default, that only tells a hang from
slow work):
  1. plays the session from its start and records Qtractor's master output
     with jack_rec for RECORD_SECONDS: the mid must come through and the
     side at 30 Hz be cut (the plug-in processes the audio);
  2. opens the plug-in's form (its parameters as Qtractor shows them) of the
     "Tones" track with a double click on the plug-in in the track list, its
     editor with the form's Edit button, waits until the editor has drawn,
     steps twice to the next program and twice back with the editor's own
     preset stepper (the form must follow each step, and show its first
     view again at the end) and closes the editor with openbox's close
     request (Qtractor ends the editor);
  3. opens the form of the "Programs" track's plug-in and picks PICKS in
     turn in the track's properties (instrument, bank and program lists,
     with the keyboard as a user would): Qtractor's view of the parameters
     must change with each pick, and show the first view again once
     "Default" is picked again (Qtractor hands the program to the plug-in
     from its audio thread and tells no open form: the form is opened
     again until it shows the change, within the bound); in the case
     "editor-open" the plug-in's editor of that track is open meanwhile;
  4. in the case "editor-open", opens both editors again and leaves them
     open while the transport rolls;
  5. saves the session (ctrl+s) and closes Qtractor's main window with
     openbox's close request, which ends Qtractor.
The shell script then waits for Qtractor's end and judges it. Each step
prints a line with the time; screenshots go to OUT as <case>-<step>.png.
Exit status 1 when a step failed.
"""

import os
import sys
import time
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "x11"))
sys.path.insert(0, str(HERE.parent / "jack"))
from xwindows import Failed, Pilot, XDisplay, act  # noqa: E402
from brackwater_editor import drawn, editor_inside, step_programs_seen  # noqa: E402
import jackaudio  # noqa: E402

PATIENCE = float(os.environ.get("QTRACTOR_SMOKE_PATIENCE", "60"))
RATE = 48000
RECORD_SECONDS = 3
# (program index, name as the program list shows it): the view of the first
# is the view the form opened with.
PICKS = [(2, "Sharp Center"), (5, "Morning Coffee (Linear Phase)"), (0, "Default")]
# Places inside Qtractor's windows, from their top left corner, for
# Qtractor 0.9.31's layouts at the default font on a fresh configuration:
# the track list's rows (name, plug-in list), the form's Edit button, the
# track properties' instrument, bank and program lists.
TRACK_NAME = {"Tones": (57, 133), "Programs": (57, 229)}
TRACK_PLUGIN = {"Tones": (184, 179), "Programs": (184, 275)}
FORM_EDIT = (498, 14)
FORM_PARAMETERS = (10, 60)   # the parameters' area starts here and fills the form
TRACK_INSTRUMENT, TRACK_BANK, TRACK_PROGRAM = (313, 219), (400, 275), (400, 303)


def session(folder, plugin):
    folder = Path(folder)
    jackaudio.write_tones(folder / "tones.wav", RATE)
    length = jackaudio.TONES_SECONDS * RATE
    plugin_xml = """    <plugin type="VST2">
     <filename>%s</filename>
     <index>0</index>
     <label>KVL_Brackwater</label>
     <activated>true</activated>
    </plugin>""" % escape(str(plugin))
    (folder / "smoke.qtr").write_text("""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="0.9.31" name="smoke">
 <properties>
  <directory>%(folder)s</directory>
  <sample-rate>%(rate)d</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <monitor>false</monitor>
    <channels>2</channels>
    <auto-connect>false</auto-connect>
   </audio-bus>
  </audio-engine>
  <midi-engine>
   <midi-bus name="Master" mode="duplex">
    <monitor>false</monitor>
   </midi-bus>
  </midi-engine>
 </devices>
 <tracks>
  <track name="Tones" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>false</mute>
    <solo>false</solo>
    <record>false</record>
    <monitor>false</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <clips>
    <clip name="tones">
     <properties>
      <name>tones</name>
      <start>0</start>
      <offset>0</offset>
      <length>%(length)d</length>
      <gain>1</gain>
      <panning>0</panning>
      <mute>false</mute>
     </properties>
     <audio-clip>
      <filename>tones.wav</filename>
     </audio-clip>
    </clip>
   </clips>
   <plugins>
%(plugin)s
   </plugins>
  </track>
  <track name="Programs" type="midi">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
    <midi-omni>false</midi-omni>
    <midi-channel>0</midi-channel>
   </properties>
   <state>
    <mute>false</mute>
    <solo>false</solo>
    <record>false</record>
    <monitor>false</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <plugins>
%(plugin)s
    <audio-output-bus>false</audio-output-bus>
   </plugins>
  </track>
 </tracks>
</session>
""" % {"folder": escape(str(folder)), "rate": RATE, "length": length, "plugin": plugin_xml})


class Qtractor:
    """Qtractor's windows as a user sees them, and the steps of the check."""

    def __init__(self, pilot):
        self.pilot = pilot
        self.x = pilot.x

    def main(self):
        return self.pilot.client_named(lambda name: "smoke" in name and name.endswith("— Qtractor")
                                       and not name.startswith("KVL"))

    def named(self, title):
        return [w for w in self.x.clients() if self.x.name(w) == title and self.x.viewable(w)]

    def editor_of(self, track):
        """The plug-in's editor window of a track: Qtractor's window of that title that
        holds a window of another client."""
        for window in self.named("KVL Brackwater - %s — Qtractor" % track):
            if editor_inside(self.x, window):
                return window
        return None

    def form_of(self, track):
        for window in self.named("KVL Brackwater - %s — Qtractor" % track):
            if not editor_inside(self.x, window):
                return window
        return None

    def double_click(self, window, offset, what):
        point = self.pilot.at(window, offset)
        self.pilot.click(point, window, what, repeat=2)

    def open_form(self, track):
        main = self.main()
        self.double_click(main, TRACK_PLUGIN[track], "the plug-in of track %s" % track)
        form = self.pilot.shown(lambda: self.form_of(track), "plug-in form of %s" % track)
        self.pilot.settled(form, "form of %s" % track)
        return form

    def open_editor(self, track, form):
        # The form may be under another window of Qtractor's: brought to the front first.
        act("xdotool", "windowactivate", "--sync", str(form))
        self.pilot.click(self.pilot.at(form, FORM_EDIT), form, "Edit of the form of %s" % track)
        editor = self.pilot.shown(lambda: self.editor_of(track), "editor of %s" % track)
        self.pilot.settled(editor, "editor of %s" % track)
        self.pilot.need(lambda: drawn(self.x, editor), "editor of %s drawn" % track)
        return editor

    def close_editor(self, track, editor):
        act("wmctrl", "-i", "-c", "0x%x" % editor)
        self.pilot.need(lambda: not self.x.viewable(editor), "editor of %s closed" % track)

    def view_until(self, wanted, what):
        """Qtractor's view of the "Programs" plug-in's parameters once it is what is
        wanted. Qtractor hands a program picked in the track's properties to the
        plug-in from its audio thread, at its next cycle, and reads the parameters
        back into its own values there without telling an open form: so the form
        is opened (again) until it shows the wanted view."""
        end = time.monotonic() + self.pilot.patience
        while True:
            form = self.open_form("Programs")
            digest = self.pilot.steady_digest(form, FORM_PARAMETERS, "Qtractor's view of the parameters")
            if wanted(digest):
                return digest
            if time.monotonic() > end:
                raise Failed("no %s within %g s (screen: %s)" % (what, self.pilot.patience, self.pilot.shot("stuck")))
            act("wmctrl", "-i", "-c", "0x%x" % form)
            self.pilot.need(lambda: not self.x.viewable(form), "form of Programs closed")

    def pick(self, index, name):
        """Picks a program as the "Programs" track's instrument program."""
        main = self.main()
        self.double_click(main, TRACK_NAME["Programs"], "the name of track Programs")
        dialog = self.pilot.shown(lambda: (self.named("Track — Qtractor") or [None])[0], "track properties")
        self.pilot.settled(dialog, "track properties")
        steps = [] if getattr(self, "instrument_set", False) else [(TRACK_INSTRUMENT, 1), (TRACK_BANK, 1)]
        for place, down in steps + [(TRACK_PROGRAM, index + 1)]:
            before = set(self.x.stacking())
            self.pilot.click(self.pilot.at(dialog, place), dialog, "a list of the track properties")
            # The list's popup is a window of Qtractor's over the dialog; the keys go to it.
            popup = self.pilot.need(lambda: self.pilot.popup_over(before), "the list open")
            act("xdotool", "key", "--delay", "80", "Home", *(["Down"] * down), "Return")
            self.pilot.need(lambda: not self.x.viewable(popup), "the list closed")
        self.instrument_set = True
        self.pilot.shot("pick-%d" % index)
        self.pilot.keys(dialog, "Return")
        self.pilot.need(lambda: not self.x.viewable(dialog), "track properties closed after picking %s" % name)


def run(case, folder, out):
    x = XDisplay()
    pilot = Pilot(x, out, case, PATIENCE)
    step = pilot.step
    q = Qtractor(pilot)
    environment = dict(os.environ)

    main = pilot.shown(q.main, "Qtractor's main window")
    pilot.settled(main, "Qtractor's main window")
    ports = ["Qtractor:Master/out_1", "Qtractor:Master/out_2"]
    pilot.need(lambda: jackaudio.ports_listed(ports, environment), "Qtractor's master output ports on JACK")
    pilot.shot("start")

    def play_and_record():
        heard = jackaudio.play_and_record(pilot, lambda: pilot.keys(main, "space"), ports, RECORD_SECONDS,
                                          Path(folder) / "master.wav", environment)
        if heard is None:
            raise Failed("jack_rec recorded nothing")
        pilot.say("master output: " + heard["say"])
        if not heard["ok"]:
            raise Failed("the master output is not the plug-in's: " + heard["say"])

    step("play the session and record the master output", play_and_record)

    def editor_open_and_closed():
        form = q.open_form("Tones")
        first = pilot.steady_digest(form, FORM_PARAMETERS, "Qtractor's view of the parameters of Tones")
        editor = q.open_editor("Tones", form)
        pilot.shot("editor-tones")
        # Programs stepped from the editor itself: the plug-in tells Qtractor, whose
        # form (brought over the editor to be seen) must follow.
        step_programs_seen(pilot, editor, form, FORM_PARAMETERS, first, "Qtractor's view of Tones")
        pilot.say("programs stepped in the editor of Tones (next, next, previous, previous): "
                  "Qtractor's view followed each step")
        q.close_editor("Tones", editor)
        pilot.say("editor of Tones opened, drawn and closed")

    step("open and close the editor of Tones", editor_open_and_closed)

    def program_picks():
        form = q.open_form("Programs")
        first = pilot.steady_digest(form, FORM_PARAMETERS, "Qtractor's view of the parameters")
        pilot.shot("view-first")
        if case == "editor-open":
            q.open_editor("Programs", form)
            pilot.say("editor of Programs open for the picks")
        previous = first
        for index, name in PICKS:
            q.pick(index, name)
            if index == 0:
                view = q.view_until(lambda digest: digest == first,
                                    "Qtractor's view of the parameters as it first was, after picking %s" % name)
            else:
                view = q.view_until(lambda digest: digest != previous,
                                    "Qtractor's view of the parameters changed by picking %s" % name)
            previous = view
            pilot.shot("view-%d" % index)
            pilot.say("picked %d %s: Qtractor's view of the parameters followed%s" % (
                index, name, "" if case != "editor-open" else
                "; the editor of Programs is %s" % ("open" if q.editor_of("Programs") else
                                                     "closed (Qtractor closed it with the form)")))

    step("pick programs", program_picks)

    if case == "editor-open":
        def editors_open():
            if not q.editor_of("Programs"):
                q.open_editor("Programs", q.form_of("Programs") or q.open_form("Programs"))
            tones_form = q.form_of("Tones") or q.open_form("Tones")
            q.open_editor("Tones", tones_form)
            pilot.keys(q.main(), "space")
            # The main window, active for the key, is over the editors now: they come to the front.
            for track in ("Programs", "Tones"):
                editor = pilot.need(lambda: q.editor_of(track), "editor of %s still open" % track)
                act("xdotool", "windowactivate", "--sync", str(editor))
            pilot.shot("editors-open")
            pilot.say("both editors open, the transport rolling")

        step("open both editors for the end", editors_open)

    step("save and quit", lambda: pilot.save_and_close(q.main, "session", "[modified]"))
    return pilot.verdict()


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "session":
        session(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "run":
        return run(sys.argv[2], sys.argv[3], sys.argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
