#include "tests/host/Vst2MiniHost.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace
{
// The effect is not known yet while VSTPluginMain runs (the plug-in asks for
// the host's version before it creates the effect), so the callback finds the
// host being loaded on this thread.
thread_local Vst2MiniHost* hostBeingLoaded = nullptr;

using PluginEntry = AEffect* (*) (audioMasterCallback);

// Plug-ins may write more than the historic limits (8 characters for
// parameter texts, 24 for program names), so text queries get room to spare.
constexpr size_t textBufferSize = 512;

void copyText (const char* text, void* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;

    std::strncpy (static_cast<char*> (destination), text, capacity - 1);
    static_cast<char*> (destination)[capacity - 1] = '\0';
}
} // namespace

std::unique_ptr<Vst2MiniHost> Vst2MiniHost::load (const std::string& path, std::string& error, HostCallHandler handler,
                                                  Opening opening)
{
    void* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }

    // From here on the host owns the library; its destructor unloads it.
    std::unique_ptr<Vst2MiniHost> host (new Vst2MiniHost (library, std::move (handler)));

    auto entry = reinterpret_cast<PluginEntry> (dlsym (library, "VSTPluginMain"));

    if (entry == nullptr)
        entry = reinterpret_cast<PluginEntry> (dlsym (library, "main"));

    if (entry == nullptr)
    {
        error = path + " exports neither VSTPluginMain nor main";
        return nullptr;
    }

    hostBeingLoaded = host.get();
    AEffect* effect = entry (&Vst2MiniHost::hostCallback);
    hostBeingLoaded = nullptr;

    if (effect == nullptr)
    {
        error = "VSTPluginMain of " + path + " returned no effect";
        return nullptr;
    }

    if (effect->magic != kEffectMagic)
    {
        error = "VSTPluginMain of " + path + " returned an object without the effect magic";
        return nullptr;
    }

    effect->user = host.get();
    host->effect = effect;

    if (opening == Opening::openAndSetUp)
    {
        host->dispatch (effOpen);
        host->setSampleRate (host->sampleRate);
        host->setBlockSize (host->blockSize);
    }

    return host;
}

Vst2MiniHost::Vst2MiniHost (void* libraryHandle, HostCallHandler handler)
    : library (libraryHandle), hostCallHandler (std::move (handler))
{
    timeInfo.sampleRate = sampleRate;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
}

Vst2MiniHost::~Vst2MiniHost()
{
    if (effect != nullptr)
    {
        if (resumed)
            suspend();

        // The plug-in frees the effect when it handles effClose.
        dispatch (effClose);
        effect = nullptr;
    }

    if (library != nullptr)
        dlclose (library);
}

VstIntPtr Vst2MiniHost::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

VstIntPtr Vst2MiniHost::hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    auto* host = (effect != nullptr && effect->user != nullptr) ? static_cast<Vst2MiniHost*> (effect->user)
                                                                : hostBeingLoaded;

    if (host == nullptr)
        return opcode == audioMasterVersion ? hostVstVersion : 0;

    return host->answerHostCall (opcode, index, value, ptr, opt);
}

VstIntPtr Vst2MiniHost::answerHostCall (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    if (hostCallHandler)
        if (auto answer = hostCallHandler (opcode, index, value, ptr, opt))
            return *answer;

    switch (opcode)
    {
        case audioMasterVersion:
            return hostVstVersion;

        case audioMasterCurrentId:
            return effect != nullptr ? effect->uniqueID : 0;

        case audioMasterAutomate:
        {
            const std::lock_guard<std::mutex> guard (recordsLock);
            automationEvents.push_back ({ index, opt });
            return 0;
        }

        case audioMasterBeginEdit:
        {
            const std::lock_guard<std::mutex> guard (recordsLock);
            ++beginEditCount;
            return 0;
        }

        case audioMasterEndEdit:
        {
            const std::lock_guard<std::mutex> guard (recordsLock);
            ++endEditCount;
            return 0;
        }

        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr> (&timeInfo);

        case audioMasterGetSampleRate:
            return (VstIntPtr) sampleRate;

        case audioMasterGetBlockSize:
            return blockSize;

        case audioMasterGetCurrentProcessLevel:
            return kVstProcessLevelRealtime;

        case audioMasterGetVendorString:
            copyText (hostVendor, ptr, 64);
            return ptr != nullptr ? 1 : 0;

        case audioMasterGetProductString:
            copyText (hostProduct, ptr, 64);
            return ptr != nullptr ? 1 : 0;

        case audioMasterGetVendorVersion:
            return hostVendorVersion;

        case audioMasterCanDo:
            return 0; // no optional host features

        case audioMasterWantMidi:
        case audioMasterSizeWindow:
        default:
            return 0;
    }
}

