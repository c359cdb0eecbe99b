#pragma once

#include <pluginterfaces/base/funknown.h>

// The interface REAPER hands to VST3 plug-ins through the host context. Only the
// two lookups we need are used; the third method keeps the vtable layout.
// The interface id and the method order are REAPER's published conventions.
class IReaperHostApplication : public Steinberg::FUnknown
{
public:
    // Looks up one function of REAPER's extension API by name; null when unknown.
    virtual void* PLUGIN_API getReaperApi (const char* functionName) = 0;

    // The object the plug-in sits on: 1 = its track, 2 = its take.
    virtual void* PLUGIN_API getReaperParent (Steinberg::uint32 kind) = 0;

    virtual void* PLUGIN_API reaperExtended (Steinberg::uint32 call, void* parm1, void* parm2, void* parm3) = 0;
};

// {79655E36-77EE-4267-A573-FEF74912C27C}
static const Steinberg::TUID IReaperHostApplication_iid = INLINE_UID (0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
