#!/usr/bin/env bash
# Frame ticks, the host's message delay and the last frame after a stop, with
# the built VST3 in JUCE's hosting on a virtual X server, each bundle with one
# software rasteriser thread (LP_NUM_THREADS=0, what Mesa takes by itself on
# a 1-CPU machine) and with eight. Several bundles (a build before a change
# and one after) are measured in turn, round by round, so that they share
# the machine's load.
#
#   tools/hosted_frame_probe/run_hosted_frame_probe.sh [build folder] [VST3 bundle...]
#
# The build folder holds the hosted_frame_probe program (default:
# build-release); the bundle defaults to that build's VST3. PROBE_SECONDS
# (10) is the time measured while the audio plays, PROBE_AFTER_STOP (20) the
# time watched after the host stopped it, PROBE_ROUNDS (2) the rounds.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${1:-$here/build-release}"
shift $(( $# > 0 ? 1 : 0 ))
probe="$build_dir/tests/hosted_frame_probe"

if [ ! -x "$probe" ]; then
    echo "no $probe: build the hosted_frame_probe target first" >&2
    exit 2
fi

bundles=("$@")
if ((${#bundles[@]} == 0)); then
    bundles=("$build_dir/KVLBrackwater_artefacts/Release/VST3/KVL Brackwater.vst3")
fi

for round in $(seq 1 "${PROBE_ROUNDS:-2}"); do
    for threads in 0 8; do
        for bundle in "${bundles[@]}"; do
            printf 'round %s  %s\n  ' "$round" "$bundle"
            # A server of its own for each run, so that nothing else draws on it.
            env LP_NUM_THREADS="$threads" xvfb-run -a -s "-screen 0 1600x1200x24" \
                "$probe" "$bundle" "${PROBE_SECONDS:-10}" "${PROBE_AFTER_STOP:-20}"
        done
    done
done
