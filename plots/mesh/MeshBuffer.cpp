/*
 * Fills a MeshBuffer with either the quad that covers clip space or one segment per pixel line,
 * emptying both arrays first so the counts describe only the new mesh.
 */
#include "plots/mesh/MeshBuffer.h"

void MeshBuffer::setFullScreenQuad()
{
    clear();
    vertices.insert (vertices.end(), { -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f });
    indices.insert (indices.end(), { 0u, 2u, 1u, 0u, 3u, 2u });
}

void MeshBuffer::setLines (const std::vector<MeshLine>& lines)
{
    clear();
    vertices.reserve (lines.size() * 4);
    indices.reserve (lines.size() * 2);
    std::uint32_t index = 0;

    for (const auto& line : lines)
    {
        // Two vertices per line, so a list of n lines gives 2n vertices and the indices 0 to 2n -
        // 1.
        vertices.insert (vertices.end(), { line.x0 + 0.5f, line.y0 + 0.5f, line.x1 + 0.5f, line.y1 + 0.5f });
        indices.push_back (index++);
        indices.push_back (index++);
    }
}