std::string Vst2MiniHost::queryText (int opcode, int index)
{
    std::array<char, textBufferSize> buffer {};
    dispatch (opcode, index, 0, buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

std::string Vst2MiniHost::getEffectName() { return queryText (effGetEffectName); }
std::string Vst2MiniHost::getVendorString() { return queryText (effGetVendorString); }
std::string Vst2MiniHost::getProductString() { return queryText (effGetProductString); }
int Vst2MiniHost::getVendorVersion() { return (int) dispatch (effGetVendorVersion); }

VstIntPtr Vst2MiniHost::canDo (const char* what)
{
    // The plug-in takes a non-const pointer.
    std::string text (what);
    return dispatch (effCanDo, 0, 0, text.data());
}

int Vst2MiniHost::getTailSize()
{
    return (int) dispatch (Vst2HostNumbers::effGetTailSize);
}

bool Vst2MiniHost::setSpeakerArrangement (int inputType, int inputChannels, int outputType, int outputChannels)
{
    // The arrangement ends in a flexible array of speakers: give room for eight (each well under 128 bytes).
    constexpr size_t size = sizeof (VstSpeakerArrangement) + 8 * 128;
    alignas (VstSpeakerArrangement) std::array<char, size> inputStorage {}, outputStorage {};
    auto* input = reinterpret_cast<VstSpeakerArrangement*> (inputStorage.data());
    auto* output = reinterpret_cast<VstSpeakerArrangement*> (outputStorage.data());
    input->type = inputType;
    input->numChannels = inputChannels;
    output->type = outputType;
    output->numChannels = outputChannels;
    return dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (input), output) != 0;
}

void Vst2MiniHost::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    timeInfo.sampleRate = newSampleRate;
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) newSampleRate);
}

void Vst2MiniHost::setBlockSize (int newBlockSize)
{
    blockSize = newBlockSize;
    dispatch (effSetBlockSize, 0, newBlockSize);
}

bool Vst2MiniHost::setDoublePrecision (bool useDoubles)
{
    return dispatch (effSetProcessPrecision, 0, useDoubles ? kVstProcessPrecision64 : kVstProcessPrecision32) != 0;
}

void Vst2MiniHost::resume()
{
    dispatch (effMainsChanged, 0, 1);
    resumed = true;
}

void Vst2MiniHost::suspend()
{
    dispatch (effMainsChanged, 0, 0);
    resumed = false;
}

template <typename Sample, typename ProcessFunction>
juce::AudioBuffer<Sample> Vst2MiniHost::processWith (const juce::AudioBuffer<Sample>& input, ProcessFunction function)
{
    const int numSamples = input.getNumSamples();
    const int numInputs = juce::jmax (0, effect->numInputs);
    const int numOutputs = juce::jmax (0, effect->numOutputs);

    // The plug-in takes non-const input pointers; give it a copy, with
    // silence on inputs the caller did not supply.
    juce::AudioBuffer<Sample> inputCopy (numInputs, numSamples);
    inputCopy.clear();
    for (int channel = 0; channel < juce::jmin (numInputs, input.getNumChannels()); ++channel)
        inputCopy.copyFrom (channel, 0, input, channel, 0, numSamples);

    juce::AudioBuffer<Sample> output (numOutputs, numSamples);
    output.clear();

    std::vector<Sample*> inputPointers ((size_t) numInputs);
    std::vector<Sample*> outputPointers ((size_t) numOutputs);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);

        for (int channel = 0; channel < numInputs; ++channel)
            inputPointers[(size_t) channel] = inputCopy.getWritePointer (channel, start);
        for (int channel = 0; channel < numOutputs; ++channel)
            outputPointers[(size_t) channel] = channel < firstUnusedOutput ? output.getWritePointer (channel, start) : nullptr;

        function (effect, inputPointers.data(), outputPointers.data(), length);

        timeInfo.samplePos += length;
        timeInfo.ppqPos = timeInfo.samplePos / sampleRate * timeInfo.tempo / 60.0;
    }

    return output;
}

