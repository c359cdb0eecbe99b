#include "core/resources/NamedResource.h"

#include "BrackwaterBinaryData.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Only these names answer. Files that are embedded for other reasons, or names
// that callers merely probe for, find nothing.
const char* const publishedResourceNames[] = {
    "opensansregularwebfont_ttf",
    "opensansitalicwebfont_ttf",
    "opensanslightwebfont_ttf",
    "opensanslightitalicwebfont_ttf",
    "opensanssemiboldwebfont_ttf",
    "opensanssemibolditalicwebfont_ttf",
    "opensansboldwebfont_ttf",
    "opensansbolditalicwebfont_ttf",
    "opensansextraboldwebfont_ttf",
    "opensansextrabolditalicwebfont_ttf",
    "Knob_Metallic_Highlight_png",
    "Knob_Noise_png",
    "mask_png",
    "LineShader_shader",
    "RulerShader_shader",
    "presets_xml",
    "help_xml",
    "defaultHelp_xml",
    "help_json",
    "defaultHelp_json",
};

struct ResourceEntry
{
    unsigned int hash;
    const char* name;
    const void* data;
    int size;
};

bool isPublished (const char* name)
{
    for (auto* published : publishedResourceNames)
        if (std::strcmp (published, name) == 0)
            return true;

    return false;
}

std::vector<ResourceEntry> buildTable()
{
    std::vector<ResourceEntry> table;

    for (int i = 0; i < BrackwaterBinaryData::namedResourceListSize; ++i)
    {
        const char* name = BrackwaterBinaryData::namedResourceList[i];

        if (! isPublished (name))
            continue;

        int size = 0;
        // The name comes from the generated table itself, so its lookup there is exact.
        const void* data = BrackwaterBinaryData::getNamedResource (name, size);

        if (data != nullptr)
            table.push_back ({ hashResourceName (name), name, data, size });
    }

    return table;
}

const std::vector<ResourceEntry>& getTable()
{
    static const std::vector<ResourceEntry> table = buildTable();
    return table;
}
} // namespace

unsigned int hashResourceName (const char* name)
{
    std::uint32_t hash = 0;

    for (auto* p = name; *p != 0; ++p)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*p)));

    return hash;
}

const void* getNamedResource (const char* name, int& size)
{
    size = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    const auto hash = hashResourceName (name);

    // The hash only narrows the search; the name must match too, so a name
    // that merely collides never hands out another resource.
    for (const auto& entry : getTable())
    {
        if (entry.hash == hash && std::strcmp (entry.name, name) == 0)
        {
            size = entry.size;
            return entry.data;
        }
    }

    return nullptr;
}
