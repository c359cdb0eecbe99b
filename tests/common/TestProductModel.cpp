#include "tests/common/TestProductModel.h"

#include "dsp/KvlHalyardAudioProcessor.h"

namespace TestProductModel
{
std::unique_ptr<ParamManager> makeManager()
{
    return std::unique_ptr<ParamManager> (KvlHalyardAudioProcessor::createParamManager());
}
} // namespace TestProductModel
