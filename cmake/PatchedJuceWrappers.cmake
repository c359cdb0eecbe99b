# The plug-ins compile JUCE's VST3 and VST2 wrappers from patched copies in
# the build folder instead of Debian's juce-modules-source, which stays
# untouched.
#
# The patches live in cmake/patches/, named juce-<JUCE version>-vst3-<what>.patch
# for the VST3 wrapper and juce-<JUCE version>-vst2-<what>.patch for the VST2
# one; each wrapper takes its own in the order of their names (a new patch is
# a new file there, nothing else). Each file's header says what it mends and
# which JUCE release makes it unnecessary. At configure time each wrapper is
# copied with LF line endings (Debian ships it with CRLF), its patches are
# applied to the copy exactly (cmake/JucePatches.cmake: a patch that does not
# apply hunk for hunk where it says stops the configure), and the copy takes
# the place of the module's own unit in the sources that
# juce_audio_plugin_client_<format> hands to that format's target only; the
# other target compiles that unit as an empty file and is not touched. The
# copies are only rewritten when their text changes, so a configure alone
# recompiles nothing.
#
# The VST2 unit also gets the numbers of the VST2 names Debian's free headers
# leave unknown (cmake/vst2/FstUnknownNumbers.h, forced into that unit only).
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

# The patches of one wrapper ("vst3" or "vst2"), in the order they apply.
function(brackwater_juce_wrapper_patches tag out_var)
    file(GLOB all_patches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/patches/*.patch)
    set(patches)
    foreach(patch IN LISTS all_patches)
        get_filename_component(name ${patch} NAME)
        if(NOT name MATCHES "^juce-[0-9.]+-(vst3|vst2)-.+\\.patch$")
            message(FATAL_ERROR "cmake/patches/${name} names no wrapper: "
                                "call it juce-<JUCE version>-vst3-<what>.patch or juce-<JUCE version>-vst2-<what>.patch")
        endif()
        if(CMAKE_MATCH_1 STREQUAL tag)
            list(APPEND patches ${patch})
        endif()
    endforeach()
    list(SORT patches)
    set(${out_var} ${patches} PARENT_SCOPE)
endfunction()

# Compiles format's (VST3 or VST) module unit from a patched copy of its
# wrapper. client_dir: JUCE's juce_audio_plugin_client; patched_dir: where the
# copies go; wrapper: the wrapper's path below client_dir; unit: the module
# unit that includes it; tag: the wrapper's part of the patches' names.
function(brackwater_use_patched_juce_wrapper format client_dir patched_dir wrapper unit tag)
    brackwater_juce_wrapper_patches(${tag} patches)
    set(staging_dir ${CMAKE_BINARY_DIR}/patched-juce/staging-${tag})

    # A change of the wrapper or of one of its patches configures again.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${client_dir}/${wrapper} ${client_dir}/${unit} ${patches})

    file(REMOVE_RECURSE ${staging_dir})
    brackwater_patch_juce_file(${client_dir}/${wrapper} ${wrapper} ${staging_dir} ${patches})
    get_filename_component(wrapper_dir ${patched_dir}/${wrapper} DIRECTORY)
    file(MAKE_DIRECTORY ${wrapper_dir})
    file(COPY_FILE ${staging_dir}/${wrapper} ${patched_dir}/${wrapper} ONLY_IF_DIFFERENT)
    file(COPY_FILE ${client_dir}/${unit} ${patched_dir}/${unit} ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE ${staging_dir})

    set(client_target juce_audio_plugin_client_${format})
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FIND sources ${client_dir}/${unit} unit_index)
    if(unit_index EQUAL -1)
        message(FATAL_ERROR "${client_target} does not compile ${client_dir}/${unit}: "
                            "JUCE's CMake support changed, see cmake/PatchedJuceWrappers.cmake")
    endif()
    list(REMOVE_AT sources ${unit_index})
    list(INSERT sources ${unit_index} ${patched_dir}/${unit})
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES ${sources})

    # JUCE's own code is left out of the undefined-behaviour checks, the
    # patched copies included (see brackwater_exclude_juce_from_ub_checks).
    if("undefined" IN_LIST BRACKWATER_SANITIZERS)
        set_property(SOURCE ${patched_dir}/${unit} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=undefined)
    endif()
endfunction()

function(brackwater_use_patched_juce_wrappers)
    get_target_property(juce_modules_dir juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
    set(client_dir ${juce_modules_dir}/juce_audio_plugin_client)
    set(patched_dir ${CMAKE_BINARY_DIR}/patched-juce/juce_audio_plugin_client)

    brackwater_use_patched_juce_wrapper(VST3 ${client_dir} ${patched_dir}
        VST3/juce_VST3_Wrapper.cpp juce_audio_plugin_client_VST3.cpp vst3)
    brackwater_use_patched_juce_wrapper(VST ${client_dir} ${patched_dir}
        VST/juce_VST_Wrapper.cpp juce_audio_plugin_client_VST2.cpp vst2)

    # The wrappers' quoted includes ("../utility/...") are found beside the copies.
    file(CREATE_LINK ${client_dir}/utility ${patched_dir}/utility SYMBOLIC)

    # The VST2 unit reads Debian's free VST2 headers, which number the names
    # they do not know 100000 + their line: our numbers take their place
    # there (and nowhere else).
    set(numbers ${CMAKE_SOURCE_DIR}/cmake/vst2/FstUnknownNumbers.h)
    set_property(SOURCE ${patched_dir}/juce_audio_plugin_client_VST2.cpp APPEND PROPERTY COMPILE_OPTIONS
        -include ${numbers})
    set_property(SOURCE ${patched_dir}/juce_audio_plugin_client_VST2.cpp APPEND PROPERTY OBJECT_DEPENDS ${numbers})
endfunction()
