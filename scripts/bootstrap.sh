#!/usr/bin/env bash
# Set-up, build and test entry point for KVL Brackwater on Debian 12.
#
#   scripts/bootstrap.sh install   install missing Debian packages, build the
#                                  plug-ins in Release and copy them to
#                                  ~/.vst3 and ~/.vst
#   scripts/bootstrap.sh test      the same set-up, then, in the same Release
#                                  build (the plug-ins `install` built are
#                                  reused), build and run every test program
#                                  (unit, DSP, GUI under one shared Xvfb,
#                                  host-level tests of the built plug-ins);
#                                  then the unit and host tests again in a
#                                  Debug build with AddressSanitizer and
#                                  UndefinedBehaviorSanitizer, and the
#                                  thread-sanitizer run of the analyser;
#                                  pluginval on the built VST3 when the
#                                  variable PLUGINVAL names its binary
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRACKWATER_BUILD_DIR:-$here/build-release}"
jobs="${BRACKWATER_JOBS:-$(nproc)}"
# A relative PLUGINVAL is taken from the caller's working directory.
pluginval="${PLUGINVAL:+$(realpath -m -- "$PLUGINVAL")}"

packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source fst-dev
    libfftw3-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxtst-dev libgl1-mesa-dev libgl1-mesa-dri
    libpng-dev libjpeg-dev zlib1g-dev
    libcurl4-openssl-dev
    fonts-open-sans fonts-font-awesome
    libgtest-dev libbenchmark-dev
    xvfb openbox libglib2.0-bin
    python3-numpy python3-scipy
    locales
)

install_missing_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Configures a build folder, with Ninja when it is installed; a folder keeps
# the generator it was first configured with.
configure_folder() {
    local source="$1" folder="$2"
    shift 2
    local generator=()
    if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        generator=(-G Ninja)
    fi
    cmake -S "$source" -B "$folder" "${generator[@]}" "$@"
}

# Each library and program compiles as one unity batch here: the cheapest
# build from scratch (a folder for editing keeps smaller batches, which
# recompile less after an edit).
unity=(-DBRACKWATER_UNITY_BATCH_SIZE=0)

# The one Release build of both commands, configured the same way by each, so
# that `test` reuses the plug-ins `install` built: their flags must not differ.
configure() {
    configure_folder "$here" "$build_dir" -DCMAKE_BUILD_TYPE=Release "${unity[@]}" \
        -DBRACKWATER_TESTS=ON -DBRACKWATER_GUI_TESTS=ON -DBRACKWATER_BENCH=ON
}

# Unit and host tests once more in a Debug build (assertions on) with
# AddressSanitizer and UndefinedBehaviorSanitizer; any finding fails its test
# program. The build holds what those tests exercise: the libraries, the
# plug-ins and the unit and host test programs (no GUI test programs, tools or
# benchmarks). One CTest entry per program here: a sanitized process takes
# about half a second to start, and the tests already ran one by one above.
run_sanitized_tests() {
    local asan_dir="$build_dir-asan"
    configure_folder "$here" "$asan_dir" -DCMAKE_BUILD_TYPE=Debug "${unity[@]}" \
        -DBRACKWATER_SANITIZERS="address;undefined" -DBRACKWATER_TESTS_AS_PROGRAMS=ON \
        -DBRACKWATER_GUI_TESTS=OFF -DBRACKWATER_BENCH=OFF
    cmake --build "$asan_dir" -j "$jobs"
    (cd "$asan_dir" && ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --output-on-failure -j "$jobs" -LE layering)
}

run_thread_sanitized_tests() {
    local tsan_dir="$build_dir-tsan"
    configure_folder "$here/tests/tsan" "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${unity[@]}"
    cmake --build "$tsan_dir" -j "$jobs"
    (cd "$tsan_dir" && ctest --output-on-failure -j "$jobs")
}

install_plugins() {
    local vst3_bundle="$build_dir/KVLBrackwater_artefacts/Release/VST3/KVL Brackwater.vst3"
    local vst2_library="$build_dir/KVLBrackwater_artefacts/Release/VST/libKVL Brackwater.so"
    mkdir -p "$HOME/.vst3" "$HOME/.vst"
    rm -rf "$HOME/.vst3/KVL Brackwater.vst3"
    cp -R "$vst3_bundle" "$HOME/.vst3/"
    cp "$vst2_library" "$HOME/.vst/KVL Brackwater.so"
    echo "Installed $HOME/.vst3/KVL Brackwater.vst3 and $HOME/.vst/KVL Brackwater.so"
}

# The number-text tests switch to a decimal-comma locale to prove that files
# and parsing ignore it; make sure one exists.
ensure_test_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: no de_DE.UTF-8 locale; its test will fail"
    fi
}

# pluginval at strictness 10 on the Release VST3: once in process, then in a
# child process twice over in random order, then once more in process with a
# product settings file the plug-in cannot read, whose notice its editor test
# opens. Each run has a data folder of its own (XDG_CONFIG_HOME), never the
# user's, and a bare X server (xvfb-run: no window manager ever ran there).
# Without PLUGINVAL it is skipped. One software-rasteriser thread draws its
# editor tests: the same pictures at a fraction of the CPU time.
run_pluginval() {
    if [ -z "$pluginval" ]; then
        echo "pluginval: skipped (set PLUGINVAL to a pluginval binary to run it)"
        return 0
    fi
    if [ ! -f "$pluginval" ] || [ ! -x "$pluginval" ]; then
        echo "pluginval: PLUGINVAL=$PLUGINVAL ($pluginval) is not an executable file" >&2
        return 1
    fi
    local vst3_bundle="$build_dir/KVLBrackwater_artefacts/Release/VST3/KVL Brackwater.vst3"
    local data
    data="$(mktemp -d)"
    mkdir -p "$data/fresh" "$data/damaged/Sable Moor Labs"
    printf 'garbage<<<not xml' >"$data/damaged/Sable Moor Labs/KVL Brackwater.conf"
    local status=0
    # No rasteriser thread for Mesa's software OpenGL: with one, Mesa 22 may
    # free a fence that thread is still unlocking, and the damaged heap ends
    # the validator now and then (the suite's own programs draw the same way).
    XDG_CONFIG_HOME="$data/fresh" LP_NUM_THREADS=0 xvfb-run -a "$pluginval" --strictness-level 10 \
        --validate-in-process "$vst3_bundle" || status=1
    XDG_CONFIG_HOME="$data/fresh" LP_NUM_THREADS=0 xvfb-run -a "$pluginval" --strictness-level 10 \
        --repeat 2 --randomise "$vst3_bundle" || status=1
    XDG_CONFIG_HOME="$data/damaged" LP_NUM_THREADS=0 xvfb-run -a "$pluginval" --strictness-level 10 \
        --validate-in-process "$vst3_bundle" || status=1
    rm -rf "$data"
    return "$status"
}

run_release_tests() {
    cmake --build "$build_dir" -j "$jobs"
    (cd "$build_dir" && ctest --output-on-failure -j "$jobs")
}

run_tests() {
    ensure_test_locale
    configure
    run_release_tests
    run_pluginval
    run_sanitized_tests
    run_thread_sanitized_tests
}

case "${1:-}" in
    install)
        install_missing_packages
        configure
        cmake --build "$build_dir" -j "$jobs" --target KVLBrackwater_VST3 KVLBrackwater_VST
        install_plugins
        ;;
    test)
        install_missing_packages
        run_tests
        ;;
    *)
        echo "usage: $0 install|test" >&2
        exit 2
        ;;
esac
