# shellcheck shell=bash
# Sourced by the smoke checks of hosts on JACK (tools/qtractor/smoke.sh,
# tools/muse/smoke.sh); not run by itself. Each case of a check runs its
# host afresh in a folder of its own: a virtual X server (1600x1000) with
# openbox on it (tools/x11/virtual_screen.sh), a JACK server on the dummy
# driver at 48 kHz under a name no other server has, and the host, whose end
# is then judged.
#
#   smoke_start <folder> <name>   the X server, openbox and JACK; sets DISPLAY
#                                 and JACK_DEFAULT_SERVER; false when one did
#                                 not start (said on the standard output)
#   smoke_end <folder> <pid> <program> <log>
#                                 waits for the host told to quit: false when
#                                 it did not end within SMOKE_PATIENCE seconds
#                                 (a hang: gdb's backtraces of every thread and
#                                 a core, then it is killed), crashed (its core
#                                 and gdb's backtraces, the crashing thread
#                                 first) or ended with a status other than 0;
#                                 or when its standard error (<folder>/<program>.err)
#                                 holds an X error. Each verdict goes to the log.
#   smoke_stop                    ends what smoke_start started and the host
#                                 (at the check's end or interruption too)
#   smoke_arguments "$@"          the check's command line, <VST2 .so> [output
#                                 folder]: sets plugin and output (made; a new
#                                 temporary folder when none is given), both
#                                 absolute; the usage and exit status 2 when
#                                 it is wrong
#   smoke_needs <packages> <program...>
#                                 the programs the check needs, numpy for the
#                                 system's python3 and the plug-in (status 2
#                                 when one is missing)
#   smoke_folder <work> <folder...>
#                                 a case's folder afresh: the home folder with
#                                 the plug-in in its .vst, a private runtime
#                                 folder and the folders named, all in <work>
#   smoke_case <case> <work> <output> <program> <Name> <launch>
#                                 one case: smoke_start, then the host started
#                                 by the function <launch> (its standard
#                                 output and error in <work>/<program>.out and
#                                 .err) and driven by the check's smoke.py
#                                 run, whose output goes to <output>/<case>.log;
#                                 then smoke_end, where the host's standard
#                                 error is if it wrote any (<Name>'s), and the
#                                 case's verdict, passed or FAILED; a case
#                                 that passed keeps no copy of the plug-in.
#                                 False when the case failed
#
# The host's process (SMOKE_HOST) runs in the case's folder, which the
# check's <launch> function changes to: its core lands there or in the
# session's folder below it, where the host changes to (the kernel's core
# pattern is "core" on the machines this runs on; another pattern leaves no
# core to read).

SMOKE_PATIENCE="${SMOKE_PATIENCE:-60}"
# The plug-in's OpenGL editor draws with Mesa's software rasteriser on its
# drawing thread alone, as the tests draw, unless the caller says otherwise.
export LP_NUM_THREADS="${LP_NUM_THREADS-0}"
smoke_jackd="" SMOKE_HOST=""
. "$(dirname "${BASH_SOURCE[0]}")/../x11/virtual_screen.sh"
trap smoke_stop EXIT
trap "exit 1" INT TERM

smoke_stop() {
    local pid
    [ -n "$SMOKE_HOST" ] && kill -9 "$SMOKE_HOST" 2> /dev/null
    [ -n "$smoke_jackd" ] && kill "$smoke_jackd" 2> /dev/null
    for pid in $SMOKE_HOST $smoke_jackd; do
        wait "$pid" 2> /dev/null
    done
    virtual_screen_stop
    smoke_jackd="" SMOKE_HOST=""
    unset DISPLAY JACK_DEFAULT_SERVER
}

smoke_start() {
    local folder="$1" name="$2"
    virtual_screen_start "$folder" || return 1
    export JACK_DEFAULT_SERVER="$name"
    jackd --no-realtime --name "$name" -d dummy -r 48000 -p 1024 > "$folder/jackd.log" 2>&1 &
    smoke_jackd=$!
    if ! jack_wait --server "$name" --wait --timeout 60 > /dev/null 2>&1; then
        echo "JACK did not start: $(tail -3 "$folder/jackd.log")"
        return 1
    fi
}

# True when a process ended within the bound.
smoke_ended_within() {
    local n
    for n in $(seq 1 $((SMOKE_PATIENCE * 10))); do
        kill -0 "$1" 2> /dev/null || return 0
        sleep 0.1
    done
    return 1
}

smoke_gdb_quiet() {
    grep -v -e "^\[New LWP" -e "^warning: " -e "^BFD: "
}

