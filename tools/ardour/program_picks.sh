#!/usr/bin/env bash
# A check outside CI (Ardour is no test dependency of the suite): Ardour 7's
# GUI picks programs from its preset list of the plug-in, as a user does,
# with the plug-in's editor open, opened and hidden, never opened, and with
# Ardour's generic controls open, for the VST3 and the VST2 (see below).
#
#   tools/ardour/program_picks.sh <VST3 bundle> <VST2 .so> [picks] [output folder]
#
# Each run: Ardour's GUI on a virtual X server of its own, on the dummy audio
# backend at 48 kHz, with a home folder of its own (nothing of the user's
# Ardour set-up, ~/.vst3 or ~/.vst is read or changed; the plug-ins are
# copied there and scanned). A session with one stereo track holding the
# plug-in is made headless first; Ardour reopens the plug-in's window (its
# editor, or its generic controls) as a session saved with it open does. An
# editor hook of Ardour's (Lua, on its GUI thread) then picks `picks`
# programs (20 by default) alternating minimum and linear phase, and logs
# each call, what Ardour shows 1.5 s later (the latency, the Phase control)
# and a snapshot of the session. With the generic controls open it first
# ticks Phase and Even there and picks "Sharp Center" with nothing reading
# the controls in between. "hidden" closes the editor's window (Ardour keeps
# the editor, hidden) before the picks.
#
# A pick that does not return within a minute is a freeze: Ardour's threads
# are written to frozen-backtrace.txt (with gdb) and the run ends. Then
# program_picks.py checks each pick: the latency Ardour shows (0, or 7200 in
# linear phase), its Phase control, the program and phase the plug-in's saved
# state holds, and that Ardour takes the preset as loaded, unmodified; and
# after the ticked controls, that Phase and Even are what "Sharp Center"
# says, in Ardour and in the plug-in, 1 s and 5 s after the pick.
#
# PROGRAM_PICKS_RUNS chooses the runs, e.g. "VST3:open VST2:never"; by
# default the VST3 with open, hidden, never and generic, and the VST2 with
# open and hidden. Ardour 7.3 hands a VST2 plug-in a program from its preset
# list only from the event thread of the plug-in's editor
# (vststate_maybe_set_program): with no editor open the program never
# reaches the plug-in, so VST2:never and VST2:generic show the plug-in
# staying on its program, whatever the plug-in does.
#
# Needs Debian's ardour package (7.3), xvfb and python3; gdb for backtraces.
# Exit status 0 when every run is right, 1 otherwise.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/gui_session.sh"
. "$here/../x11/virtual_screen.sh"
gui_arguments picks "$@"
picks="${3:-20}"
lib=/usr/lib/ardour7

need_programs "ardour, xvfb and python3" /usr/bin/ardour "$lib/luasession" "$lib/ardour-vst3-scanner" "$lib/ardour-vst-scanner" Xvfb python3

