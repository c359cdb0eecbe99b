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

for program in audacity Xvfb openbox xdotool wmctrl zenity python3; do
    if ! command -v "$program" > /dev/null; then
        echo "no $program: install Debian's audacity, openbox, xvfb, xdotool, wmctrl, zenity and python3" >&2
        exit 2
    fi
done

work="$output/work"
rm -rf "$work"
home="$work/home"
mkdir -p "$home/.config/audacity" "$home/.vst" "$home/.vst3" "$work/tmp"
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

# The version keys keep Audacity from taking the file for a first start.
cat > "$home/.config/audacity/audacity.cfg" <<EOF
PrefsVersion=1.1.1r1
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$work/tmp
[SamplingRate]
DefaultProjectSampleRate=48000
EOF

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

xvfb_pid="" openbox_pid="" audacity_pid=""
stop_audacity() {
    [ -n "$audacity_pid" ] && kill "$audacity_pid" 2> /dev/null && wait "$audacity_pid" 2> /dev/null
    audacity_pid=""
}
finish() {
    stop_audacity
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2> /dev/null && wait "$openbox_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    true
}
trap finish EXIT
trap "exit 1" INT TERM

# A virtual X server on the first free display, and openbox on it.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 600); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
HOME="$home" openbox > "$work/openbox.log" 2>&1 &
openbox_pid=$!
python3 "$here/../x11/xwindows.py" manager 60 || { echo "openbox did not start: $(cat "$work/openbox.log")" >&2; exit 1; }

start_audacity() {
    HOME="$home" VST_PATH="$home/.vst" VST3_PATH="$home/.vst3" audacity "$@" >> "$work/audacity.log" 2>&1 &
    audacity_pid=$!
}

# Waits up to a minute for a condition, while Audacity runs.
wait_for() {
    for _ in $(seq 1 600); do
        if "$@"; then
            return 0
        fi
        kill -0 "$audacity_pid" 2> /dev/null || { echo "Audacity ended: $(tail -5 "$work/audacity.log")" >&2; exit 1; }
        sleep 0.1
    done
    return 1
}

# A first start registers the plug-in: it ends once the plug-in is in the
# registry and the validating child has gone; the project it leaves open is
# forgotten (no recovery prompt).
registry="$home/.config/audacity/pluginregistry.cfg"
registered() {
    grep -qF "Path=$installed" "$registry" 2> /dev/null && ! pgrep -P "$audacity_pid" > /dev/null
}
start_audacity
wait_for registered || { echo "Audacity did not register the plug-in in a minute" >&2; exit 1; }
stop_audacity
python3 - "$home/.config/audacity/audacity.cfg" <<'PYTHON'
import sys
path = sys.argv[1]
kept, skipping = [], False
for line in open(path):
    if line.startswith("["):
        skipping = line.strip() == "[ActiveProjects]"
    if not skipping:
        kept.append(line)
open(path, "w").writelines(kept)
PYTHON
rm -rf "$work/tmp"/*

start_audacity "$work/tone.wav"
python3 "$here/chooser_above.py" run "$output" "$rounds" | tee "$output/chooser_above.log"
status=${PIPESTATUS[0]}
kill -0 "$audacity_pid" 2> /dev/null || { echo "Audacity ended during the check (see $work/audacity.log)"; status=1; }
echo "logs and screenshots: $output"
exit $status
