#pragma once

#include "editor/base/FrameClient.h"

#include <cstdint>
#include <vector>

// The process-wide set of live editors. An editor is in it from the end of its
// construction until the start of its destruction; a frame message whose
// editor has left it does nothing. One lock guards the membership and the
// frames-in-delivery counts; it is never held while a frame runs.
//
// Any thread; frames are entered and left on the message thread.
class LiveEditorRegistry
{
public:
    static void add (FrameClient& client);
    static void remove (FrameClient& client);
    [[nodiscard]] static bool contains (uint64_t serial);
    [[nodiscard]] static int size();

    // The live clients in the order they were added.
    [[nodiscard]] static std::vector<FrameClient*> liveClients();

    // Finds the live client of that serial and counts one more frame in
    // delivery for it; null (nothing counted) when it has gone.
    [[nodiscard]] static FrameClient* enterFrame (uint64_t serial);

    // Ends a frame that enterFrame started. When the client left the registry
    // meanwhile (it was destroyed by its own frame), nothing is touched.
    static void leaveFrame (uint64_t serial);
};
