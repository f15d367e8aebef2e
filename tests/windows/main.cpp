#include <gtest/gtest.h>

#include "tests/windows/throwaway_prefix.h"
#include "tests/windows/wine.h"

int wmain(int argc, wchar_t** argv)
{
    if (!windows_tests::InThrowawayPrefix() || !windows_tests::StartTheDesktop()) {
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
