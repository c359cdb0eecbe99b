#!/usr/bin/env python3
"""Drives Ardour's GUI on a virtual X server under openbox and judges where
the plug-in's prompts are after each cycle (tools/ardour/prompt_cycles.sh
starts the X server, openbox and Ardour and runs this).

    prompt_cycles.py hook HOOK.lua CONFIG OUT    Ardour's ui_scripts file with one editor hook
    prompt_cycles.py run FORMAT LOG REQUESTS FOLDER CLOSES MINIMISES
                                                 the cycles of one format on $DISPLAY

`run` waits for the hook's "ready" in LOG (Ardour shows its mixer), moves
Ardour's window to the screen's left edge (its mixer strip then stays clear
of the middle), opens the plug-in's window from the track's strip (a double
click on the plug-in, found by its colour; while another window covers it
there, say a prompt that stayed on the screen, the hook runs the mixer's
action that edits the selected plug-in, asked for in REQUESTS), drags the
window by its title bar to the middle of the screen, opens the settings
page (the editor's gear), its Local Data section and the question before
deleting local data (the trash button; the question is never answered).
Those two are the prompts. Then CLOSES times: the window's close button as
openbox sends it (_NET_CLOSE_WINDOW, openbox's WM_DELETE_WINDOW to Ardour,
which hides the window) and a double click on the plug-in in the strip; and
MINIMISES times: iconified through openbox (WM_CHANGE_STATE) and activated
again (_NET_ACTIVE_WINDOW). After each cycle every prompt must be shown at
the same offset from the editor as before the cycle, wholly on the screen,
and stacked over the window below it (the page over Ardour's window, the
question over the page), in the X server's stacking of the root's children
and in openbox's _NET_CLIENT_LIST_STACKING; a prompt that moved after a
cycle was judged (seen at the start of the next one) fails that cycle too.
While the window is hidden or iconified the prompts must be hidden. A cycle
fails for what goes wrong in it: what an earlier cycle left wrong (a prompt
off the screen) is said again in each line but not counted again; the run
fails too when the prompts end anywhere else than they started.

PROMPT_CYCLES_REOPEN=action opens the window through that action every
time but the first (the double click selects the plug-in in the strip).

Every wait polls the windows with a bound that only tells a hang from slow
work (PROMPT_CYCLES_PATIENCE seconds, 60 by default): a cycle that fails
takes that long. A failing cycle's screen is kept as
FOLDER/<format>-<close|minimise>-<n>.png, the prompts' first state as
FOLDER/<format>-start.png.
Exit status 1 when any cycle failed or the prompts could not be opened.
"""

import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "x11"))
from xwindows import Failed, Pilot, XDisplay, act, wait_for  # noqa: E402
from ardour_hook import write_hook  # noqa: E402

PATIENCE = float(os.environ.get("PROMPT_CYCLES_PATIENCE", "60"))
# The X server hands each client ids under a base of its own (Xvfb's default
# of 256 clients leaves 21 bits of each id to the client).
CLIENT_BITS = 0x1FFFFF
PAGE, QUESTION = "SETTINGS", "Deletion of local data"


def hook(lua_file, config, out):
    write_hook(lua_file, config, out, "prompt cycles", 48481)
    return 0


def plus(offset):
    return "%+d%+d" % offset


class Ardour:
    """Ardour's windows, the plug-in's editor and its prompts, as the X server shows them."""

    def __init__(self, x, fmt, pilot):
        self.x = x
        self.pilot = pilot
        self.format = fmt
        self.host = None      # Ardour's window around the editor (its client window)
        self.editor = None    # the editor's own window (the framework's, inside the host's)
        self.prompts = []     # [(name, window)], the page first

    def main_window(self):
        return self.pilot.client_named(lambda name: name.endswith("- Ardour"))

    def find_host(self):
        suffix = "[VST3]" if self.format == "VST3" else "[VST]"
        return self.pilot.client_named(lambda name: "KVL Brackwater" in name and name.endswith(suffix))

    def find_editor(self):
        return self.pilot.framework_window(self.host) if self.host else None

    def framework_tops(self):
        """The top-level windows of the editor's X client: the root's children and
        the window manager's frames' children."""
        if not self.editor:
            return []
        base = self.editor & ~CLIENT_BITS
        found = []
        for top in self.x.stacking():
            for window in [top] + self.x.children(top):
                if window & ~CLIENT_BITS == base and window != self.editor:
                    found.append(window)
        return found

    def prompt_named(self, name):
        for window in self.framework_tops():
            if self.x.name(window) == name:
                return window
        return None

    def refresh_prompts(self):
        """The prompts' windows again, by name, should the framework have made new ones."""
        self.prompts = [(name, self.prompt_named(name) or window) for name, window in self.prompts]

    def look(self):
        """Where everything is now."""
        x = self.x
        tops, managed = x.stacking(), x.net_stacking()
        state = {"host": x.rectangle(self.host), "host shown": x.viewable(self.host),
                 "editor": x.rectangle(self.editor), "editor shown": x.viewable(self.editor), "prompts": []}
        below, below_name = self.host, "Ardour's window"
        for name, window in self.prompts:
            rectangle = x.rectangle(window)
            top, under = x.top_of(window), x.top_of(below)
            prompt = {"name": name, "window": window, "rectangle": rectangle, "shown": x.viewable(window),
                      "over": below_name, "stacked": top in tops and under in tops and tops.index(top) > tops.index(under),
                      "managed": window in managed and below in managed and managed.index(window) > managed.index(below),
                      "transient for": x.transient_for(window)}
            if rectangle and state["editor"]:
                prompt["offset"] = (rectangle[0] - state["editor"][0], rectangle[1] - state["editor"][1])
            prompt["on screen"] = bool(rectangle) and rectangle[0] >= 0 and rectangle[1] >= 0 \
                and rectangle[0] + rectangle[2] <= x.width and rectangle[1] + rectangle[3] <= x.height
            state["prompts"].append(prompt)
            below, below_name = window, name
        return state


