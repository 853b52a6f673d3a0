#include "farming/cSpecTanboManure.h"

#include <algorithm>

#include "state/cSpecDate.h"
#include "state/sSpec.h"

int32_t cSpecTanboManure::getSustainHours() const {
    return std::clamp(ManuringParameter.mSustain + kSustainBase, kMinSustainHours, kMaxSustainHours);
}

bool cSpecTanboManure::isManuring() const {
    if (ManuringBegin.mYear == 0) return false;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return false;
    return date->getGameHours() - ManuringBegin.getGameHours() <= static_cast<double>(getSustainHours());
}
