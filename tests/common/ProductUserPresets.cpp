#include "tests/common/ProductUserPresets.h"

#include "plugin/KvlHalyardAudioProcessor.h"

namespace ProductUserPresets
{
bool save (const std::vector<Preset>& presets)
{
    using P = KvlHalyardAudioProcessor;
    P product;
    auto& controller = product.getParamController();
    const auto& parameters = controller.getParameters();
    int slot = P::factorySlots;

    for (const auto& preset : presets)
    {
        controller.setCurrentPreset (0);
        controller.setParameterWithUndo (P::phase, preset.linearPhase ? 1.0f : 0.0f);
        controller.setParameterWithUndo (P::even, preset.linearPhase ? 1.0f : 0.0f);
        controller.setParameterWithUndo (P::reflect, preset.linearPhase ? 0.0f : 1.0f);
        controller.setParameterWithUndo (P::freq, parameters[P::freq].normalise (preset.frequency));

        if (! controller.saveAsUserPreset (slot++, preset.name))
            return false;
    }

    return true;
}
} // namespace ProductUserPresets
