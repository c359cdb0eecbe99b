# Applies our patches to a copy of one of JUCE's files, exactly or not at all.
#
# GNU patch applies a hunk whose outer context lines no longer match ("with
# fuzz") and one whose context it finds some lines away ("offset"), both
# without failing: a patch made for one JUCE would go on applying to a
# changed JUCE without a word, where its hunks may no longer mend what they
# were made for. Here every hunk must match its context in full at the line
# the patch names (--fuzz=0, and any offset refused), or the caller stops
# with the reason.
#
# Plain functions, usable in script mode: the configure calls them
# (cmake/PatchedJuceWrappers.cmake) and so does the test that proves a
# changed context line stops it (tests/patches).

# The text of a file with its line endings made LF (Debian ships JUCE's files
# with CRLF; the patches are made against LF copies).
function(brackwater_read_with_lf_endings file out_var)
    file(READ ${file} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes <work_dir>/<relative_path>: the file <pristine> with LF line endings
# and every patch of the list applied in turn, each exactly (the patches name
# the file as a/<relative_path>, -p1). Stops with FATAL_ERROR and the reason
# when patch is missing or a patch does not apply exactly.
function(brackwater_patch_juce_file pristine relative_path work_dir)
    set(patches ${ARGN})
    find_program(BRACKWATER_PATCH_PROGRAM patch)
    if(NOT BRACKWATER_PATCH_PROGRAM)
        message(FATAL_ERROR "JUCE's plug-in wrappers are built from patched copies: install patch")
    endif()

    get_filename_component(target_dir ${work_dir}/${relative_path} DIRECTORY)
    file(MAKE_DIRECTORY ${target_dir})
    brackwater_read_with_lf_endings(${pristine} text)
    file(WRITE ${work_dir}/${relative_path} "${text}")

    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND ${BRACKWATER_PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -p1 -d ${work_dir} -i ${patch}
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        # patch reports a hunk it placed elsewhere than the patch says
        # ("Hunk #2 succeeded at 1800 (offset 6 lines).") yet succeeds.
        string(REGEX MATCH "(offset|fuzz) [0-9]+" inexact "${patch_output}")
        if(NOT patch_result EQUAL 0 OR inexact)
            message(FATAL_ERROR
                "${patch} does not apply exactly to ${pristine}:\n${patch_output}\n"
                "The JUCE from juce-modules-source is not the one the patch was made for: "
                "check whether that JUCE mends the fault itself (the patch's header says "
                "which release does) and drop or remake the patch.")
        endif()
    endforeach()
endfunction()
