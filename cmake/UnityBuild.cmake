# Unity builds: a target's sources compile in batches, each batch one
# compiler run. Nearly every source of ours includes JUCE's GUI and
# audio-processor headers, whose parsing and inline code cost far more than
# the file's own code, so a batch pays for them once instead of per file.
#
# Names at file scope of a batch's files share one translation unit: helpers
# in anonymous namespaces need distinct names within a target. Files that
# pull in the X11 headers (whose macros would leak into the files after them)
# or set a JUCE option before its headers compile on their own.
set(BRACKWATER_UNITY_BATCH_SIZE 16 CACHE STRING
    "Source files per unity-build batch (0: all of a target's in one)")

function(brackwater_unity_build target)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${BRACKWATER_UNITY_BATCH_SIZE})
    # GCC takes the batch's included sources for headers and warns about each
    # class whose base lives in a file's anonymous namespace (every test
    # fixture); in a batch that is as harmless as it is in a lone file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir}/${source})
        endif()
        file(STRINGS ${source} alone LIMIT_COUNT 1
            REGEX "^[ \t]*#[ \t]*(include[ \t]*<X11/|define[ \t]+JUCE_)")
        if(alone)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()
