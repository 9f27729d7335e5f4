// The Windows tests' entry point: GoogleTest, or a child mode that a test starts.
#include <gtest/gtest.h>

#include "windows_support.hpp"

int main(int argc, char** argv) {
    if (const auto code = brivelta::windows_test::run_child_mode(argc, argv)) return *code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
