#pragma once

#include "core/params/Parameter.h"

// The placeholder that every by-index accessor hands out for an index outside
// its list, so callers never hold a null parameter: id "invalid", range 0..1,
// default 0, no decimals, choices or flags. It is shared by the whole process,
// so every write to it is ignored; a control or host adapter bound to a bad
// index cannot change what the others read.
class InvalidParameter final : public Parameter
{
public:
    InvalidParameter();

    void setValueNormalised (float position, bool force, int changeMask) override;
    void setRange (double min, double max, double defaultValue, int decimals, bool keepValue) override;
    void setCurrentRange (double min, double max, double factoryDefault, int decimals) override;
    void setBounds (double min, double max) override;
    void setValue (double value, bool force) override;
    void setDefaultValueNormalised (float position) override;
    void setDefaultValue (double value) override;
    bool setValueFromText (const juce::String& text) override;
    bool testAndClearChangeFlags (int mask) override;
    void addChangeFlags (int mask) override;
    bool setSnapValues (const juce::String& spec) override;
    void setDefaultSnapValues() override;
};

// The process-wide placeholder, created on first use.
Parameter& getInvalidParameter();
