#pragma once

// The numbers of the VST2 names that Debian's free VST2 headers (fst-dev
// 0.122.0, pluginterfaces/fst/fst.h) leave unknown, for JUCE's VST2 wrapper.
//
// fst gives a name it does not know the number 100000 + its line in fst.h
// (a flag it does not know, 0): a number no host sends or understands. JUCE's
// VST2 wrapper (VST/juce_VST_Wrapper.cpp and the juce_VSTCommon.h it
// includes) uses 66 such names, so compiled against fst it never answered a
// host's effSetBypass (44) nor effGetTailSize (52), told a host of a new
// latency with opcode 100186 where audioMasterIOChanged (13) belongs, and
// marked no input or output pin as active or stereo.
//
// This header is forced into the wrapper's unit only (-include, see
// cmake/PatchedJuceWrappers.cmake), before anything else: it reads fst's
// headers as the wrapper does (inside namespace Vst2; their include guards
// keep the wrapper's own includes from reading them again), then puts a
// constant of the enumerator's own type, with the number hosts use, in the
// place of each such name (and the SMPTE fields of VstTimeInfo where hosts
// have them, below). fst's files and every other unit stay as they are.
//
// Where the numbers come from. Every number: OpenMPT's clean-room VST header,
// OpenMPT/openmpt, mptrack/plugins/VstDefinitions.h, commit
// 2b1e1da42809dcd30a4abdb20313e7a23e963b4d (BSD licence). The host opcodes
// agree with the VeSTige header Ardour carries, Ardour/ardour,
// libs/ardour/ardour/vestige/vestige.h, commit
// 28f8772c3a75e051a9ed14edc4e5a888387dbe8b; the plug-in opcodes with Carla's,
// falkTX/Carla, source/utils/CarlaVstUtils.hpp, commit
// 03fc8247c253104f4e753bcc6e04a48fe0a41585.

#include <cstddef>

namespace Vst2
{
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
} // namespace Vst2

// name, number
#define BRACKWATER_FST_UNKNOWN_NUMBERS(X)                                                                                \
    /* Opcodes the plug-in sends its host */                                                                              \
    X (audioMasterIOChanged, 13)                                                                                          \
    X (audioMasterVendorSpecific, 35)                                                                                     \
    X (audioMasterUpdateDisplay, 42)                                                                                      \
    /* Opcodes the host sends the plug-in */                                                                              \
    X (effSetBypass, 44)                                                                                                  \
    X (effGetTailSize, 52)                                                                                                \
    X (effKeysRequired, 57)                                                                                               \
    X (effGetNumMidiInputChannels, 78)                                                                                    \
    X (effGetNumMidiOutputChannels, 79)                                                                                   \
    /* VstPinProperties flags */                                                                                          \
    X (kVstPinIsActive, 1 << 0)                                                                                           \
    X (kVstPinIsStereo, 1 << 1)                                                                                           \
    X (kVstPinUseSpeaker, 1 << 2)                                                                                         \
    /* VstTimeInfo frame rates */                                                                                         \
    X (kVstSmpte24fps, 0)                                                                                                 \
    X (kVstSmpte25fps, 1)                                                                                                 \
    X (kVstSmpte2997fps, 2)                                                                                               \
    X (kVstSmpte30fps, 3)                                                                                                 \
    X (kVstSmpte2997dfps, 4)                                                                                              \
    X (kVstSmpte30dfps, 5)                                                                                                \
    X (kVstSmpteFilm16mm, 6)                                                                                              \
    X (kVstSmpteFilm35mm, 7)                                                                                              \
    X (kVstSmpte239fps, 10)                                                                                               \
    X (kVstSmpte249fps, 11)                                                                                               \
    X (kVstSmpte599fps, 12)                                                                                               \
    X (kVstSmpte60fps, 13)                                                                                                \
    /* Speaker arrangement types */                                                                                       \
    X (kSpeakerArrStereoSurround, 2)                                                                                      \
    X (kSpeakerArrStereoCenter, 3)                                                                                        \
    X (kSpeakerArrStereoSide, 4)                                                                                          \
    X (kSpeakerArrStereoCLfe, 5)                                                                                          \
    X (kSpeakerArr30Cine, 6)                                                                                              \
    X (kSpeakerArr30Music, 7)                                                                                             \
    X (kSpeakerArr31Cine, 8)                                                                                              \
    X (kSpeakerArr31Music, 9)                                                                                             \
    X (kSpeakerArr40Cine, 10)                                                                                             \
    X (kSpeakerArr40Music, 11)                                                                                            \
    X (kSpeakerArr41Cine, 12)                                                                                             \
    X (kSpeakerArr41Music, 13)                                                                                            \
    X (kSpeakerArr50, 14)                                                                                                 \
    X (kSpeakerArr51, 15)                                                                                                 \
    X (kSpeakerArr60Cine, 16)                                                                                             \
    X (kSpeakerArr60Music, 17)                                                                                            \
    X (kSpeakerArr61Cine, 18)                                                                                             \
    X (kSpeakerArr61Music, 19)                                                                                            \
    X (kSpeakerArr70Cine, 20)                                                                                             \
    X (kSpeakerArr70Music, 21)                                                                                            \
    X (kSpeakerArr71Cine, 22)                                                                                             \
    X (kSpeakerArr71Music, 23)                                                                                            \
    X (kSpeakerArr80Cine, 24)                                                                                             \
    X (kSpeakerArr80Music, 25)                                                                                            \
    X (kSpeakerArr81Cine, 26)                                                                                             \
    X (kSpeakerArr81Music, 27)                                                                                            \
    /* Speaker types */                                                                                                   \
    X (kSpeakerC, 3)                                                                                                      \
    X (kSpeakerLfe, 4)                                                                                                    \
    X (kSpeakerLs, 5)                                                                                                     \
    X (kSpeakerRs, 6)                                                                                                     \
    X (kSpeakerLc, 7)                                                                                                     \
    X (kSpeakerRc, 8)                                                                                                     \
    X (kSpeakerS, 9)                                                                                                      \
    X (kSpeakerSl, 10)                                                                                                    \
    X (kSpeakerSr, 11)                                                                                                    \
    X (kSpeakerTm, 12)                                                                                                    \
    X (kSpeakerTfl, 13)                                                                                                   \
    X (kSpeakerTfc, 14)                                                                                                   \
    X (kSpeakerTfr, 15)                                                                                                   \
    X (kSpeakerTrl, 16)                                                                                                   \
    X (kSpeakerTrc, 17)                                                                                                   \
    X (kSpeakerTrr, 18)                                                                                                   \
    X (kSpeakerLfe2, 19)

