#include <gtest/gtest.h>

#include <cstdlib>

// Sanitizer defaults of every test program; a variable in the environment still wins.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}

int main(int argc, char** argv) {
    // Tests run headless: no dialog blocks, no display or sound card is needed. Programs the
    // tests start inherit these.
    setenv("YOHA_NO_DIALOGS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
