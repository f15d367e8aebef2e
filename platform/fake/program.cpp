/*
 * Gives the program's own path as the shared world holds it.
 */
#include "platform/program.h"

#include "platform/fake/fake_world.h"

namespace platform {

std::wstring OwnProgramPath()
{
    return fake::TheWorld().ownProgramPath;
}

}  // namespace platform