// fst marks the names it does not know deprecated; naming their type is no use of their value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace Vst2
{
#define BRACKWATER_FST_NUMBERED(name, number) constexpr auto numbered_##name = static_cast<decltype (name)> (number);
BRACKWATER_FST_UNKNOWN_NUMBERS (BRACKWATER_FST_NUMBERED)
#undef BRACKWATER_FST_NUMBERED
} // namespace Vst2

#pragma GCC diagnostic pop

// From here on, each such name in the wrapper (written Vst2::name) is our constant.
#define audioMasterIOChanged numbered_audioMasterIOChanged
#define audioMasterVendorSpecific numbered_audioMasterVendorSpecific
#define audioMasterUpdateDisplay numbered_audioMasterUpdateDisplay
#define effSetBypass numbered_effSetBypass
#define effGetTailSize numbered_effGetTailSize
#define effKeysRequired numbered_effKeysRequired
#define effGetNumMidiInputChannels numbered_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels numbered_effGetNumMidiOutputChannels
#define kVstPinIsActive numbered_kVstPinIsActive
#define kVstPinIsStereo numbered_kVstPinIsStereo
#define kVstPinUseSpeaker numbered_kVstPinUseSpeaker
#define kVstSmpte24fps numbered_kVstSmpte24fps
#define kVstSmpte25fps numbered_kVstSmpte25fps
#define kVstSmpte2997fps numbered_kVstSmpte2997fps
#define kVstSmpte30fps numbered_kVstSmpte30fps
#define kVstSmpte2997dfps numbered_kVstSmpte2997dfps
#define kVstSmpte30dfps numbered_kVstSmpte30dfps
#define kVstSmpteFilm16mm numbered_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm numbered_kVstSmpteFilm35mm
#define kVstSmpte239fps numbered_kVstSmpte239fps
#define kVstSmpte249fps numbered_kVstSmpte249fps
#define kVstSmpte599fps numbered_kVstSmpte599fps
#define kVstSmpte60fps numbered_kVstSmpte60fps
#define kSpeakerArrStereoSurround numbered_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter numbered_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide numbered_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe numbered_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine numbered_kSpeakerArr30Cine
#define kSpeakerArr30Music numbered_kSpeakerArr30Music
#define kSpeakerArr31Cine numbered_kSpeakerArr31Cine
#define kSpeakerArr31Music numbered_kSpeakerArr31Music
#define kSpeakerArr40Cine numbered_kSpeakerArr40Cine
#define kSpeakerArr40Music numbered_kSpeakerArr40Music
#define kSpeakerArr41Cine numbered_kSpeakerArr41Cine
#define kSpeakerArr41Music numbered_kSpeakerArr41Music
#define kSpeakerArr50 numbered_kSpeakerArr50
#define kSpeakerArr51 numbered_kSpeakerArr51
#define kSpeakerArr60Cine numbered_kSpeakerArr60Cine
#define kSpeakerArr60Music numbered_kSpeakerArr60Music
#define kSpeakerArr61Cine numbered_kSpeakerArr61Cine
#define kSpeakerArr61Music numbered_kSpeakerArr61Music
#define kSpeakerArr70Cine numbered_kSpeakerArr70Cine
#define kSpeakerArr70Music numbered_kSpeakerArr70Music
#define kSpeakerArr71Cine numbered_kSpeakerArr71Cine
#define kSpeakerArr71Music numbered_kSpeakerArr71Music
#define kSpeakerArr80Cine numbered_kSpeakerArr80Cine
#define kSpeakerArr80Music numbered_kSpeakerArr80Music
#define kSpeakerArr81Cine numbered_kSpeakerArr81Cine
#define kSpeakerArr81Music numbered_kSpeakerArr81Music
#define kSpeakerC numbered_kSpeakerC
#define kSpeakerLfe numbered_kSpeakerLfe
#define kSpeakerLs numbered_kSpeakerLs
#define kSpeakerRs numbered_kSpeakerRs
#define kSpeakerLc numbered_kSpeakerLc
#define kSpeakerRc numbered_kSpeakerRc
#define kSpeakerS numbered_kSpeakerS
#define kSpeakerSl numbered_kSpeakerSl
#define kSpeakerSr numbered_kSpeakerSr
#define kSpeakerTm numbered_kSpeakerTm
#define kSpeakerTfl numbered_kSpeakerTfl
#define kSpeakerTfc numbered_kSpeakerTfc
#define kSpeakerTfr numbered_kSpeakerTfr
#define kSpeakerTrl numbered_kSpeakerTrl
#define kSpeakerTrc numbered_kSpeakerTrc
#define kSpeakerTrr numbered_kSpeakerTrr
#define kSpeakerLfe2 numbered_kSpeakerLfe2

