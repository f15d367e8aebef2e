/*
 * Keeps one world, built on first use, which a reset overwrites in place.
 */
#include "platform/fake/fake_world.h"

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

}  // namespace platform::fake
