#pragma once

#include <cstdint>
#include <vector>

// One line of a line mesh, in pixels.
struct MeshLine
{
    float x0, y0, x1, y1;
};

// The geometry of one mesh version: vertices as (x, y) pairs and indices.
// The counts travel with the data: they are the sizes of the two arrays.
struct MeshBuffer
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    [[nodiscard]] int vertexCount() const noexcept { return (int) (vertices.size() / 2); }
    [[nodiscard]] int indexCount() const noexcept { return (int) indices.size(); }

    // Empties both arrays and keeps their storage.
    void clear() noexcept
    {
        vertices.clear();
        indices.clear();
    }

    // The two triangles that cover clip space: (-1, -1), (-1, 1), (1, 1), (1, -1).
    void setFullScreenQuad();

    // One segment per line, each end moved by half a pixel so that lines on
    // whole pixels land on pixel centres; indices 2i and 2i + 1.
    void setLines (const std::vector<MeshLine>& lines);
};
