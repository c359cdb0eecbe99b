# The plug-ins compile JUCE's VST3 and VST2 wrappers, and JUCE's X11 window
# system, from patched copies in the build folder instead of Debian's
# juce-modules-source, which stays untouched.
#
# The patches live in cmake/patches/, named juce-<JUCE version>-vst3-<what>.patch
# for the VST3 wrapper, juce-<JUCE version>-vst2-<what>.patch for the VST2
# one and juce-<JUCE version>-x11-<what>.patch for the X11 window system of
# juce_gui_basics; each file takes its own in the order of their names (a new
# patch is a new file there, nothing else). Each file's header says what it
# mends and which JUCE release makes it unnecessary. At configure time each
# file is copied with LF line endings (Debian ships it with CRLF), its
# patches are applied to the copy exactly (cmake/JucePatches.cmake: a patch
# that does not apply hunk for hunk where it says stops the configure), and
# a copy of the module unit that includes it takes the place of the module's
# own unit in the sources the module's target hands on: for a wrapper,
# juce_audio_plugin_client_<format>, to that format's target only (the other
# target compiles that unit as an empty file and is not touched); for the
# window system, juce_gui_basics, to the shared code every plug-in format,
# test and tool links. The copies are only rewritten when their text
# changes, so a configure alone recompiles nothing.
#
# The VST2 unit also gets the numbers of the VST2 names Debian's free headers
# leave unknown (cmake/vst2/FstUnknownNumbers.h, forced into that unit only).
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

# The patches of one file ("vst3", "vst2" or "x11"), in the order they apply.
function(brackwater_juce_wrapper_patches tag out_var)
    file(GLOB all_patches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/patches/*.patch)
    set(patches)
    foreach(patch IN LISTS all_patches)
        get_filename_component(name ${patch} NAME)
        if(NOT name MATCHES "^juce-[0-9.]+-(vst3|vst2|x11)-.+\\.patch$")
            message(FATAL_ERROR "cmake/patches/${name} names no file of JUCE's: call it "
                                "juce-<JUCE version>-vst3-<what>.patch, juce-<JUCE version>-vst2-<what>.patch "
                                "or juce-<JUCE version>-x11-<what>.patch")
        endif()
        if(CMAKE_MATCH_1 STREQUAL tag)
            list(APPEND patches ${patch})
        endif()
    endforeach()
    list(SORT patches)
    set(${out_var} ${patches} PARENT_SCOPE)
endfunction()

# Compiles a module unit that target hands on from a patched copy of a file
# it includes. module_dir: the JUCE module's folder; patched_dir: where the
# copies go; file: the patched file's path below module_dir; unit: the
# module unit that includes it; tag: the file's part of the patches' names.
function(brackwater_use_patched_juce_file target module_dir patched_dir file unit tag)
    brackwater_juce_wrapper_patches(${tag} patches)
    set(staging_dir ${CMAKE_BINARY_DIR}/patched-juce/staging-${tag})

    # A change of the file or of one of its patches configures again.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${module_dir}/${file} ${module_dir}/${unit} ${patches})

    file(REMOVE_RECURSE ${staging_dir})
    brackwater_patch_juce_file(${module_dir}/${file} ${file} ${staging_dir} ${patches})
    get_filename_component(file_dir ${patched_dir}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${file_dir})
    file(COPY_FILE ${staging_dir}/${file} ${patched_dir}/${file} ONLY_IF_DIFFERENT)
    file(COPY_FILE ${module_dir}/${unit} ${patched_dir}/${unit} ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE ${staging_dir})

    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources ${module_dir}/${unit} unit_index)
    if(unit_index EQUAL -1)
        message(FATAL_ERROR "${target} does not compile ${module_dir}/${unit}: "
                            "JUCE's CMake support changed, see cmake/PatchedJuceWrappers.cmake")
    endif()
    list(REMOVE_AT sources ${unit_index})
    list(INSERT sources ${unit_index} ${patched_dir}/${unit})
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${sources})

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

    brackwater_use_patched_juce_file(juce_audio_plugin_client_VST3 ${client_dir} ${patched_dir}
        VST3/juce_VST3_Wrapper.cpp juce_audio_plugin_client_VST3.cpp vst3)
    brackwater_use_patched_juce_file(juce_audio_plugin_client_VST ${client_dir} ${patched_dir}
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

    # The X11 window system, in juce_gui_basics' unit. The unit's other
    # quoted includes are found in the module's own folder.
    set(gui_dir ${juce_modules_dir}/juce_gui_basics)
    set(patched_gui_dir ${CMAKE_BINARY_DIR}/patched-juce/juce_gui_basics)
    brackwater_use_patched_juce_file(juce_gui_basics ${gui_dir} ${patched_gui_dir}
        native/x11/juce_linux_XWindowSystem.cpp juce_gui_basics.cpp x11)
    set_property(SOURCE ${patched_gui_dir}/juce_gui_basics.cpp APPEND PROPERTY COMPILE_OPTIONS -iquote ${gui_dir})
endfunction()
