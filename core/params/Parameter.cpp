#include "core/params/Parameter.h"

#include "core/params/NumberText.h"

#include <algorithm>
#include <cmath>

namespace
{
    double clampTo (double x, double low, double high)
    {
        // raised to low first, then lowered to high (so an inverted pair gives high)
        if (x < low)
            x = low;
        if (x > high)
            x = high;
        return x;
    }

    // A quoted tokeniser that keeps empty tokens and the quote characters, as
    // used for choices and snap definitions.
    juce::StringArray splitQuoted (const juce::String& text, const char* separator)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, separator, "\"");
        return tokens;
    }
}

//==============================================================================
double niceDivisionCount (double units, double low, double high, double limit)
{
    const double range = high - low;

    if (! std::isfinite (units) || ! std::isfinite (range) || ! std::isfinite (limit)
        || units <= 0.0 || limit <= 0.0 || range == 0.0)
        return 1.0;

    while (units > limit)
        units *= 0.5;

    const double step = std::abs (range) / units;

    if (! (step > 0.0) || ! std::isfinite (step))
        return 1.0;

    double exponent = std::floor (std::log10 (step));
    double mantissa = step / std::pow (10.0, exponent);

    // log10 may land one off at exact powers of ten
    if (mantissa >= 10.0) { mantissa /= 10.0; exponent += 1.0; }
    if (mantissa < 1.0)   { mantissa *= 10.0; exponent -= 1.0; }

    static constexpr double factors[] = { 1.0, 2.0, 5.0, 10.0 };
    double niceFactor = factors[0];
    double bestDistance = std::abs (mantissa - factors[0]);

    for (double f : factors)
    {
        const double distance = std::abs (mantissa - f);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            niceFactor = f;
        }
    }

    const double result = range / (niceFactor * std::pow (10.0, exponent));
    return std::isfinite (result) && result != 0.0 ? result : 1.0;
}

//==============================================================================
Parameter::Parameter (const juce::String& idArgument,
                      const juce::String& nameArgument,
                      const juce::String& unitArgument,
                      double minimumArgument,
                      double maximumArgument,
                      double defaultArgument,
                      int decimalsArgument,
                      const juce::String& choicesArgument,
                      unsigned flagsArgument)
    : typeName ("Parameter"),
      unit (unitArgument),
      minimum (minimumArgument),
      maximum (maximumArgument),
      midpoint ((minimumArgument + maximumArgument) / 2.0),
      currentMinimum (minimumArgument),
      currentMaximum (maximumArgument),
      decimals (decimalsArgument),
      flags (flagsArgument)
{
    const int bar = idArgument.indexOfChar ('|');

    if (bar >= 0)
    {
        id = idArgument.substring (0, bar);
        aliasId = idArgument.substring (bar + 1);
    }
    else
    {
        id = idArgument;
    }

    name = nameArgument.isEmpty() ? idArgument : nameArgument;

    // NaN never enters a parameter: it stands for the minimum
    const double defaultOrMinimum = std::isnan (defaultArgument) ? minimum : defaultArgument;
    defaultValue.store (defaultOrMinimum);
    factoryDefault = defaultOrMinimum;
    value.store (clampTo (defaultOrMinimum, minimum, maximum));

    choices = splitQuoted (choicesArgument, "|");

    if (choices.size() == 1)
    {
        minText = choices[0];
    }
    else if (choices.size() == 2)
    {
        minText = choices[0];
        maxText = choices[1];
    }
    else if (choices.size() == 3)
    {
        minText = choices[0];
        midText = choices[1];
        maxText = choices[2];
    }

    normalised.store (normaliseLinear (value.load()));
}

Parameter::~Parameter() = default;

//==============================================================================
juce::String Parameter::getTypeName() const { return typeName; }
juce::String Parameter::getId() const       { return id; }
bool Parameter::hasAliasId() const          { return aliasId.isNotEmpty(); }
juce::String Parameter::getAliasId() const  { return aliasId; }
juce::String Parameter::getName() const     { return name; }
juce::String Parameter::getUnit() const     { return unit; }
int Parameter::getFlags() const             { return (int) flags; }

//==============================================================================
void Parameter::setSkewPoints (std::vector<SkewPoint> points)
{
    skewPoints = std::move (points);
}

