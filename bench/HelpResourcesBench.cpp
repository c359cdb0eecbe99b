#include <benchmark/benchmark.h>

#include "overlays/help/HelpResources.h"

#include <juce_core/juce_core.h>

#include <string>

// The user's help file as the help overlay reads it each time help is switched
// on (HelpResources::readUserFile, the message thread): one that overrides every
// shipped key, and the costliest shapes a file within the size limit can take.
// The time per iteration is what the editor freezes for.

namespace
{
std::string memberName (int i)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;

    do
    {
        name += digits[i % 62];
        i /= 62;
    } while (i > 0);

    return name;
}

std::string quotedName (int i)
{
    std::string quoted (1, '"');
    quoted += memberName (i);
    quoted += '"';
    return quoted;
}

// "{"help": {" ... "}}" with as many members made by member(i) as fit in size bytes.
template <typename Member>
std::string filledHelp (std::size_t size, Member member)
{
    std::string text = "{\"help\": {";
    const std::string end = "\"x\": 0}}";

    for (int i = 0;; ++i)
    {
        auto next = member (i) + ", ";

        if (text.size() + next.size() + end.size() >= size)
            break;

        text += next;
    }

    return text + end;
}

std::string everyKeyOverridden()
{
    std::string text = "{\"help\": {";

    for (int i = 0; i < 40; ++i)
        text += (i > 0 ? ", " : "") + std::string ("\"key") + std::to_string (i)
                + "\": {\"title\": \"My title\", \"description\": \"A description of a few words, as a user writes one.\"}";

    return text + "}}";
}

const auto helpFileLimit = (std::size_t) HelpResources::maxUserFileBytes;

void readUserFile (benchmark::State& state, const std::string& text)
{
    const juce::TemporaryFile temporary (".json");
    temporary.getFile().replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        auto user = HelpResources::readUserFile (temporary.getFile());
        benchmark::DoNotOptimize (user);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}
} // namespace

static void BM_HelpUserFileEveryKey (benchmark::State& state) { readUserFile (state, everyKeyOverridden()); }

// As many members of one object as fit, each with a name of its own (about
// 33,000; 131,000 in a megabyte took JUCE's reader 6 s before the reader
// refused the shape).
static void BM_HelpUserFileOneObjectOfDistinctMembersAtTheLimit (benchmark::State& state)
{
    readUserFile (state, filledHelp (helpFileLimit, [] (int i) { return quotedName (i) + ":0"; }));
}

// Objects of 100 members each; every name in the file is different.
static void BM_HelpUserFileSmallObjectsOfDistinctMembersAtTheLimit (benchmark::State& state)
{
    readUserFile (state, filledHelp (helpFileLimit, [] (int i)
    {
        std::string object = quotedName (i) + ":{";

        for (int k = 0; k < 100; ++k)
        {
            if (k > 0)
                object += ",";

            object += "\"";
            object += memberName (1000000 + i * 100 + k);
            object += "\":0";
        }

        return object + "}";
    }));
}

// The costliest shape the reader still takes: an array of objects with as
// many members as allowed each, named from as many names as allowed.
static void BM_HelpUserFileObjectsOfTheMostMembersAtTheLimit (benchmark::State& state)
{
    std::string text = "{\"help\": {\"mix\": [";

    for (int i = 0;; ++i)
    {
        std::string object = "{";

        for (int k = 0; k < HelpResources::maxUserFileMembers; ++k)
        {
            if (k > 0)
                object += ",";

            object += "\"";
            object += memberName ((i * 7 + k) % (HelpResources::maxUserFileNames - 10));
            object += "\":0";
        }

        object += "},";

        if (text.size() + object.size() + 8 >= helpFileLimit)
            break;

        text += object;
    }

    readUserFile (state, text + "0]}}");
}

// An array of small objects with the same two names, over and over.
static void BM_HelpUserFileArrayOfEntriesAtTheLimit (benchmark::State& state)
{
    std::string text = "{\"help\": {\"mix\": [";

    while (text.size() + 64 < helpFileLimit)
        text += "{\"title\":\"t\",\"description\":\"d\"},";

    readUserFile (state, text + "0]}}");
}

// Long strings full of escapes.
static void BM_HelpUserFileEscapesAtTheLimit (benchmark::State& state)
{
    std::string text = "{\"help\": {\"mix\": {\"title\": \"";

    while (text.size() + 16 < helpFileLimit)
        text += "\\u00e9\\n";

    readUserFile (state, text + "\"}}}");
}

BENCHMARK (BM_HelpUserFileEveryKey)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HelpUserFileOneObjectOfDistinctMembersAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HelpUserFileSmallObjectsOfDistinctMembersAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HelpUserFileObjectsOfTheMostMembersAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HelpUserFileArrayOfEntriesAtTheLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HelpUserFileEscapesAtTheLimit)->Unit (benchmark::kMillisecond);
