/*
 * Exits with 1 outside a throwaway prefix, otherwise runs the registered tests.
 */
#include <gtest/gtest.h>

#include "tests/windows/throwaway_prefix.h"

int wmain(int argc, wchar_t** argv)
{
    if (!windows_tests::InThrowawayPrefix()) {
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
