/*
 * Turns a lamp's remaining life into a light level and blends the scene to it. start collects the
 * level rows from the main table, and update counts mLife down and switches rows when the level
 * changes. update does nothing until start has found rows.
 */
#include "stage/iBgComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "stage/tBg.h"

void cBgComDayIlluminate::start() {
    mLevelRows.clear();
    const cBgScene* scene = mpStage ? mpStage->getScene() : nullptr;
    const cBgSceneParam* main = scene ? scene->findMainParam() : nullptr;
    if (!main || !main->mpRows) return;
    std::vector<std::pair<long, const cRCBSRowEx*>> levels;
    const size_t prefix = std::strlen(kRowPrefix);
    for (const std::unique_ptr<iRCBSRow>& row : *main->mpRows) {
        if (row->getKind() != iRCBSRow::KIND_EX) continue;
        const auto* extra = static_cast<const cRCBSRowEx*>(row.get());
        if (extra->mName.compare(0, prefix, kRowPrefix) != 0) continue;
        levels.emplace_back(std::strtol(extra->mName.c_str() + prefix, nullptr, 10), extra);
    }
    // Sorting by the parsed number puts "LightLevel10" after "LightLevel2", and equal numbers keep
    // their table order.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& level : levels) mLevelRows.push_back(level.second);
}

void cBgComDayIlluminate::update() {
    if (mLevelRows.empty()) return;
    const float dt = mpStage ? mpStage->getDeltaTime() : 1.0f;
    mLife = std::max(0.0f, mLife - dt);
    const int32_t count = static_cast<int32_t>(mLevelRows.size());
    int32_t level = count - 1;
    if (std::fabs(mLifeMax) >= kMinLife) {
        // The added 0.99999 makes the cast round up. With 5 rows, a tenth of the life gives 0.4 +
        // 0.99999 = 1.39999, level 1, and half of it gives 2.99999, level 2.
        const float position = mLife / mLifeMax * static_cast<float>(count - 1) + 0.99999f;
        // NaN and values past the int range clamp like the ends.
        level = position >= static_cast<float>(count - 1)
                    ? count - 1
                    : (position > 0.0f ? static_cast<int32_t>(position) : 0);
    }
    if (level == mLevel) return;
    cBgScene* scene = mpStage ? mpStage->getScene() : nullptr;
    if (!scene || !scene->findMainParam()) return;
    // Before the first switch mLevel is 255, past the end of a shorter list, and the blend then
    // starts from hash 0.
    const uint32_t from = mLevel < mLevelRows.size() ? mLevelRows[mLevel]->mNameHash : 0;
    const uint32_t to = mLevelRows[static_cast<size_t>(level)]->mNameHash;
    const float frames = level < mLevel ? kFallFrames : kRiseFrames;
    if (scene->findMainParam()->setExRows(from, to, frames)) scene->setRefreshMode(cBgScene::REFRESH_NEXT);
    mLevel = static_cast<uint8_t>(level);
}

bool cBgComDayIlluminate::isLit() const {
    return std::fabs(mLife) >= kMinLife;
}
