#pragma once

#include "core/presets/ParamManager.h"
#include "plugin/KvlHalyardAudioProcessor.h"

#include <memory>

// The product's 17 parameters and its eight factory presets in a fresh
// ParamManager, made by the product processor's own factory, for tests of the
// parameter model and its controller.
namespace TestProductModel
{
// freq, bypass, … filterEnergyFactorNew: the processor's own indices.
using Index = KvlHalyardAudioProcessor::ParameterIndex;
using enum KvlHalyardAudioProcessor::ParameterIndex;

std::unique_ptr<ParamManager> makeManager();
}
