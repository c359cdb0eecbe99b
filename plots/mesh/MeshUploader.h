#pragma once

#include "plots/mesh/MeshTripleBuffer.h"

// What the drawing side does with a mesh version on the GPU. The OpenGL plot
// implements it with buffer objects; tests record the calls.
class MeshGpu
{
public:
    virtual ~MeshGpu() = default;
    // Allocates both buffers anew and fills them.
    virtual void allocate (const MeshBuffer& mesh) = 0;
    // Replaces the vertices in place; the sizes are those of the last allocation.
    virtual void replaceVertices (const MeshBuffer& mesh) = 0;
};

// The drawing side of one mesh: what lies on the GPU. Only the drawing thread
// touches it; a new one (after a new GL context) starts with nothing on the
// GPU and uploads the newest version it can reach, which may be the version
// the previous context already took.
class MeshUploader
{
public:
    // Takes the newest published version and puts it on the GPU: in place when
    // it has the vertex and index counts already allocated, else by a new
    // allocation. An empty version uploads nothing and draws nothing.
    void uploadIfChanged (MeshTripleBuffer& source, MeshGpu& gpu)
    {
        const bool fresh = source.takeNewest();

        if (! fresh && ! firstUpload)
            return;

        firstUpload = false;
        const auto& mesh = source.current();
        drawCount = mesh.indexCount();

        if (drawCount == 0)
            return;

        if (mesh.vertexCount() == allocatedVertices && mesh.indexCount() == allocatedIndices)
        {
            // Every mesh here derives its indices from its counts alone (sequential
            // line indices, the one quad), so equal counts mean equal indices.
            gpu.replaceVertices (mesh);
            return;
        }

        gpu.allocate (mesh);
        allocatedVertices = mesh.vertexCount();
        allocatedIndices = mesh.indexCount();
    }

    // Number of indices to draw; 0 draws nothing.
    [[nodiscard]] int getDrawCount() const noexcept { return drawCount; }

private:
    bool firstUpload = true;
    int allocatedVertices = -1;
    int allocatedIndices = -1;
    int drawCount = 0;
};
