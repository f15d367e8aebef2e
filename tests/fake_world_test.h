#pragma once

#include <gtest/gtest.h>

#include "platform/fake/fake_world.h"

// The fixture of every unit test over the fakes: each test starts in a fresh world.
class FakeWorldTest : public testing::Test {
protected:
    void SetUp() override { platform::fake::ResetWorld(); }

    static platform::fake::World& World() { return platform::fake::TheWorld(); }
};
