#include "core/params/GlobalParamList.h"

#include "core/settings/DataFolder.h"
#include "core/params/DiscreteParameter.h"

namespace
{
int drawRandomId()
{
    juce::Random random;
    random.setSeedRandomly();
    return random.nextInt (100000000);
}
} // namespace

GlobalParamList::GlobalParamList()
    : ParamList (numSettings),
      clock ([] { return juce::Time::currentTimeMillis(); })
{
    set (sliderMode,              std::make_unique<DiscreteParameter> ("sliderMode", "", "", 0, 1, 0, "velocity|linear"));
    set (mouseSensitivity,        std::make_unique<DiscreteParameter> ("mouseSensitivity", "", "", 1, 200, 100, ""));
    set (useOpenGL,               std::make_unique<DiscreteParameter> ("useOpenGL", "", "", 0, 1, 0, "no|yes"));
    set (checkForUpdate,          std::make_unique<DiscreteParameter> ("checkForUpdate", "", "", 0, 1, 0, "no|yes"));
    set (showUpdateNotifications, std::make_unique<DiscreteParameter> ("showUpdateNotifications", "", "", 0, 1, 0, "no|yes"));
    set (cacheAnalyzedAudioFiles, std::make_unique<DiscreteParameter> ("cacheAnalyzedAudioFiles", "", "", 0, 1, 0, "no|yes"));
    set (id,                      std::make_unique<DiscreteParameter> ("id", "", "", 0, 100000000, drawRandomId(), ""));

    initSnapValues();
}

void GlobalParamList::setFile (const juce::String& name)
{
    fileName = name;
    loadFromFile (fileName);
    filePath = DataFolder::getPath (fileName);
    lastModified = DataFolder::getFileTime (juce::File (filePath));
}

bool GlobalParamList::save()
{
    if (! saveToFile (fileName))
        return false;

    // Our own write is not a foreign change.
    lastModified = DataFolder::getFileTime (juce::File (filePath));
    return true;
}

bool GlobalParamList::reloadIfChanged()
{
    const auto now = clock();

    if (now - lastCheck < reloadIntervalMs)
        return false;

    lastCheck = now;
    const auto time = DataFolder::getFileTime (juce::File (filePath));

    if (time == lastModified)
        return false;

    loadFromFile (fileName);
    lastModified = time;
    return true;
}

void GlobalParamList::setClock (Clock newClock)
{
    clock = newClock != nullptr ? std::move (newClock) : Clock ([] { return juce::Time::currentTimeMillis(); });
}
