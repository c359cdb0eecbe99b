#include "widgets/controls/ParamManagerComponent.h"

#include "core/params/ParamList.h"

void ParamManagerComponent::attach (Parameter* newParameter, int newIndex)
{
    parameter = newParameter;
    index = newIndex;
}

void ParamManagerComponent::attachParameter (const ParamList& list, int newIndex)
{
    // The list hands out its placeholder for an index it does not hold.
    attach (list.getParameter (newIndex), newIndex);
    attached = true;
}