# run <format VST3|VST2> <window never|open|hidden|generic>
run() {
    local format="$1" window="$2"
    local work="$output/$format-$window"
    rm -rf "$work"
    local session="$work/session/session.ardour"
    if ! gui_session "$work" "$bundle" "$vst2" "$format"; then
        echo "$format $window: no session (see $work/session.log)"
        return 1
    fi

    # The plug-in's window, open as a session saved with it open reopens it.
    local route proc
    route=$(grep -o '<Route [^>]*name="Bass"' "$session" | grep -o ' id="[0-9]*"' | grep -o '[0-9]*')
    proc=$(grep -o '<Processor id="[0-9]*" name="KVL Brackwater"' "$session" | grep -o 'id="[0-9]*"' | grep -o '[0-9]*')
    case "$window" in
        open|hidden) sed -i "s|^</Session>|  <Extra><UI><Window name=\"P-$route-$proc\" visible=\"1\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" "$session" ;;
        generic) sed -i "s|^</Session>|  <Extra><UI><Window name=\"P-$route-$proc\" visible=\"1\" custom-ui=\"0\"/></UI></Extra>\n</Session>|" "$session" ;;
    esac

    local log="$work/picks.log" go="$work/go"
    local generic=false
    [ "$window" = generic ] && generic=true
    python3 "$here/program_picks.py" hook "$here/program_picks_hook.lua" \
        "{ out = \"$log\", go = \"$go\", picks = $picks, generic = $generic }" "$work/home/.config/ardour7/ui_scripts"

    local display ardour gui result=done
    virtual_screen_xvfb "$work" 1600x1000x24 "$format $window: " || { virtual_screen_stop; return 1; }
    display="${VIRTUAL_DISPLAY#:}"
    DISPLAY=":$display" HOME="$work/home" VST3_PATH="$work/home/.vst3" LXVST_PATH="$work/home/.vst" \
        /usr/bin/ardour -n -a "$session" > "$work/ardour.log" 2>&1 &
    ardour=$!

    local end=$((SECONDS + 180))
    until grep -q "^ready" "$log" 2>/dev/null || [ $SECONDS -ge $end ] || ! kill -0 $ardour 2> /dev/null; do sleep 1; done
    gui=$ardour
    for child in $(pgrep -P $ardour); do
        [ "$(cat /proc/$child/comm 2>/dev/null)" = "ardour-7.3.0~ds" ] && gui=$child
    done

    if ! grep -q "^ready" "$log" 2>/dev/null; then
        result="not ready"
    else
        sleep 3
        DISPLAY=":$display" python3 "$here/program_picks.py" shot "$work/ready.png"
        if [ "$window" = hidden ]; then
            DISPLAY=":$display" python3 "$here/program_picks.py" close "KVL Brackwater" > /dev/null || result="no window to hide"
            sleep 3
            DISPLAY=":$display" python3 "$here/program_picks.py" shot "$work/hidden.png"
        fi
        touch "$go"

        end=$((SECONDS + 120 + 10 * picks))
        while ! grep -q "^done" "$log"; do
            local last started
            last=$(tail -1 "$log")
            if [[ "$last" == *" start "* ]]; then
                started=$SECONDS
                while [[ "$(tail -1 "$log")" == "$last" ]] && [ $((SECONDS - started)) -lt 60 ]; do sleep 1; done
                if [[ "$(tail -1 "$log")" == "$last" ]]; then
                    result="FROZEN at \"$last\""
                    DISPLAY=":$display" python3 "$here/program_picks.py" shot "$work/frozen.png"
                    command -v gdb > /dev/null && gdb -p $gui -batch -ex "thread apply all bt 30" > "$work/frozen-backtrace.txt" 2>&1
                    break
                fi
            fi
            if [ $SECONDS -ge $end ] || ! kill -0 $ardour 2> /dev/null; then
                result="stopped before the end"
                break
            fi
            sleep 1
        done
    fi

    kill $ardour 2> /dev/null
    [ "$gui" != "$ardour" ] && kill $gui 2> /dev/null
    sleep 2
    kill -9 $gui 2> /dev/null
    wait $ardour 2> /dev/null
    virtual_screen_stop

    echo "== $format, $window: $result"
    if [ "$result" = done ]; then
        # With no view of the VST3 ever attached (its editor never opened, or
        # Ardour's generic controls in its place) the plug-in cannot reach
        # Ardour's UI thread after a pick: Ardour reads the program back (from
        # the plug-in's JUCE message thread) but hears no program notice, and
        # takes the values read back for its user's edits.
        local modified_allowed=""
        case "$format:$window" in VST3:never | VST3:generic) modified_allowed=modified-allowed ;; esac
        python3 "$here/program_picks.py" check "$log" "$work/session" $modified_allowed
    else
        cat "$log" 2> /dev/null | tail -3
        return 1
    fi
}

status=0
for entry in ${PROGRAM_PICKS_RUNS:-VST3:open VST3:hidden VST3:never VST3:generic VST2:open VST2:hidden}; do
    run "${entry%%:*}" "${entry#*:}" || status=1
done
echo "logs, snapshots and screenshots: $output"
exit $status
