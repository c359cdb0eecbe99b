#!/usr/bin/env python3
"""What an X server shows of its windows, for the checks by hand that drive
hosts on a virtual X server (tools/ardour/prompt_cycles.sh,
tools/ardour/program_picks.sh, tools/audacity/chooser_above.sh,
tools/qtractor/smoke.sh, tools/muse/smoke.sh; tools/x11/virtual_screen.sh
waits for the window manager with it). Standard library only: libX11
through ctypes.

    xwindows.py shot OUT.png      the screen of $DISPLAY as a PNG
    xwindows.py clients           every client window: id, name, class,
                                  place, state, transient-for, stacking
    xwindows.py manager [SECONDS] waits for a window manager on $DISPLAY
                                  (60 s at most); exit status 1 when none came

As a module: XDisplay answers about windows by id. A window may be gone by
the time it is asked about: Xlib's error handler is replaced by one that
ignores every error, and the answer is then "none" (None, or False). Pilot
acts as a user does (xdotool), waiting for the windows' state before each
step and after it; a fixed time only paces the clicks as a user's are
paced (a window at rest for half a second, a second between clicks), and
never stands in for a state that can be waited for. Its steps of a check
go on after one that failed, and its verdict says which failed.
"""

import ctypes
import ctypes.util
import hashlib
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

IS_UNMAPPED, IS_UNVIEWABLE, IS_VIEWABLE = 0, 1, 2
WITHDRAWN, NORMAL, ICONIC = 0, 1, 3


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 20)]


_CLIENT_MESSAGE = 33

_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _ignore_error(_display, _event):
    return 0


_ignore_error_callback = _ERROR_HANDLER(_ignore_error)


