# Fails when a source includes a folder above its own layer:
#   dsp      includes nothing of ours outside dsp/
#   core     no editor side (widgets, plots, editor, overlays), no product, no AAX layer
#   widgets  no plots, editor, overlays
# and inside core, lowest first:
#   settings, resources, reaper   nothing else of core
#   params      settings
#   presets     params (and what it uses)
#   undo        presets
#   controller  undo
#   processor   controller, reaper, resources
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.22)
set(core_folders settings resources reaper params presets undo controller processor)
list(TRANSFORM core_folders PREPEND "core/")
set(rules
    "dsp|core|plugin|editor|widgets|plots|overlays|aax"
    "core|plugin|editor|widgets|plots|overlays|aax"
    "widgets|plugin|editor|plots|overlays|aax"
    "core/settings|core/resources|core/reaper|core/params|core/presets|core/undo|core/controller|core/processor"
    "core/resources|core/settings|core/reaper|core/params|core/presets|core/undo|core/controller|core/processor"
    "core/reaper|core/settings|core/resources|core/params|core/presets|core/undo|core/controller|core/processor"
    "core/params|core/resources|core/reaper|core/presets|core/undo|core/controller|core/processor"
    "core/presets|core/resources|core/reaper|core/undo|core/controller|core/processor"
    "core/undo|core/resources|core/reaper|core/controller|core/processor"
    "core/controller|core/resources|core/reaper|core/processor")

# Every folder of core has its place above.
file(GLOB core_entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*)
foreach(entry IN LISTS core_entries)
    if(IS_DIRECTORY ${SOURCE_DIR}/${entry} AND NOT entry IN_LIST core_folders)
        message(FATAL_ERROR "${entry}/ has no place in the layering of core: add it to CheckIncludes.cmake")
    endif()
endforeach()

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