namespace
{
    // Piecewise-linear map through (0, 0), the given points and (1, 1); `from`
    // and `to` pick the coordinate read and the one returned. Input outside
    // 0..1 is returned unchanged.
    template <typename From, typename To>
    double mapThroughSkew (const std::vector<Parameter::SkewPoint>& points, double t, From from, To to)
    {
        if (points.empty() || t < 0.0 || t > 1.0)
            return t;

        double previousFrom = 0.0, previousTo = 0.0;

        for (size_t i = 0; i <= points.size(); ++i)
        {
            const double nextFrom = i < points.size() ? (double) from (points[i]) : 1.0;
            const double nextTo = i < points.size() ? (double) to (points[i]) : 1.0;

            if (previousFrom <= t && t <= nextFrom)
            {
                if (nextFrom == previousFrom)
                    return previousTo;

                return previousTo + (t - previousFrom) / (nextFrom - previousFrom) * (nextTo - previousTo);
            }

            previousFrom = nextFrom;
            previousTo = nextTo;
        }

        return t;
    }

    float positionOf (const Parameter::SkewPoint& p) { return p.first; }
    float fractionOf (const Parameter::SkewPoint& p) { return p.second; }
}

double Parameter::fractionToPosition (double t) const
{
    return mapThroughSkew (skewPoints, t, fractionOf, positionOf);
}

double Parameter::positionToFraction (double p) const
{
    return mapThroughSkew (skewPoints, p, positionOf, fractionOf);
}

float Parameter::normaliseLinear (double x) const
{
    if (std::isnan (x))
        x = minimum;

    x = clampTo (x, minimum, maximum);

    const double span = maximum - minimum;
    double f = span > 0.0 ? (x - minimum) / span : 0.0;

    if (! std::isfinite (f))
        f = 0.0;

    if ((flags & ParameterFlags::inverted) != 0)
        f = 1.0 - f;

    return (float) fractionToPosition (f);
}

double Parameter::denormaliseLinear (float position) const
{
    if (std::isnan (position))
        return minimum;

    double f = positionToFraction (position);

    if ((flags & ParameterFlags::inverted) != 0)
        f = 1.0 - f;

    if (f <= 0.0)
        return minimum;

    if (f >= 1.0)
        return maximum;

    return minimum + f * (maximum - minimum);
}

float Parameter::normalise (double x) const        { return normaliseLinear (x); }
double Parameter::denormalise (float position) const { return denormaliseLinear (position); }

//==============================================================================
float Parameter::getValueNormalised() const
{
    float low, high;
    getNormalisedRange (low, high);

    float position = normalised.load();

    if (std::isnan (position))
        position = normalise (minimum);

    if (position < low)
        position = low;
    if (position > high)
        position = high;

    return position;
}

void Parameter::getNormalisedRange (float& low, float& high) const
{
    low = normalise (currentMinimum);
    high = normalise (currentMaximum);

    if ((flags & ParameterFlags::inverted) != 0)
        std::swap (low, high);
}

void Parameter::setValueNormalised (float position, bool force, int changeMask)
{
    const double x = denormalise (position);

    if (std::isnan (position))
        position = normalise (x);

    if (! force)
    {
        if (position == normalised.load() && x == value.load())
            return;

        // a move inside the same step is stored without telling anyone
        if (getNumSteps() != 0 && std::floor (x + 0.5) == std::floor (getValue() + 0.5))
            changeMask = 0;
    }

    // values first, then their bits: whoever sees a bit sees the new value
    normalised.store (position);
    value.store (x);

    if (changeMask != 0)
        changeBits.fetch_or ((uint32_t) changeMask);
}

float Parameter::getNormalisedInterval (bool currentRange) const
{
    const double scale = std::pow (10.0, decimals);

    if (! currentRange)
        return (float) (1.0 / niceDivisionCount (scale * (maximum - minimum), minimum, maximum, 90.0));

    const double width = currentMaximum - currentMinimum;
    const double fullWidth = maximum - minimum;
    const double interval = 1.0 / niceDivisionCount (scale * width, currentMinimum, currentMaximum, 90.0);
    return (float) (fullWidth != 0.0 ? interval * width / fullWidth : interval);
}

