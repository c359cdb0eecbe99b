#pragma once

#include <juce_core/juce_core.h>

// The two stages of one shader program, kept in one text file: a line holding
// "#vertex___" starts the vertex source, one holding "#fragment___" starts the
// fragment source; the marker lines belong to neither, and lines before the
// first marker are dropped. Any thread.
struct ShaderFile
{
    juce::String vertexSource;
    juce::String fragmentSource;

    [[nodiscard]] static ShaderFile split (const juce::String& text);

    // The embedded resource of that name, split; empty sources when there is none.
    [[nodiscard]] static ShaderFile fromResource (const char* resourceName);
};
