#!/usr/bin/env bash
# Frames and CPU of the product editor's OpenGL display, measured on a virtual
# X server with Mesa's software OpenGL and one rasteriser thread: what a
# machine without a usable GPU pays.
#
#   tools/render_probe/run_render_probe.sh [build folder] [seconds per case]
#
# The build folder holds the render_probe program (default: build-release).
# Cases: the host stopped (3 s and 8 s after the stop), the host sending
# silence, the host playing (and again with the render thread's time split by
# pass), and the host stopped and playing on a driver without OpenGL 3.3
# (MESA_GL_VERSION_OVERRIDE=2.1).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${1:-$here/build-release}"
seconds="${2:-5}"
probe="$build_dir/tests/render_probe"

if [ ! -x "$probe" ]; then
    echo "no $probe: build the render_probe target first" >&2
    exit 2
fi

no33=(MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120)

# run_case <case> [seconds after the stop] [environment...]
run_case() {
    local what="$1" after="${2:-3}"
    shift 2 || shift $#
    # A server of its own for each case, so that nothing else draws on it.
    env LP_NUM_THREADS=0 "$@" xvfb-run -a -s "-screen 0 1600x1200x24" "$probe" "$what" "$seconds" "$after"
}

run_case stopped 3
run_case stopped 8
run_case silence 3
run_case playing
run_case profile
run_case stopped 3 "${no33[@]}"
run_case playing 3 "${no33[@]}"