smoke_end() {
    local folder="$1" pid="$2" program="$3" log="$4" end status=0 core
    if smoke_ended_within "$pid"; then
        wait "$pid" 2> /dev/null
        end=$?
        if [ "$end" -gt 128 ]; then
            echo "$program CRASHED (signal $((end - 128)), $(kill -l $((end - 128)) 2> /dev/null))" | tee -a "$log"
            # Qtractor and MusE work in their session's folder, where the core lands.
            core=$(find "$folder" -maxdepth 2 -type f -name "core*" -newer "$folder/display" | head -1)
            if [ -n "$core" ]; then
                gdb -batch -ex "echo == crashing thread\n" -ex "bt 40" -ex "echo == every thread\n" \
                    -ex "info threads" -ex "thread apply all bt 40" "$(command -v "$program")" "$core" 2>&1 \
                    | smoke_gdb_quiet > "$folder/backtrace.txt"
                echo "backtraces in $folder/backtrace.txt" | tee -a "$log"
            else
                echo "no core in $folder (core pattern \"$(cat /proc/sys/kernel/core_pattern)\")" | tee -a "$log"
            fi
            status=1
        elif [ "$end" -ne 0 ]; then
            echo "$program ended with status $end" | tee -a "$log"
            status=1
        else
            echo "$program ended with status 0" | tee -a "$log"
        fi
    else
        echo "$program HUNG: still there ${SMOKE_PATIENCE} s after it was told to quit" | tee -a "$log"
        /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../x11/xwindows.py" shot "$folder/hang.png"
        gdb -p "$pid" -batch -ex "info threads" -ex "thread apply all bt 40" \
            -ex "generate-core-file $folder/core.hang" 2>&1 | smoke_gdb_quiet > "$folder/backtrace.txt"
        echo "backtraces in $folder/backtrace.txt, screen in $folder/hang.png" | tee -a "$log"
        kill -9 "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
        status=1
    fi
    SMOKE_HOST=""

    if grep -n -E "X Error|BadWindow|BadAtom|BadMatch|BadDrawable|BadAccess|BadValue|XIO|X returned" \
        "$folder/$program.err" > "$folder/x-errors.txt"; then
        echo "X errors on $program's standard error:" | tee -a "$log"
        tee -a "$log" < "$folder/x-errors.txt"
        status=1
    else
        echo "no X error on $program's standard error" | tee -a "$log"
        rm -f "$folder/x-errors.txt"
    fi
    return $status
}

smoke_arguments() {
    if [ $# -lt 1 ] || [ $# -gt 2 ]; then
        echo "usage: $0 <VST2 .so> [output folder]" >&2
        exit 2
    fi
    plugin="$(realpath "$1")"
    if [ -n "${2:-}" ]; then
        mkdir -p "$2" && output="$(cd "$2" && pwd)"
    else
        output="$(mktemp -d)"
    fi
}

smoke_needs() {
    need_programs "$@"
    /usr/bin/python3 -c "import numpy" 2> /dev/null \
        || { echo "no numpy for /usr/bin/python3: install python3-numpy" >&2; exit 2; }
    [ -f "$plugin" ] || { echo "no VST2 plug-in at $plugin" >&2; exit 2; }
}

smoke_folder() {
    local work="$1" folder
    shift
    rm -rf "$work"
    mkdir -p "$work/home/.vst" "$work/runtime"
    for folder in "$@"; do
        mkdir -p "$work/$folder"
    done
    chmod 700 "$work/runtime"
    cp "$plugin" "$work/home/.vst/KVL Brackwater.so"
}

smoke_case() {
    local case="$1" work="$2" output="$3" program="$4" name="$5" launch="$6" status
    if ! smoke_start "$work" "hostsmoke-$program-$$-$case"; then
        echo "$case: FAILED to start the X server, openbox or JACK" | tee -a "$output/$case.log"
        smoke_stop
        return 1
    fi
    "$launch" > "$work/$program.out" 2> "$work/$program.err" &
    SMOKE_HOST=$!

    /usr/bin/python3 "$(dirname "$0")/smoke.py" run "$case" "$work" "$output" | tee "$output/$case.log"
    status=${PIPESTATUS[0]}
    smoke_end "$work" "$SMOKE_HOST" "$program" "$output/$case.log" || status=1
    if [ -s "$work/$program.err" ]; then
        echo "$name's standard error ($(wc -l < "$work/$program.err") lines) in $work/$program.err"
    fi

    # A case that passed keeps its logs, session and screenshots but not the
    # copy of the plug-in; one that failed keeps it for gdb to read the core with.
    [ "$status" -eq 0 ] && rm -rf "$work/home/.vst"
    smoke_stop
    echo "$case: $([ "$status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$output/$case.log"
    return $status
}
