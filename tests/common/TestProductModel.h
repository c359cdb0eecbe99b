#pragma once

#include "core/ParamManager.h"

#include <memory>

// The product's 17 parameters (ids, names, kinds, units, ranges, flags) and
// its eight factory presets in a fresh ParamManager, as the product processor
// builds them, for tests of the parameter model and its controller.
namespace TestProductModel
{
enum Index
{
    freq = 0, bypass, analyserIn, analyserOut, slope, mix, dynamic, reflect, even, odd,
    analyserTilt, phase, fixedLatency, width, filterEnergyFactor, analyzerSmoothing, filterEnergyFactorNew
};

std::unique_ptr<ParamManager> makeManager();
}
