#include "stage/iBgComponent.h"

#include <cmath>

void cBgComDayIlluminate::start() {
    // The rows named "LightLevel<n>" of the scene's main parameter table, by n; no table yet.
    mLevelRows.clear();
}

void cBgComDayIlluminate::update() {
    if (mLevelRows.empty()) return;
}

bool cBgComDayIlluminate::isLit() const {
    return std::fabs(mLife) >= kMinLife;
}
