/*
 * Builds GL shader programs from embedded shader files and sets their uniforms by name.
 * fromResource compiles and links a ShaderFile's two stages. It then records the position
 * attribute and each requested uniform that the linked program reports. The setters can therefore
 * skip anything the program lacks without error. Callers make the program current with use before
 * setting uniforms, on the thread whose context is current.
 */
#include "plots/gl/PlotProgram.h"

#include "plots/gl/ShaderFile.h"

using namespace juce::gl;

PlotProgram::StandardAttributes::StandardAttributes (juce::OpenGLShaderProgram& program)
{
    // A location of -1 means the linked program has no active attribute of that name. position
    // then stays null, and enable and disable do nothing.
    if (glGetAttribLocation (program.getProgramID(), "aPosition") >= 0)
        position = std::make_unique<juce::OpenGLShaderProgram::Attribute> (program, "aPosition");
}

void PlotProgram::StandardAttributes::enable()
{
    if (position == nullptr)
        return;

    // The last argument is an offset into the bound array buffer, so the caller must bind the
    // vertex buffer first. A stride of 0 means tightly packed x, y pairs.
    glVertexAttribPointer (position->attributeID, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray (position->attributeID);
}

void PlotProgram::StandardAttributes::disable()
{
    if (position != nullptr)
        glDisableVertexAttribArray (position->attributeID);
}

std::unique_ptr<PlotProgram> PlotProgram::fromResource (juce::OpenGLContext& context, const std::atomic<bool>& abandoned,
                                                        const char* resourceName, std::initializer_list<const char*> uniformNames)
{
    const auto file = ShaderFile::fromResource (resourceName);

    // If either stage is missing there is no program, and no GL object is made.
    if (file.vertexSource.isEmpty() || file.fragmentSource.isEmpty())
        return nullptr;

    auto shader = std::make_unique<juce::OpenGLShaderProgram> (context);

    // On a software renderer each step may take long: a context that ends
    // meanwhile waits for one step at most.
    const auto step = [&abandoned] (const auto& build) { return ! abandoned.load() && build(); };

    // The chain stops at the first step that fails or that finds the flag set. The partly built
    // shader is then released with its unique pointer.
    if (! step ([&] { return shader->addVertexShader (file.vertexSource); })
        || ! step ([&] { return shader->addFragmentShader (file.fragmentSource); })
        || ! step ([&] { return shader->link(); }))
        return nullptr;

    // This uses new rather than make_unique because the constructor is private.
    std::unique_ptr<PlotProgram> result (new PlotProgram());
    result->program = std::move (shader);
    result->attributes = std::make_unique<StandardAttributes> (*result->program);

    // Names the linked program does not report are left out of the map, which is what makes their
    // setters do nothing.
    for (auto* name : uniformNames)
        if (glGetUniformLocation (result->program->getProgramID(), name) >= 0)
            result->uniforms[name] = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*result->program, name);

    return result;
}

void PlotProgram::use()
{
    // The setters below write with glUniform calls, which apply to the current program, so this
    // call comes before them.
    program->use();
}

juce::OpenGLShaderProgram::Uniform* PlotProgram::find (const char* name) const
{
    const auto it = uniforms.find (name);
    return it != uniforms.end() ? it->second.get() : nullptr;
}

bool PlotProgram::hasUniform (const char* name) const
{
    return find (name) != nullptr;
}

void PlotProgram::set (const char* name, float x)
{
    if (auto* u = find (name))
        u->set (x);
}

void PlotProgram::set (const char* name, float x, float y)
{
    if (auto* u = find (name))
        u->set (x, y);
}

void PlotProgram::set (const char* name, float x, float y, float z)
{
    if (auto* u = find (name))
        u->set (x, y, z);
}

void PlotProgram::set (const char* name, float x, float y, float z, float w)
{
    if (auto* u = find (name))
        u->set (x, y, z, w);
}

void PlotProgram::set (const char* name, const float* values, int components)
{
    switch (components)
    {
        // A components value of 3 sets a vec3 from values[0] to values[2]; counts outside 1 to 4
        // set nothing.
        case 1: set (name, values[0]); break;
        case 2: set (name, values[0], values[1]); break;
        case 3: set (name, values[0], values[1], values[2]); break;
        case 4: set (name, values[0], values[1], values[2], values[3]); break;
        default: break;
    }
}

void PlotProgram::setInt (const char* name, int value)
{
    if (auto* u = find (name))
        u->set ((GLint) value);
}

void PlotProgram::setInts (const char* name, int x, int y, int z, int w)
{
    // The four ints are written with glUniform4i at the stored location.
    if (auto* u = find (name))
        glUniform4i (u->uniformID, x, y, z, w);
}
