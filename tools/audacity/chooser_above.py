#!/usr/bin/env python3
"""Drives Audacity's GUI on a virtual X server under openbox and judges the
stacking of the system's file chooser that the plug-in's settings page
starts (tools/audacity/chooser_above.sh starts the X server, openbox and
Audacity with a project of one stereo track, and runs this).

    chooser_above.py run FOLDER ROUNDS

With Audacity's project window up, it selects all (Ctrl+A) and opens the
plug-in's effect dialog from the Effect menu (the plug-in is its last item;
a dialog of another name stops the check), opens the settings page (the
editor's gear), its Local Data section and "Import Zip", which starts the
system's file chooser (zenity). Then ROUNDS times: a click on Audacity's
project window, where no other window covers it (its status bar). After
the click the chooser must be shown over the effect dialog and over the
project window, in the X server's stacking of the root's children and in
openbox's _NET_CLIENT_LIST_STACKING; the settings page must stay over the
effect dialog. A round that fails brings them back up as a user would
(activating them) before the next one. Each round prints the places and
stacking of the windows (the page's and the chooser's places also from the
editor's), the chooser's WM_TRANSIENT_FOR and a verdict; a
failing round's screen is kept as FOLDER/audacity-round-<n>.png.

Every wait polls the windows with a bound that only tells a hang from slow
work (CHOOSER_ABOVE_PATIENCE seconds, 60 by default): a round that fails
takes that long. Exit status 1 when any round failed or the chooser could
not be opened.
"""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "x11"))
from xwindows import Failed, Pilot, XDisplay, act  # noqa: E402

PATIENCE = float(os.environ.get("CHOOSER_ABOVE_PATIENCE", "60"))
EFFECT = "KVL Brackwater"
PAGE = "SETTINGS"