double Parameter::roundToDecimals (double x, int n) const
{
    if ((flags & ParameterFlags::noRounding) != 0)
        return x;

    const double scale = std::pow (10.0, n);
    const double scaled = scale * x;

    // beyond 2^52 every double is already whole at this precision
    if (! std::isfinite (scaled) || std::abs (scaled) >= 4503599627370496.0 || scale == 0.0)
        return x;

    return std::floor (scaled + 0.5) / scale;
}

double Parameter::roundForDisplay (double x) const { return roundToDecimals (x, decimals); }

int Parameter::getNumSteps() const { return 0; }

void Parameter::setBounds (double min, double max)
{
    minimum = min;
    maximum = max;
    currentMinimum = min;
    currentMaximum = max;
}

void Parameter::setRange (double min, double max, double newDefault, int newDecimals, bool keepValue)
{
    if (min == minimum && max == maximum && newDefault == factoryDefault && newDecimals == decimals)
        return;

    if (keepValue)
    {
        setBounds (min, max);
        decimals = newDecimals;
        normalised.store (normalise (getValue()));
    }
    else
    {
        const float oldPosition = getValueNormalised();
        setBounds (min, max);
        decimals = newDecimals;
        value.store (denormalise (oldPosition));
        normalised.store (oldPosition);
    }

    if (std::isnan (newDefault))
        newDefault = minimum;

    defaultValue.store (newDefault);
    factoryDefault = newDefault;
    changeBits.fetch_or ((uint32_t) ParameterChangeBits::allValueBits);
}

void Parameter::setCurrentRange (double min, double max, double newFactoryDefault, int newDecimals)
{
    const double oldValue = getValue();
    const float oldPosition = getValueNormalised();

    decimals = newDecimals;
    factoryDefault = std::isnan (newFactoryDefault) ? minimum : newFactoryDefault;
    currentMaximum = std::min (maximum, max);
    currentMinimum = std::max (minimum, min);

    if (getValue() != oldValue || getValueNormalised() != oldPosition)
        changeBits.fetch_or ((uint32_t) ParameterChangeBits::allValueBits);
}

//==============================================================================
void Parameter::setValue (double x, bool force)
{
    if (std::isnan (x))
        x = minimum;

    const float position = normalise (x);

    if (! force && x == value.load() && position == normalised.load())
        return;

    value.store (x);
    normalised.store (position);
    changeBits.fetch_or ((uint32_t) ParameterChangeBits::allValueBits);
}

double Parameter::getProcessingValue() const { return roundForDisplay (getValue()); }

int Parameter::getValueAsInt() const { return NumberText::roundHalfUpToInt (getValue()); }

bool Parameter::getBoolValue() const { return getValue() >= 0.5; }

double Parameter::getValue() const
{
    const double x = value.load();

    if (std::isnan (x))
        return minimum;

    return clampTo (x, currentMinimum, currentMaximum);
}

bool Parameter::isMinimum (double x) const { return x <= minimum; }
bool Parameter::isAtMinimum() const        { return getValue() <= minimum; }
bool Parameter::isMaximum (double x) const { return x >= maximum; }
bool Parameter::isAtMaximum() const        { return getValue() >= maximum; }
double Parameter::getMinimum() const       { return minimum; }
double Parameter::getMaximum() const       { return maximum; }
double Parameter::getDefaultValue() const  { return defaultValue.load(); }

void Parameter::setDefaultValueNormalised (float position)
{
    setDefaultValue (denormalise (position));
}

void Parameter::setDefaultValue (double x)
{
    if (std::isnan (x))
        x = minimum;

    if (x != defaultValue.load())
    {
        defaultValue.store (x);
        changeBits.fetch_or ((uint32_t) ParameterChangeBits::defaultChanged);
    }
}

int Parameter::getMinimumAsInt() const      { return NumberText::roundHalfUpToInt (minimum); }
int Parameter::getMaximumAsInt() const      { return NumberText::roundHalfUpToInt (maximum); }
int Parameter::getDefaultValueAsInt() const { return NumberText::roundHalfUpToInt (getDefaultValue()); }

//==============================================================================
juce::String Parameter::getText() const         { return valueToText (getValue()); }
juce::String Parameter::getTextWithUnit() const { return valueToTextWithUnit (getValue()); }

