# The signal-processing library: dsp/ only, against juce_core,
# juce_audio_basics and FFTW.
#
# It compiles against a folder that holds just those two JUCE modules, so an
# include of a GUI, plug-in wrapper or any other module fails to compile. It is
# an object library: its objects join the plug-in's shared-code archive, next
# to the JUCE module code they call, so no JUCE module is compiled twice into
# one program and the static link needs no particular order.
get_target_property(juce_modules_dir juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
set(BRACKWATER_DSP_MODULES juce_core juce_audio_basics)
set(dsp_module_dir ${CMAKE_BINARY_DIR}/dsp-juce-modules)
file(MAKE_DIRECTORY ${dsp_module_dir})
foreach(module IN LISTS BRACKWATER_DSP_MODULES)
    file(CREATE_LINK ${juce_modules_dir}/${module} ${dsp_module_dir}/${module} SYMBOLIC)
endforeach()

# Settings for code that may see only the signal-processing library's modules.
add_library(brackwater_dsp_juce_headers INTERFACE)
target_include_directories(brackwater_dsp_juce_headers INTERFACE ${dsp_module_dir})
target_compile_definitions(brackwater_dsp_juce_headers INTERFACE
    ${BRACKWATER_JUCE_CONFIG}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=0
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    # As JUCE marks the Debug build of its own modules (the two must agree).
    $<$<CONFIG:Debug>:DEBUG=1>
    $<$<CONFIG:Debug>:_DEBUG=1>)

file(GLOB_RECURSE dsp_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/dsp/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/dsp/*.h)
add_library(brackwater_dsp OBJECT ${dsp_sources})
target_include_directories(brackwater_dsp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(brackwater_dsp
    PUBLIC PkgConfig::FFTW3F
    PRIVATE brackwater_dsp_juce_headers brackwater_flags brackwater_lto)
set_target_properties(brackwater_dsp PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
