# shellcheck shell=bash disable=SC2034  # RUN_* are read by the checks that source this
# Sourced by the headless checks of Ardour 7 (preset_loop.sh,
# session_reload.sh); not run by itself. Each Ardour run is one process of
# Ardour's headless Lua session (ardour7-lua) in a folder of its own, with a
# home folder of its own there: the plug-in is copied into it and scanned by
# Ardour's own scanner, so nothing of the user's Ardour set-up, ~/.vst3 or
# ~/.vst is read or changed, and a plug-in an earlier run left blacklisted
# is scanned afresh.
#
# A run that crashes leaves its core in its folder (the kernel's core
# pattern permitting) and gdb's backtraces of every thread beside it; a run
# whose log has not grown for HEADLESS_HANG_SECONDS (a minute) is taken for
# a hang: gdb writes the backtraces of its threads and a core of it, then it
# is killed. The Lua scripts print a line at every step, so a minute without
# one is no slow step.

headless_lib=/usr/lib/ardour7
headless_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
HEADLESS_HANG_SECONDS="${HEADLESS_HANG_SECONDS:-60}"

# The programs every check needs; gdb is needed for the backtraces only.
headless_require() {
    local program
    for program in "$headless_lib/luasession" "$headless_lib/ardour-vst3-scanner" "$headless_lib/ardour-vst-scanner" python3; do
        if ! command -v "$program" > /dev/null; then
            echo "no $program: install Debian's ardour (7.3) and python3" >&2
            exit 2
        fi
    done
    command -v gdb > /dev/null || echo "note: no gdb, so no backtraces of a crash or hang" >&2
    case "$(cat /proc/sys/kernel/core_pattern)" in
        "|"*) echo "note: the kernel hands cores to $(cut -c2- /proc/sys/kernel/core_pattern | cut -d' ' -f1), so a crash leaves no core in its run's folder" >&2 ;;
    esac
}

# plugin_format <plug-in>: VST3 for a bundle folder, VST2 for a library.
plugin_format() {
    if [ -d "$1" ] && [ -d "$1/Contents" ]; then
        echo VST3
    elif [ -f "$1" ] && [[ "$1" == *.so ]]; then
        echo VST2
    else
        echo "neither a VST3 bundle nor a VST2 .so: $1" >&2
        return 1
    fi
}