class Chooser:
    def __init__(self, folder):
        self.x = XDisplay()
        self.pilot = Pilot(self.x, folder, "audacity", PATIENCE)
        self.say, self.need = self.pilot.say, self.pilot.need
        self.project = self.dialog = self.editor = self.page = self.chooser = None

    def name(self, window):
        return {self.project: "project window", self.dialog: "effect dialog", self.page: "settings page",
                self.chooser: "chooser"}.get(window, self.x.name(window) or "0x%x" % window)

    def find_chooser(self):
        for window in self.x.clients():
            if self.x.wm_class(window)[:1] == ("zenity",):
                return window
        return None

    def open_effect(self):
        x = self.x
        self.project = self.pilot.shown(lambda: self.pilot.client_named(lambda n: n == "tone"),
                                        "project window of the test file", 180)
        self.pilot.settled(self.project, "project window")
        # The keys go to the focused window: openbox focuses a new window.
        self.need(lambda: x.cardinals(x.root, "_NET_ACTIVE_WINDOW")[:1] == [self.project], "focus on the project window")
        act("xdotool", "key", "ctrl+a")
        def popups():
            return {w for w in x.stacking() if x.viewable(w) and (x.attributes(w) or x.attributes(x.root)).override_redirect}

        before = popups()
        act("xdotool", "key", "alt+c")
        # The menu: a window no window manager frames, shown over the others.
        self.need(lambda: popups() - before, "Effect menu")
        act("xdotool", "key", "Up", "Return")
        self.dialog = self.pilot.shown(
            lambda: next((w for w in x.clients() if w != self.project and x.transient_for(w) == self.project), None),
            "dialog from the Effect menu's last item")
        if x.name(self.dialog) != EFFECT:
            raise Failed("the Effect menu's last item opened %r, not the plug-in" % x.name(self.dialog))
        self.editor = self.pilot.shown(lambda: self.pilot.framework_window(self.dialog), "editor in the effect dialog")

    def open_chooser(self):
        x = self.x
        ex, ey, ew, _ = self.pilot.settled(self.editor, "editor")
        self.pilot.click((ex + ew - 41, ey + 14), self.dialog, "the editor's gear")
        self.page = self.pilot.shown(lambda: self.pilot.client_named(lambda n: n == PAGE), "settings page")
        px, py, pw, _ = self.pilot.settled(self.page, "settings page")
        scale = pw / 462.0
        self.pilot.click((px + round(65 * scale), py + round(125 * scale)), self.page, "the page's Local Data")
        self.pilot.click((px + round(120 * scale + (pw - 135 * scale) / 2), py + round(340 * scale)), self.page,
                         "the page's Import Zip")
        self.chooser = self.pilot.shown(self.find_chooser, "system file chooser (zenity)")
        owner = x.transient_for(self.chooser)
        self.say("the chooser 0x%x %r (%s): transient for %s; the settings page 0x%x transient for %s; "
                 "the effect dialog 0x%x, the project window 0x%x" % (
                     self.chooser, x.name(self.chooser), "/".join(x.wm_class(self.chooser)),
                     "0x%x (%s)" % (owner, self.name(owner)) if owner else "nothing",
                     self.page, "0x%x (%s)" % ((x.transient_for(self.page) or 0), self.name(x.transient_for(self.page))),
                     self.dialog, self.project))

    def look(self):
        """What is wrong ({"chooser": [...], "page": [...]}) and a line of each window's place and
        of both stackings, bottom first."""
        x = self.x
        tops, managed = x.stacking(), x.net_stacking()

        def rank(window):
            top = x.top_of(window)
            return tops.index(top) if top in tops else -1

        def managed_rank(window):
            return managed.index(window) if window in managed else -1

        windows = [self.project, self.dialog, self.page, self.chooser]
        wrong = {"chooser": [], "page": []}
        for which, lower, upper in (("chooser", self.project, self.chooser), ("chooser", self.dialog, self.chooser),
                                    ("page", self.dialog, self.page)):
            if not x.viewable(upper):
                wrong[which].append("the %s is not shown" % self.name(upper))
            under = [what for what, right in (("the X server's stacking", rank(upper) > rank(lower)),
                                              ("openbox's _NET_CLIENT_LIST_STACKING",
                                               managed_rank(upper) > managed_rank(lower))) if not right]
            if under:
                wrong[which].append("the %s is under the %s in %s" % (self.name(upper), self.name(lower),
                                                                      " and ".join(under)))
        wrong = {which: sorted(set(found), key=found.index) for which, found in wrong.items()}
        places = []
        editor = x.rectangle(self.editor)
        for window in windows:
            rectangle = x.rectangle(window)
            place = "%d,%d" % rectangle[:2] if rectangle else "gone"
            if rectangle and editor and window in (self.page, self.chooser):
                place += " (%+d%+d from the editor)" % (rectangle[0] - editor[0], rectangle[1] - editor[1])
            places.append("%s %s" % (self.name(window), place))
        order = " < ".join(self.name(w) for w in sorted(windows, key=rank))
        managed_order = " < ".join(self.name(w) for w in sorted(windows, key=managed_rank))
        text = "%s; stacking %s; openbox's %s" % (", ".join(places), order, managed_order)
        return wrong, text

    def click_point(self):
        """A point of the project window's status bar that no other window covers."""
        x0, y0, width, height = self.x.rectangle(self.project)
        for y in (y0 + height - 8, y0 + height - 30):
            for xx in range(x0 + 10, x0 + width - 10, 20):
                if self.x.window_at((xx, y)) == self.project:
                    return xx, y
        return None

    def right(self):
        return not any(self.look()[0].values())

    def round(self, number):
        """Whether the chooser and the page stayed over after the click."""
        x = self.x
        if not self.right():
            # The last round left a window under: the user brings it up again.
            for window in (self.page, self.chooser):
                act("wmctrl", "-i", "-a", "0x%x" % window)
            if not self.pilot.wait(self.right, "the page and the chooser back on top"):
                self.say("round %d: note: could not bring them back: %s" % (number, "; ".join(
                    sum(self.look()[0].values(), []))))
        point = self.need(self.click_point, "uncovered point of the project window")
        self.pilot.click(point, self.project, "the project window")
        # openbox holds the pointer until it has dealt with the click (focus, raise).
        self.need(x.pointer_free, "free pointer after the click")
        self.pilot.wait(self.right, "the chooser and the page over the others")
        wrong, text = self.look()
        owner = x.transient_for(self.chooser)
        verdicts = ["%s %s" % (which, "ok" if not found else "FAILED: " + "; ".join(found)) for which, found in wrong.items()]
        self.say("round %d: clicked the project window at %d,%d: %s; chooser transient for %s: %s" % (
            number, point[0], point[1], text, "0x%x (%s)" % (owner, self.name(owner)) if owner else "nothing",
            "; ".join(verdicts)))
        if any(wrong.values()):
            self.say("round %d: screen kept as %s" % (number, self.pilot.shot("round-%d" % number)))
        return {which: not found for which, found in wrong.items()}

    def run(self, rounds):
        try:
            self.open_effect()
            self.open_chooser()
            if not self.pilot.wait(self.right, "the chooser and the page over the others"):
                wrong, text = self.look()
                self.say("start: %s: FAILED: %s (screen %s)" % (text, "; ".join(sum(wrong.values(), [])),
                                                                self.pilot.shot("start")))
                return 1
            self.pilot.shot("start")
            self.say("start: %s" % self.look()[1])
            results = [self.round(n) for n in range(1, rounds + 1)]
        except Failed as failure:
            self.say("STOPPED: %s" % failure)
            return 1
        chooser = sum(0 if r["chooser"] else 1 for r in results)
        page = sum(0 if r["page"] else 1 for r in results)
        self.say("RESULT: the chooser sank under the effect dialog or the project window in %d of %d rounds; "
                 "the settings page sank under the effect dialog in %d of %d rounds" % (chooser, rounds, page, rounds))
        return 1 if chooser or page else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "run":
        return Chooser(sys.argv[2]).run(int(sys.argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
