#include "stage/cBoHook.h"

#include <limits>

cBoHook::cBoHook() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mTurnPosition = Vx::Vec3(nan, nan, nan);
}

cBoHook::~cBoHook() = default;

uint8_t cBoHook::actionKindFromName(std::string_view name) {
    if (name == "Lerp") return ACTION_LERP;
    if (name == "Hold") return ACTION_HOLD;
    if (name == "Swing") return ACTION_SWING;
    return ACTION_OTHER;
}
