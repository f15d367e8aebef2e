/*
 * Keeps the error mode in the shared world; each guard restores the mode it found, so nested
 * guards must end in reverse order.
 */
#include "platform/program.h"

#include "platform/fake/fake_world.h"

namespace platform {

std::wstring OwnProgramPath()
{
    return fake::TheWorld().ownProgramPath;
}

NoSystemErrorBoxes::NoSystemErrorBoxes() : previousMode_(fake::TheWorld().errorMode)
{
    fake::TheWorld().errorMode = previousMode_ | kFailCriticalErrors;
}

NoSystemErrorBoxes::~NoSystemErrorBoxes()
{
    fake::TheWorld().errorMode = previousMode_;
}

}  // namespace platform
