# Fails when a source includes a folder above its own layer:
#   dsp      includes nothing of ours outside dsp/
#   core     no editor side (widgets, plots, editor, overlays), no product, no AAX layer
#   widgets  no plots, editor, overlays
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
set(rules
    "dsp|core|plugin|editor|widgets|plots|overlays|aax"
    "core|plugin|editor|widgets|plots|overlays|aax"
    "widgets|plugin|editor|plots|overlays|aax")

set(violations)
foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" folders "${rule}")
    list(POP_FRONT folders layer)
    list(JOIN folders "|" forbidden)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})/")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
            list(APPEND violations "${relative}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes that point upwards:\n  ${text}")
endif()
