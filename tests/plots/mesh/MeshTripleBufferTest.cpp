#include "plots/mesh/MeshUploader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Records what the drawing side asks of the GPU.
struct RecordingGpu : MeshGpu
{
    struct Call
    {
        bool allocation;
        std::vector<float> vertices;
        int indexCount;
    };

    void allocate (const MeshBuffer& mesh) override { calls.push_back ({ true, mesh.vertices, mesh.indexCount() }); }
    void replaceVertices (const MeshBuffer& mesh) override { calls.push_back ({ false, mesh.vertices, mesh.indexCount() }); }

    std::vector<Call> calls;
};

std::vector<MeshLine> horizontalLines (int count, float offset)
{
    std::vector<MeshLine> lines;

    for (int i = 0; i < count; ++i)
        lines.push_back ({ 0.0f, (float) i * 10.0f + offset, 100.0f, (float) i * 10.0f + offset });

    return lines;
}

void publishLines (MeshTripleBuffer& buffer, const std::vector<MeshLine>& lines)
{
    buffer.writeBuffer().setLines (lines);
    buffer.publish();
}
} // namespace

TEST (MeshBuffer, LinesMoveHalfAPixelAndQuadCoversClipSpace)
{
    MeshBuffer mesh;
    mesh.setLines ({ { 1.0f, 2.0f, 3.0f, 4.0f }, { 5.0f, 6.0f, 7.0f, 8.0f } });
    EXPECT_EQ (mesh.vertices, (std::vector<float> { 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f }));
    EXPECT_EQ (mesh.indices, (std::vector<std::uint32_t> { 0, 1, 2, 3 }));

    mesh.setFullScreenQuad();
    EXPECT_EQ (mesh.vertices, (std::vector<float> { -1, -1, -1, 1, 1, 1, 1, -1 }));
    EXPECT_EQ (mesh.indices, (std::vector<std::uint32_t> { 0, 2, 1, 0, 3, 2 }));
}

TEST (MeshTripleBuffer, UploadsFollowTheNewestVersion)
{
    MeshTripleBuffer buffer;
    MeshUploader uploader;
    RecordingGpu gpu;

    // Two publications before a frame: only the second goes up.
    publishLines (buffer, horizontalLines (3, 0.0f));
    publishLines (buffer, horizontalLines (10, 0.0f));
    uploader.uploadIfChanged (buffer, gpu);
    ASSERT_EQ (gpu.calls.size(), 1u);
    EXPECT_TRUE (gpu.calls[0].allocation);
    EXPECT_EQ (gpu.calls[0].indexCount, 20);
    EXPECT_EQ (uploader.getDrawCount(), 20);

    // Nothing new: nothing uploaded.
    uploader.uploadIfChanged (buffer, gpu);
    EXPECT_EQ (gpu.calls.size(), 1u);

    // Ten lines moved: vertices in place only.
    publishLines (buffer, horizontalLines (10, 2.0f));
    uploader.uploadIfChanged (buffer, gpu);
    ASSERT_EQ (gpu.calls.size(), 2u);
    EXPECT_FALSE (gpu.calls[1].allocation);
    EXPECT_FLOAT_EQ (gpu.calls[1].vertices[1], 2.5f);

    // Eleven lines: both buffers again.
    publishLines (buffer, horizontalLines (11, 0.0f));
    uploader.uploadIfChanged (buffer, gpu);
    ASSERT_EQ (gpu.calls.size(), 3u);
    EXPECT_TRUE (gpu.calls[2].allocation);
    EXPECT_EQ (uploader.getDrawCount(), 22);

    // No lines: nothing to upload and nothing to draw.
    publishLines (buffer, {});
    uploader.uploadIfChanged (buffer, gpu);
    EXPECT_EQ (gpu.calls.size(), 3u);
    EXPECT_EQ (uploader.getDrawCount(), 0);

    // Lines again after the empty version: the same count as allocated goes in place.
    publishLines (buffer, horizontalLines (11, 1.0f));
    uploader.uploadIfChanged (buffer, gpu);
    ASSERT_EQ (gpu.calls.size(), 4u);
    EXPECT_FALSE (gpu.calls[3].allocation);
    EXPECT_EQ (uploader.getDrawCount(), 22);
}

TEST (MeshTripleBuffer, ANewDrawingSideUploadsWhatTheOldOneTook)
{
    MeshTripleBuffer buffer;
    publishLines (buffer, horizontalLines (4, 0.0f));

    {
        MeshUploader first;
        RecordingGpu gpu;
        first.uploadIfChanged (buffer, gpu);
        ASSERT_EQ (gpu.calls.size(), 1u);
    }

    // A new GL context: the geometry was taken already, yet it must go up again.
    MeshUploader second;
    RecordingGpu gpu;
    second.uploadIfChanged (buffer, gpu);
    ASSERT_EQ (gpu.calls.size(), 1u);
    EXPECT_TRUE (gpu.calls[0].allocation);
    EXPECT_EQ (gpu.calls[0].indexCount, 8);

    // Before anything was published a new side has nothing to draw.
    MeshTripleBuffer empty;
    MeshUploader third;
    RecordingGpu none;
    third.uploadIfChanged (empty, none);
    EXPECT_TRUE (none.calls.empty());
    EXPECT_EQ (third.getDrawCount(), 0);
}

// One builder publishes numbered versions as fast as it can while one drawer
// takes them. Every version the drawer sees must be whole (all its values
// from one publication) and versions must never go backwards. Run under the
// thread sanitiser this also shows the exchange is free of data races.
TEST (MeshTripleBuffer, ConcurrentPublishingNeverTearsAVersion)
{
    MeshTripleBuffer buffer;
    constexpr int versions = 20000;
    std::atomic<bool> done { false };

    std::thread builder ([&]
    {
        for (int v = 1; v <= versions; ++v)
        {
            // Each version has its own line count and its number in every coordinate.
            std::vector<MeshLine> lines ((size_t) (1 + v % 7), MeshLine { (float) v, (float) v, (float) v, (float) v });
            publishLines (buffer, lines);
        }

        done = true;
    });

    int lastSeen = 0, taken = 0;
    bool torn = false, backwards = false;

    const auto check = [&]
    {
        if (! buffer.takeNewest())
            return;

        const auto& mesh = buffer.current();
        const int v = (int) (mesh.vertices.front() - 0.5f);
        torn = torn || mesh.indexCount() != 2 * (1 + v % 7);

        for (float coordinate : mesh.vertices)
            torn = torn || coordinate != (float) v + 0.5f;

        backwards = backwards || v <= lastSeen;
        lastSeen = v;
        ++taken;
    };

    while (! done)
        check();

    check();
    builder.join();

    EXPECT_FALSE (torn);
    EXPECT_FALSE (backwards);
    EXPECT_EQ (lastSeen, versions) << "the last version is always taken";
    EXPECT_GT (taken, 0);
}
