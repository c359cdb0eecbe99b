# The layers of our code, lowest first: each one's folders and the layers
# below it that its code may include (what those may include comes with
# them). This table is the only place the directions are written: the build
# makes one library of each layer (cmake/Libraries.cmake) and the layering
# test checks every include of ours against it (tests/layering).
#
# A folder may lie inside another layer's folder (editor/services, say); its
# files then belong to it alone. JUCE_MODULES limits the JUCE modules a layer
# can see at all (the others see every module the plug-in links).
#
# Plain data and functions, so the layering test can read it in script mode.
set(BRACKWATER_LAYERS)

function(brackwater_layer name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;USES;JUCE_MODULES" ${ARGN})
    foreach(used IN LISTS ARG_USES)
        if(NOT used IN_LIST BRACKWATER_LAYERS)
            message(FATAL_ERROR "layer ${name} uses ${used}, which is not a layer below it")
        endif()
    endforeach()
    set(BRACKWATER_LAYERS ${BRACKWATER_LAYERS} ${name} PARENT_SCOPE)
    set(BRACKWATER_LAYER_${name}_FOLDERS ${ARG_FOLDERS} PARENT_SCOPE)
    set(BRACKWATER_LAYER_${name}_USES ${ARG_USES} PARENT_SCOPE)
    set(BRACKWATER_LAYER_${name}_JUCE_MODULES ${ARG_JUCE_MODULES} PARENT_SCOPE)
endfunction()

brackwater_layer(dsp     FOLDERS dsp      JUCE_MODULES juce_core juce_audio_basics)
# core, lowest first. The parameter controller sits above the parts it holds
# together, which know nothing of it or of what lies above them; the
# processor (the rest of core/) sits on top.
brackwater_layer(core_settings   FOLDERS core/settings)
brackwater_layer(core_resources  FOLDERS core/resources)
brackwater_layer(core_reaper     FOLDERS core/reaper)
brackwater_layer(core_params     FOLDERS core/params      USES core_settings dsp)
brackwater_layer(core_presets    FOLDERS core/presets     USES core_params)
brackwater_layer(core_undo       FOLDERS core/undo        USES core_presets)
brackwater_layer(core_controller FOLDERS core/controller  USES core_undo)
brackwater_layer(core    FOLDERS core     USES core_controller core_reaper core_resources)
brackwater_layer(aax     FOLDERS aax      USES core)
brackwater_layer(widgets FOLDERS widgets  USES core)
brackwater_layer(product FOLDERS plots editor overlays plugin  USES widgets aax)

# The layer itself and every layer it reaches through USES.
function(brackwater_layer_reach layer out_var)
    set(reach ${layer})
    foreach(used IN LISTS BRACKWATER_LAYER_${layer}_USES)
        brackwater_layer_reach(${used} used_reach)
        list(APPEND reach ${used_reach})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set(${out_var} ${reach} PARENT_SCOPE)
endfunction()

# The layer a path relative to the repository root belongs to (the one with
# the longest folder that holds it), or nothing.
function(brackwater_layer_of path out_var)
    set(found)
    set(found_length 0)
    foreach(layer IN LISTS BRACKWATER_LAYERS)
        foreach(folder IN LISTS BRACKWATER_LAYER_${layer}_FOLDERS)
            string(LENGTH "${folder}/" length)
            string(SUBSTRING "${path}" 0 ${length} head)
            if(head STREQUAL "${folder}/" AND length GREATER found_length)
                set(found ${layer})
                set(found_length ${length})
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# The C++ files of a layer: every .cpp and .h below its folders that belongs
# to no layer nested inside them. Absolute paths.
function(brackwater_layer_files root layer out_var)
    set(files)
    set(watch CONFIGURE_DEPENDS)
    if(CMAKE_SCRIPT_MODE_FILE)
        set(watch)
    endif()
    foreach(folder IN LISTS BRACKWATER_LAYER_${layer}_FOLDERS)
        file(GLOB_RECURSE folder_files ${watch} RELATIVE ${root}
            ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
        foreach(file IN LISTS folder_files)
            brackwater_layer_of(${file} owner)
            if(owner STREQUAL layer)
                list(APPEND files ${root}/${file})
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()
