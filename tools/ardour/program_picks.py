#!/usr/bin/env python3
"""Helpers of program_picks.sh (standard library only).

  program_picks.py hook HOOK.lua CONFIG OUT    Ardour's ui_scripts file with one editor hook
  program_picks.py close TEXT                  closes the top-level windows whose name holds TEXT
                                               (WM_DELETE_WINDOW, as their close button does)
  program_picks.py shot OUT.png                the screen of $DISPLAY as a PNG
  program_picks.py check LOG SESSION_FOLDER [modified-allowed]
                                               what the run shows; exit 1 when anything is wrong
                                               (modified-allowed: Ardour's preset may be marked modified)
"""
import base64
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "x11"))
from xwindows import XDisplay  # noqa: E402
from ardour_hook import write_hook  # noqa: E402

SAMPLE_RATE = 48000
LINEAR_PHASE_LATENCY = 7200  # a block of 0.1 s plus half of it

# The factory programs: index and whether they run in linear phase.
PROGRAMS = {
    "Default": (0, False),
    "Smooth Widener": (1, False),
    "Sharp Center": (2, False),
    "Snobbish Mono Bass": (3, False),
    "Traditional Disk Mastering": (4, False),
    "Morning Coffee (Linear Phase)": (5, True),
    "Subtle LF Control (Linear Phase)": (6, True),
    "Advanced Disk Mastering (Linear Phase)": (7, True),
}


def hook(lua_file, config, out):
    write_hook(lua_file, config, out, "program picks", 48480)


def close(text):
    x = XDisplay()
    closed = 0
    for window in x.children(x.root):
        if text in (x.text(window, "WM_NAME") or ""):
            x.close(window)
            closed += 1
    x.sync()
    return 0 if closed else 1


def shot(out):
    return 0 if XDisplay().shot(out) else 1


def plugin_in(snapshot):
    """The plug-in's state in a session snapshot: whether Ardour takes its
    preset for modified, the preset's label and the processor's own state
    element (found in the saved chunk by its binary XML's magic)."""
    root = ElementTree.parse(snapshot).getroot()
    processor = next(p for p in root.iter("Processor") if p.get("name") == "KVL Brackwater")
    flags = next(e for e in processor.iter() if e.get("parameter-changed-since-last-preset") is not None)
    chunk = next(e for e in processor.iter("chunk"))
    data = base64.b64decode("".join(chunk.itertext()).strip())
    start = data.find(b"VC2!")
    length = int.from_bytes(data[start + 4: start + 8], "little")
    state = ElementTree.fromstring(data[start + 8: start + 8 + length].rstrip(b"\0").decode("utf-8"))
    return flags.get("parameter-changed-since-last-preset") not in ("0", "no"), flags.get("last-preset-label"), state


def check(log_file, session, modified_allowed=""):
    lines = Path(log_file).read_text().splitlines()
    # A program keeps the edits made while it was current (the plug-in stores
    # them in its slot when another is picked): after Phase and Even were
    # ticked on "Default", "Default" comes back with them, in linear phase.
    edited = {"Default": (0, True)} if any(line.startswith("ticked") for line in lines) else {}
    problems, picks = [], []
    started = {}
    for line in lines:
        if m := re.match(r"pick (\d+) start (.*)", line):
            started[int(m[1])] = m[2]
        elif m := re.match(r"pick (\d+) latency (-?\d+) Phase (\S+)", line):
            number, latency, phase = int(m[1]), int(m[2]), float(m[3])
            name = started[number]
            index, linear = edited.get(name, PROGRAMS[name])
            expected = LINEAR_PHASE_LATENCY if linear else 0
            modified, label, state = plugin_in(Path(session) / ("pick%02d.ardour" % number))
            runs = "%s, program %s" % (state.get("phase"), state.get("_Current_"))
            wrong = []
            if latency != expected:
                wrong.append("Ardour shows latency %d instead of %d" % (latency, expected))
            if phase != (1.0 if linear else 0.0):
                wrong.append("Ardour's Phase shows %g" % phase)
            if state.get("phase") != ("Lin. Phase" if linear else "Min. Phase") or state.get("_Current_") != str(index):
                wrong.append("the plug-in runs " + runs)
            if modified and not modified_allowed:
                wrong.append("Ardour marks the preset modified")
            if label not in (name, name[:24]):  # a VST2 program's name is cut to 24 characters
                wrong.append("Ardour's preset is %r" % label)
            picks.append("pick %2d %-40s latency %4d  %s%s%s" % (number, name, latency, runs,
                                                                 "  (marked modified)" if modified and modified_allowed else "",
                                                                 ("  WRONG: " + "; ".join(wrong)) if wrong else ""))
            problems += ["pick %d (%s): %s" % (number, name, w) for w in wrong]
    for line in lines:
        if m := re.match(r"after (\d)s Phase (\S+) Even (\S+) latency (-?\d+)", line):
            _, _, state = plugin_in(Path(session) / ("ticked%s.ardour" % m[1]))
            shown = "Ardour shows Phase %s Even %s latency %s; the plug-in runs %s, Even %s" % (
                m[2], m[3], m[4], state.get("phase"), state.get("even"))
            picks.append("ticked Phase and Even, then Sharp Center, after %ss: %s" % (m[1], shown))
            if (float(m[2]), float(m[3]), int(m[4])) != (0.0, 0.0, 0) or (state.get("phase"), state.get("even")) != ("Min. Phase", "Off"):
                problems.append("after ticking Phase and Even, Sharp Center is not whole %ss later: %s" % (m[1], shown))
    if "done" not in lines:
        problems.append("the picks did not all run (see the log)")
    print("\n".join(picks))
    for problem in problems:
        print("PROBLEM: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "hook":
        sys.exit(hook(*arguments))
    sys.exit({"close": close, "shot": shot, "check": check}[command](*arguments))
