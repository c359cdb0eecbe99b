#pragma once

#include <juce_core/juce_core.h>

#include <variant>

// What an overlay or banner asks of the editor once the user has confirmed a
// choice. Each request is a type of its own and carries what the editor
// needs to act (the typed name, the chosen scale), so the editor never reads
// the overlay back, and a request it does not handle, or one that is
// misspelt, does not compile.
//
// Each request also keeps the action string it is known by ("<overlay>_<verb>",
// "changeSettings_<setting>"), written here and nowhere else: this is the one
// table of them. OverlayActionStrings::of names a request in text (logs,
// tests); nothing looks a request up by its text.
namespace OverlayRequests
{
// "Create preset": a new user preset of the current values under the
// dialog's trimmed name, in the first free user slot.
struct AddUserPreset
{
    static constexpr const char* actionString = "addUserPresetOverlay_add";
    juce::String name;
};

// "Overwrite preset": the user preset the dialog was opened for, stored with
// the current values under the (possibly changed) name, while it is still
// the current preset.
struct OverwriteUserPreset
{
    static constexpr const char* actionString = "overwriteUserPresetOverlay_add";
    int slot = -1;
    juce::String name;
};

// "Yes, Delete": the user preset the dialog was opened for, while it is still
// the current preset.
struct DeleteUserPreset
{
    static constexpr const char* actionString = "deleteUserPresetOverlay_delete";
    int slot = -1;
    juce::String presetName;
};

// The factory default state back in place of a stored one.
struct RevertDefaultPreset
{
    static constexpr const char* actionString = "revertDefaultPresetOverlay_revert";
};

// The current values become the default state.
struct OverwriteDefaultPreset
{
    static constexpr const char* actionString = "overwriteDefaultPresetOverlay_overwrite";
};

// The rename dialog has renamed its instance itself; the editor has nothing
// left to do.
struct InstanceRenamed
{
    static constexpr const char* actionString = "editInstanceNamerOverlay_rename";
};

// A click on the update notice: the product page in the web browser.
struct OpenProductPage
{
    static constexpr const char* actionString = "updateNotificationBanner_download";
};

// The settings page's "Check for updates": the version query now.
struct CheckForUpdates
{
    static constexpr const char* actionString = "infoOverlay_checkForUpdate";
};

// The settings page's choices, each with the value chosen.
struct SetScale
{
    static constexpr const char* actionString = "changeSettings_scale";
    float scale = 1.0f; // 1.0, 1.25 or 1.5
};

struct SetSliderMode
{
    static constexpr const char* actionString = "changeSettings_sliderMode";
    bool linear = false; // "Linear", else "Velocity"
};

struct SetSliderIncrementMode
{
    static constexpr const char* actionString = "changeSettings_sliderIncrementMode";
    bool continuous = true; // the mouse toggle: continuous, else stepped
};

struct SetMouseSensitivity
{
    static constexpr const char* actionString = "changeSettings_mouseSensitivity";
    int sensitivity = 100; // "Drag Sensitivity", 1 .. 200
};

struct SetUpdateChecks
{
    static constexpr const char* actionString = "changeSettings_checkForUpdate";
    bool on = true; // "Check for updates (once per day)"
};

struct SetHighestQualityRendering
{
    static constexpr const char* actionString = "changeSettings_useHighestQualityRendering";
    bool on = false;
};
} // namespace OverlayRequests

using OverlayRequest = std::variant<OverlayRequests::AddUserPreset,
                                    OverlayRequests::OverwriteUserPreset,
                                    OverlayRequests::DeleteUserPreset,
                                    OverlayRequests::RevertDefaultPreset,
                                    OverlayRequests::OverwriteDefaultPreset,
                                    OverlayRequests::InstanceRenamed,
                                    OverlayRequests::OpenProductPage,
                                    OverlayRequests::CheckForUpdates,
                                    OverlayRequests::SetScale,
                                    OverlayRequests::SetSliderMode,
                                    OverlayRequests::SetSliderIncrementMode,
                                    OverlayRequests::SetMouseSensitivity,
                                    OverlayRequests::SetUpdateChecks,
                                    OverlayRequests::SetHighestQualityRendering>;

namespace OverlayActionStrings
{
// The action string of a request.
[[nodiscard]] inline juce::String of (const OverlayRequest& request)
{
    return std::visit ([] (const auto& r) { return juce::String (r.actionString); }, request);
}
} // namespace OverlayActionStrings
