#!/usr/bin/env bash
# One-off check, not part of CI: whether the system's Mesa software OpenGL
# (llvmpipe) unlocks a fence after it freed it when it has rasteriser threads.
# The test programs and the validator runs draw with LP_NUM_THREADS=0 because
# Mesa 22.3 does: llvmpipe's fence finish reads the fence's count without its
# lock, the fence may be freed right after, and the rasteriser thread is still
# between its count++ and its unlock. In a plug-in host that damages the heap
# now and then (pluginval's editor tests ended with a malloc crash about once
# in 30 runs).
#
#   tools/mesa/fence_race.sh [processes] [frames]
#
# Runs the flush loop (flush_loop.c) that many times at once (default 8,
# 400000 frames each), each on a virtual X server of its own, first with one
# rasteriser thread and then with none, with fence_page_guard.c preloaded so
# that a write to a freed fence faults in the thread that writes. Prints how
# many processes faulted in each case and, for the first that did, the
# faulting thread's stack (with gdb: the rasteriser thread inside
# pthread_mutex_unlock on a freed page). Needs gcc, libgl-dev, libx11-dev,
# xvfb and gdb. Exits 1 when any process faulted without rasteriser threads.
set -euo pipefail

processes="${1:-8}"
frames="${2:-400000}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

gcc -O2 -shared -fPIC -o "$work/fence_page_guard.so" "$here/fence_page_guard.c" -ldl
gcc -O2 -o "$work/flush_loop" "$here/flush_loop.c" -lGL -lX11

run_case() {
    local threads="$1" faulted=0 shown=0
    for i in $(seq 1 "$processes"); do
        mkdir -p "$work/$threads/$i"
        (
            cd "$work/$threads/$i"
            ulimit -c unlimited
            status=0
            LP_NUM_THREADS="$threads" xvfb-run -a env LD_PRELOAD="$work/fence_page_guard.so" \
                "$work/flush_loop" "$frames" > out.txt 2>&1 || status=$?
            echo "$status" > status
        ) &
    done
    wait
    for i in $(seq 1 "$processes"); do
        if [ "$(cat "$work/$threads/$i/status")" != 0 ]; then
            faulted=$((faulted + 1))
            if [ "$shown" = 0 ] && [ -f "$work/$threads/$i/core" ] && command -v gdb > /dev/null; then
                gdb -q -batch "$work/flush_loop" "$work/$threads/$i/core" -ex 'bt 8' 2> /dev/null | grep '^#' || true
                shown=1
            fi
        fi
    done
    echo "LP_NUM_THREADS=$threads: $faulted of $processes processes wrote to a freed fence"
    return "$faulted"
}

run_case 1 || true
if ! run_case 0; then
    exit 1
fi
