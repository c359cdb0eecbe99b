#pragma once

// Debian's free VST2 headers, through the path that names the effect struct
// AEffect, so this header can share a translation unit with JUCE's plug-in
// hosting headers (which forward-declare struct AEffect). The headers' own
// #warning lines about undocumented opcodes are expected in the build log.
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The numbers of the VST2 calls and constants that Debian's free headers
// leave unknown (they number them 100000 + their line, or 0 for a flag), as
// hosts send and read them (OpenMPT's VstDefinitions.h, Ardour's and Carla's
// VST2 headers). The plug-in's wrapper has its own table
// (cmake/vst2/FstUnknownNumbers.h): these stay apart from it, the host's view
// against which the plug-in's numbers are tested.
namespace Vst2HostNumbers
{
// Host to plug-in
inline constexpr int effSetBypass = 44;
inline constexpr int effGetTailSize = 52;
inline constexpr int effKeysRequired = 57;
inline constexpr int effBeginSetProgram = 67;
inline constexpr int effEndSetProgram = 68;
inline constexpr int effGetNumMidiInputChannels = 78;
inline constexpr int effGetNumMidiOutputChannels = 79;

// Plug-in to host; audioMasterGetInputSpeakerArrangement (49) is the last
// opcode of the host interface.
inline constexpr int audioMasterIOChanged = 13;
inline constexpr int audioMasterVendorSpecific = 35;
inline constexpr int audioMasterUpdateDisplay = 42;
inline constexpr int lastHostOpcode = 49;

// VstPinProperties::flags
inline constexpr int kVstPinIsActive = 1 << 0;
inline constexpr int kVstPinIsStereo = 1 << 1;
inline constexpr int kVstPinUseSpeaker = 1 << 2;

// Speaker arrangement types
inline constexpr int kSpeakerArr51 = 15;

// VstPinProperties as hosts hand it to effGetInputProperties and
// effGetOutputProperties: fst's ends after shortLabel, without the 48 bytes
// hosts keep for later, into which a plug-in may write (JUCE writes the short
// label with room for a ninth byte).
struct PinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};
} // namespace Vst2HostNumbers

// A minimal VST2 host: loads a plug-in shared object, creates one effect
// through VSTPluginMain with this host's callback, opens it and drives it
// through the calls a host makes. One object owns one effect and the library
// handle: the destructor suspends the effect when it is running, closes it
// and unloads the library.
//
// Use it from one thread (the test's), except that process may run on a
// thread of its own, as a host's audio thread does, while the test's thread
// sends the plug-in calls through dispatch alone (the set-up functions change
// what process reads). The host callback may be called from whatever thread
// the plug-in calls it on and only touches guarded records.
class Vst2MiniHost
{
public:
    // Answers of this host to the plug-in's queries.
    static constexpr int hostVstVersion = 2400;
    static constexpr const char* hostVendor = "Brackwater Tests";
    static constexpr const char* hostProduct = "Mini VST2 Host";
    static constexpr int hostVendorVersion = 1;

    struct AutomationEvent
    {
        int index;
        float value;
    };

    // A hook that may answer a host call before this host does (for example
    // to pose as a particular host); returning nothing leaves the call to the
    // default answers.
    using HostCallHandler = std::function<std::optional<VstIntPtr> (int opcode, int index, VstIntPtr value, void* ptr, float opt)>;

    // What load sends once the effect exists.
    enum class Opening
    {
        // effOpen, then this host's sample rate and block size (44.1 kHz, 512).
        openAndSetUp,
        // Nothing: the caller sends every call from effOpen on, in its own
        // order (to replay a particular host's).
        callerSendsEverything
    };

    // Loads the library, creates and opens the effect. Returns nullptr and
    // sets error when any step fails.
    static std::unique_ptr<Vst2MiniHost> load (const std::string& path, std::string& error,
                                               HostCallHandler handler = {},
                                               Opening opening = Opening::openAndSetUp);

    ~Vst2MiniHost();

    Vst2MiniHost (const Vst2MiniHost&) = delete;
    Vst2MiniHost& operator= (const Vst2MiniHost&) = delete;

