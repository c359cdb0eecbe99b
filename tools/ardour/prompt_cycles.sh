#!/usr/bin/env bash
# A check by hand outside CI (Ardour and openbox are no test dependency of
# the suite): the plug-in's prompts (the settings page and the question
# before deleting local data over it) stay beside the editor, on the screen
# and over Ardour's plug-in window while Ardour 7 under openbox hides and
# shows that window again and again, for the VST3 and the VST2.
#
#   tools/ardour/prompt_cycles.sh <VST3 bundle> <VST2 .so> [cycles] [output folder]
#
# Each format: Ardour's GUI on a virtual X server of its own (1600x1000)
# under openbox, on the dummy audio backend at 48 kHz, with a home folder of
# its own (nothing of the user's Ardour set-up, ~/.vst3 or ~/.vst is read or
# changed; the plug-ins are copied there and scanned). A session with one
# stereo track holding the plug-in is made headless first
# (program_picks_session.lua); an editor hook of Ardour's (Lua, on its GUI
# thread) shows the mixer once the session is up. prompt_cycles.py then
# drives it with xdotool and wmctrl as a user would: opens the plug-in's
# window with a double click on the plug-in in the track's strip, drags it
# to the middle of the screen, opens the settings page and the question
# before deleting local data (never answered), and runs `cycles` (40 by
# default) cycles of closing the window with openbox's close request
# (Ardour hides it) and opening it again from the strip, then a quarter as
# many (10) of iconifying it through openbox and activating it again. After
# each cycle every prompt must be back at the same offset from the editor,
# wholly on the screen and stacked over the window below it. Each cycle
# prints the prompts' places and offsets and a verdict; a failing cycle's
# screen is kept as a PNG. See prompt_cycles.py for the details.
#
# PROMPT_CYCLES_FORMATS chooses the formats ("VST3 VST2" by default);
# PROMPT_CYCLES_PATIENCE the bound of each wait in seconds (60: only a hang
# outlasts it; every failing cycle waits that long once);
# PROMPT_CYCLES_REOPEN=action has Ardour's mixer action that edits the
# selected plug-in open the window every time, in place of the double click
# (which the check also leaves to that action while a prompt gone astray
# covers the strip).
#
# Needs Debian's ardour package (7.3), openbox, xvfb, xdotool, wmctrl and
# python3. Exit status 0 when every cycle of every format is right, 1
# otherwise, 2 when something needed is missing.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/gui_session.sh"
. "$here/../x11/virtual_screen.sh"
gui_arguments cycles "$@"
cycles="${3:-40}"
lib=/usr/lib/ardour7
need_programs "ardour, openbox, xvfb, xdotool, wmctrl and python3" /usr/bin/ardour "$lib/luasession" "$lib/ardour-vst3-scanner" "$lib/ardour-vst-scanner" \
    Xvfb openbox xdotool wmctrl python3

ardour=""
stop_all() {
    # Debian's /usr/bin/ardour execs Ardour's GUI program in its own process.
    if [ -n "$ardour" ]; then
        kill "$ardour" 2> /dev/null && wait_gone "$ardour" && kill -9 "$ardour" 2> /dev/null
        wait "$ardour" 2> /dev/null
    fi
    virtual_screen_stop
    ardour=""
}
trap stop_all EXIT
trap "exit 1" INT TERM

# Waits up to 10 s for a process to end; true when it is still there.
wait_gone() {
    local n
    for n in $(seq 1 100); do
        kill -0 "$1" 2> /dev/null || return 1
        sleep 0.1
    done
    return 0
}

# run <format VST3|VST2>
run() {
    local format="$1"
    local work="$output/$format"
    rm -rf "$work"
    local session="$work/session/session.ardour"
    if ! gui_session "$work" "$bundle" "$vst2" "$format"; then
        echo "$format: no session (see $work/session.log)"
        return 1
    fi

    local log="$work/hook.log"
    python3 "$here/prompt_cycles.py" hook "$here/prompt_cycles_hook.lua" "{ out = \"$log\", requests = \"$work/requests\" }" \
        "$work/home/.config/ardour7/ui_scripts"

    # A virtual X server on the first free display, and openbox on it.
    if ! virtual_screen_start "$work" "$format: "; then
        stop_all
        return 1
    fi

    HOME="$work/home" VST3_PATH="$work/home/.vst3" LXVST_PATH="$work/home/.vst" \
        /usr/bin/ardour -n -a "$session" > "$work/ardour.log" 2>&1 &
    ardour=$!

    local status=0
    python3 "$here/prompt_cycles.py" run "$format" "$log" "$work/requests" "$output" "$cycles" $(((cycles + 3) / 4)) \
        | tee "$output/$format.log"
    status=${PIPESTATUS[0]}
    kill -0 "$ardour" 2> /dev/null || { echo "$format: Ardour ended during the check (see $work/ardour.log)"; status=1; }
    stop_all
    unset DISPLAY
    return $status
}

status=0
for format in ${PROMPT_CYCLES_FORMATS:-VST3 VST2}; do
    run "$format" || status=1
done
echo "logs and screenshots: $output"
exit $status
