#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "dsp/engine/Decibels.h"

// Bits of a parameter's flag word (the constructor takes the whole word).
struct ParameterFlags
{
    static constexpr unsigned noRounding          = 0x1;    // roundToDecimals / roundForDisplay leave values unchanged
    static constexpr unsigned notAutomatable      = 0x4;    // reported to the host as not automatable
    static constexpr unsigned sampleRateDependent = 0x8;    // pushed again when the sample rate changes
    static constexpr unsigned noUndo              = 0x10;   // edits are not recorded in the undo history
    static constexpr unsigned inverted            = 0x20;   // normalised scale runs from the maximum (0) to the minimum (1)
    static constexpr unsigned kept                = 0x100;  // left unchanged when a preset is applied
    static constexpr unsigned priority            = 0x200;  // flushed first, reported to the host as a meta parameter
    static constexpr unsigned notStored           = 0x400;  // not written into preset files nor "global.conf"
    static constexpr unsigned bypass              = 0x1000; // the host's bypass parameter
};

// Bits of a parameter's change word. Each consumer tests and clears its own bit.
struct ParameterChangeBits
{
    static constexpr int signalPath     = 0x1;     // value pending for the signal path
    static constexpr int editor         = 0x2;     // value changed for the editor
    static constexpr int host           = 0x4;     // value pending for host notification
    static constexpr int allValueBits   = 0xffff;  // set by every value change
    static constexpr int defaultChanged = 0x40000; // the default value changed
};

// The number of "nice" divisions (steps of 1, 2 or 5 times a power of ten) of
// the range low..high when it is cut into about `units` parts, `units` being
// halved until it is at most `limit`. The result need not be whole. Degenerate
// input (empty or non-finite range, units or limit not positive and finite)
// gives 1, so callers never divide by zero.
double niceDivisionCount (double units, double low, double high, double limit);

/**
    One adjustable value of the plug-in: identity, range, default, the current
    value both as a plain number and as a single-precision normalised position,
    texts, snap values and a word of change bits through which the signal path,
    the host and the editor each learn that the value changed.

    Threads: everything is written on the message thread. The audio thread
    reads the value readers (getProcessingValue, getBoolValue,
    getValueNormalised, isAtMaximum, getValue) and test-and-clears its change
    bit. The value and the position are atomics written before their change
    bits are raised, and the change word is only ever modified with atomic
    fetch_or / fetch_and, so no bit is lost between the two threads. The range,
    decimals, texts and snap values are set while the owner builds its lists
    and are not changed while audio runs.
*/
class Parameter
{
public:
    Parameter (const juce::String& id,
               const juce::String& name,
               const juce::String& unit,
               double minimum,
               double maximum,
               double defaultValue,
               int decimals,
               const juce::String& choices = {},
               unsigned flags = 0);

    virtual ~Parameter();

    //==============================================================================
    // Identity
    virtual juce::String getTypeName() const;
    virtual juce::String getId() const;
    virtual bool hasAliasId() const;
    virtual juce::String getAliasId() const;
    virtual juce::String getName() const;
    virtual juce::String getUnit() const;
    virtual int getFlags() const;

    //==============================================================================
    // Normalised position, rounding, range
    virtual float getValueNormalised() const;
    virtual void setValueNormalised (float position, bool force, int changeMask);
    virtual float getNormalisedInterval (bool currentRange) const;
    virtual double roundToDecimals (double value, int decimals) const;
    virtual double roundForDisplay (double value) const;
    virtual int getNumSteps() const;
    virtual void setRange (double min, double max, double defaultValue, int decimals, bool keepValue);
    virtual void setCurrentRange (double min, double max, double factoryDefault, int decimals);
    virtual void setBounds (double min, double max);

    //==============================================================================
    // Plain values
    virtual void setValue (double value, bool force);
    virtual double getProcessingValue() const;
    virtual int getValueAsInt() const;
    virtual bool getBoolValue() const;
    virtual double getValue() const;
    virtual bool isMinimum (double value) const;
    virtual bool isAtMinimum() const;
    virtual bool isMaximum (double value) const;
    virtual bool isAtMaximum() const;
    virtual double getMinimum() const;
    virtual double getMaximum() const;
    virtual double getDefaultValue() const;
    virtual void setDefaultValueNormalised (float position);
    virtual void setDefaultValue (double value);
    virtual int getMinimumAsInt() const;
    virtual int getMaximumAsInt() const;
    virtual int getDefaultValueAsInt() const;

    //==============================================================================
    // Texts
    virtual juce::String getText() const;
    virtual juce::String getTextWithUnit() const;
    virtual bool setValueFromText (const juce::String& text);
    virtual double denormalise (float position) const;
    virtual float normalise (double value) const;
    virtual juce::String getTextForNormalised (float position) const;
    virtual juce::String getTextWithUnitForNormalised (float position) const;
    virtual juce::String valueToText (double value) const;
    virtual juce::String valueToTextWithUnit (double value) const;
    virtual bool textToValue (const juce::String& text, double& out) const;
    virtual bool textToValueLenient (const juce::String& text, double& out) const;
    virtual bool textToNormalised (const juce::String& text, float& out) const;
    virtual bool textToNormalisedLenient (const juce::String& text, float& out) const;

