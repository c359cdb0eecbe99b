#pragma once

#include "dsp/filters/OnePoleFilter.h"

// The one-pole filter was left as it was by the rework: the frozen signal
// path uses the product's.
namespace reference
{
using OnePoleFilter = ::OnePoleFilter;
} // namespace reference