def line(state):
    """One line of where the editor and each prompt are."""
    editor = state["editor"]
    parts = ["editor %s" % ("%d,%d" % editor[:2] if editor else "gone")]
    for p in state["prompts"]:
        if not p["rectangle"]:
            parts.append("%s gone" % p["name"])
            continue
        parts.append("%s %d,%d (%s)%s %s %s" % (
            p["name"], p["rectangle"][0], p["rectangle"][1], plus(p["offset"]) if "offset" in p else "?",
            "" if p["shown"] else " HIDDEN", "over" if p["stacked"] and p["managed"] else "NOT over", p["over"]))
    return "; ".join(parts)


def wrongs(state, offsets):
    """What is wrong with the prompts against the offsets they should keep."""
    found = []
    if not state["editor shown"]:
        found.append("the editor is not shown")
    for p in state["prompts"]:
        name = p["name"]
        if not p["rectangle"]:
            found.append("%s is gone" % name)
            continue
        if not p["shown"]:
            found.append("%s is hidden" % name)
        expected = offsets.get(name)
        if "offset" in p and expected and p["offset"] != expected:
            moved = (p["offset"][0] - expected[0], p["offset"][1] - expected[1])
            found.append("%s moved by %s from the editor (at %d,%d, offset %s for %s)" % (
                name, plus(moved), p["rectangle"][0], p["rectangle"][1], plus(p["offset"]), plus(expected)))
        if not p["on screen"]:
            found.append("%s is off the screen at %d,%d (%dx%d)" % ((name,) + tuple(p["rectangle"])))
        under = [what for what, right in (("the X server's stacking", p["stacked"]),
                                          ("openbox's _NET_CLIENT_LIST_STACKING", p["managed"])) if not right]
        if under:
            found.append("%s is under %s in %s" % (name, p["over"], " and ".join(under)))
    return found


