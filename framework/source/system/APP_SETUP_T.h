#pragma once
#include <cstdint>

namespace Vx {

// The application setup record, written once at start-up before the logger exists.
struct APP_SETUP_T {
    const char* mAppName = nullptr;
    uint8_t mPlayerNum = 1;
    bool mbDevelop = false;    // development build: console, debug keys, debug menus
    bool mbNoConsole = false;  // with mbDevelop: no logger console
    bool mbToolMode = false;   // effects skip their built-in GPU buffers
};

extern APP_SETUP_T gAppSetup;

}  // namespace Vx
