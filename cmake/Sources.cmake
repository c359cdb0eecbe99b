# Every product source outside dsp/ (its own library, cmake/Dsp.cmake) lives in
# one of these folders and goes into the plug-in's shared-code target, which
# the plug-in formats, the tests and the benchmarks all link, so JUCE and our
# code compile once.
set(BRACKWATER_SOURCE_FOLDERS core plugin editor widgets plots overlays aax)
set(BRACKWATER_SOURCES)
foreach(folder IN LISTS BRACKWATER_SOURCE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND BRACKWATER_SOURCES ${folder_sources})
endforeach()
target_sources(KVLBrackwater PRIVATE ${BRACKWATER_SOURCES})

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)

# A top-level folder with C++ sources that no list above names would drop out
# of the build unnoticed: refuse to configure instead.
# tools/ holds generators and the plot snapshot program (built with the tests).
set(BRACKWATER_OTHER_SOURCE_FOLDERS dsp tests bench tools)
file(GLOB top_level_entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
foreach(entry IN LISTS top_level_entries)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${entry} OR entry MATCHES "^(\\.|build)"
       OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${entry}/CMakeCache.txt)
        continue()
    endif()
    file(GLOB_RECURSE entry_sources ${CMAKE_CURRENT_SOURCE_DIR}/${entry}/*.cpp)
    if(entry_sources AND NOT entry IN_LIST BRACKWATER_SOURCE_FOLDERS
                     AND NOT entry IN_LIST BRACKWATER_OTHER_SOURCE_FOLDERS)
        message(FATAL_ERROR "${entry}/ holds C++ sources but is not part of the build: add it to cmake/Sources.cmake")
    endif()
endforeach()