class Cycles:
    def __init__(self, fmt, log, requests, folder):
        self.x = XDisplay()
        self.pilot = Pilot(self.x, folder, fmt, PATIENCE)
        self.ardour = Ardour(self.x, fmt, self.pilot)
        self.format = fmt
        self.log = Path(log)
        self.requests = Path(requests)
        self.asked = 0
        self.entry = None
        self.failures = {"close": 0, "minimise": 0}
        self.say, self.shot, self.need = self.pilot.say, self.pilot.shot, self.pilot.need

    # -- getting there

    def find_entry(self):
        """The plug-in's entry in the track's mixer strip: the widest run of the
        plug-in entry's red left of the screen's middle in Ardour's window."""
        main = self.ardour.main_window()
        area = self.x.rectangle(main) if main else None
        if not area:
            return None
        left, top = max(area[0], 0), max(area[1], 0)
        width = min(area[0] + area[2], self.x.width // 2 - 40) - left
        height = min(area[1] + area[3], self.x.height) - top
        if width <= 0 or height <= 0:
            return None
        at = self.x.pixels((left, top, width, height))
        if at is None:
            return None
        rows = []
        for y in range(top, top + height, 2):
            run = best = 0
            best_end = 0
            for xx in range(left, left + width):
                r, g, b = at(xx, y)
                if r >= 70 and r > 1.8 * g and abs(g - b) <= 8:
                    run += 1
                    if run > best:
                        best, best_end = run, xx
                else:
                    run = 0
            if best >= 50:
                rows.append((y, best_end - best // 2))
        if len(rows) < 4:
            return None
        ys = [y for y, _ in rows]
        return rows[len(rows) // 2][1], (min(ys) + max(ys)) // 2

    def open_from_strip(self):
        """A double click on the plug-in in the track's strip; while a window covers it there
        (a prompt gone astray), the mixer's action that edits the selected plug-in."""
        over = self.x.window_at(self.entry)
        forced = self.ardour.host is not None and os.environ.get("PROMPT_CYCLES_REOPEN") == "action"
        if over == self.ardour.main_window() and not forced:
            self.pilot.click(self.entry, over, "the plug-in in the strip", repeat=2)
            return
        self.asked += 1
        with self.requests.open("a") as requests:
            requests.write("edit\n")
        self.say("the plug-in's entry in the strip is under %r: opened through Ardour's ProcessorMenu/edit"
                 % (self.x.name(over) if over else "nothing"))
        self.need(lambda: ("done %d\n" % self.asked) in self.log.read_text(), "answer of Ardour's hook to the edit action")

    def drag(self, frame):
        """Drags a window's frame by its title bar so that it lands in the middle of the screen."""
        fx, fy, fw, fh = self.x.rectangle(frame)
        tx, ty = (self.x.width - fw) // 2, (self.x.height - fh) // 2
        gx, gy = fx + fw // 2, fy + max((self.x.rectangle(self.ardour.host)[1] - fy) // 2, 5)
        self.pilot.need(self.x.pointer_free, "free pointer to drag the plug-in's window")
        self.pilot.move_to((gx, gy))
        act("xdotool", "mousedown", "1")
        # openbox starts moving once the pointer has gone far enough with the button down,
        # and takes the frame along from the motions after that: a pixel at a time until then.
        step, end = 0, time.monotonic() + PATIENCE
        while self.x.rectangle(frame)[:2] == (fx, fy) and time.monotonic() < end:
            step += 1
            self.pilot.move_to((gx + step, gy + step))
            time.sleep(0.05)
        self.pilot.move_to((gx + tx - fx, gy + ty - fy))
        landed = wait_for(lambda: self.x.rectangle(frame)[:2] == (tx, ty), PATIENCE)
        act("xdotool", "mouseup", "1")
        if not landed:
            self.say("note: the drag left the window's frame at %d,%d, not %d,%d" % (self.x.rectangle(frame)[:2] + (tx, ty)))
        else:
            self.say("the plug-in's window dragged to %d,%d (its frame)" % (tx, ty))

    def set_up(self):
        self.need(lambda: "ready" in (self.log.read_text() if self.log.exists() else ""), "ready line from Ardour's hook", 180)
        main = self.need(self.ardour.main_window, "main window of Ardour")
        # Ardour's window to the left, so that its mixer strip stays clear of the plug-in's window.
        act("wmctrl", "-i", "-r", "0x%x" % main, "-e", "0,0,0,-1,-1")
        self.need(lambda: (self.x.rectangle(main) or (99, 0))[0] < 20, "move of Ardour's window to the left")
        self.entry = self.need(self.find_entry, "plug-in entry in the track's mixer strip")
        self.say("the plug-in's entry in the mixer strip at %d,%d" % self.entry)

        self.open_from_strip()
        self.ardour.host = self.pilot.shown(self.ardour.find_host, "plug-in's window")
        self.ardour.editor = self.pilot.shown(self.ardour.find_editor, "editor in the plug-in's window")

        # Dragged by its title bar to the middle of the screen, as a user does.
        self.drag(self.x.top_of(self.ardour.host))

        # The editor's gear opens the settings page.
        ex, ey, ew, _ = self.pilot.settled(self.ardour.editor, "editor")
        self.pilot.click((ex + ew - 41, ey + 14), self.ardour.host, "the editor's gear")
        page = self.pilot.shown(lambda: self.ardour.prompt_named(PAGE), "settings page")
        # Its Local Data section, and the trash button there.
        px, py, pw, _ = self.pilot.settled(page, "settings page")
        scale = pw / 462.0
        self.pilot.click((px + round(65 * scale), py + round(125 * scale)), page, "the page's Local Data")
        self.pilot.click((px + pw - round(58 * scale), py + round(56 * scale)), page, "the page's trash button")
        question = self.pilot.shown(lambda: self.ardour.prompt_named(QUESTION), "question before deleting local data")
        self.ardour.prompts = [(PAGE, page), (QUESTION, question)]
        state = self.need(lambda: (lambda s: s if not wrongs(s, {}) else None)(self.ardour.look()),
                          "the prompts shown over the plug-in's window")
        self.shot("start")
        for p in state["prompts"]:
            self.say("%s: window 0x%x, transient for %s (Ardour's window 0x%x)" % (
                p["name"], p["window"], "0x%x" % p["transient for"] if p["transient for"] else "nothing",
                self.ardour.host))
        self.say("start: " + line(state))
        return state

    # -- the cycles

    def offsets(self, state):
        return {p["name"]: p.get("offset") for p in state["prompts"]}

    def cycle(self, kind, number, before, hide, show):
        """One cycle; the state after it. `before` is the state the last cycle ended with."""
        x, ardour = self.x, self.ardour
        problems = []
        started = time.monotonic()
        now = ardour.look()
        # What changed since the last cycle was judged (what was wrong then counted then).
        known = wrongs(before, self.offsets(before))
        late = [w for w in wrongs(now, self.offsets(before)) if w not in known]
        if late:
            problems.append("before the cycle: " + "; ".join(late))
        offsets = self.offsets(now)
        host_place = now["host"]
        # A cycle fails for what goes wrong in it; what was wrong before it (a prompt that
        # an earlier cycle left off the screen) is said again, and counted once.
        already = wrongs(now, offsets)

        def new(state):
            return [w for w in wrongs(state, offsets) if w not in already]

        wait = self.pilot.wait
        self.pilot.slow = []
        hide()
        if not wait(lambda: not x.viewable(ardour.host), "Ardour's window to go"):
            raise Failed("%s %d: Ardour's window did not go within %g s" % (kind, number, PATIENCE))
        if not wait(lambda: not any(x.viewable(w) for _, w in ardour.prompts), "the prompts to go"):
            problems.append("while the plug-in's window was hidden: "
                            + ", ".join(n for n, w in ardour.prompts if x.viewable(w)) + " still shown")
        show()
        if not wait(lambda: x.viewable(ardour.host), "Ardour's window to come back"):
            raise Failed("%s %d: Ardour's window did not come back within %g s" % (kind, number, PATIENCE))
        # Ardour puts its window back where the user left it, in steps of its own.
        if not wait(lambda: x.rectangle(ardour.host) == host_place, "Ardour's window back in its place"):
            self.say("%s %2d: note: Ardour's window came back at %s, not %s" % (kind, number, x.rectangle(ardour.host), host_place))
        ardour.refresh_prompts()
        after = wait(lambda: (lambda s: s if not new(s) else None)(ardour.look()), "the prompts back") \
            or ardour.look()
        problems += new(after)
        still = [w for w in wrongs(after, offsets) if w in already]
        verdict = ("ok" if not problems else "FAILED: " + "; ".join(problems)) \
            + ("" if not still else " (still wrong from before: " + "; ".join(still) + ")")
        self.say("%s %2d (%.1f s%s): %s: %s" % (kind, number, time.monotonic() - started,
                                                "; " + ", ".join(self.pilot.slow) if self.pilot.slow else "",
                                                line(after), verdict))
        if problems:
            self.failures[kind] += 1
            self.say("%s %2d: screen kept as %s" % (kind, number, self.shot("%s-%02d" % (kind, number))))
        return after

    def run(self, closes, minimises):
        try:
            state = self.set_up()
        except Failed as failure:
            self.say("SETUP FAILED: %s" % failure)
            return 1
        start = self.offsets(state)
        host = "0x%x" % self.ardour.host
        try:
            for n in range(1, closes + 1):
                state = self.cycle("close", n, state, lambda: act("wmctrl", "-i", "-c", host), self.open_from_strip)
            for n in range(1, minimises + 1):
                state = self.cycle("minimise", n, state, lambda: act("xdotool", "windowminimize", host),
                                   lambda: act("wmctrl", "-i", "-a", host))
        except Failed as failure:
            self.say("STOPPED: %s" % failure)
            self.failures["stopped"] = 1
        end = self.offsets(state)
        drift = {name: (end[name][0] - start[name][0], end[name][1] - start[name][1])
                 for name in start if start.get(name) and end.get(name)}
        self.say("prompts' offsets from the editor at the start %s, at the end %s%s" % (
            ", ".join("%s %s" % (n, plus(o)) for n, o in start.items() if o),
            ", ".join("%s %s" % (n, plus(o)) for n, o in end.items() if o),
            "" if not any(d != (0, 0) for d in drift.values())
            else " (moved by " + ", ".join("%s %s" % (n, plus(d)) for n, d in drift.items()) + ")"))
        left = wrongs(state, start)
        if left:
            self.failures["left"] = 1
        self.say("RESULT: %d of %d close and reopen cycles failed, %d of %d minimise and restore cycles failed%s%s" % (
            self.failures["close"], closes, self.failures["minimise"], minimises,
            "; stopped early" if "stopped" in self.failures else "",
            "; at the end, against the start: " + "; ".join(left) if left else ""))
        return 1 if any(self.failures.values()) else 0


def main():
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "hook":
        return hook(*arguments)
    if command == "run":
        fmt, log, requests, folder, closes, minimises = arguments
        return Cycles(fmt, log, requests, folder).run(int(closes), int(minimises))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
