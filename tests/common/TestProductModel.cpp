#include "tests/common/TestProductModel.h"

#include "plugin/KvlHalyardAudioProcessor.h"

namespace TestProductModel
{
std::unique_ptr<ParamManager> makeManager()
{
    return KvlHalyardAudioProcessor::createParamManager();
}
} // namespace TestProductModel
