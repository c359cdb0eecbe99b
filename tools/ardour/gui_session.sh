# shellcheck shell=bash
# Sourced by the checks by hand of Ardour 7's GUI (program_picks.sh,
# prompt_cycles.sh); not run by itself.
#
#   gui_arguments <count> "$@"
#
# reads the check's command line, <VST3 bundle> <VST2 .so> [<count>] [output
# folder]: sets bundle and vst2 (absolute paths) and output (the folder,
# made, or a new temporary folder; absolute); the usage and exit status 2
# when it is wrong.
#
#   gui_session <work> <VST3 bundle> <VST2 .so> <format VST3|VST2>
#
# makes <work>/home, a home folder of Ardour's own, so that nothing of the
# user's Ardour set-up, ~/.vst3 or ~/.vst is read or changed: both plug-ins
# copied there and scanned by Ardour's own scanners, no first-run wizard,
# the dummy backend listed and started on its own at 48 kHz. Then a session
# with one stereo track "Bass" holding the plug-in in the format is made
# headless (program_picks_session.lua) as <work>/session/session.ardour;
# the output of all this is in <work>/session.log. False when there is no
# session.

gui_session_lib=/usr/lib/ardour7
gui_session_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

gui_arguments() {
    local count="$1"
    shift
    if [ $# -lt 2 ] || [ $# -gt 4 ]; then
        echo "usage: $0 <VST3 bundle> <VST2 .so> [$count] [output folder]" >&2
        exit 2
    fi
    bundle="$(cd "$1" && pwd)"
    vst2="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    if [ -n "${4:-}" ]; then
        mkdir -p "$4" && output="$(cd "$4" && pwd)"
    else
        output="$(mktemp -d)"
    fi
}

gui_session() {
    local work="$1" bundle="$2" vst2="$3" format="$4" lib="$gui_session_lib"
    mkdir -p "$work/home/.config/ardour7" "$work/home/.vst3" "$work/home/.vst"
    cp -r "$bundle" "$work/home/.vst3/"
    cp "$vst2" "$work/home/.vst/KVL Brackwater.so"
    # Ardour takes a scan only when it is newer than the plug-in's module.
    find "$work/home/.vst3" "$work/home/.vst" -exec touch -d "1 minute ago" {} +
    # No first-run wizard; the dummy backend listed and started on its own.
    touch "$work/home/.config/ardour7/.a7"
    cat > "$work/home/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="$(date +%s)"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

    (
        export HOME="$work/home" VST3_PATH="$work/home/.vst3" LXVST_PATH="$work/home/.vst"
        export LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
        export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$lib"
        timeout 60 "$lib/ardour-vst3-scanner" -f -q "$work/home/.vst3/$(basename "$bundle")"
        timeout 60 "$lib/ardour-vst-scanner" -f -q "$work/home/.vst/KVL Brackwater.so"
        timeout 60 "$lib/luasession" "$gui_session_here/program_picks_session.lua" "$work/session" session "$format"
    ) > "$work/session.log" 2>&1
    [ -f "$work/session/session.ardour" ]
}
