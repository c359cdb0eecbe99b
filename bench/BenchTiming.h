#pragma once

// Timing of single chunks and host blocks on a shared machine. A steady clock
// (about 30 ns a reading) times the work; the thread's count of context
// switches, read outside the timed span, tells which samples were
// interrupted by the system: those are counted but left out of the worst
// case, which should show the code, not the scheduler.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

namespace BenchTiming
{
    inline std::int64_t contextSwitches() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    struct Samples
    {
        std::vector<double> seconds;   // uninterrupted samples
        double total = 0.0;            // of every sample
        std::int64_t count = 0, interrupted = 0;

        Samples() { seconds.reserve (1 << 16); }

        template <typename Work>
        void time (Work&& work)
        {
            const auto switches = contextSwitches();
            const auto start = std::chrono::steady_clock::now();
            work();
            const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            total += s;
            ++count;

            if (contextSwitches() != switches)
                ++interrupted;
            else if (seconds.size() < seconds.capacity())
                seconds.push_back (s);
        }

        double mean() const noexcept { return count > 0 ? total / (double) count : 0.0; }
        double worst() const noexcept { return seconds.empty() ? 0.0 : *std::max_element (seconds.begin(), seconds.end()); }

        double percentile (double fraction)
        {
            if (seconds.empty())
                return 0.0;
            const auto index = (std::size_t) (fraction * (double) (seconds.size() - 1));
            std::nth_element (seconds.begin(), seconds.begin() + (long) index, seconds.end());
            return seconds[index];
        }
    };
    // The same spans timed in several identical passes from the same start:
    // each keeps its fastest time, which leaves the code's own cost without the
    // interruptions of a shared machine; the worst of those is the worst case
    // the code can cause.
    struct Fastest
    {
        std::vector<double> seconds;

        void keep (std::size_t i, double s)
        {
            if (seconds.size() <= i)
                seconds.resize (i + 1, 1e9);
            seconds[i] = std::min (seconds[i], s);
        }

        double mean() const noexcept
        {
            return seconds.empty() ? 0.0 : std::accumulate (seconds.begin(), seconds.end(), 0.0) / (double) seconds.size();
        }

        // The worst after the first `skipped` fraction of the spans.
        double worst (double skipped = 0.0) const noexcept
        {
            const auto first = (std::size_t) (skipped * (double) seconds.size());
            return first >= seconds.size() ? 0.0 : *std::max_element (seconds.begin() + (long) first, seconds.end());
        }
    };
} // namespace BenchTiming
