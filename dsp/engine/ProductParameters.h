#pragma once

// The product's parameters by index: the position in the parameter list, the
// index of the processor's parameter-changed hook, the position of the host
// parameter and the order of the values in a preset. The processor defines
// the parameters in this order (plugin/); the product editor addresses its
// controls by these indices without depending on the processor.
struct ProductParameters
{
    enum Index
    {
        freq = 0,
        bypass,
        analyserIn,
        analyserOut,
        slope,
        mix,
        dynamic,
        reflect,
        even,
        odd,
        analyserTilt,
        phase,
        fixedLatency,
        width,
        filterEnergyFactor,
        analyzerSmoothing,
        filterEnergyFactorNew,
        numParameters
    };
};
