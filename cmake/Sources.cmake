# Every product source lives in one of these folders and goes into the
# plug-in's shared-code target, which the plug-in formats, the tests and the
# benchmarks all link, so JUCE and our code compile once.
set(BRACKWATER_SOURCE_FOLDERS core dsp plugin editor widgets plots overlays aax)
set(BRACKWATER_SOURCES)
foreach(folder IN LISTS BRACKWATER_SOURCE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND BRACKWATER_SOURCES ${folder_sources})
endforeach()
target_sources(KVLBrackwater PRIVATE ${BRACKWATER_SOURCES})

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
