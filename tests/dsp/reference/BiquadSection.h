#pragma once

#include "dsp/filters/BiquadSection.h"

// The single section and its designs were left as they were by the rework:
// the frozen signal path uses the product's.
namespace reference
{
using BiquadSection = ::BiquadSection;
} // namespace reference