def _library():
    lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    p, w, a, i, u = ctypes.c_void_p, Window, Atom, ctypes.c_int, ctypes.c_uint
    lib.XOpenDisplay.restype = p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = w
    lib.XDefaultRootWindow.argtypes = [p]
    lib.XDisplayWidth.argtypes = lib.XDisplayHeight.argtypes = [p, i]
    lib.XInternAtom.restype = a
    lib.XInternAtom.argtypes = [p, ctypes.c_char_p, i]
    lib.XGetAtomName.restype = ctypes.c_void_p
    lib.XGetAtomName.argtypes = [p, a]
    lib.XQueryTree.argtypes = [p, w, ctypes.POINTER(w), ctypes.POINTER(w), ctypes.POINTER(ctypes.POINTER(w)),
                               ctypes.POINTER(u)]
    lib.XGetWindowAttributes.argtypes = [p, w, ctypes.POINTER(_WindowAttributes)]
    lib.XTranslateCoordinates.argtypes = [p, w, w, i, i, ctypes.POINTER(i), ctypes.POINTER(i), ctypes.POINTER(w)]
    lib.XGetWindowProperty.argtypes = [p, w, a, ctypes.c_long, ctypes.c_long, i, a, ctypes.POINTER(a),
                                       ctypes.POINTER(i), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [p]
    lib.XSync.argtypes = [p, i]
    lib.XGetImage.restype = ctypes.POINTER(_Image)
    lib.XGetImage.argtypes = [p, w, i, i, u, u, ctypes.c_ulong, i]
    lib.XQueryPointer.argtypes = [p, w, ctypes.POINTER(w), ctypes.POINTER(w), ctypes.POINTER(i), ctypes.POINTER(i),
                                  ctypes.POINTER(i), ctypes.POINTER(i), ctypes.POINTER(u)]
    lib.XGrabPointer.argtypes = [p, w, i, u, i, i, w, ctypes.c_ulong, ctypes.c_ulong]
    lib.XUngrabPointer.argtypes = [p, ctypes.c_ulong]
    lib.XSendEvent.argtypes = [p, w, i, ctypes.c_long, ctypes.POINTER(_ClientMessage)]
    lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    lib.XSetErrorHandler.restype = ctypes.c_void_p
    return lib


class XDisplay:
    """One connection to $DISPLAY (or the display named)."""

    def __init__(self, name=None):
        self.lib = _library()
        self.lib.XSetErrorHandler(_ignore_error_callback)
        self.display = self.lib.XOpenDisplay(name.encode() if name else None)
        if not self.display:
            raise RuntimeError("cannot open the X display " + (name or "$DISPLAY"))
        self.root = self.lib.XDefaultRootWindow(self.display)
        self.width = self.lib.XDisplayWidth(self.display, 0)
        self.height = self.lib.XDisplayHeight(self.display, 0)
        self._atoms = {}

    # -- atoms and properties

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.lib.XInternAtom(self.display, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        raw = self.lib.XGetAtomName(self.display, atom)
        if not raw:
            return None
        name = ctypes.string_at(raw).decode(errors="replace")
        self.lib.XFree(raw)
        return name

    def _property(self, window, name, kind=0):
        """(format, bytes) of a property, or None."""
        actual, fmt = Atom(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(self.display, window, self.atom(name), 0, 1 << 16, 0, kind,
                                             ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(count),
                                             ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        size = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}.get(fmt.value, 1)
        raw = ctypes.string_at(data.value, count.value * size)
        self.lib.XFree(data)
        return fmt.value, raw, actual.value

    def cardinals(self, window, name):
        """A property of 32-bit items (windows, atoms, cardinals) as a list; [] when missing."""
        found = self._property(window, name)
        if not found or found[0] != 32:
            return []
        raw = found[1]
        step = ctypes.sizeof(ctypes.c_long)
        return [int.from_bytes(raw[i:i + step], sys.byteorder) & 0xFFFFFFFF for i in range(0, len(raw), step)]

    def text(self, window, name):
        found = self._property(window, name)
        if not found or found[0] != 8:
            return None
        return found[1].decode("utf-8", errors="replace")

    def name(self, window):
        return self.text(window, "_NET_WM_NAME") or self.text(window, "WM_NAME") or ""

    def wm_class(self, window):
        value = self.text(window, "WM_CLASS")
        return tuple(value.rstrip("\0").split("\0")) if value else ()

    def wm_state(self, window):
        """NORMAL, ICONIC or WITHDRAWN as a window manager set it; None when it set none."""
        values = self.cardinals(window, "WM_STATE")
        return values[0] if values else None

    def transient_for(self, window):
        values = self.cardinals(window, "WM_TRANSIENT_FOR")
        return values[0] if values else None

    def net_wm_state(self, window):
        return [self.atom_name(a) for a in self.cardinals(window, "_NET_WM_STATE")]

    def pid(self, window):
        values = self.cardinals(window, "_NET_WM_PID")
        return values[0] if values else None

    # -- the tree

    def _query_tree(self, window):
        root, parent, count = Window(), Window(), ctypes.c_uint()
        children = ctypes.POINTER(Window)()
        if not self.lib.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return None, []
        found = [children[i] for i in range(count.value)]
        if children:
            self.lib.XFree(children)
        return parent.value, found

    def children(self, window):
        """The children, bottom first (the stacking order among them); [] when gone."""
        return self._query_tree(window)[1]

    def parent(self, window):
        return self._query_tree(window)[0]

    def ancestors(self, window):
        """From the window's parent up to the root's child that holds it (its window manager's frame)."""
        path, current = [], window
        while True:
            parent = self.parent(current)
            if not parent or parent == self.root:
                return path
            path.append(parent)
            current = parent

    def top_of(self, window):
        """The root's child that holds the window (a frame, or the window itself)."""
        path = self.ancestors(window)
        return path[-1] if path else window

    def descendants(self, window):
        """Every window below, breadth first."""
        found, queue = [], [window]
        while queue:
            kids = self.children(queue.pop(0))
            found += kids
            queue += kids
        return found

    def clients(self):
        """Every window a window manager took for a client (it carries WM_STATE), or that
        holds WM_STATE's place on a bare server: top-down over the root's children."""
        found = []
        for top in self.children(self.root):
            if self.wm_state(top) is not None:
                found.append(top)
                continue
            for window in self.descendants(top):
                if self.wm_state(window) is not None:
                    found.append(window)
                    break
        return found

    def stacking(self):
        """The root's children, bottom first: the order the X server stacks them in."""
        return self.children(self.root)

    def net_stacking(self):
        """The window manager's _NET_CLIENT_LIST_STACKING, bottom first."""
        return self.cardinals(self.root, "_NET_CLIENT_LIST_STACKING")

    def manager_running(self):
        check = self.cardinals(self.root, "_NET_SUPPORTING_WM_CHECK")
        return bool(check) and self.exists(check[0])

    # -- places

    def attributes(self, window):
        attributes = _WindowAttributes()
        if not self.lib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes

    def exists(self, window):
        return self.attributes(window) is not None

    def viewable(self, window):
        attributes = self.attributes(window)
        return attributes is not None and attributes.map_state == IS_VIEWABLE

    def mapped(self, window):
        attributes = self.attributes(window)
        return attributes is not None and attributes.map_state != IS_UNMAPPED

    def rectangle(self, window):
        """(x, y, width, height) on the screen, or None when gone."""
        attributes = self.attributes(window)
        if attributes is None:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        if not self.lib.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x),
                                              ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, attributes.width, attributes.height

    def close(self, window):
        """Asks a client to close its window (WM_DELETE_WINDOW, as a close button does)."""
        event = _ClientMessage(type=_CLIENT_MESSAGE, window=window, message_type=self.atom("WM_PROTOCOLS"), format=32)
        event.data[0] = self.atom("WM_DELETE_WINDOW")
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))

    def sync(self):
        self.lib.XSync(self.display, 0)

    def pointer(self):
        """Where the pointer is on the screen."""
        root, child, x, y, wx, wy, mask = Window(), Window(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), \
            ctypes.c_int(), ctypes.c_uint()
        self.lib.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child), ctypes.byref(x),
                               ctypes.byref(y), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return x.value, y.value

    def pointer_free(self):
        """True when no client holds the pointer (a window manager moving a window holds it
        until it has taken the button's release): a short grab of ours succeeds, and ends."""
        grab_success, grab_mode_async = 0, 1
        status = self.lib.XGrabPointer(self.display, self.root, 0, 0, grab_mode_async, grab_mode_async, 0, 0, 0)
        if status != grab_success:
            return False
        self.lib.XUngrabPointer(self.display, 0)
        self.sync()
        return True

    def window_at(self, point):
        """The client window whose frame is frontmost at a point of the screen, or None."""
        for top in reversed(self.stacking()):
            rectangle = self.rectangle(top)
            if rectangle and self.viewable(top) and rectangle[0] <= point[0] < rectangle[0] + rectangle[2] \
                    and rectangle[1] <= point[1] < rectangle[1] + rectangle[3]:
                if self.wm_state(top) is not None:
                    return top
                for window in self.descendants(top):
                    if self.wm_state(window) is not None:
                        return window
                return top
        return None

    # -- the picture

    def _take(self, pointer, height):
        """An image's bytes; the image is freed (what XDestroyImage does for one of XGetImage's)."""
        image = pointer[0]
        raw = ctypes.string_at(image.data, image.bytes_per_line * height)
        self.lib.XFree(ctypes.cast(image.data, ctypes.c_void_p))
        self.lib.XFree(ctypes.cast(pointer, ctypes.c_void_p))
        return raw

    def shot(self, out):
        """The screen as an RGB PNG file."""
        width, height = self.width, self.height
        pointer = self.lib.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not pointer:
            return False
        stride = pointer[0].bytes_per_line
        raw = self._take(pointer, height)
        rows = bytearray()
        for y in range(height):
            line = raw[y * stride: y * stride + width * 4]
            pixels = bytearray(width * 3)
            pixels[0::3], pixels[1::3], pixels[2::3] = line[2::4], line[1::4], line[0::4]
            rows += b"\0" + pixels

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        Path(out).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
        return True

    def area_digest(self, window, offset):
        """A digest of a window's pixels from an offset to its bottom right corner (every
        other pixel of every other row); None while the window or the area cannot be read."""
        rectangle = self.rectangle(window)
        if not rectangle:
            return None
        area = (rectangle[0] + offset[0], rectangle[1] + offset[1],
                rectangle[2] - offset[0], rectangle[3] - offset[1])
        at = self.pixels(area)
        if at is None:
            return None
        digest = hashlib.sha1()
        for y in range(area[1], area[1] + area[3], 2):
            digest.update(bytes(c for x in range(area[0], area[0] + area[2], 2) for c in at(x, y)))
        return digest.hexdigest()

    def pixels(self, area):
        """The pixels of an area (x, y, width, height) of the screen: a function (x, y) -> (r, g, b)
        in screen coordinates; None when the area cannot be read."""
        x0, y0, width, height = area
        pointer = self.lib.XGetImage(self.display, self.root, x0, y0, width, height, 0xFFFFFFFF, 2)
        if not pointer:
            return None
        line = pointer[0].bytes_per_line
        raw = self._take(pointer, height)

        def at(x, y):
            offset = (y - y0) * line + (x - x0) * 4
            return raw[offset + 2], raw[offset + 1], raw[offset]

        return at


