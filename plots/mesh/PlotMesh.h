#pragma once

#include "plots/mesh/MeshUploader.h"

#include <juce_opengl/juce_opengl.h>


// Binds a program's vertex attributes to the bound vertex buffer for a draw
// call. GL thread.
class PlotAttributes
{
public:
    virtual ~PlotAttributes() = default;
    virtual void enable() {}
    virtual void disable() {}
};

// One indexed vertex mesh on the GPU: a vertex and an index buffer object fed
// from a MeshTripleBuffer that the builder thread publishes into. Created,
// used and destroyed on the GL thread while the context is current.
class PlotMesh
{
public:
    enum class Kind { lines, triangles };

    PlotMesh (MeshTripleBuffer& source, Kind kind);
    ~PlotMesh();

    // Uploads the newest published version, if any (see MeshUploader).
    void uploadIfChanged();

    // Whether an upload left something to draw.
    [[nodiscard]] bool hasData() const noexcept { return uploader.getDrawCount() > 0; }

    void bind() const;

    // Binds both buffers, enables the attributes, draws all indices as lines
    // or triangles and disables the attributes again.
    void draw (PlotAttributes& attributes) const;

    [[nodiscard]] Kind getKind() const noexcept { return kind; }

private:
    class GlGpu;

    MeshTripleBuffer& source;
    Kind kind;
    juce::uint32 vertexBuffer = 0, indexBuffer = 0;
    MeshUploader uploader;

    JUCE_DECLARE_NON_COPYABLE (PlotMesh)
};
