#pragma once

#include "overlays/base/AbstractOverlay.h"

#include <vector>

// What an overlay hands on: its requests, with their action strings, and
// its close requests (change messages), each with the number of requests
// that had come before it. Message thread.
struct OverlayLog : juce::ChangeListener
{
    OverlayLog() = default;
    explicit OverlayLog (AbstractOverlay& overlay) { listenTo (overlay); }

    void listenTo (AbstractOverlay& overlay)
    {
        overlay.addChangeListener (this);
        overlay.setRequestHandler ([this] (const OverlayRequest& request) { record (request); });
    }

    void record (const OverlayRequest& request)
    {
        requests.push_back (request);
        actions.add (OverlayActionStrings::of (request));
    }

    // Forgets the requests (not the close requests).
    void clearRequests()
    {
        requests.clear();
        actions.clear();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++closeRequests;
        closedAfterRequests.push_back ((int) requests.size());
    }

    int closeRequests = 0;
    std::vector<int> closedAfterRequests;
    std::vector<OverlayRequest> requests;
    juce::StringArray actions;
};