def wait_for(condition, seconds, step=0.05):
    """Polls a condition until it gives something true, at most `seconds`; its last answer."""
    end = time.monotonic() + seconds
    while True:
        answer = condition()
        if answer or time.monotonic() >= end:
            return answer
        time.sleep(step)


class Failed(Exception):
    """A state that did not come within its bound."""


def act(*command):
    """xdotool or wmctrl, which return once the X server has the request."""
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


class Pilot:
    """Steps of a user at the screen, each waiting for what it needs first, every wait
    bounded by `patience` seconds; says what it does with a time and a prefix, and keeps
    screenshots in a folder as <prefix>-<name>.png. Clicks are a second apart at least,
    as a user's are, so that no toolkit takes two for one double click."""

    def __init__(self, x, folder, prefix, patience):
        self.x = x
        self.folder = Path(folder)
        self.prefix = prefix
        self.patience = patience
        self.began = time.monotonic()
        self.slow = []
        self.failures = []
        self.last_click = 0.0

    def say(self, text):
        print("%s %6.1f %s" % (self.prefix, time.monotonic() - self.began, text), flush=True)

    def shot(self, name):
        path = self.folder / ("%s-%s.png" % (self.prefix, name))
        self.x.shot(str(path))
        return path

    def step(self, what, action):
        """A step of a check whose later steps still run when it fails: said, then done;
        a failure (whatever went wrong) is said, kept in `failures` with a screenshot, and
        the step gives None."""
        self.say(what)
        try:
            return action()
        except Exception as failed:
            self.failures.append("%s: %s" % (what, failed))
            self.say("FAILED %s: %s" % (what, failed))
            self.shot("failed")
            return None

    def verdict(self):
        """Prints each failed step and the slow steps; 1 when a step failed, else 0."""
        for failure in self.failures:
            print("%s FAILED %s" % (self.prefix, failure))
        if self.slow:
            self.say("slow steps: " + "; ".join(self.slow))
        return 1 if self.failures else 0

    def wait(self, condition, what, seconds=None):
        """What the condition gives within the bound (its last answer after it); a wait of
        more than 2 s is noted in `slow`, to tell where a slow step spent its time."""
        started = time.monotonic()
        answer = wait_for(condition, self.patience if seconds is None else seconds)
        took = time.monotonic() - started
        if took > 2:
            self.slow.append("%.1f s for %s" % (took, what))
        return answer

    def need(self, condition, what, seconds=None):
        """What the condition gives once it gives something; Failed after the bound."""
        seconds = self.patience if seconds is None else seconds
        answer = self.wait(condition, what, seconds)
        if not answer:
            raise Failed("no %s within %g s (screen: %s)" % (what, seconds, self.shot("stuck")))
        return answer

    def shown(self, find, what, seconds=None):
        """A window that `find` gives, once it is viewable."""
        return self.need(lambda: (lambda w: w if w and self.x.viewable(w) else None)(find()), what, seconds)

    def settled(self, window, what):
        """A window's place once it has stayed the same for half a second, as a user lets a
        window come to rest before clicking into it (the framework may move a window it just
        showed once the window manager has framed it)."""
        places = []

        def resting():
            places.append(self.x.rectangle(window))
            recent = places[-10:]
            return recent[0] if len(recent) == 10 and recent[0] and all(p == recent[0] for p in recent) else None

        return self.need(resting, what + " at rest")

    def at(self, window, offset):
        """A point of a window, from its top left corner, once the window has a place."""
        rectangle = self.need(lambda: self.x.rectangle(window), "the place of 0x%x" % window)
        return rectangle[0] + offset[0], rectangle[1] + offset[1]

    def keys(self, window, *keys):
        """Keys typed into a window once the window manager has made it the active one."""
        act("xdotool", "windowactivate", "--sync", str(window))
        self.need(lambda: self.x.cardinals(self.x.root, "_NET_ACTIVE_WINDOW")[:1] == [window],
                  "window 0x%x active for keys %s" % (window, " ".join(keys)))
        act("xdotool", "key", "--delay", "80", *keys)

    def save_and_close(self, main, work, unsaved):
        """Saves the work (a song, a session) as a user does, ctrl+s in the host's main window
        (which `main` finds), waits until the window's name has lost the host's mark of
        unsaved work, and closes the window with its close button (the window manager's
        close request), which ends the host."""
        first = main()
        self.keys(first, "ctrl+s")
        self.need(lambda: unsaved not in self.x.name(main() or first), work + " saved")
        self.shot("end")
        act("wmctrl", "-i", "-c", "0x%x" % main())

    def steady_digest(self, window, offset, what):
        """The window's area_digest once it stayed the same for a second (a view done updating)."""
        digests = []

        def steady():
            time.sleep(0.2)
            digests.append(self.x.area_digest(window, offset))
            recent = digests[-5:]
            return recent[0] if len(recent) == 5 and recent[0] and len(set(recent)) == 1 else None

        return self.need(steady, what + " at rest")

    def click(self, point, window, what, repeat=1):
        """A click at a point once nothing holds the pointer (a window manager that took
        the last click holds it until it has dealt with it) and the window is frontmost there."""
        self.need(self.x.pointer_free, "free pointer to click " + what)
        self.need(lambda: self.x.window_at(point) == window, "frontmost window of its own at %d,%d to click %s"
                  % (point[0], point[1], what))
        self.move_to(point)
        # Toolkits count a click that follows the last within their double-click time (GTK's
        # is 400 ms) as part of it: a double click right after another would be a triple.
        gap = self.last_click + 1.0 - time.monotonic()
        if gap > 0:
            time.sleep(gap)
        act("xdotool", "click", "--repeat", str(repeat), "--delay", "120", "1")
        self.last_click = time.monotonic()

    def move_to(self, point):
        """The pointer to a point; xdotool's wait for the pointer's arrival would wait
        for its own bound when the pointer is there already."""
        if self.x.pointer() != tuple(point):
            act("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]))

    def framework_window(self, host):
        """The outermost window inside a host's that the plug-in's framework made: it names its
        process (_NET_WM_PID), which the hosts' windows inside their own do not."""
        for window in self.x.descendants(host):
            if self.x.pid(window) is not None:
                return window
        return None

    def popup_over(self, before):
        """A menu or list a toolkit opened over its windows (viewable, override-redirect,
        not among the root's children `before`), topmost first; None while there is none."""
        for window in reversed(self.x.stacking()):
            attributes = self.x.attributes(window)
            if window not in before and attributes is not None and attributes.override_redirect \
                    and attributes.map_state == IS_VIEWABLE:
                return window
        return None

    def client_named(self, test):
        for window in self.x.clients():
            if test(self.x.name(window)):
                return window
        return None


def describe(x, window):
    rectangle = x.rectangle(window)
    place = "%dx%d%+d%+d" % (rectangle[2], rectangle[3], rectangle[0], rectangle[1]) if rectangle else "gone"
    state = {None: "-", NORMAL: "normal", ICONIC: "iconic", WITHDRAWN: "withdrawn"}.get(x.wm_state(window), "?")
    transient = x.transient_for(window)
    return "0x%07x %-12s %-10s %s transient-for %s %r %s" % (
        window, place, state, "viewable" if x.viewable(window) else "hidden",
        "0x%x" % transient if transient else "-", x.name(window), "/".join(x.wm_class(window)))


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "shot" and len(sys.argv) == 3:
        return 0 if XDisplay().shot(sys.argv[2]) else 1
    if command == "clients":
        x = XDisplay()
        tops = x.stacking()
        for window in x.clients():
            print("%3d %s" % (tops.index(x.top_of(window)) if x.top_of(window) in tops else -1, describe(x, window)))
        print("_NET_CLIENT_LIST_STACKING: " + " ".join("0x%x" % w for w in x.net_stacking()))
        return 0
    if command == "manager":
        x = XDisplay()
        return 0 if wait_for(x.manager_running, float(sys.argv[2]) if len(sys.argv) > 2 else 60) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
