#!/bin/sh
# Starts or stops the virtual X server that every GUI test of a ctest run
# shares.
#
#   shared-xserver.sh start STATE_FOLDER XVFB   the server's display number goes
#                                               to STATE_FOLDER/display
#   shared-xserver.sh stop STATE_FOLDER
#
# -noreset keeps the server's window-manager atoms between test programs (a
# server otherwise resets when its last client leaves). Each run takes a free
# display of its own, so runs in other build folders never collide.
set -eu

state="$2"

stop_server() {
    if [ -f "$state/pid" ]; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
        rm -f "$state/pid"
    fi
    rm -f "$state/display"
}

case "$1" in
    start)
        mkdir -p "$state"
        stop_server # a server left behind by an interrupted run
        # Displays from 99 up, as xvfb-run takes them: never :0, a desktop's
        # own display (the test programs reach only the server whose number
        # this script writes, tests/common/TestDisplay.h).
        # A server gets the suite's hang bound to accept clients: 30 s times
        # BRACKWATER_TEST_TIME_SCALE (tests/common/WaitLimits.h).
        limit=$(awk -v scale="${BRACKWATER_TEST_TIME_SCALE:-1}" \
            'BEGIN { if (scale + 0 < 1) scale = 1; printf "%d", 30 * scale + 0.5 }')
        number=99
        while [ "$number" -lt 200 ]; do
            if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then
                number=$((number + 1))
                continue
            fi
            rm -f "$state/display"
            "$3" ":$number" -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
                3>"$state/display" </dev/null >"$state/log" 2>&1 &
            echo $! >"$state/pid"
            # The display number is written once the server accepts clients; a
            # server that lost the display to another one started meanwhile exits.
            started=$(date +%s)
            until grep -q '^[0-9][0-9]*$' "$state/display" 2>/dev/null; do
                if ! kill -0 "$(cat "$state/pid")" 2>/dev/null || [ $(($(date +%s) - started)) -ge "$limit" ]; then
                    break
                fi
                sleep 0.1
            done
            if grep -q '^[0-9][0-9]*$' "$state/display" 2>/dev/null; then
                echo "shared X server on :$(cat "$state/display")"
                exit 0
            fi
            stop_server
            number=$((number + 1))
        done
        echo "no virtual X server could be started:" >&2
        cat "$state/log" >&2
        exit 1
        ;;
    stop)
        stop_server
        ;;
    *)
        echo "usage: $0 start|stop STATE_FOLDER [XVFB]" >&2
        exit 2
        ;;
esac
