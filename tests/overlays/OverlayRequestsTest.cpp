/*
 * Checks the action strings of the OverlayRequest variant. The first test reads the static
 * actionString of every alternative at compile time and compares them, as a multiset, with a fixed
 * list. That fails on a new alternative, a renamed string or a duplicate. The second test checks
 * that OverlayActionStrings::of maps a request value to the string of its alternative.
 */
#include "overlays/base/OverlayRequests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

// The action strings are the requests' names outside the process (logs, what
// other tools of ours read): each request keeps its own, and none is shared.

namespace
{
// Expands the pack of alternative indices into one braced list, so each alternative's actionString
// is read exactly once. A multiset keeps duplicates, which a std::set would merge without notice.
template <std::size_t... I>
std::multiset<std::string> actionStringsOfEveryRequest (std::index_sequence<I...>)
{
    return { std::string (std::variant_alternative_t<I, OverlayRequest>::actionString)... };
}
} // namespace

TEST (OverlayRequests, EachRequestHasItsOwnActionString)
{
    const auto names = actionStringsOfEveryRequest (std::make_index_sequence<std::variant_size_v<OverlayRequest>>());

    const std::multiset<std::string> expected {
        "addUserPresetOverlay_add",
        "overwriteUserPresetOverlay_add",
        "deleteUserPresetOverlay_delete",
        "revertDefaultPresetOverlay_revert",
        "overwriteDefaultPresetOverlay_overwrite",
        "editInstanceNamerOverlay_rename",
        "updateNotificationBanner_download",
        "infoOverlay_checkForUpdate",
        "changeSettings_scale",
        "changeSettings_sliderMode",
        "changeSettings_sliderIncrementMode",
        "changeSettings_mouseSensitivity",
        "changeSettings_checkForUpdate",
        "changeSettings_useHighestQualityRendering",
    };
    // The expected list has 14 distinct strings. Equal multisets therefore mean the variant has
    // exactly these strings, each once, with no alternative missing or extra.
    EXPECT_EQ (names, expected);
}

TEST (OverlayRequests, ActionStringOfARequestValueNamesItsType)
{
    const std::pair<OverlayRequest, const char*> cases[] = {
        { OverlayRequests::AddUserPreset { "Deep Sub" }, "addUserPresetOverlay_add" },
        { OverlayRequests::OverwriteUserPreset { 8, "Deep Sub" }, "overwriteUserPresetOverlay_add" },
        { OverlayRequests::SetScale { 1.25f }, "changeSettings_scale" },
        { OverlayRequests::SetUpdateChecks { false }, "changeSettings_checkForUpdate" },
        { OverlayRequests::CheckForUpdates {}, "infoOverlay_checkForUpdate" },
    };

    // Each value is checked through the variant, so the string must follow the held alternative
    // and not the data inside it.
    for (const auto& [request, name] : cases)
        EXPECT_EQ (OverlayActionStrings::of (request), juce::String (name));
}
