#pragma once

#include "plots/mesh/PlotMesh.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

// One linked shader program with the uniforms it declares and the binder of
// its "aPosition" attribute. Created, used and destroyed on the GL thread
// while the context is current.
class PlotProgram
{
public:
    // Binds "aPosition" (two floats per vertex) when the program has it.
    class StandardAttributes : public PlotAttributes
    {
    public:
        explicit StandardAttributes (juce::OpenGLShaderProgram& program);
        void enable() override;
        void disable() override;

    private:
        std::unique_ptr<juce::OpenGLShaderProgram::Attribute> position;
    };

    // Builds the program from the embedded shader file, a step at a time
    // (each stage, then the link); null when the file is missing, a stage does
    // not compile or link, or `abandoned` is set before a step.
    [[nodiscard]] static std::unique_ptr<PlotProgram> fromResource (juce::OpenGLContext& context,
                                                                    const std::atomic<bool>& abandoned,
                                                                    const char* resourceName,
                                                                    std::initializer_list<const char*> uniformNames);

    void use();

    // Setting a uniform the program does not declare does nothing.
    void set (const char* name, float x);
    void set (const char* name, float x, float y);
    void set (const char* name, float x, float y, float z);
    void set (const char* name, float x, float y, float z, float w);
    void set (const char* name, const float* values, int components);
    void setInt (const char* name, int value);
    void setInts (const char* name, int x, int y, int z, int w);

    [[nodiscard]] bool hasUniform (const char* name) const;
    [[nodiscard]] StandardAttributes& getAttributes() { return *attributes; }

private:
    PlotProgram() = default;
    [[nodiscard]] juce::OpenGLShaderProgram::Uniform* find (const char* name) const;

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<StandardAttributes> attributes;
    // Looked up by the caller's C string every frame: a transparent comparison
    // finds the uniform without building a string for the key.
    std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram::Uniform>, std::less<>> uniforms;
};
