#include "aax/interface/AaxParameter.h"

#include <utility>

namespace AaxInterface
{
FloatParameter::FloatParameter (std::string parameterIdentifier, std::string parameterName, float defaultNormalised,
                                LinearTaper valueTaper, NumberDisplay valueDisplay, bool isAutomatableByHost)
    : identifier (std::move (parameterIdentifier)),
      name (std::move (parameterName)),
      defaultValue (defaultNormalised),
      taper (valueTaper),
      display (valueDisplay),
      automatable (isAutomatableByHost)
{
}

void FloatParameter::addShortenedName (std::string shortName)
{
    shortenedNames.push_back (std::move (shortName));
}
} // namespace AaxInterface
