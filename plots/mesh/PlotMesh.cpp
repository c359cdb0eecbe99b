/*
 * Connects a MeshTripleBuffer to OpenGL. The constructor creates one vertex and one index buffer
 * object. uploadIfChanged lends them to MeshUploader through a short-lived GlGpu, which decides
 * whether to allocate or overwrite. draw then issues one indexed draw with the count the uploader
 * last stored. Creation, upload, drawing and deletion all need the GL context current on the
 * calling thread.
 */
#include "plots/mesh/PlotMesh.h"

using namespace juce::gl;

class PlotMesh::GlGpu : public MeshGpu
{
public:
    GlGpu (GLuint vertices, GLuint indices) : vertexBuffer (vertices), indexBuffer (indices) {}

    void allocate (const MeshBuffer& mesh) override
    {
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        // The dynamic-draw hint fits buffers that are filled again whenever the builder publishes
        // a version with new counts.
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (mesh.vertices.size() * sizeof (float)),
                      mesh.vertices.data(), GL_DYNAMIC_DRAW);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (mesh.indices.size() * sizeof (std::uint32_t)),
                      mesh.indices.data(), GL_DYNAMIC_DRAW);
    }

    void replaceVertices (const MeshBuffer& mesh) override
    {
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        // Writes from offset 0 without resizing; MeshUploader calls this only when the vertex
        // count equals the one last allocated, so the write fits the buffer.
        glBufferSubData (GL_ARRAY_BUFFER, 0, (GLsizeiptr) (mesh.vertices.size() * sizeof (float)), mesh.vertices.data());
    }

private:
    GLuint vertexBuffer, indexBuffer;
};

PlotMesh::PlotMesh (MeshTripleBuffer& sourceToUse, Kind meshKind)
    : source (sourceToUse), kind (meshKind)
{
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
}

PlotMesh::~PlotMesh()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
}

void PlotMesh::uploadIfChanged()
{
    GlGpu gpu (vertexBuffer, indexBuffer);
    uploader.uploadIfChanged (source, gpu);
}

void PlotMesh::bind() const
{
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void PlotMesh::draw (PlotAttributes& attributes) const
{
    if (! hasData())
        return;

    bind();
    attributes.enable();
    // The indices are 32-bit and come from the bound element buffer, so the last argument is a
    // byte offset of 0 into it.
    glDrawElements (kind == Kind::lines ? GL_LINES : GL_TRIANGLES, uploader.getDrawCount(), GL_UNSIGNED_INT, nullptr);
    attributes.disable();
}
