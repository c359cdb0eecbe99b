#!/usr/bin/env bash
# Renders the editor side's picture set from one build into a folder, for
# compare_pictures.py to hold against the set of another build:
#
#   tools/pictures/render_pictures.sh <build folder> <output folder>
#
# The build folder is configured with the tests (BRACKWATER_TESTS=ON); the
# three picture programs are brought up to date in it first (BRACKWATER_JOBS
# compile jobs, 3 unless set). The output folder is emptied of PNG files. Each
# program gets a virtual X server of its own with a fixed screen, so no other
# window comes near the pictures, and Mesa's software OpenGL runs with one
# rasteriser thread (LP_NUM_THREADS=0, as the render probe measures it) unless
# LP_NUM_THREADS is set: the default follows the machine's cores.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <build folder> <output folder>" >&2
    exit 2
fi

build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"

cmake --build "$build" -j "${BRACKWATER_JOBS:-3}" --target editor_snapshot widget_gallery plot_snapshot >/dev/null

programs=("$build/tests/editor_snapshot" "$build/tools/widget_gallery" "$build/tests/plot_snapshot")
for program in "${programs[@]}"; do
    if [ ! -x "$program" ]; then
        echo "no $program in the build" >&2
        exit 2
    fi
done

rm -f "$out"/*.png
export LP_NUM_THREADS="${LP_NUM_THREADS-0}"
# Tall enough for the longest menu at 150 % to open without scrolling.
screen=(-s "-screen 0 2560x1600x24 -nolisten tcp")

# The editor, its dialogs, menus and overlays.
xvfb-run -a "${screen[@]}" "${programs[0]}" --pictures "$out" >/dev/null
# Every control of the look-and-feels at the three scales, and the analyser
# display on its own.
xvfb-run -a "${screen[@]}" "${programs[1]}" "$out" >/dev/null
xvfb-run -a "${screen[@]}" "${programs[2]}" "$out" >/dev/null

echo "$(find "$out" -maxdepth 1 -name '*.png' | wc -l) pictures in $out"
