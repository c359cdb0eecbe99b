#!/usr/bin/env bash
# A check by hand outside CI (Ardour is no test dependency of the suite):
# Ardour 7's headless Lua session picks programs from its preset list of the
# plug-in in a loop while it makes Lua processors of its own beside it.
#
#   tools/ardour/preset_loop.sh <VST3 bundle | VST2 .so> [runs] [output folder]
#
# Each of `runs` runs (10 by default) is one ardour7-lua process on the dummy
# backend at 48 kHz with a home folder of its own (headless_run.sh): a track
# holds the plug-in, and preset_loop.lua picks "Sharp Center" and "Morning
# Coffee (Linear Phase)" in turn, PRESET_LOOP_ROUNDS times (100), making four
# "ACE Amplifier" processors after each pick. Ardour answers a VST3
# plug-in's notice of its program list, on whatever thread it comes, by
# clearing the preset cache of every plug-in object of the process, Lua
# processors Ardour's main thread is still making among them: a notice from
# a thread of the plug-in's own meets one half made.
#
# A run passes when the process ends by itself after the last pick and the
# session it saved holds the last program ("Sharp Center" for an even number
# of rounds) in the plug-in's state, with Ardour's preset that program,
# unmodified (headless_checks.py preset), for the VST3 and the VST2 alike:
# the headless session hands a VST2 plug-in the programs it picks, unlike
# Ardour's GUI with the plug-in's editor closed (see program_picks.sh). A
# VST3 preset may be marked modified: with no view of the plug-in attached
# the read-back comes from JUCE's message thread, which Ardour takes for the
# user's edits, and the program notice that would clear the mark is sent on
# Ardour's UI thread only (README, "Telling the host").
#
# A crash keeps its core and the backtraces of every thread (with gdb) in
# its run's folder, and the crashing thread's frames are printed; a run
# whose log stands still for a minute is a hang (backtraces and a core,
# then the process is killed). Exit status 0 when every run passes, 1
# otherwise, 2 when the check cannot run.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/headless_run.sh"
headless_arguments runs "$@"
runs="${2:-10}"
rounds="${PRESET_LOOP_ROUNDS:-100}"

echo "preset loop, $format ($plugin): $runs runs of $rounds rounds, in $output"
crashes=0 hangs=0 failures=0
for n in $(seq 1 "$runs"); do
    run="$output/$format-run$(printf %02d "$n")"
    rm -rf "$run"
    mkdir -p "$run"
    if ! headless_home "$run" "$plugin"; then
        echo "run $n: the scan failed (see $run/scan.log)"
        failures=$((failures + 1))
        continue
    fi
    headless_run "$run" "$here/preset_loop.lua" "$run/session" "$format" "$rounds"
    done_rounds=$(grep -c "^round" "$run/ardour.log")
    if [ "$RUN_RESULT" = "done" ]; then
        where="$done_rounds rounds in ${RUN_SECONDS} s"
    elif grep -q "^start" "$run/ardour.log"; then
        where="in round $((done_rounds + 1)), ${RUN_SECONDS} s after the start"
    else
        where="before the first round, ${RUN_SECONDS} s after the start"
    fi
    case "$RUN_RESULT" in
        done)
            program="Sharp Center"
            [ $((rounds % 2)) -eq 1 ] && program="Morning Coffee (Linear Phase)"
            modified_allowed=""
            [ "$format" = VST3 ] && modified_allowed=modified-allowed
            if verdict=$(python3 "$here/headless_checks.py" preset "$run/session/preset_loop.ardour" "$program" $modified_allowed); then
                echo "run $n: passed ($where; $verdict)"
            else
                echo "run $n: FAILED ($where): $verdict"
                failures=$((failures + 1))
            fi
            ;;
        *) headless_failed "run $n" "$run" "$where" ;;
    esac
    headless_tidy "$run"
done

passed=$((runs - crashes - hangs - failures))
echo "== preset loop, $format: $passed of $runs runs passed, $crashes crashed, $hangs hung, $failures failed (logs, cores and backtraces: $output)"
[ "$passed" -eq "$runs" ]