    // The number as the user sees it next to getUnit(), for every text that
    // shows a unit (the host's value text beside its label, the editor's
    // labels, undo step descriptions), and its reading back. The same as
    // valueToText / textToValue unless a kind displays another quantity than
    // it stores (the slope in dB while its value stays a percentage).
    virtual juce::String valueToDisplayText (double value) const;
    virtual bool displayTextToValue (const juce::String& text, double& out) const;

    //==============================================================================
    // Change bits (safe to call from the audio thread)
    virtual bool hasChangeFlags (int mask) const;
    virtual bool testAndClearChangeFlags (int mask);
    virtual void addChangeFlags (int mask);

    //==============================================================================
    // Snap values
    /** Builds the snap list from a range rule (":low:high:step", the step
        optionally ending in "L" for linear steps or "S" for a step count) or a
        comma list. The definition may come from the user-editable config file, so it
        is bounded: a range rule must have a finite step > 0 and a step count of
        1 to 1000, generation stops as soon as a value or position fails to
        increase, and the list never holds more than 1000 entries. A rule that
        breaks these limits is rejected: the parameter falls back to its default
        snap values (setDefaultSnapValues) and the call returns false, so the
        caller can apply its own default definition; the caller's text is never
        rewritten here. Returns true when the definition was accepted. */
    virtual bool setSnapValues (const juce::String& definition);
    virtual juce::String getSnapValuesText() const;
    virtual void setDefaultSnapValues();
    virtual bool hasLinearSteps() const;

    //==============================================================================
    // Non-virtual helpers
    float snapNormalised (float position) const;
    int getSnapIndex (float position) const;
    void getNormalisedRange (float& low, float& high) const;

    // The display text of the current value and of a position, and a display
    // text read back as a position.
    juce::String getDisplayText() const                                      { return valueToDisplayText (getValue()); }
    juce::String getDisplayTextForNormalised (float position) const          { return valueToDisplayText (denormalise (position)); }
    bool displayTextToNormalised (const juce::String& text, float& out) const;

    // Names the slider code uses for the operations above.
    float getNormalisedWheelStep (bool currentRange) const                   { return getNormalisedInterval (currentRange); }
    juce::String textWithUnitForNormalised (float position) const             { return getTextWithUnitForNormalised (position); }
    bool parseTextToNormalised (const juce::String& text, float& out) const   { return textToNormalisedLenient (text, out); }

    // Field readers.
    double getFactoryDefault() const noexcept                 { return factoryDefault; }
    double getCurrentMinimum() const noexcept                 { return currentMinimum; }
    double getCurrentMaximum() const noexcept                 { return currentMaximum; }
    double getMidpoint() const noexcept                       { return midpoint; }
    int getDecimals() const noexcept                          { return decimals; }
    const juce::StringArray& getChoices() const noexcept      { return choices; }
    const juce::String& getMinText() const noexcept           { return minText; }
    const juce::String& getMaxText() const noexcept           { return maxText; }
    const juce::String& getMidText() const noexcept           { return midText; }
    const juce::Array<double>& getSnapValues() const noexcept { return snapValues; }
    bool hasFlag (unsigned flag) const noexcept               { return (flags & flag) != 0; }
    // The whole change word, for inspection.
    unsigned getChangeFlags() const noexcept                  { return changeBits.load(); }

    using SkewPoint = std::pair<float, float>; // (position, fraction)
    // Optional piecewise-linear skew of the normalised scale, points in
    // ascending order; (0, 0) and (1, 1) are implied. No parameter of the
    // product uses one.
    void setSkewPoints (std::vector<SkewPoint> points);

protected:
    // The skew map between fractions of the range and normalised positions.
    double fractionToPosition (double fraction) const;
    double positionToFraction (double position) const;

    // The base rules, callable from kinds that build on them.
    float normaliseLinear (double value) const;
    double denormaliseLinear (float position) const;

    // The range-rule and comma-list parts of setSnapValues; false when the definition
    // breaks the limits described at setSnapValues.
    bool buildSnapValues (const juce::String& definition);

    // The min or max text that stands for the value at its end of the range,
    // empty when that end has no text (or the value is inside the range).
    juce::String boundTextFor (double plainValue) const;
    bool isAtBoundWithText (double plainValue) const { return boundTextFor (plainValue).isNotEmpty(); }
    // Reads the min or max text back as its end of the range.
    bool readBoundText (const juce::String& text, double& out) const;

    juce::String typeName;
    juce::String id;
    juce::String aliasId;
    juce::String name;
    juce::String unit;
    double minimum = 0.0, maximum = 1.0;
    double midpoint = 0.5;
    std::atomic<double> defaultValue { 0.0 };
    double factoryDefault = 0.0;
    double currentMinimum = 0.0, currentMaximum = 1.0;
    int decimals = 0;
    juce::StringArray choices;
    juce::String minText, maxText, midText;
    unsigned flags = 0;
    std::atomic<float> normalised { 0.0f };
    std::atomic<uint32_t> changeBits { 0 };
    juce::Array<double> snapValues;
    std::vector<SkewPoint> skewPoints;
    std::atomic<double> value { 0.0 }; // stored unclamped; read through getValue

    static constexpr int maxSnapValues = 1000;

    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<float>::is_always_lock_free
                       && std::atomic<uint32_t>::is_always_lock_free,
                   "the audio thread reads these without locking");

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter)
};
