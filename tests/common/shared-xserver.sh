#!/bin/sh
# Starts or stops the virtual X server that every GUI test of a ctest run
# shares.
#
#   shared-xserver.sh start STATE_FOLDER XVFB   the server's display number goes
#                                               to STATE_FOLDER/display
#   shared-xserver.sh stop STATE_FOLDER
#
# -noreset keeps the server's window-manager atoms between test programs (a
# server otherwise resets when its last client leaves); -displayfd lets the
# server pick a free display, so runs in other build folders never collide.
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
        "$3" -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
            3>"$state/display" </dev/null >"$state/log" 2>&1 &
        echo $! >"$state/pid"
        # The display number is written once the server accepts clients.
        tries=0
        until grep -q '^[0-9][0-9]*$' "$state/display" 2>/dev/null; do
            if ! kill -0 "$(cat "$state/pid")" 2>/dev/null || [ "$tries" -ge 300 ]; then
                echo "the virtual X server did not start:" >&2
                cat "$state/log" >&2
                stop_server
                exit 1
            fi
            tries=$((tries + 1))
            sleep 0.1
        done
        echo "shared X server on :$(cat "$state/display")"
        ;;
    stop)
        stop_server
        ;;
    *)
        echo "usage: $0 start|stop STATE_FOLDER [XVFB]" >&2
        exit 2
        ;;
esac
