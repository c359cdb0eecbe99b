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
import ctypes
import ctypes.util
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib
from pathlib import Path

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
    # The callback's state as Ardour stores it: its factory is loaded from
    # source (Lua's load takes source as well as byte code).
    factory = "local CONFIG = " + config + "\n" + Path(lua_file).read_text()
    level = 0
    while ("]" + "=" * level + "]") in factory:
        level += 1
    quoted = "[" + "=" * level + "[" + factory + "]" + "=" * level + "]"
    state = "s = {} s['n'] = 'program picks' s['s'] = '' s['f'] = " + quoted + " s['a'] = {} "
    encoded = base64.b64encode(state.encode()).decode()
    # Every signal: the hook itself acts on the 100 ms timer only.
    Path(out).write_text('<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n'
                         '    <LuaCallback lua="5.3" id="48480" name="program picks" signals="' + "1" * 128 + '">'
                         + encoded + '</LuaCallback>\n  </ActionHooks>\n</UIScripts>\n')


def x11():
    lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    return lib


def close(text):
    lib = x11()
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    lib.XFlush.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 20)]

    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(ClientMessage)]
    display = lib.XOpenDisplay(None)
    root, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = ctypes.POINTER(ctypes.c_ulong)()
    lib.XQueryTree(display, lib.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                   ctypes.byref(children), ctypes.byref(count))
    protocols = lib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = lib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    closed = 0
    for i in range(count.value):
        name = ctypes.c_char_p()
        if lib.XFetchName(display, children[i], ctypes.byref(name)) and name.value and text.encode() in name.value:
            event = ClientMessage(type=33, window=children[i], message_type=protocols, format=32)
            event.data[0] = delete
            lib.XSendEvent(display, children[i], 0, 0, ctypes.byref(event))
            closed += 1
    lib.XFlush(display)
    return 0 if closed else 1


def shot(out):
    lib = x11()

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                    ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    lib.XGetImage.restype = ctypes.POINTER(XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                              ctypes.c_ulong, ctypes.c_int]
    lib.XDisplayWidth.argtypes = lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = lib.XOpenDisplay(None)
    width, height = lib.XDisplayWidth(display, 0), lib.XDisplayHeight(display, 0)
    image = lib.XGetImage(display, lib.XDefaultRootWindow(display), 0, 0, width, height, 0xFFFFFFFF, 2)[0]
    raw = ctypes.string_at(image.data, image.bytes_per_line * height)
    rows = bytearray()
    for y in range(height):
        line = raw[y * image.bytes_per_line: y * image.bytes_per_line + width * 4]
        pixels = bytearray(width * 3)
        pixels[0::3], pixels[1::3], pixels[2::3] = line[2::4], line[1::4], line[0::4]
        rows += b"\0" + pixels

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    Path(out).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                          + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
    return 0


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
