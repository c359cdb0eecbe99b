#include "tests/common/TestProductModel.h"

#include "core/BooleanParameter.h"
#include "core/DecibelParameter.h"
#include "core/DiscreteParameter.h"
#include "core/LowFrequencyParameter.h"
#include "core/NamedResource.h"
#include "core/SlopeParameter.h"

#include <stdexcept>

namespace TestProductModel
{
std::unique_ptr<ParamManager> makeManager()
{
    auto m = std::make_unique<ParamManager> (17, 8, 30);
    const juce::String offOn ("Off|On");

    m->set (freq, new LowFrequencyParameter ("freq", "Frequency", 40.0, 500.0, 160.0, 2));
    m->set (bypass, new BooleanParameter ("bypass", "Bypass", {}, false, offOn, 0x1000));
    m->set (analyserIn, new BooleanParameter ("analyserIn", "Analyser In", {}, true, offOn, 0x14));
    m->set (analyserOut, new BooleanParameter ("analyserOut", "Analyser Out", {}, true, offOn, 0x14));
    m->set (mix, new Parameter ("mix", "Mix", "%", 0.0, 100.0, 100.0, 1, {}, 0));
    m->set (slope, new SlopeParameter ("slope", "Slope", 3.0, 24.0));
    m->set (dynamic, new BooleanParameter ("dynamic", "Dynamic", {}, false, offOn, 0));
    m->set (reflect, new BooleanParameter ("reflect", "Reflect", {}, false, offOn, 0));
    m->set (even, new BooleanParameter ("even", "Even", {}, false, offOn, 0));
    m->set (odd, new BooleanParameter ("odd", "Odd", {}, false, offOn, 0));
    m->set (phase, new BooleanParameter ("phase", "Phase", {}, false, "Min. Phase|Lin. Phase", 0x10));
    m->set (fixedLatency, new BooleanParameter ("fixedLatency", "Fixed Latency", {}, false, offOn, 0x10));
    m->set (filterEnergyFactor, new DiscreteParameter ("filterEnergyFactor", "Filtered Energy Factor (old)", "%", 0, 11, 8,
                                                       "2|5|10|15|20|25|50|75|100|125|150|200"));
    m->set (filterEnergyFactorNew, new Parameter ("filterEnergyFactorNew", "Filtered Energy Factor", "%", 0.0, 200.0, 100.0, 1, {}, 0));
    m->set (analyserTilt, new BooleanParameter ("analyserTilt", "Analyser Tilt", {}, false, offOn, 0x14));
    m->set (width, new DecibelParameter ("width", "Stereo Width", "dB", -12.0, 12.0, 0.0, 1, {}));
    m->set (analyzerSmoothing, new DiscreteParameter ("analyzerSmoothing", "Analyzer Smoothing", {}, 0, 2, 1, "Raw|1/12 oct|1/3 oct"));

    m->initPresetSlots();

    int size = 0;
    const auto* data = getNamedResource ("presets_xml", size);
    if (data == nullptr)
        throw std::runtime_error ("the factory presets document is not embedded");

    const auto document = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), size));
    if (document == nullptr)
        throw std::runtime_error ("the factory presets document does not parse");

    m->setFactoryPresets (*document);
    return m;
}
} // namespace TestProductModel
