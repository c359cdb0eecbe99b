#!/usr/bin/env bash
# A check by hand outside CI (Qtractor, JACK and openbox are no test
# dependency of the suite): the VST2 plug-in in Qtractor 0.9.31 processes
# audio, opens and closes its editor, takes program picks with Qtractor's
# view of its parameters following them, and Qtractor ends well after it,
# once with the editors closed and once with them open.
#
#   tools/qtractor/smoke.sh <VST2 .so> [output folder]
#
# Debian's Qtractor 0.9.31 hosts VST2 (and LV2, LADSPA, DSSI, CLAP) but is
# built without VST3 ("VST3 Plug-in support disabled."): the VST2 is the
# one format checked.
#
# Each case (QTRACTOR_SMOKE_CASES, "editor-closed editor-open" by default)
# runs Qtractor afresh: on a virtual X server of the check's own (1600x1000)
# under openbox, on a JACK server of its own (the dummy driver at 48 kHz,
# a name no other server has), with a home folder of its own (its
# Qtractor.conf written here, the plug-in copied there), so nothing of the
# user's set-up is read or changed. smoke.py writes the session (an audio
# track playing a test file and a MIDI track, the plug-in inserted in
# both) and drives Qtractor as a user would; see it for the steps. Then
# Qtractor, told to quit, must end within the bound with status 0: a crash
# keeps its core and gdb's backtraces of every thread, a Qtractor still
# there after the bound is a hang (backtraces and a core, then it is
# killed). Qtractor's standard error must hold no X error (Qtractor's own
# capture of it into its messages window is switched off).
#
# Qtractor starts its audio engine only with its MIDI engine, which needs
# the kernel's ALSA sequencer. On a machine without one (no /dev/snd/seq,
# as in a virtual machine without sound) empty_sequencer.c, built here with
# gcc, is preloaded: a sequencer with nothing connected.
#
# QTRACTOR_SMOKE_PATIENCE is the bound of each wait in seconds (60: only a
# hang outlasts it). The plug-in's OpenGL editor draws with Mesa's software
# rasteriser on its drawing thread (LP_NUM_THREADS=0, as the tests draw;
# set LP_NUM_THREADS to change it).
#
# Needs Debian's qtractor, jackd2, openbox, xvfb, xdotool, wmctrl, gdb,
# gcc, libasound2-dev and python3-numpy. Exit status 0 when every case
# passed, 1 otherwise, 2 when something needed is missing.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/jack/smoke_host.sh
. "$here/../jack/smoke_host.sh"
smoke_arguments "$@"
python=/usr/bin/python3
export QTRACTOR_SMOKE_PATIENCE="${QTRACTOR_SMOKE_PATIENCE:-60}"
patience="$QTRACTOR_SMOKE_PATIENCE"

smoke_needs "qtractor, jackd2, openbox, xvfb, xdotool, wmctrl, gdb and gcc" qtractor jackd jack_lsp jack_rec jack_wait Xvfb openbox xdotool wmctrl gdb gcc

preload=""
if [ ! -e /dev/snd/seq ]; then
    preload="$output/empty_sequencer.so"
    gcc -shared -fPIC -O2 -Wall -o "$preload" "$here/empty_sequencer.c" -lasound \
        || { echo "the sequencer stand-in does not build: install libasound2-dev" >&2; exit 2; }
    echo "no ALSA sequencer on this machine: Qtractor runs with $here/empty_sequencer.c preloaded"
fi

SMOKE_PATIENCE="$patience"

# run <case>
run() {
    local case="$1"
    local work="$output/$case"
    smoke_folder "$work" home/.config/rncbc.org session
    "$python" "$here/smoke.py" session "$work/session" "$work/home/.vst/KVL Brackwater.so"

    # No autosave or backup, no auto-connection of the master bus, the
    # transport not following JACK's, Qtractor's standard error left on its
    # standard error, and a double click on a plug-in opening its form.
    cat > "$work/home/.config/rncbc.org/Qtractor.conf" <<EOF
[AutoSave]
Enabled=false

[Default]
AutoMonitor=false
SessionBackup=false
SessionDir=$work/session

[Options]
Audio\\MasterAutoConnect=false
Audio\\MetroAutoConnect=false
Audio\\PlayerAutoConnect=false
Display\\ConfirmRemove=false
Display\\ConfirmArchive=false
Display\\StdoutCapture=false
Transport\\TransportMode=0
Transport\\Timebase=false

[Plugins]
AudioOutputAutoConnect=false
OpenEditor=false
QueryEditorType=false
Vst2Paths=$work/home/.vst

[Program]
Version=0.9.31
EOF

    smoke_case "$case" "$work" "$output" qtractor Qtractor start_qtractor
}

# The host in the case's folder, where its core lands (run in the background).
start_qtractor() {
    cd "$work" || exit 1
    ulimit -c unlimited
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
    [ -n "$preload" ] && export LD_PRELOAD="$preload"
    exec qtractor "$work/session/smoke.qtr"
}

status=0
for case in ${QTRACTOR_SMOKE_CASES:-editor-closed editor-open}; do
    run "$case" || status=1
done
echo "logs and screenshots: $output"
exit $status