    AEffect& getEffect() noexcept { return *effect; }
    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // Identity
    std::string getEffectName();
    std::string getVendorString();
    std::string getProductString();
    int getVendorVersion();
    int getUniqueId() const noexcept { return effect->uniqueID; }

    // Layout and abilities
    int getNumInputs() const noexcept { return effect->numInputs; }
    int getNumOutputs() const noexcept { return effect->numOutputs; }
    int getNumParameters() const noexcept { return effect->numParams; }
    int getNumPrograms() const noexcept { return effect->numPrograms; }
    bool hasFlag (int flag) const noexcept { return (effect->flags & flag) != 0; }
    bool canProcessReplacing() const noexcept { return hasFlag (effFlagsCanReplacing); }
    bool canProcessDoubleReplacing() const noexcept { return hasFlag (effFlagsCanDoubleReplacing); }
    bool usesProgramChunks() const noexcept { return hasFlag (effFlagsProgramChunks); }

    // The plug-in's answer to effCanDo (1 yes, -1 no, 0 does not know).
    VstIntPtr canDo (const char* what);

    // The latency the plug-in reports (AEffect::initialDelay) and its tail.
    int getInitialDelay() const noexcept { return effect->initialDelay; }
    int getTailSize();

    // Offers a main input and output arrangement (kSpeakerArr... types with
    // their channel counts); true when the plug-in accepted it.
    bool setSpeakerArrangement (int inputType, int inputChannels, int outputType, int outputChannels);

    // Processing set-up, in the order a host uses: sample rate, block size and
    // precision while suspended, then resume.
    void setSampleRate (double sampleRate);
    void setBlockSize (int blockSize);
    bool setDoublePrecision (bool useDoubles); // true when the plug-in accepted the call
    void resume();
    void suspend();
    bool isResumed() const noexcept { return resumed; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    // Runs input through processReplacing / processDoubleReplacing in blocks
    // of the set block size, with separate input and output buffers as most
    // hosts use; returns the output. The effect must be resumed.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input);
    juce::AudioBuffer<double> process (const juce::AudioBuffer<double>& input);

    // The outputs from this one on are handed to the plug-in as null
    // pointers, as hosts do for outputs they do not use; their channels of
    // what process returns stay silent. All are used unless this is called.
    void leaveOutOutputsFrom (int firstUnused) noexcept { firstUnusedOutput = firstUnused; }

    // Parameters
    float getParameter (int index);
    void setParameter (int index, float value);
    bool canBeAutomated (int index);
    std::string getParameterName (int index);
    // The index of the parameter of that name; -1 for none.
    [[nodiscard]] int findParameter (const std::string& name);
    std::string getParameterLabel (int index);
    std::string getParameterDisplay (int index);

    // Programs
    int getProgram();
    void setProgram (int index);
    std::string getProgramName();                      // of the current program
    std::optional<std::string> getProgramName (int index); // nothing when the plug-in has no such program

    // State chunk: the whole state, or only the current program's.
    std::vector<char> getChunk (bool currentProgramOnly = false);
    void setChunk (const std::vector<char>& chunk, bool currentProgramOnly = false);

    // What the plug-in told the host
    std::vector<AutomationEvent> getAutomationEvents() const;
    int getBeginEditCount() const;
    int getEndEditCount() const;
    void clearHostRecords();

    // The transport this host reports through audioMasterGetTime.
    VstTimeInfo& getTimeInfo() noexcept { return timeInfo; }

private:
    Vst2MiniHost (void* library, HostCallHandler handler);

    static VstIntPtr hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr answerHostCall (int opcode, int index, VstIntPtr value, void* ptr, float opt);
    std::string queryText (int opcode, int index = 0);

    template <typename Sample, typename ProcessFunction>
    juce::AudioBuffer<Sample> processWith (const juce::AudioBuffer<Sample>& input, ProcessFunction function);

    void* library = nullptr;
    AEffect* effect = nullptr;
    HostCallHandler hostCallHandler;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool resumed = false;
    int firstUnusedOutput = std::numeric_limits<int>::max();
    VstTimeInfo timeInfo {};

    mutable std::mutex recordsLock;
    std::vector<AutomationEvent> automationEvents;
    int beginEditCount = 0;
    int endEditCount = 0;
};