// fst's VstTimeInfo has two fields of its own making ("currentBar", "magic")
// where hosts keep smpteOffset and smpteFrameRate, and puts its smpteFrameRate
// and smpteOffset after flags, past the end of the hosts' structure: the
// wrapper would read the frame rate and the offset from beyond the host's
// VstTimeInfo. Its reads go to the hosts' places instead: after the eight
// doubles and the time signature, smpteOffset, smpteFrameRate,
// samplesToNextClock, flags.
#define smpteOffset currentBar
#define smpteFrameRate magic
static_assert (offsetof (Vst2::VstTimeInfo, smpteOffset) == 8 * sizeof (double) + 2 * sizeof (int));
static_assert (offsetof (Vst2::VstTimeInfo, smpteFrameRate) == 8 * sizeof (double) + 3 * sizeof (int));
static_assert (offsetof (Vst2::VstTimeInfo, samplesToNextClock) == 8 * sizeof (double) + 4 * sizeof (int));
static_assert (offsetof (Vst2::VstTimeInfo, flags) == 8 * sizeof (double) + 5 * sizeof (int));

// Every name of the table is taken over: one left out would keep fst's number.
#define BRACKWATER_FST_TAKEN_OVER(name, number) \
    static_assert (static_cast<long> (Vst2::name) == (number), #name " keeps fst's number: add its #define above");
BRACKWATER_FST_UNKNOWN_NUMBERS (BRACKWATER_FST_TAKEN_OVER)
#undef BRACKWATER_FST_TAKEN_OVER
