#include "tests/common/TestProductModel.h"

#include "plugin/KvlHalyardAudioProcessor.h"

namespace TestProductModel
{
std::unique_ptr<ParamManager> makeManager()
{
    return std::unique_ptr<ParamManager> (KvlHalyardAudioProcessor::createParamManager());
}
} // namespace TestProductModel
