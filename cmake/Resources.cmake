# Embedded resources. The Open Sans faces come from Debian's fonts-open-sans
# and are copied under the names the resource table uses; every other
# embedded file is checked in under resources/.
set(OPEN_SANS_DIR /usr/share/fonts/truetype/open-sans)
set(BRACKWATER_FONT_MAP
    "OpenSans-Regular.ttf|opensans-regular-webfont.ttf"
    "OpenSans-Italic.ttf|opensans-italic-webfont.ttf"
    "OpenSans-Light.ttf|opensans-light-webfont.ttf"
    "OpenSans-LightItalic.ttf|opensans-lightitalic-webfont.ttf"
    "OpenSans-Semibold.ttf|opensans-semibold-webfont.ttf"
    "OpenSans-SemiboldItalic.ttf|opensans-semibolditalic-webfont.ttf"
    "OpenSans-Bold.ttf|opensans-bold-webfont.ttf"
    "OpenSans-BoldItalic.ttf|opensans-bolditalic-webfont.ttf"
    "OpenSans-ExtraBold.ttf|opensans-extrabold-webfont.ttf"
    "OpenSans-ExtraBoldItalic.ttf|opensans-extrabolditalic-webfont.ttf")

set(BRACKWATER_RESOURCE_FILES)
set(font_stage_dir ${CMAKE_BINARY_DIR}/embedded-fonts)
file(MAKE_DIRECTORY ${font_stage_dir})
foreach(entry IN LISTS BRACKWATER_FONT_MAP)
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 source_name)
    list(GET pair 1 embedded_name)
    if(NOT EXISTS ${OPEN_SANS_DIR}/${source_name})
        message(FATAL_ERROR "Missing ${OPEN_SANS_DIR}/${source_name}: install fonts-open-sans")
    endif()
    configure_file(${OPEN_SANS_DIR}/${source_name} ${font_stage_dir}/${embedded_name} COPYONLY)
    list(APPEND BRACKWATER_RESOURCE_FILES ${font_stage_dir}/${embedded_name})
endforeach()

file(GLOB checked_in_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
list(FILTER checked_in_resources EXCLUDE REGEX "(README|\\.md$|\\.py$)")
list(APPEND BRACKWATER_RESOURCE_FILES ${checked_in_resources})
# JUCE's binary-data step only watches its list of file names, so an edited
# resource would stay stale. Editing one reconfigures instead, which rewrites
# that list and so regenerates the embedded data.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${checked_in_resources})

juce_add_binary_data(brackwater_resources
    HEADER_NAME BrackwaterBinaryData.h
    NAMESPACE BrackwaterBinaryData
    SOURCES ${BRACKWATER_RESOURCE_FILES})
set_target_properties(brackwater_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The icon font is compiled in on its own, outside the named-resource table:
# only the icon typeface accessor reaches it. Debian's FontAwesome 4.7 keeps
# every code point of the 4.x series the program draws.
set(ICON_FONT_FILE /usr/share/fonts/opentype/font-awesome/FontAwesome.otf)
if(NOT EXISTS ${ICON_FONT_FILE})
    message(FATAL_ERROR "Missing ${ICON_FONT_FILE}: install fonts-font-awesome")
endif()
juce_add_binary_data(brackwater_icon_font
    HEADER_NAME BrackwaterIconFont.h
    NAMESPACE BrackwaterIconFont
    SOURCES ${ICON_FONT_FILE})
set_target_properties(brackwater_icon_font PROPERTIES POSITION_INDEPENDENT_CODE ON)
