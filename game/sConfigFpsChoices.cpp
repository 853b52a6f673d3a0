/*
 * Builds the ascending list of frame-rate choices from mRefreshRate: a rate of 75 gives 30, 60 and
 * 75, and 0 gives 30 and 60.
 */
#include <algorithm>

#include "sConfig.h"

std::vector<uint16_t> sConfig::makeFpsChoices() const {
    const int32_t monitor = mRefreshRate > 0 ? std::min(mRefreshRate, int32_t{0xFFFF}) : 60;
    std::vector<uint16_t> choices{30};
    for (int32_t rate = 60; rate < monitor; rate += 60) choices.push_back(static_cast<uint16_t>(rate));
    choices.push_back(static_cast<uint16_t>(monitor));
    std::sort(choices.begin(), choices.end());
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    return choices;
}
