# The VST3 plug-in compiles JUCE's VST3 wrapper from a patched copy in the
# build folder instead of Debian's juce-modules-source, which stays untouched.
#
# The patches live in cmake/patches/ (each file's header says what it mends
# and which JUCE release makes it unnecessary). At configure time the wrapper
# is copied with LF line endings (Debian ships it with CRLF), the patches are
# applied to the copy, and the copy takes the place of the module's own VST3
# unit in the sources that juce_audio_plugin_client_VST3 hands to the VST3
# target; the VST2 target compiles that unit as an empty file and is not
# touched. A patch that does not apply stops the configure. The copy is only
# rewritten when its text changes, so a configure alone recompiles nothing.
set(BRACKWATER_JUCE_VST3_PATCHES
    ${CMAKE_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-run-loop-per-view.patch)

function(brackwater_use_patched_juce_vst3_wrapper)
    find_program(PATCH_PROGRAM patch)
    if(NOT PATCH_PROGRAM)
        message(FATAL_ERROR "The VST3 wrapper is built from a patched copy: install patch")
    endif()

    get_target_property(juce_modules_dir juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
    set(client_dir ${juce_modules_dir}/juce_audio_plugin_client)
    set(wrapper ${client_dir}/VST3/juce_VST3_Wrapper.cpp)
    set(module_unit ${client_dir}/juce_audio_plugin_client_VST3.cpp)
    set(patched_dir ${CMAKE_BINARY_DIR}/patched-juce/juce_audio_plugin_client)
    set(staging_dir ${CMAKE_BINARY_DIR}/patched-juce/staging)

    # A change of the wrapper or of a patch configures again.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${wrapper} ${module_unit} ${BRACKWATER_JUCE_VST3_PATCHES})

    file(REMOVE_RECURSE ${staging_dir})
    file(MAKE_DIRECTORY ${staging_dir}/VST3 ${patched_dir}/VST3)
    file(READ ${wrapper} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE ${staging_dir}/VST3/juce_VST3_Wrapper.cpp "${text}")

    foreach(patch IN LISTS BRACKWATER_JUCE_VST3_PATCHES)
        execute_process(
            COMMAND ${PATCH_PROGRAM} --batch --forward --no-backup-if-mismatch -p1 -d ${staging_dir} -i ${patch}
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR
                "${patch} does not apply to ${wrapper}:\n${patch_output}\n"
                "The JUCE from juce-modules-source is not the one the patch was made for: "
                "check whether that JUCE mends the fault itself (the patch's header says "
                "which release does) and drop or remake the patch.")
        endif()
    endforeach()

    file(COPY_FILE ${staging_dir}/VST3/juce_VST3_Wrapper.cpp ${patched_dir}/VST3/juce_VST3_Wrapper.cpp ONLY_IF_DIFFERENT)
    # The wrapper's quoted includes ("../utility/...") are found beside the copy.
    file(CREATE_LINK ${client_dir}/utility ${patched_dir}/utility SYMBOLIC)
    file(COPY_FILE ${module_unit} ${patched_dir}/juce_audio_plugin_client_VST3.cpp ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE ${staging_dir})

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources ${module_unit} unit_index)
    if(unit_index EQUAL -1)
        message(FATAL_ERROR "juce_audio_plugin_client_VST3 does not compile ${module_unit}: "
                            "JUCE's CMake support changed, see cmake/PatchedJuceVst3.cmake")
    endif()
    list(REMOVE_AT sources ${unit_index})
    list(INSERT sources ${unit_index} ${patched_dir}/juce_audio_plugin_client_VST3.cpp)
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${sources})

    # JUCE's own code is left out of the undefined-behaviour checks, the
    # patched copy included (see brackwater_exclude_juce_from_ub_checks).
    if("undefined" IN_LIST BRACKWATER_SANITIZERS)
        set_source_files_properties(${patched_dir}/juce_audio_plugin_client_VST3.cpp
            PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
    endif()
endfunction()
