#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>

// Why storing a preset failed, so the editor can tell the user the right thing.
enum class PresetSaveError
{
    allUserSlotsInUse, // every user slot holds a stored preset
    fileUnusable,      // the preset file cannot be read or written (or its folder made)
};

// The outcome of storing a preset (or marking one deleted) in the preset
// file: the slot it went to, or why it did not, with the file's own words
// where there are any ("No space left on device"). Tests true when it was stored.
class [[nodiscard]] PresetSaveResult
{
public:
    static PresetSaveResult savedIn (int slotIndex) { return PresetSaveResult (slotIndex); }
    static PresetSaveResult failed (PresetSaveError why, const juce::String& detail = {})
    {
        return PresetSaveResult (Failure { why, detail });
    }

    explicit operator bool() const noexcept { return std::holds_alternative<int> (outcome); }

    std::optional<int> getSlot() const noexcept
    {
        if (const auto* slot = std::get_if<int> (&outcome))
            return *slot;
        return std::nullopt;
    }

    std::optional<PresetSaveError> getError() const noexcept
    {
        if (const auto* failure = std::get_if<Failure> (&outcome))
            return failure->why;
        return std::nullopt;
    }

    // What went wrong with the file, in words; empty when it was stored or none are known.
    juce::String getDetail() const
    {
        if (const auto* failure = std::get_if<Failure> (&outcome))
            return failure->detail;
        return {};
    }

private:
    struct Failure
    {
        PresetSaveError why;
        juce::String detail;
    };

    explicit PresetSaveResult (std::variant<int, Failure> o) : outcome (std::move (o)) {}

    std::variant<int, Failure> outcome;
};