bool Parameter::setValueFromText (const juce::String& text)
{
    float position = 0.0f;

    if (! textToNormalised (text, position))
        return false;

    setValueNormalised (position, true, ParameterChangeBits::allValueBits);
    return true;
}

juce::String Parameter::getTextForNormalised (float position) const
{
    return valueToText (denormalise (position));
}

juce::String Parameter::getTextWithUnitForNormalised (float position) const
{
    return valueToTextWithUnit (denormalise (position));
}

juce::String Parameter::boundTextFor (double x) const
{
    if (x <= minimum && minText.isNotEmpty())
        return minText;

    if (x >= maximum && maxText.isNotEmpty())
        return maxText;

    return {};
}

bool Parameter::readBoundText (const juce::String& text, double& out) const
{
    if (minText.isNotEmpty() && text == minText) { out = minimum; return true; }
    if (maxText.isNotEmpty() && text == maxText) { out = maximum; return true; }

    return false;
}

juce::String Parameter::valueToText (double x) const
{
    if (const auto bound = boundTextFor (x); bound.isNotEmpty())
        return bound;

    if (x == midpoint && midText.isNotEmpty())
        return midText;

    if (decimals != 0)
        return NumberText::formatFixed (roundForDisplay (x), decimals);

    return NumberText::formatRounded (x);
}

juce::String Parameter::valueToTextWithUnit (double x) const
{
    const juce::String text = valueToDisplayText (x);

    if (unit.isEmpty() || isAtBoundWithText (x))
        return text;

    return text + " " + getUnit();
}

bool Parameter::textToValue (const juce::String& text, double& out) const
{
    out = getValue();

    double number = 0.0;

    if (NumberText::readNumberPrefix (text.replaceCharacter (',', '.'), number))
    {
        out = number;
        return true;
    }

    if (readBoundText (text, out))
        return true;

    if (midText.isNotEmpty() && text == midText) { out = midpoint; return true; }

    return false;
}

bool Parameter::textToValueLenient (const juce::String& text, double& out) const
{
    return textToValue (text, out);
}

juce::String Parameter::valueToDisplayText (double x) const
{
    return valueToText (x);
}

bool Parameter::displayTextToValue (const juce::String& text, double& out) const
{
    return textToValue (text, out);
}

bool Parameter::displayTextToNormalised (const juce::String& text, float& out) const
{
    double x = 0.0;

    if (! displayTextToValue (text, x))
        return false;

    out = normalise (x);
    return true;
}

bool Parameter::textToNormalised (const juce::String& text, float& out) const
{
    double x = 0.0;

    if (! textToValue (text, x))
        return false;

    out = normalise (x);
    return true;
}

bool Parameter::textToNormalisedLenient (const juce::String& text, float& out) const
{
    double x = 0.0;

    if (! textToValueLenient (text, x))
        return false;

    out = normalise (x);
    return true;
}

//==============================================================================
bool Parameter::hasChangeFlags (int mask) const
{
    return (changeBits.load() & (uint32_t) mask) != 0;
}

bool Parameter::testAndClearChangeFlags (int mask)
{
    // one atomic step: a bit raised meanwhile by another thread is either seen
    // and cleared here or stays set for the next test
    const uint32_t before = changeBits.fetch_and (~(uint32_t) mask);
    return (before & (uint32_t) mask) != 0;
}

void Parameter::addChangeFlags (int mask)
{
    changeBits.fetch_or ((uint32_t) mask);
}

//==============================================================================
bool Parameter::setSnapValues (const juce::String& definition)
{
    if (buildSnapValues (definition))
        return true;

    setDefaultSnapValues();
    return false;
}

