#pragma once
#include <cstdint>

namespace platform {

// The primary screen's desktop size and vertical refresh rate.
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;  // Hz; 0 when the display does not say
};

// False, with out untouched, when no display can be queried (no video driver, no screen).
// May be called before any window exists; it starts and stops SDL's video part itself
// when nobody else holds it.
bool getDesktopDisplayMode(DisplayMode& out);

}  // namespace platform
