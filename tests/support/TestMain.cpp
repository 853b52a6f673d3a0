#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // A dialog must never block a test run.
    setenv("YOHA_NO_DIALOGS", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
