#!/usr/bin/env bash
# One-off check, not part of CI (no Audacity there): the VST2 plug-in applied
# in Audacity 3.2 to a project runs at the project's rate. Audacity switches
# each instance on at 44.1 kHz and sets the project's rate while it is on.
#
#   tools/audacity/rate_check.sh <VST2 .so> [build folder]
#
# RATE_CHECK_RATES names the project rates, each checked in an Audacity
# started afresh with that rate as its default ("44100 48000 96000" by
# default; each of 44100, 48000 and 96000).
#
# Needs Debian's audacity package (3.2, with its mod-script-pipe module), Xvfb,
# x11-utils and python3-numpy. Audacity runs on a virtual X server of its own, with a
# home folder of its own in a temporary folder (its settings, the plug-in in
# its ~/.vst and VST_PATH, the scripting module enabled), so nothing of the
# user's Audacity set-up is read or changed. Through the scripting pipe it
# imports a test file at the project's rate (a 1 kHz mid, a 30 Hz side, then
# a click in the mid), applies the plug-in with Default and with "Morning
# Coffee (Linear Phase)" and exports the result. rate_check.py then compares
# the exported side's level at 30 Hz with what the host test program of the
# build folder (default build-release) measures in a host that sets the rate
# before it switches the plug-in on, and finds the click where it was. The
# host test program measures at 48 and 96 kHz only; its level at 30 Hz is
# the same at both (the plug-in's filters are designed for the rate), so at
# 44.1 kHz its 48 kHz level stands in once the two are seen to agree within
# 0.01 dB. Exits 1 when a level is more than 0.1 dB off or the click of the
# linear-phase program moved, at any rate.
#
# Audacity names its scripting pipes after the user alone
# (/tmp/audacity_script_pipe.{to,from}.<uid>): run one check per user at a
# time, with no other Audacity of the user's scripted meanwhile.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 <VST2 .so> [build folder]" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
plugin="$(realpath "$1")"
build="$(realpath "${2:-$here/../../build-release}")"
python=/usr/bin/python3
probe="$build/tests/host_tests"
rates="${RATE_CHECK_RATES:-44100 48000 96000}"
for rate in $rates; do
    case "$rate" in
        44100 | 48000 | 96000) ;;
        *) echo "RATE_CHECK_RATES: $rate is none of 44100, 48000 and 96000" >&2; exit 2 ;;
    esac
done

. "$here/../x11/virtual_screen.sh"
need_programs "audacity, xvfb and x11-utils packages" audacity Xvfb xwininfo
module=/usr/lib/audacity/modules/mod-script-pipe.so
[ -f "$module" ] || { echo "no $module: install Debian's audacity package" >&2; exit 2; }
[ -x "$probe" ] || { echo "no $probe: build the host tests (host_tests) in $build" >&2; exit 2; }
"$python" -c "import numpy" 2>/dev/null || { echo "no numpy for $python: install python3-numpy" >&2; exit 2; }

to_pipe="/tmp/audacity_script_pipe.to.$(id -u)"
if [ -e "$to_pipe" ] && pgrep -u "$(id -u)" -x audacity >/dev/null; then
    echo "another Audacity of this user holds $to_pipe: end it first" >&2
    exit 2
fi

work="$(mktemp -d)"
. "$here/audacity_home.sh"
finish() {
    audacity_stop
    virtual_screen_stop || true
    if [ -n "${RATE_CHECK_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap finish EXIT

audacity_home "$work"
home="$work/home"
cfg="$audacity_cfg"
cp "$plugin" "$home/.vst/KVL Brackwater.so"

# A module is loaded without asking when its settings name its path and its
# file's time, with the status 1 (enabled).
cat >>"$cfg" <<EOF
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
EOF

# A virtual X server on the first free display.
virtual_screen_xvfb "$work" 1600x1200x24 >&2 || exit 1
display="$VIRTUAL_DISPLAY"

start_audacity() {
    rm -f "$to_pipe" "/tmp/audacity_script_pipe.from.$(id -u)"
    DISPLAY="$display" audacity_start
}

# Audacity validates a new plug-in in a child process of its own, which loads
# the scripting module too and makes the pipes anew, leaving the pipes the
# main process waits on behind. So a first start only registers the plug-in.
audacity_register "$home/.vst/KVL Brackwater.so" start_audacity

# The host probe: a host that sets the rate before it switches the plug-in on.
"$probe" --gtest_filter='Orders/Vst2RateSetWhileOn.*/RateSetBeforeOn_*' \
    --gtest_output="xml:$work/probe.xml" >"$work/probe.log" 2>&1 \
    || { echo "the host probe failed:" >&2; cat "$work/probe.log" >&2; exit 1; }

# Commands are carried out by the project window: wait for it and the pipes.
scripting_ready() {
    [ -p "$to_pipe" ] && DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -q '"Audacity": ("audacity"'
}

# Each rate in an Audacity of its own, whose new projects have that rate:
# each instance of the plug-in is made, switched on and set as in a first
# use at that rate.
status=0
for rate in $rates; do
    sed -i "s/^DefaultProjectSampleRate=.*/DefaultProjectSampleRate=$rate/" "$cfg"
    start_audacity
    audacity_wait_for scripting_ready || { echo "Audacity made no scripting pipe in a minute" >&2; exit 1; }
    echo "== $rate Hz"
    timeout 300 "$python" "$here/rate_check.py" "$work" "$work/probe.xml" "$rate" || status=1
    audacity_stop
    audacity_forget_projects
done
if [ "$status" -eq 0 ]; then echo "every rate passed: $rates"; else echo "FAILED at a rate of: $rates"; fi
exit $status
