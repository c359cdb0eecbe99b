# Fails when a source of ours includes a header of a layer its own layer may
# not use. The layers and their directions are those of cmake/Layers.cmake.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.22)
include(${SOURCE_DIR}/cmake/Layers.cmake)

set(violations)
foreach(layer IN LISTS BRACKWATER_LAYERS)
    brackwater_layer_reach(${layer} allowed)
    brackwater_layer_files(${SOURCE_DIR} ${layer} sources)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
            brackwater_layer_of(${included} included_layer)
            if(included_layer AND NOT included_layer IN_LIST allowed)
                file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
                list(APPEND violations "${relative} (${layer}) includes ${included} (${included_layer})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes that point upwards or sideways:\n  ${text}")
endif()
