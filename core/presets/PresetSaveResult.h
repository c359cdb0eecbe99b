#pragma once

#include <optional>
#include <variant>

// Why storing a preset failed, so the editor can tell the user the right thing.
enum class PresetSaveError
{
    allUserSlotsInUse, // every user slot holds a stored preset
    fileUnusable,      // the preset file cannot be read or written (or its folder made)
};

// The outcome of storing a preset: the slot it went to, or why it did not.
// Tests true when it was stored.
class [[nodiscard]] PresetSaveResult
{
public:
    static PresetSaveResult savedIn (int slotIndex) noexcept { return PresetSaveResult (slotIndex); }
    static PresetSaveResult failed (PresetSaveError why) noexcept { return PresetSaveResult (why); }

    explicit operator bool() const noexcept { return std::holds_alternative<int> (outcome); }

    std::optional<int> getSlot() const noexcept
    {
        if (const auto* slot = std::get_if<int> (&outcome))
            return *slot;
        return std::nullopt;
    }

    std::optional<PresetSaveError> getError() const noexcept
    {
        if (const auto* why = std::get_if<PresetSaveError> (&outcome))
            return *why;
        return std::nullopt;
    }

private:
    explicit PresetSaveResult (std::variant<int, PresetSaveError> o) noexcept : outcome (o) {}

    std::variant<int, PresetSaveError> outcome;
};
