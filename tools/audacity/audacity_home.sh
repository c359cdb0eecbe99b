# shellcheck shell=bash
# Sourced by the checks by hand in Audacity 3.2 (chooser_above.sh,
# rate_check.sh); not run by itself. Audacity runs with a home folder of its
# own in the check's work folder (its settings, the plug-in in its ~/.vst or
# ~/.vst3, VST_PATH and VST3_PATH naming them), so nothing of the user's
# Audacity set-up is read or changed.
#
#   audacity_home <work>     <work>/home with Audacity's settings
#                            (audacity_cfg): no splash screen, the temporary
#                            folder <work>/tmp, new projects at 48 kHz
#   audacity_start [args]    Audacity with that home folder, its output
#                            added to <work>/audacity.log; sets audacity_pid
#   audacity_stop            ends it
#   audacity_wait_for <command...>
#                            waits up to a minute for the command to be
#                            true; the check ends (status 1) if Audacity does
#   audacity_register <file> <start command...>
#                            a first start of Audacity (by the command) that
#                            only registers the plug-in installed as <file>;
#                            the check ends (status 1) if it does not
#   audacity_forget_projects the projects an ended Audacity left open are
#                            forgotten (no recovery prompt at its next start)

audacity_work="" audacity_cfg="" audacity_pid=""

audacity_home() {
    audacity_work="$1"
    audacity_cfg="$1/home/.config/audacity/audacity.cfg"
    mkdir -p "$1/home/.config/audacity" "$1/home/.vst" "$1/home/.vst3" "$1/tmp"
    # The version keys keep Audacity from taking the file for a first start,
    # which drops the welcome box's key.
    cat > "$audacity_cfg" << EOF
PrefsVersion=1.1.1r1
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$1/tmp
[SamplingRate]
DefaultProjectSampleRate=48000
EOF
}

audacity_start() {
    local home="$audacity_work/home"
    HOME="$home" VST_PATH="$home/.vst" VST3_PATH="$home/.vst3" audacity "$@" >> "$audacity_work/audacity.log" 2>&1 &
    audacity_pid=$!
}

audacity_stop() {
    [ -n "$audacity_pid" ] || return 0
    kill "$audacity_pid" 2> /dev/null || true
    wait "$audacity_pid" 2> /dev/null || true
    audacity_pid=""
}

audacity_wait_for() {
    local _
    for _ in $(seq 1 600); do
        if "$@"; then
            return 0
        fi
        kill -0 "$audacity_pid" 2> /dev/null || { echo "Audacity ended: $(tail -5 "$audacity_work/audacity.log")" >&2; exit 1; }
        sleep 0.1
    done
    return 1
}

# Audacity validates a new plug-in in a child process of its own (which
# loads the modules too). A first start only registers the plug-in: it ends
# once the plug-in is in Audacity's registry and the child has gone. An
# Audacity ended with a project open would offer to recover it at its next
# start: the settings forget the project and its files go.
audacity_registered() {
    grep -qF "Path=$1" "$audacity_work/home/.config/audacity/pluginregistry.cfg" 2> /dev/null \
        && ! pgrep -P "$audacity_pid" > /dev/null
}

audacity_register() {
    local installed="$1"
    shift
    "$@"
    audacity_wait_for audacity_registered "$installed" \
        || { echo "Audacity did not register the plug-in in a minute" >&2; exit 1; }
    audacity_stop
    audacity_forget_projects
}

audacity_forget_projects() {
    python3 - "$audacity_cfg" << 'PYTHON'
import sys
path = sys.argv[1]
kept, skipping = [], False
for line in open(path):
    if line.startswith("["):
        skipping = line.strip() == "[ActiveProjects]"
    if not skipping:
        kept.append(line)
open(path, "w").writelines(kept)
PYTHON
    rm -rf "$audacity_work/tmp"/*
}
