# One object library per layer of cmake/Layers.cmake, brackwater_<layer>.
# Their objects join the plug-in's shared-code archive next to the JUCE
# module code they call, so every JUCE module compiles once (into that
# archive), and the plug-in formats, the tests and the benchmarks link the
# one archive in no particular order. A layer marked NOT_IN_PLUGINS stays out
# of that archive: the tests and the developer tools link its library
# themselves (BRACKWATER_NOT_IN_PLUGINS lists them).
#
# A layer with JUCE_MODULES compiles against a folder that holds just those
# modules, so an include of any other module (a GUI or a plug-in wrapper)
# fails to compile; brackwater_<layer>_juce_headers carries those settings.
# Every other layer sees the headers and definitions of the whole plug-in.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnityBuild.cmake)

set(BRACKWATER_NOT_IN_PLUGINS)

add_library(brackwater_plugin_headers INTERFACE)
target_include_directories(brackwater_plugin_headers INTERFACE
    $<TARGET_PROPERTY:KVLBrackwater,INCLUDE_DIRECTORIES>)
target_compile_definitions(brackwater_plugin_headers INTERFACE
    $<TARGET_PROPERTY:KVLBrackwater,COMPILE_DEFINITIONS>)

function(brackwater_restricted_juce_headers layer)
    get_target_property(juce_modules_dir juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
    set(module_dir ${CMAKE_BINARY_DIR}/${layer}-juce-modules)
    file(MAKE_DIRECTORY ${module_dir})
    set(available)
    foreach(module IN LISTS BRACKWATER_LAYER_${layer}_JUCE_MODULES)
        file(CREATE_LINK ${juce_modules_dir}/${module} ${module_dir}/${module} SYMBOLIC)
        list(APPEND available JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    add_library(brackwater_${layer}_juce_headers INTERFACE)
    target_include_directories(brackwater_${layer}_juce_headers INTERFACE ${module_dir})
    target_compile_definitions(brackwater_${layer}_juce_headers INTERFACE
        ${BRACKWATER_JUCE_CONFIG}
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=0
        ${available}
        # As JUCE marks the Debug build of its own modules (the two must agree).
        $<$<CONFIG:Debug>:DEBUG=1>
        $<$<CONFIG:Debug>:_DEBUG=1>)
endfunction()

foreach(layer IN LISTS BRACKWATER_LAYERS)
    set(target brackwater_${layer})
    brackwater_layer_files(${CMAKE_SOURCE_DIR} ${layer} layer_files)
    add_library(${target} OBJECT ${layer_files})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    foreach(used IN LISTS BRACKWATER_LAYER_${layer}_USES)
        target_link_libraries(${target} PUBLIC brackwater_${used})
    endforeach()
    if(BRACKWATER_LAYER_${layer}_JUCE_MODULES)
        brackwater_restricted_juce_headers(${layer})
        target_link_libraries(${target} PRIVATE brackwater_${layer}_juce_headers)
    else()
        target_link_libraries(${target} PRIVATE brackwater_plugin_headers)
    endif()
    target_link_libraries(${target} PRIVATE brackwater_flags)
    # Compiled as the shared code is (juce_add_plugin's settings).
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    brackwater_unity_build(${target})
    if(BRACKWATER_LAYER_${layer}_NOT_IN_PLUGINS)
        list(APPEND BRACKWATER_NOT_IN_PLUGINS ${target})
    else()
        target_link_libraries(KVLBrackwater PRIVATE ${target})
    endif()
endforeach()

# What the layers need beyond JUCE: FFTW for the signal processing, XCB for
# the desktop services' own X connection (services/desktop/XConnection), and
# the embedded resources, whose headers are generated before these compile.
target_link_libraries(brackwater_dsp PUBLIC PkgConfig::FFTW3F)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(brackwater_services PUBLIC PkgConfig::XCB)
target_link_libraries(brackwater_core_resources PRIVATE brackwater_resources)
target_link_libraries(brackwater_widgets PRIVATE brackwater_icon_font)

# A top-level folder with C++ sources that belongs to no layer would drop out
# of the build unnoticed: refuse to configure instead. tests/, bench/ and
# tools/ hold the programs built around the product.
set(brackwater_layer_folders)
foreach(layer IN LISTS BRACKWATER_LAYERS)
    list(APPEND brackwater_layer_folders ${BRACKWATER_LAYER_${layer}_FOLDERS})
endforeach()
file(GLOB top_level_entries RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/*)
foreach(entry IN LISTS top_level_entries)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${entry} OR entry MATCHES "^(\\.|build)"
       OR EXISTS ${CMAKE_SOURCE_DIR}/${entry}/CMakeCache.txt
       OR entry IN_LIST brackwater_layer_folders OR entry MATCHES "^(tests|bench|tools)$")
        continue()
    endif()
    file(GLOB_RECURSE entry_sources ${CMAKE_SOURCE_DIR}/${entry}/*.cpp)
    if(entry_sources)
        message(FATAL_ERROR "${entry}/ holds C++ sources but belongs to no layer: add it to cmake/Layers.cmake")
    endif()
endforeach()
