# shellcheck shell=bash
# Sourced by the checks by hand that run a host on a virtual X server of
# their own (tools/audacity/chooser_above.sh, tools/audacity/rate_check.sh,
# tools/ardour/prompt_cycles.sh, tools/jack/smoke_host.sh); not run by
# itself. The X server takes the first free display (Xvfb -displayfd), so
# checks run side by side never meet on one.
#
#   virtual_screen_xvfb <folder> <width>x<height>x<depth> [prefix]
#                          the X server alone; sets VIRTUAL_DISPLAY (":N"),
#                          DISPLAY left as it was; its number is written to
#                          <folder>/display, its output to <folder>/xvfb.log
#   virtual_screen_start <folder> [prefix]
#                          the X server (1600x1000) and openbox on it, with
#                          the home folder <folder>/home (its output in
#                          <folder>/openbox.log), once the manager runs;
#                          exports DISPLAY
#   virtual_screen_stop    ends what these started
#   need_programs <packages> <program...>
#                          the programs a check needs (its X server among
#                          them): the check ends with status 2 at the first
#                          one missing, naming Debian's packages to install
#
# Each start waits up to a minute and is false when something did not
# start, said on the standard output (after the prefix, e.g. the format a
# check is at).

virtual_screen_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
virtual_screen_xvfb_pid="" virtual_screen_openbox_pid="" VIRTUAL_DISPLAY=""

virtual_screen_xvfb() {
    local folder="$1" geometry="$2" prefix="${3:-}"
    exec 3> "$folder/display"
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp > "$folder/xvfb.log" 2>&1 &
    virtual_screen_xvfb_pid=$!
    exec 3>&-
    local _
    for _ in $(seq 1 600); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$folder/display" ]; then
        echo "${prefix}Xvfb did not start: $(cat "$folder/xvfb.log")"
        return 1
    fi
    VIRTUAL_DISPLAY=":$(cat "$folder/display")"
}

virtual_screen_start() {
    local folder="$1" prefix="${2:-}"
    virtual_screen_xvfb "$folder" 1600x1000x24 "$prefix" || return 1
    export DISPLAY="$VIRTUAL_DISPLAY"
    HOME="$folder/home" openbox > "$folder/openbox.log" 2>&1 &
    virtual_screen_openbox_pid=$!
    if ! python3 "$virtual_screen_here/xwindows.py" manager 60; then
        echo "${prefix}openbox did not start: $(cat "$folder/openbox.log")"
        return 1
    fi
}

virtual_screen_stop() {
    local pid
    for pid in $virtual_screen_openbox_pid $virtual_screen_xvfb_pid; do
        kill "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    virtual_screen_xvfb_pid="" virtual_screen_openbox_pid="" VIRTUAL_DISPLAY=""
    return 0
}

need_programs() {
    local packages="$1" program
    shift
    for program in "$@"; do
        if ! command -v "$program" > /dev/null; then
            echo "no $program: install Debian's $packages" >&2
            exit 2
        fi
    done
}
