#!/usr/bin/env bash
# A check by hand outside CI (Ardour is no test dependency of the suite): a
# session that holds the plug-in before Ardour's own Lua processors is saved
# and loaded again, each time in a fresh Ardour process, as a user opens it.
#
#   tools/ardour/session_reload.sh <VST3 bundle | VST2 .so> [reloads] [output folder]
#
# Every Ardour run is one ardour7-lua process on the dummy backend at 48 kHz
# with a home folder of its own (headless_run.sh). The first one
# (session_reload_make.lua) makes the session: a track holding the plug-in
# first, then "ACE Amplifier" and the meter "ACE Inline Scope", Lua
# processors both; the plug-in gets the program "Morning Coffee (Linear
# Phase)" and then values of its own through Ardour's controls, and the
# values Ardour shows at the save are written beside the session. Then each
# of `reloads` runs (30 by default) loads a copy of that saved session
# (session_reload_load.lua), so that no reload sees what another left. While
# Ardour loads the session, it hands the saved program to a VST3 plug-in's
# controller first, and the plug-in asks it to read the program's values back
# from the plug-in's own message thread while Ardour's main thread sets its
# copies of the saved values, loads the saved state and makes the Lua
# processors after the plug-in; Ardour answers a VST3 plug-in's notices on
# whatever thread they come. DISPLAY is as the caller has it: without one the
# plug-in reaches no X server.
#
# A reload passes when the process ends by itself, Ardour's controls of the
# plug-in show every saved value within a minute of the load (the log says
# how long after it) and still show them after a snapshot is saved, and the
# plug-in's state in that snapshot holds every value of its state in the
# saved session (headless_checks.py same).
#
# A crash keeps its core and the backtraces of every thread (with gdb) in
# its run's folder, and the crashing thread's frames are printed; a run
# whose log stands still for a minute is a hang (backtraces and a core,
# then the process is killed). Exit status 0 when every reload passes, 1
# otherwise, 2 when the check cannot run.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/headless_run.sh"
headless_arguments reloads "$@"
reloads="${2:-30}"
name=reload

# How far a run came: after the last step its script printed.
stage() {
    local step
    step=$(grep -E "^(made|picked|waiting|the program|set|saved|loaded|plug-ins|values|VALUES)" "$1/ardour.log" | tail -1)
    if [ -n "$step" ]; then
        echo "after \"$step\""
    else
        echo "before the script's first step (while Ardour made or loaded the session)"
    fi
}

# report <what> <run folder>: the verdict of a run that did not end well.
crashes=0 hangs=0 failures=0
report() {
    headless_failed "$1" "$2" "${RUN_SECONDS} s after the start, $(stage "$2")"
}

echo "session reload, $format ($plugin): $reloads reloads, in $output"
made="$output/$format-make"
rm -rf "$made"
mkdir -p "$made"
if ! headless_home "$made" "$plugin"; then
    echo "the scan failed (see $made/scan.log)"
    exit 1
fi
headless_run "$made" "$here/session_reload_make.lua" "$made/session" "$name" "$format" "$made/values.txt"
if [ "$RUN_RESULT" != "done" ]; then
    report "making the session" "$made"
    echo "== session reload, $format: no session to reload (see $made)"
    exit 1
fi
headless_tidy "$made"
echo "made the session: $(grep "^the program's values came" "$made/ardour.log"); saved:"
sed 's/^/    /' "$made/values.txt"

for n in $(seq 1 "$reloads"); do
    run="$output/$format-reload$(printf %02d "$n")"
    rm -rf "$run"
    mkdir -p "$run"
    cp -r "$made/session" "$run/session"
    if ! headless_home "$run" "$plugin"; then
        echo "reload $n: the scan failed (see $run/scan.log)"
        failures=$((failures + 1))
        continue
    fi
    headless_run "$run" "$here/session_reload_load.lua" "$run/session" "$name" "$made/values.txt"
    if [ "$RUN_RESULT" != "done" ]; then
        report "reload $n" "$run"
    elif grep -q "^VALUES" "$run/ardour.log"; then
        echo "reload $n: FAILED: $(grep "^VALUES" "$run/ardour.log")"
        failures=$((failures + 1))
    elif ! verdict=$(python3 "$here/headless_checks.py" same "$made/session/$name.ardour" "$run/session/reloaded.ardour"); then
        echo "reload $n: FAILED: $verdict"
        failures=$((failures + 1))
    else
        echo "reload $n: passed ($(grep "^values came back" "$run/ardour.log"), in ${RUN_SECONDS} s; $verdict)"
    fi
    headless_tidy "$run"
done

passed=$((reloads - crashes - hangs - failures))
echo "== session reload, $format: $passed of $reloads reloads passed, $crashes crashed, $hangs hung, $failures failed (logs, cores and backtraces: $output)"
[ "$passed" -eq "$reloads" ]