juce::AudioBuffer<float> Vst2MiniHost::process (const juce::AudioBuffer<float>& input)
{
    jassert (resumed && effect->processReplacing != nullptr);
    return processWith (input, effect->processReplacing);
}

juce::AudioBuffer<double> Vst2MiniHost::process (const juce::AudioBuffer<double>& input)
{
    jassert (resumed && effect->processDoubleReplacing != nullptr);
    return processWith (input, effect->processDoubleReplacing);
}

float Vst2MiniHost::getParameter (int index) { return effect->getParameter (effect, index); }
void Vst2MiniHost::setParameter (int index, float value) { effect->setParameter (effect, index, value); }
bool Vst2MiniHost::canBeAutomated (int index) { return dispatch (effCanBeAutomated, index) != 0; }
std::string Vst2MiniHost::getParameterName (int index) { return queryText (effGetParamName, index); }
int Vst2MiniHost::findParameter (const std::string& name)
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (getParameterName (i) == name)
            return i;

    return -1;
}

std::string Vst2MiniHost::getParameterLabel (int index) { return queryText (effGetParamLabel, index); }
std::string Vst2MiniHost::getParameterDisplay (int index) { return queryText (effGetParamDisplay, index); }

int Vst2MiniHost::getProgram() { return (int) dispatch (effGetProgram); }
void Vst2MiniHost::setProgram (int index) { dispatch (effSetProgram, 0, index); }
std::string Vst2MiniHost::getProgramName() { return queryText (effGetProgramName); }

std::optional<std::string> Vst2MiniHost::getProgramName (int index)
{
    std::array<char, textBufferSize> buffer {};

    if (dispatch (effGetProgramNameIndexed, index, 0, buffer.data()) == 0)
        return std::nullopt;

    buffer.back() = '\0';
    return std::string (buffer.data());
}

std::vector<char> Vst2MiniHost::getChunk (bool currentProgramOnly)
{
    void* data = nullptr;
    const auto size = dispatch (effGetChunk, currentProgramOnly ? 1 : 0, 0, &data);

    // The chunk belongs to the plug-in and only lives until its next call.
    if (data == nullptr || size <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    return std::vector<char> (bytes, bytes + size);
}

void Vst2MiniHost::setChunk (const std::vector<char>& chunk, bool currentProgramOnly)
{
    std::vector<char> copy (chunk); // the call takes a non-const pointer
    dispatch (effSetChunk, currentProgramOnly ? 1 : 0, (VstIntPtr) copy.size(), copy.data());
}

std::vector<Vst2MiniHost::AutomationEvent> Vst2MiniHost::getAutomationEvents() const
{
    const std::lock_guard<std::mutex> guard (recordsLock);
    return automationEvents;
}

int Vst2MiniHost::getBeginEditCount() const
{
    const std::lock_guard<std::mutex> guard (recordsLock);
    return beginEditCount;
}

int Vst2MiniHost::getEndEditCount() const
{
    const std::lock_guard<std::mutex> guard (recordsLock);
    return endEditCount;
}

void Vst2MiniHost::clearHostRecords()
{
    const std::lock_guard<std::mutex> guard (recordsLock);
    automationEvents.clear();
    beginEditCount = 0;
    endEditCount = 0;
}
