#include "core/params/InvalidParameter.h"

InvalidParameter::InvalidParameter()
    : Parameter ("invalid", {}, {}, 0.0, 1.0, 0.0, 0, {}, 0)
{
}

void InvalidParameter::setValueNormalised (float, bool, int) {}
void InvalidParameter::setRange (double, double, double, int, bool) {}
void InvalidParameter::setCurrentRange (double, double, double, int) {}
void InvalidParameter::setBounds (double, double) {}
void InvalidParameter::setValue (double, bool) {}
void InvalidParameter::setDefaultValueNormalised (float) {}
void InvalidParameter::setDefaultValue (double) {}
bool InvalidParameter::setValueFromText (const juce::String&) { return false; }
bool InvalidParameter::testAndClearChangeFlags (int) { return false; }
void InvalidParameter::addChangeFlags (int) {}
bool InvalidParameter::setSnapValues (const juce::String&) { return false; }
void InvalidParameter::setDefaultSnapValues() {}

Parameter& getInvalidParameter()
{
    static InvalidParameter placeholder;
    return placeholder;
}
