#!/usr/bin/env bash
# One-off check, not part of CI (no Ardour there): what Ardour's own controls
# of the plug-in show after a program is picked from Ardour's preset list,
# with no editor open.
#
#   tools/ardour/program_view.sh <VST3 bundle> [preset name]
#
# Needs Debian's ardour package (ardour7-lua and its VST3 scanner). Ardour
# runs headless on its dummy audio backend, with a home folder of its own in
# a temporary folder, so nothing of the user's Ardour set-up or ~/.vst3 is
# read or changed, and a plug-in an earlier run left blacklisted is scanned
# afresh. The bundle is copied there and scanned first.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 <VST3 bundle> [preset name]" >&2
    exit 2
fi

bundle="$(cd "$1" && pwd)"
preset="${2:-Morning Coffee (Linear Phase)}"
lib=/usr/lib/ardour7

for program in "$lib/luasession" "$lib/ardour-vst3-scanner"; do
    if [ ! -x "$program" ]; then
        echo "no $program: install Debian's ardour package" >&2
        exit 2
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/home/.vst3"
cp -r "$bundle" "$work/home/.vst3/"
# Ardour takes a scan only when it is newer than the plug-in's module.
find "$work/home/.vst3" -exec touch -d "1 minute ago" {} +

export HOME="$work/home"
export LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$lib"

timeout 60 "$lib/ardour-vst3-scanner" -f -q "$work/home/.vst3/$(basename "$bundle")"
# A plug-in that hangs Ardour ends the check after a minute.
timeout 60 "$lib/luasession" "$(dirname "$0")/program_view.lua" "$work/session" "$preset" 2>&1 \
    | grep -v -e "^\[WARNING\]" -e "^Butler drops"
