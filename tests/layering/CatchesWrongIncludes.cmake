# Shows that the include check catches every include it must and no other:
# in a scratch tree with the real layer table, a source in each layer's
# folder includes a header of every layer, and the check must name exactly
# the includes of layers outside that layer's reach. Then a plug-in layer
# that would use a layer the plug-ins do not link must stop the configure.
# Run as: cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P CatchesWrongIncludes.cmake
cmake_minimum_required(VERSION 3.22)
include(${SOURCE_DIR}/cmake/Layers.cmake)

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tree})
file(COPY ${SOURCE_DIR}/cmake/Layers.cmake DESTINATION ${tree}/cmake)

set(expected)
foreach(layer IN LISTS BRACKWATER_LAYERS)
    list(GET BRACKWATER_LAYER_${layer}_FOLDERS 0 folder)
    brackwater_layer_reach(${layer} allowed)
    set(text)
    foreach(other IN LISTS BRACKWATER_LAYERS)
        list(GET BRACKWATER_LAYER_${other}_FOLDERS 0 other_folder)
        string(APPEND text "#include \"${other_folder}/Probe.h\"\n")
        if(NOT other IN_LIST allowed)
            list(APPEND expected "${folder}/Probe.cpp (${layer}) includes ${other_folder}/Probe.h (${other})")
        endif()
    endforeach()
    file(WRITE ${tree}/${folder}/Probe.cpp "${text}")
endforeach()

execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
    RESULT_VARIABLE result
    ERROR_VARIABLE report)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree full of upward and sideways includes")
endif()

string(REGEX MATCHALL "[a-z/]+/Probe.cpp \\([a-z_]+\\) includes [a-z/]+/Probe.h \\([a-z_]+\\)" reported "${report}")
list(SORT reported)
list(SORT expected)
if(NOT reported STREQUAL expected)
    list(JOIN expected "\n  " expected_text)
    list(JOIN reported "\n  " reported_text)
    message(FATAL_ERROR "expected these includes to be refused:\n  ${expected_text}\nthe check refused:\n  ${reported_text}")
endif()

# No layer of the plug-ins may use a layer that they do not link.
foreach(layer IN LISTS BRACKWATER_LAYERS)
    if(NOT BRACKWATER_LAYER_${layer}_NOT_IN_PLUGINS)
        continue()
    endif()
    set(script ${WORK_DIR}/uses-${layer}.cmake)
    file(WRITE ${script}
        "cmake_minimum_required(VERSION 3.22)\n"
        "include(${SOURCE_DIR}/cmake/Layers.cmake)\n"
        "brackwater_layer(probe FOLDERS probe USES ${layer})\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -P ${script} RESULT_VARIABLE result ERROR_VARIABLE report)
    if(result EQUAL 0 OR NOT report MATCHES "which the plug-ins do not link")
        message(FATAL_ERROR "a layer of the plug-ins could use ${layer}, which they do not link:\n${report}")
    endif()
endforeach()
