#!/usr/bin/env bash
# A check by hand outside CI (Audacity and openbox are no test dependency of
# the suite): the system's file chooser that the plug-in's settings page
# starts (zenity, for "Import Zip") stays over the plug-in's effect dialog
# and Audacity's project window when the user clicks the project window, in
# Audacity 3.2 under openbox.
#
#   tools/audacity/chooser_above.sh <VST2 .so or VST3 bundle> [rounds] [output folder]
#
# Audacity runs on a virtual X server of its own (1600x1000) under openbox,
# with a home folder of its own (its settings, the plug-in in its ~/.vst or
# ~/.vst3), so nothing of the user's Audacity set-up is read or changed; a
# first start only registers the plug-in (Audacity validates a new plug-in
# in a child process), the second opens a short stereo test file.
# chooser_above.py then drives it with xdotool and wmctrl as a user would:
# selects all, opens the plug-in from the Effect menu, opens the settings
# page, its Local Data section and "Import Zip", and clicks the project
# window `rounds` times (5 by default). After each click the chooser must be
# over the effect dialog and the project window (the X server's stacking of
# the root's children and openbox's _NET_CLIENT_LIST_STACKING), and the
# settings page over the effect dialog. Each round prints the windows'
# places, their stacking and the chooser's WM_TRANSIENT_FOR, and a verdict; a
# failing round's screen is kept as a PNG. See chooser_above.py.
#
# CHOOSER_ABOVE_PATIENCE is the bound of each wait in seconds (60: only a
# hang outlasts it; every failing round waits that long once). No scripting
# pipe is used, so other Audacity sessions of the user are not disturbed.
#
# Needs Debian's audacity (3.2), openbox, xvfb, xdotool, wmctrl, zenity and
# python3. Debian's Audacity 3.2 is built without VST3: a VST3 bundle is
# refused (exit status 2) unless the installed Audacity knows VST3. Exit
# status 0 when every round is right, 1 otherwise, 2 when something needed
# is missing.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 <VST2 .so or VST3 bundle> [rounds] [output folder]" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
plugin="$(realpath "$1")"
rounds="${2:-5}"
if [ -n "${3:-}" ]; then
    mkdir -p "$3" && output="$(cd "$3" && pwd)"
else
    output="$(mktemp -d)"
fi

. "$here/../x11/virtual_screen.sh"
need_programs "audacity, openbox, xvfb, xdotool, wmctrl, zenity and python3" audacity Xvfb openbox xdotool wmctrl zenity python3

work="$output/work"
rm -rf "$work"
. "$here/audacity_home.sh"
audacity_home "$work"
home="$work/home"
if [ -d "$plugin" ]; then
    if ! grep -qil "vst3" "$(command -v audacity)" /usr/lib/audacity/*.so 2> /dev/null; then
        echo "this Audacity is built without VST3: give the VST2 .so" >&2
        exit 2
    fi
    cp -r "$plugin" "$home/.vst3/"
    installed="$home/.vst3/$(basename "$plugin")"
else
    cp "$plugin" "$home/.vst/KVL Brackwater.so"
    installed="$home/.vst/KVL Brackwater.so"
fi

# Two seconds of a 440 Hz tone in stereo: a project whose track can be selected.
python3 - "$work/tone.wav" <<'PYTHON'
import math, struct, sys
rate, frames = 48000, 96000
data = b"".join(struct.pack("<hh", v, v) for v in (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(frames)))
fmt = struct.pack("<HHIIHH", 1, 2, rate, rate * 4, 4, 16)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)
PYTHON

finish() {
    audacity_stop
    virtual_screen_stop
}
trap finish EXIT
trap "exit 1" INT TERM

# A virtual X server on the first free display, and openbox on it.
virtual_screen_start "$work" >&2 || exit 1

# A first start registers the plug-in.
audacity_register "$installed" audacity_start

audacity_start "$work/tone.wav"
python3 "$here/chooser_above.py" run "$output" "$rounds" | tee "$output/chooser_above.log"
status=${PIPESTATUS[0]}
kill -0 "$audacity_pid" 2> /dev/null || { echo "Audacity ended during the check (see $work/audacity.log)"; status=1; }
echo "logs and screenshots: $output"
exit $status