bool Parameter::buildSnapValues (const juce::String& definition)
{
    snapValues.clearQuick();

    const auto add = [this] (double v)
    {
        if (snapValues.size() >= maxSnapValues)
            return false;

        snapValues.add (v);
        return true;
    };

    if (definition.startsWithChar (':'))
    {
        const juce::StringArray tokens = splitQuoted (definition.substring (1), ":");

        double low = currentMinimum, high = currentMaximum;
        double parsed = 0.0;

        if (tokens.size() > 0 && tokens[0].isNotEmpty() && textToValue (tokens[0], parsed))
            low = parsed;

        if (tokens.size() > 1 && tokens[1].isNotEmpty() && textToValue (tokens[1], parsed))
            high = parsed;

        const juce::String stepToken = tokens.size() > 2 ? tokens[2].trim() : juce::String();
        double step = 1.0;
        bool linear = hasLinearSteps();

        if (stepToken.endsWithChar ('S'))
        {
            long long count = 0;

            if (! NumberText::readIntegerPrefix (stepToken, count) || count == 0)
                count = 10;

            if (count < 1 || count > maxSnapValues)
                return false;

            const float lowPosition = normalise (low);
            const float highPosition = normalise (high);
            const float increment = (highPosition - lowPosition) / (float) count;

            if (highPosition < lowPosition)
                return true;

            for (float p = lowPosition; p <= highPosition;)
            {
                if (! add (denormalise (p)))
                    break;

                const float next = p + increment;

                if (! (next > p))
                    break;

                p = next;
            }

            return true;
        }

        if (stepToken.isNotEmpty())
        {
            if (stepToken.endsWithChar ('L'))
                linear = true;

            double number = 0.0;

            if (! NumberText::readNumberPrefix (stepToken.replaceCharacter (',', '.'), number))
                number = 0.0;

            if (number < 0.0)
                return false;

            step = number == 0.0 ? 1.0 : number;
        }

        if (linear)
        {
            for (double v = low; v <= high;)
            {
                if (! add (v))
                    break;

                const double next = v + step;

                if (! (next > v))
                    break;

                v = next;
            }

            return true;
        }

        const float lowPosition = normalise (low);
        const float highPosition = normalise (high);
        const float delta = normalise (low + step) - lowPosition;
        float previous = 0.0f;

        for (int k = 0; k < maxSnapValues; ++k)
        {
            const float p = lowPosition + (float) k * delta;

            if (p > highPosition || (k > 0 && ! (p > previous)))
                break;

            add (denormalise (p));
            previous = p;
        }

        return true;
    }

    // comma list
    const juce::StringArray tokens = splitQuoted (definition, ",");

    for (int i = 0; i < tokens.size(); ++i)
    {
        double v = 0.0;

        if (! textToValue (tokens[i], v))
            continue;

        if (i == 0 && v != getMinimum())
            add (getMinimum());

        if (! add (v))
            break;
    }

    const double last = snapValues.isEmpty() ? 0.0 : snapValues.getLast();

    if (last != getMaximum())
        add (getMaximum());

    return true;
}

juce::String Parameter::getSnapValuesText() const
{
    juce::StringArray texts;

    for (double v : snapValues)
        texts.add (valueToText (v));

    return texts.joinIntoString (",");
}

void Parameter::setDefaultSnapValues()
{
    const double n = niceDivisionCount (std::pow (10.0, decimals) * (maximum - minimum), minimum, maximum, 15.0);
    const double increment = 1.0 / n;

    juce::StringArray texts;

    // n is at most about twice the limit, so this ends after a few dozen steps;
    // the counter only guards against a degenerate increment
    double position = 0.0;

    for (int k = 0; position <= 1.0 && k <= maxSnapValues; ++k)
    {
        texts.add (getTextForNormalised ((float) position));

        const double next = position + increment;

        if (! (next > position))
            break;

        position = next;
    }

    // a comma list is always accepted, so this never falls back here again
    setSnapValues (texts.joinIntoString (","));
}

bool Parameter::hasLinearSteps() const { return true; }

//==============================================================================
float Parameter::snapNormalised (float p) const
{
    float best = 0.0f;
    float bestDistance = std::abs (p);

    for (double s : snapValues)
    {
        const float position = normalise (s);
        const float distance = std::abs (position - p);

        if (distance < bestDistance)
        {
            best = position;
            bestDistance = distance;
        }
    }

    if (bestDistance > std::abs (1.0f - p))
        return 1.0f;

    return best;
}

int Parameter::getSnapIndex (float p) const
{
    if (snapValues.isEmpty())
        return -1;

    const float q = snapNormalised (p);

    for (int i = 0; i < snapValues.size(); ++i)
        if (normalise (snapValues[i]) == q)
            return i;

    return p < 0.5f ? 0 : snapValues.size() - 1;
}
