# The patch step of the configure (brackwater_patch_juce_file of
# cmake/JucePatches.cmake) applies every patch of cmake/patches/ to the JUCE
# it was made for, and stops with the reason when one no longer applies
# exactly: for each patch, a copy of its file with one context line of a hunk
# changed (the first and the last of each hunk, which GNU patch's default fuzz
# would ignore), and a copy with every hunk moved one line down (which patch
# would apply at an offset), each stop the step.
#
# Run as: cmake -DSOURCE_DIR=<repository> -DJUCE_MODULES_DIR=<JUCE's modules folder>
#               -DWORK_DIR=<scratch folder> -P PatchesApplyExactly.cmake
# It runs the step in a child cmake of its own for each case (with APPLY_* set),
# where a stop ends the child as it ends the configure.
cmake_minimum_required(VERSION 3.22)
include(${SOURCE_DIR}/cmake/JucePatches.cmake)

if(DEFINED APPLY_PRISTINE)
    brackwater_patch_juce_file(${APPLY_PRISTINE} ${APPLY_PATH} ${WORK_DIR} ${APPLY_PATCHES})
    return()
endif()

set(failures)

# Runs the step on pristine with the patches; sets ok_var to whether it went
# through and output_var to what it said.
function(run_patch_step case_dir pristine relative_path ok_var output_var)
    file(REMOVE_RECURSE ${case_dir}/out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${case_dir}/out
                -DAPPLY_PRISTINE=${pristine} -DAPPLY_PATH=${relative_path} "-DAPPLY_PATCHES=${ARGN}"
                -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(result EQUAL 0)
        set(${ok_var} TRUE PARENT_SCOPE)
    else()
        set(${ok_var} FALSE PARENT_SCOPE)
    endif()
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The old file's line numbers of the first and the last context line of each
# hunk of a unified diff (lines of the file before the patch).
function(hunk_edge_context_lines patch_file out_var)
    file(READ ${patch_file} text)
    set(edges)
    set(in_hunk FALSE)
    set(position 0)
    string(LENGTH "${text}" length)
    while(position LESS length)
        string(SUBSTRING "${text}" ${position} -1 rest)
        string(FIND "${rest}" "\n" end)
        if(end EQUAL -1)
            string(LENGTH "${rest}" end)
        endif()
        string(SUBSTRING "${rest}" 0 ${end} line)
        math(EXPR position "${position} + ${end} + 1")

        if(line MATCHES "^@@ -([0-9]+)")
            if(in_hunk AND first_context)
                list(APPEND edges ${first_context} ${last_context})
            endif()
            set(in_hunk TRUE)
            set(old_line ${CMAKE_MATCH_1})
            set(first_context)
            set(last_context)
        elseif(in_hunk AND line MATCHES "^ ")
            if(NOT first_context)
                set(first_context ${old_line})
            endif()
            set(last_context ${old_line})
            math(EXPR old_line "${old_line} + 1")
        elseif(in_hunk AND line MATCHES "^-")
            math(EXPR old_line "${old_line} + 1")
        endif()
    endwhile()
    if(in_hunk AND first_context)
        list(APPEND edges ${first_context} ${last_context})
    endif()
    list(REMOVE_DUPLICATES edges)
    set(${out_var} ${edges} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(GLOB patches ${SOURCE_DIR}/cmake/patches/*.patch)
list(SORT patches)
if(NOT patches)
    message(FATAL_ERROR "no patches in ${SOURCE_DIR}/cmake/patches")
endif()

set(applied_before)
set(case_number 0)
foreach(patch IN LISTS patches)
    get_filename_component(patch_name ${patch} NAME)
    file(STRINGS ${patch} target_line REGEX "^--- a/" LIMIT_COUNT 1)
    string(REGEX REPLACE "^--- a/([^\t ]+).*$" "\\1" relative_path "${target_line}")
    # The module whose file it patches, by the name's tag (as
    # cmake/PatchedJuceWrappers.cmake picks the file).
    if(patch_name MATCHES "^juce-[0-9.]+-x11-")
        set(pristine ${JUCE_MODULES_DIR}/juce_gui_basics/${relative_path})
    else()
        set(pristine ${JUCE_MODULES_DIR}/juce_audio_plugin_client/${relative_path})
    endif()

    # The file as this patch finds it: JUCE's, with the patches before it of
    # the same file applied (the step itself, so that a patch may build on them).
    math(EXPR case_number "${case_number} + 1")
    set(base_dir ${WORK_DIR}/${case_number}-base)
    set(earlier ${applied_before_${relative_path}})
    run_patch_step(${base_dir} ${pristine} ${relative_path} ok output ${earlier})
    if(NOT ok)
        list(APPEND failures "${patch_name}: the patches before it do not apply to ${pristine}:\n${output}")
        continue()
    endif()
    set(base ${base_dir}/base.cpp)
    file(COPY_FILE ${base_dir}/out/${relative_path} ${base})

    run_patch_step(${base_dir} ${base} ${relative_path} ok output ${patch})
    if(NOT ok)
        list(APPEND failures "${patch_name} does not apply to the JUCE it was made for:\n${output}")
        continue()
    endif()

    # One context line changed at each hunk's edges, then every hunk one line lower.
    hunk_edge_context_lines(${patch} edges)
    if(NOT edges)
        list(APPEND failures "${patch_name} has no hunk with context")
    endif()
    set(cases)
    foreach(line_number IN LISTS edges)
        list(APPEND cases "line ${line_number} changed")
    endforeach()
    list(APPEND cases "a line added at the top")

    foreach(case IN LISTS cases)
        math(EXPR case_number "${case_number} + 1")
        set(case_dir ${WORK_DIR}/${case_number})
        file(MAKE_DIRECTORY ${case_dir})
        set(changed ${case_dir}/changed.cpp)
        file(READ ${base} text)
        if(case MATCHES "^line ([0-9]+) changed$")
            execute_process(COMMAND sed -e "${CMAKE_MATCH_1}s|$| // changed|" ${base}
                            OUTPUT_FILE ${changed} RESULT_VARIABLE sed_result)
            if(NOT sed_result EQUAL 0)
                message(FATAL_ERROR "sed could not change ${base}")
            endif()
        else()
            file(WRITE ${changed} "// added\n${text}")
        endif()

        run_patch_step(${case_dir} ${changed} ${relative_path} ok output ${patch})
        if(ok)
            list(APPEND failures "${patch_name} still applied to ${relative_path} with ${case}:\n${output}")
        elseif(NOT output MATCHES "does[ \n]+not[ \n]+apply[ \n]+exactly") # CMake wraps the message
            list(APPEND failures "${patch_name} with ${case} stopped the step for another reason:\n${output}")
        else()
            message(STATUS "${patch_name} with ${case}: the step stops")
        endif()
    endforeach()

    list(APPEND applied_before_${relative_path} ${patch})
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
