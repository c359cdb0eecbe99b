#include <benchmark/benchmark.h>

#include "core/settings/BoundedXml.h"

#include <juce_core/juce_core.h>

#include <string>

// The bounded reader on what it is given from outside: a full user preset
// file as the plug-in writes it, the costliest documents it still accepts at
// the settings file's limit (4 MB), and hostile ones it refuses. Figures:
//   bytes_per_second   input read per second of CPU time;
//   the time per iteration is what a host waits for one document.
// The shapes it refuses (names that are all different, references in a long
// attribute value) cost JUCE's reader seconds at that size; see BoundedXml.h.

namespace
{
// 30 user presets of 17 parameters with their plain values, and a few settings.
std::string userPresetFile()
{
    juce::XmlElement root ("SableMoorLabs");
    root.createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");
    auto* presets = root.createNewChildElement ("presets");

    for (int i = 0; i < 30; ++i)
    {
        auto* preset = presets->createNewChildElement ("preset");
        preset->setAttribute ("_No_", 1000 + i);
        preset->setAttribute ("_Name_", "Preset " + juce::String (i));
        auto* logical = preset->createNewChildElement ("logical");

        for (int p = 0; p < 17; ++p)
        {
            preset->setAttribute ("param" + juce::String (p), juce::String (p * 1.5, 1));
            logical->setAttribute ("param" + juce::String (p), p * 1.5);
        }
    }

    return root.toString().toStdString();
}

std::string fill (std::string head, const std::string& unit, const std::string& tail, std::size_t size)
{
    while (head.size() + unit.size() + tail.size() <= size)
        head += unit;

    return head + tail;
}

std::string distinctNames (int count, std::size_t size)
{
    std::string text = "<r";
    for (int i = 1; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return fill (text + ">", "<a1/>", "</r>", size);
}

std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    return text;
}

void parse (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto result = BoundedXml::parseBytes (text.data(), text.size(), BoundedXml::settingsFile);
        benchmark::DoNotOptimize (result);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

constexpr std::size_t limit = BoundedXml::settingsFile.maxBytes;
} // namespace

static void BM_BoundedXmlUserPresetFile (benchmark::State& state) { parse (state, userPresetFile()); }
static void BM_BoundedXmlManyElementsAtTheLimit (benchmark::State& state) { parse (state, fill ("<r>", "<e a=\"1\" b=\"2\"/>", "</r>", limit)); }
static void BM_BoundedXmlMostDistinctNamesAtTheLimit (benchmark::State& state) { parse (state, distinctNames (10000, limit)); }
static void BM_BoundedXmlTextReferencesAtTheLimit (benchmark::State& state) { parse (state, fill ("<r>", "&amp;", "</r>", limit)); }
static void BM_BoundedXmlRefusesDeepNesting (benchmark::State& state) { parse (state, nested (200000)); }
static void BM_BoundedXmlRefusesDistinctNames (benchmark::State& state) { parse (state, distinctNames (300000, limit)); }
static void BM_BoundedXmlRefusesReferencesInAValue (benchmark::State& state) { parse (state, fill ("<r a=\"", "&amp;", "\"/>", limit)); }

BENCHMARK (BM_BoundedXmlUserPresetFile)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BoundedXmlManyElementsAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BoundedXmlMostDistinctNamesAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BoundedXmlTextReferencesAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BoundedXmlRefusesDeepNesting)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BoundedXmlRefusesDistinctNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BoundedXmlRefusesReferencesInAValue)->Unit (benchmark::kMillisecond);