# headless_arguments <count> "$@": the check's command line, <VST3 bundle |
# VST2 .so> [<count>] [output folder], and the programs it needs
# (headless_require): sets plugin (its absolute path), format
# (plugin_format's) and output (the folder, made, or a new temporary
# folder; absolute); the check ends with status 2 on a wrong command line
# or a plug-in of neither format.
headless_arguments() {
    local count="$1"
    shift
    if [ $# -lt 1 ] || [ $# -gt 3 ]; then
        echo "usage: $0 <VST3 bundle | VST2 .so> [$count] [output folder]" >&2
        exit 2
    fi
    headless_require
    plugin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    format=$(plugin_format "$plugin") || exit 2
    output="${3:-$(mktemp -d)}"
    mkdir -p "$output"
    output="$(cd "$output" && pwd)"
}

# headless_home <run folder> <plug-in>: the run's home folder, with the
# plug-in copied where Ardour looks and scanned there.
headless_home() {
    local run="$1" plugin="$2" home="$1/home" format
    format=$(plugin_format "$plugin") || return 1
    mkdir -p "$home/.vst3" "$home/.vst"
    if [ "$format" = VST3 ]; then
        cp -r "$plugin" "$home/.vst3/"
    else
        cp "$plugin" "$home/.vst/"
    fi
    # Ardour takes a scan only when it is newer than the plug-in's module.
    find "$home/.vst3" "$home/.vst" -exec touch -d "1 minute ago" {} +
    (
        headless_environment "$run"
        if [ "$format" = VST3 ]; then
            timeout 60 "$headless_lib/ardour-vst3-scanner" -f -q "$home/.vst3/$(basename "$plugin")"
        else
            timeout 60 "$headless_lib/ardour-vst-scanner" -f -q "$home/.vst/$(basename "$plugin")"
        fi
    ) > "$run/scan.log" 2>&1
}

# What Ardour's own start script sets, and the run's home folder.
headless_environment() {
    export HOME="$1/home" VST3_PATH="$1/home/.vst3" LXVST_PATH="$1/home/.vst"
    export LD_LIBRARY_PATH="$headless_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$headless_lib"
    export VAMP_PATH="$headless_lib/vamp"
}

# The process whose run is under way, for an interrupted check to end.
headless_pid=""
headless_watch_pid=""
headless_interrupted() {
    [ -n "$headless_watch_pid" ] && kill "$headless_watch_pid" 2> /dev/null
    [ -n "$headless_pid" ] && kill -9 "$headless_pid" 2> /dev/null
    exit 130
}
trap headless_interrupted INT TERM

# Ends a run whose log stood still for HEADLESS_HANG_SECONDS: its threads'
# backtraces and a core first. Runs beside the run, which the check waits for.
headless_watch() {
    local run="$1" pid="$2" log="$1/ardour.log"
    local size=-1 still=$SECONDS now
    # Until the process has ended (the check reaps it at once).
    while [ -e "/proc/$pid" ] && ! grep -q "^State:.*zombie" "/proc/$pid/status" 2> /dev/null; do
        now=$(stat -c %s "$log" 2> /dev/null || echo 0)
        if [ "$now" != "$size" ]; then
            size=$now
            still=$SECONDS
        elif [ $((SECONDS - still)) -ge "$HEADLESS_HANG_SECONDS" ]; then
            tail -1 "$log" > "$run/hang"
            if command -v gdb > /dev/null; then
                gdb -p "$pid" -batch -ex "info threads" -ex "thread apply all bt 40" \
                    -ex "generate-core-file $run/core.hang" 2>&1 \
                    | headless_gdb_quiet > "$run/backtrace.txt"
            fi
            kill -9 "$pid" 2> /dev/null
            return
        fi
        sleep 1
    done
}

# gdb's output less its notes on reading the core and debug files.
headless_gdb_quiet() {
    grep -v -e "^\[New LWP" -e "^warning: " -e "^BFD: " | sed -E "s/warning: Section [^ ]+ in core file too small\.//"
}

# headless_run <run folder> <Lua script> [arguments...]: runs the script in
# ardour7-lua in the run's folder and sets
#   RUN_RESULT   done (the script's last line is "done"), crash, hang or error
#   RUN_SECONDS  how long the process ran
#   RUN_DETAIL   the signal of a crash, the last line before a hang, or the
#                last lines of the log on an error
# The log is <run folder>/ardour.log; a crash or hang leaves backtrace.txt
# (every thread; the crashing thread first) and its core.
headless_run() {
    local run="$1"
    shift
    local log="$run/ardour.log" started=$SECONDS status
    rm -f "$run/hang" "$run"/core*
    touch "$run/started"
    (
        cd "$run" || exit 1
        ulimit -c unlimited
        headless_environment "$run"
        exec "$headless_lib/luasession" "$@"
    ) > "$log" 2>&1 < /dev/null &
    headless_pid=$!
    headless_watch "$run" "$headless_pid" &
    headless_watch_pid=$!
    # (bash's own notice of a process that died of a signal stays out of
    # the check's output: the verdict says it.)
    wait "$headless_pid" 2> /dev/null
    status=$?
    kill "$headless_watch_pid" 2> /dev/null
    wait "$headless_watch_pid" 2> /dev/null
    headless_pid=""
    headless_watch_pid=""
    RUN_SECONDS=$((SECONDS - started))

    if [ -f "$run/hang" ]; then
        RUN_RESULT=hang
        if [ -s "$run/hang" ]; then
            RUN_DETAIL="no output for ${HEADLESS_HANG_SECONDS} s after \"$(cat "$run/hang")\""
        else
            RUN_DETAIL="no output for ${HEADLESS_HANG_SECONDS} s from the start"
        fi
    elif [ "$status" -gt 128 ]; then
        RUN_RESULT=crash
        RUN_DETAIL="signal $((status - 128)) ($(kill -l $((status - 128)) 2> /dev/null))"
        headless_crash_backtrace "$run"
    elif [ "$status" -eq 0 ] && [ "$(grep -v -e '^\[WARNING\]' -e '^Butler drops' "$log" | tail -1)" = "done" ]; then
        RUN_RESULT="done"
        RUN_DETAIL=""
    else
        RUN_RESULT=error
        RUN_DETAIL="exit status $status: $(grep -v -e '^\[WARNING\]' -e '^Butler drops' "$log" | tail -3 | tr '\n' ' ')"
    fi
}

# The core the kernel left for the run's process (its core pattern: a name
# in the working folder, or an absolute path), and gdb's backtraces of it.
headless_crash_backtrace() {
    local run="$1" pattern core=""
    pattern=$(cat /proc/sys/kernel/core_pattern)
    case "$pattern" in
        "|"*) ;;
        /*) core=$(find "$(dirname "$pattern")" -maxdepth 1 -type f -newer "$run/started" -name "*core*" 2> /dev/null | head -1) ;;
        *) core=$(find "$run" -maxdepth 1 -type f -name "core*" | head -1) ;;
    esac
    if [ -z "$core" ]; then
        echo "no core found (core pattern \"$pattern\")" > "$run/backtrace.txt"
        return
    fi
    [ "$(dirname "$core")" != "$run" ] && mv "$core" "$run/"
    core="$run/$(basename "$core")"
    command -v gdb > /dev/null || return
    # The crashing thread first, then every thread.
    gdb -batch -ex "echo == crashing thread\n" -ex "bt 40" -ex "echo == every thread\n" \
        -ex "info threads" -ex "thread apply all bt 40" "$headless_lib/luasession" "$core" 2>&1 \
        | headless_gdb_quiet > "$run/backtrace.txt"
}

# headless_failed <what> <run folder> <when>: the verdict of a run that did
# not end well, said as "<what>: ..." (<when> tells when a crash came),
# counted in the check's crashes, hangs or failures.
headless_failed() {
    case "$RUN_RESULT" in
        crash)
            echo "$1: CRASHED $3: $RUN_DETAIL; the crashing thread:"
            headless_frames "$2"
            crashes=$((crashes + 1))
            ;;
        hang)
            echo "$1: HUNG: $RUN_DETAIL; the main thread:"
            headless_frames "$2"
            hangs=$((hangs + 1))
            ;;
        *)
            echo "$1: FAILED: $RUN_DETAIL"
            failures=$((failures + 1))
            ;;
    esac
}

# The crashing (or, on a hang, the main) thread's frames in short.
headless_frames() {
    python3 "$headless_here/headless_checks.py" frames "$1/backtrace.txt"
}

# A run that passed keeps its log and session but not the copy of the
# plug-in; one that crashed or hung keeps it, for gdb to read the core with.
headless_tidy() {
    [ "$RUN_RESULT" = "done" ] && rm -rf "$1/home/.vst3" "$1/home/.vst"
    return 0
}
