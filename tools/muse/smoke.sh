#!/usr/bin/env bash
# A check by hand outside CI (MusE, JACK and openbox are no test dependency
# of the suite): the VST2 plug-in in MusE 4.1 processes audio, opens and
# closes its editor, takes programs stepped in its editor with MusE's view
# of its parameters following them, and MusE ends well after it, once with
# the editor closed and once with it open.
#
#   tools/muse/smoke.sh <VST2 .so> [output folder]
#
# Debian's MusE 4.1 hosts VST2 natively ("Native VST support. Using VESTIGE
# compatibility implementation"), LV2, LADSPA, DSSI and its own MESS
# synths; no VST3. The plug-in has neither LV2 nor LADSPA nor DSSI: the
# VST2 is the one format checked.
#
# Each case (MUSE_SMOKE_CASES, "editor-closed editor-open" by default) runs
# MusE afresh: on a virtual X server of the check's own (1600x1000) under
# openbox, on a JACK server of its own (the dummy driver at 48 kHz, a name
# no other server has; MusE needs neither the kernel's timer nor its ALSA
# sequencer then), with a home folder of its own (its MusE-seq.cfg written
# here, the plug-in copied there and scanned by MusE's own scanner at its
# start), so nothing of the user's set-up is read or changed. smoke.py
# writes the song (a wave track playing a test file, the plug-in in its
# effect rack) and drives MusE as a user would; see it for the steps. Then
# MusE, told to quit, must end within the bound with status 0: a crash
# keeps its core and gdb's backtraces of every thread, a MusE still there
# after the bound is a hang (backtraces and a core, then it is killed).
# MusE's standard error must hold no X error.
#
# MUSE_SMOKE_PATIENCE is the bound of each wait in seconds (60: only a hang
# outlasts it). The plug-in's OpenGL editor draws with Mesa's software
# rasteriser on its drawing thread (LP_NUM_THREADS=0, as the tests draw;
# set LP_NUM_THREADS to change it).
#
# Needs Debian's muse, jackd2, openbox, xvfb, xdotool, wmctrl, gdb and
# python3-numpy. Exit status 0 when every case passed, 1 otherwise, 2 when
# something needed is missing.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/jack/smoke_host.sh
. "$here/../jack/smoke_host.sh"
smoke_arguments "$@"
python=/usr/bin/python3
export MUSE_SMOKE_PATIENCE="${MUSE_SMOKE_PATIENCE:-60}"

smoke_needs "muse, jackd2, openbox, xvfb, xdotool, wmctrl and gdb" muse jackd jack_lsp jack_rec jack_wait Xvfb openbox xdotool wmctrl gdb

SMOKE_PATIENCE="$MUSE_SMOKE_PATIENCE"

# run <case>
run() {
    local case="$1"
    local work="$output/$case"
    smoke_folder "$work" home/.config/MusE/MusE song
    "$python" "$here/smoke.py" song "$work/song"

    # Plug-ins looked for in the home folder alone (the VST2 there), JACK as
    # the audio driver without its transport, no tip, splash screen or
    # timing warning at the start.
    cat > "$work/home/.config/MusE/MusE/MusE-seq.cfg" <<CFG
<?xml version="1.0"?>
<muse version="3.3">
  <configuration>
    <pluginLadspaPathList>$work/home/.ladspa</pluginLadspaPathList>
    <pluginDssiPathList>$work/home/.dssi</pluginDssiPathList>
    <pluginVstsPathList>$work/home/.vst</pluginVstsPathList>
    <pluginLinuxVstsPathList>$work/home/.vst</pluginLinuxVstsPathList>
    <pluginLv2PathList>$work/home/.lv2</pluginLv2PathList>
    <deviceAudioBackend>0</deviceAudioBackend>
    <useJackTransport>0</useJackTransport>
    <timebaseMaster>0</timebaseMaster>
    <didYouKnow>0</didYouKnow>
    <showSplashScreen>0</showSplashScreen>
    <warnIfBadTiming>0</warnIfBadTiming>
    <autoSave>0</autoSave>
  </configuration>
</muse>
CFG

    smoke_case "$case" "$work" "$output" muse MusE start_muse
}

# The host in the case's folder, where its core lands (run in the background).
start_muse() {
    cd "$work" || exit 1
    ulimit -c unlimited
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
    export VST_PATH="$work/home/.vst" LXVST_PATH="$work/home/.vst"
    exec muse -J "$work/song/smoke.med"
}

status=0
for case in ${MUSE_SMOKE_CASES:-editor-closed editor-open}; do
    run "$case" || status=1
done
echo "logs and screenshots: $output"
exit $status
