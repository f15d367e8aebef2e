/*
 * Holds the one world the fakes share, made on first use and reset by assignment, so references to
 * it stay valid.
 */
#include "platform/fake/fake_world.h"

#include "platform/program.h"

namespace platform::fake {

World& TheWorld()
{
    static World world;
    return world;
}

void ResetWorld()
{
    TheWorld() = World();
}

void NoteLook()
{
    World& world = TheWorld();
    if ((world.errorMode & NoSystemErrorBoxes::kFailCriticalErrors) == 0) {
        ++world.looksWithSystemErrorBoxes;
    }
}

}  // namespace platform::fake
