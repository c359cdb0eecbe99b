#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's own headers, which some targets see as ours rather than as
// system headers: their warnings are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Stand-ins for what a VST3 host and JUCE's wrapper put around a processor:
// the host's component handler and the wrapper's edit controller, which is a
// listener of the processor as JUCE's is. Both record what they are told, in
// one log, in order; neither is a counted COM object beyond the reference
// count the code under test keeps.
namespace FakeVst3Host
{
using Log = std::vector<std::string>;

// The host's component handler, with the unit handler a host offers beside it
// (offersUnitHandler). While insideCall is set, the host is inside one of its
// calls to the plug-in and holds a lock there that its restartComponent
// takes too: a restart then is recorded as "restart inside the host's call".
class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    explicit ComponentHandler (Log& sharedLog) : log (sharedLog) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override
    {
        if (std::memcmp (asked, Steinberg::Vst::IComponentHandler::iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (asked, Steinberg::FUnknown::iid, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }

        if (offersUnitHandler && std::memcmp (asked, Steinberg::Vst::IUnitHandler::iid, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *obj = &unitHandler;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override { return record ("beginEdit " + std::to_string (id)); }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue) override
    {
        return record ("performEdit " + std::to_string (id));
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override { return record ("endEdit " + std::to_string (id)); }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        record ("restart " + std::to_string (flags) + (insideCall ? " inside the host's call" : ""));

        if (onRestart)
            onRestart();

        return restartResult;
    }

    std::atomic<int> references { 0 }; // a question of the plug-in's may count on its own thread
    bool offersUnitHandler = true;
    std::atomic<bool> insideCall { false };
    // What restartComponent answers: a host may refuse a request it does not take.
    Steinberg::tresult restartResult = Steinberg::kResultOk;
    // What the host does when asked to read back (it reads the controller).
    std::function<void()> onRestart;

private:
    // The unit handler beside it, counted with it.
    struct UnitHandler : Steinberg::Vst::IUnitHandler
    {
        explicit UnitHandler (ComponentHandler& o) : owner (o) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override
        {
            return owner.queryInterface (asked, obj);
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return owner.addRef(); }
        Steinberg::uint32 PLUGIN_API release() override { return owner.release(); }

        Steinberg::tresult PLUGIN_API notifyUnitSelection (Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
        Steinberg::tresult PLUGIN_API notifyProgramListChange (Steinberg::Vst::ProgramListID listId, Steinberg::int32 program) override
        {
            return owner.record ("programList " + std::to_string (listId) + " " + std::to_string (program)
                                 + (owner.insideCall ? " inside the host's call" : ""));
        }

        ComponentHandler& owner;
    };

    Steinberg::tresult record (std::string entry)
    {
        log.push_back (std::move (entry));
        return Steinberg::kResultOk;
    }

    Log& log;
    UnitHandler unitHandler { *this };
};

// The host context, which names the host.
class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    explicit HostApplication (juce::String hostName) : name (std::move (hostName)) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override
    {
        if (std::memcmp (asked, Steinberg::Vst::IHostApplication::iid, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 out) override
    {
        name.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (out), sizeof (Steinberg::Vst::String128));
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }

    int references = 0;

private:
    juce::String name;
};

// numValues parameters with ids 100, 101, … then, when numPrograms > 1, the
// program parameter (id 7, numPrograms - 1 steps), as JUCE's wrapper lists them.
class EditController : public Steinberg::Vst::IEditController,
                       public Steinberg::Vst::IUnitInfo,
                       public juce::AudioProcessorListener
{
public:
    // The program parameter's id, which is also the id of the one program
    // list, as in JUCE's wrapper.
    static constexpr Steinberg::Vst::ParamID firstId = 100, programId = 7;

    EditController (Log& sharedLog, int numValues, int numPrograms)
        : log (sharedLog), count (numValues), programs (numPrograms)
    {
    }

    // What the controller holds, by id.
    std::map<Steinberg::Vst::ParamID, double> values;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override
    {
        if (programs > 1 && std::memcmp (asked, Steinberg::Vst::IUnitInfo::iid, sizeof (Steinberg::TUID)) == 0)
        {
            *obj = static_cast<Steinberg::Vst::IUnitInfo*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // IUnitInfo: the root unit with the one program list.
    Steinberg::int32 PLUGIN_API getUnitCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32, Steinberg::Vst::UnitInfo& info) override
    {
        info = {};
        info.programListId = programId;
        return Steinberg::kResultOk;
    }
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 index, Steinberg::Vst::ProgramListInfo& info) override
    {
        if (index != 0)
            return Steinberg::kInvalidArgument;

        info = {};
        info.id = programId;
        info.programCount = programs;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::Vst::CString,
                                                  Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID, Steinberg::int32) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::int16,
                                                       Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return Steinberg::Vst::kRootUnitId; }
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                                                Steinberg::int32, Steinberg::Vst::UnitID&) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32, Steinberg::int32, Steinberg::IBStream*) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream*) override { return Steinberg::kResultOk; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count + (programs > 1 ? 1 : 0); }

    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) override
    {
        info = {};

        if (index < count)
        {
            info.id = firstId + (Steinberg::Vst::ParamID) index;
            return Steinberg::kResultOk;
        }

        if (index == count && programs > 1)
        {
            info.id = programId;
            info.stepCount = programs - 1;
            info.flags = Steinberg::Vst::ParameterInfo::kIsProgramChange;
            return Steinberg::kResultOk;
        }

        return Steinberg::kInvalidArgument;
    }

    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue,
                                                         Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID, Steinberg::Vst::TChar*,
                                                         Steinberg::Vst::ParamValue&) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue v) override { return v; }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue v) override { return v; }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override { return values[id]; }

    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        // As the patched wrapper's program parameter: the processor is asked
        // for the program first, and the value is stored once that call has
        // returned only when the processor took the program.
        if (id == programId && programOwner != nullptr && ! inProgramCall)
        {
            const int program = std::min (programs - 1, (int) (value * programs));

            if (program != programOwner->getCurrentProgram())
            {
                inProgramCall = true;
                programOwner->setCurrentProgram (program);
                inProgramCall = false;

                if (program != programOwner->getCurrentProgram())
                    return Steinberg::kResultOk;
            }
        }

        setParamNormalizedNow (id, value);
        return Steinberg::kResultOk;
    }

    // When set, the program parameter hands programs to this processor.
    juce::AudioProcessor* programOwner = nullptr;

    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler*) override { return Steinberg::kResultOk; }
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString) override { return nullptr; }

    // As a listener of the processor: what JUCE's wrapper would turn into
    // edits (performEdit) for the host.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        log.push_back ("notice " + std::to_string (index));
    }

    // JUCE's wrapper turns a latency change into restartComponent with
    // kLatencyChanged.
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged && processor != nullptr)
            log.push_back ("latency " + std::to_string (processor->getLatencySamples()));
    }

private:
    bool inProgramCall = false;

    void setParamNormalizedNow (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
    {
        values[id] = value;
        log.push_back ("set " + std::to_string (id));
    }

    Log& log;
    int count, programs;
};
} // namespace FakeVst3Host
