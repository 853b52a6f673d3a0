#include "widget/cHudPrioritySort.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "widget/HudGroupLife.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

namespace {

struct ENTRY_T {
    cHudGroup* mpGroup;
    const tHudBase* mpFirst;
    float mKey;  // depth or distance
};

}  // namespace

void cHudPrioritySort::apply() {
    const sHud* hud = sHud::get();
    if (!hud) return;
    const uint32_t life = hudGroupLife::generation();
    if (mFoundIds != mGroupIds || mFoundLife != life || mpFoundHud != hud) {
        mFoundIds = mGroupIds;
        mFoundLife = life;
        mpFoundHud = hud;
        mFound.assign(mGroupIds.size(), FOUND_T());
        for (size_t i = 0; i < mGroupIds.size(); ++i) mFound[i].mpGroup = hud->findGroup(mGroupIds[i]);
    }
    std::vector<ENTRY_T> entries;
    entries.reserve(mGroupIds.size());
    size_t kept = 0;
    for (size_t i = 0; i < mGroupIds.size(); ++i) {
        FOUND_T& found = mFound[i];
        cHudGroup* group = found.mpGroup;
        if (group) {
            const uint32_t generation = group->getWidgetGeneration();
            if (!found.mpFirst || found.mWidgetGeneration != generation) {
                found.mpFirst = group->getHud(0);
                found.mWidgetGeneration = generation;
            }
        }
        const tHudBase* first = group ? found.mpFirst : nullptr;
        if (!first) continue;
        entries.push_back({group, first, 0.0f});
        mGroupIds[kept] = mGroupIds[i];
        mFoundIds[kept] = mFoundIds[i];
        mFound[kept] = found;
        ++kept;
    }
    mGroupIds.resize(kept);
    mFoundIds.resize(kept);
    mFound.resize(kept);
    if (entries.empty()) return;

    if (mMode == MODE_DEPTH || mMode == MODE_DISTANCE) {
        // Without a camera every distance counts as 0.
        const sCamera* cameras = sCamera::get();
        const tCamera* camera = mMode == MODE_DISTANCE && cameras
                                    ? cameras->findCamera(entries.front().mpFirst->mCameraFlag)
                                    : nullptr;
        for (ENTRY_T& e : entries) {
            const Vec3 position = e.mpFirst->getWorldMatrix().getTranslation();
            if (mMode == MODE_DEPTH) {
                e.mKey = position.z;
            } else {
                e.mKey = camera ? Vec3::length(position - camera->mPosition) : 0.0f;
            }
            // A position read as NaN would leave the sort without an order to keep.
            if (std::isnan(e.mKey)) e.mKey = 0.0f;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const ENTRY_T& a, const ENTRY_T& b) { return a.mKey < b.mKey; });
    } else {
        const bool newest = mMode != MODE_OLDEST_FIRST;
        std::sort(entries.begin(), entries.end(), [newest](const ENTRY_T& a, const ENTRY_T& b) {
            const uint32_t fa = a.mpFirst->getCreationFrame();
            const uint32_t fb = b.mpFirst->getCreationFrame();
            return newest ? fa > fb : fa < fb;
        });
    }

    uint16_t sum = 0;
    for (const ENTRY_T& e : entries) {
        std::lock_guard lock(e.mpGroup->getWidgetMutex());
        const int32_t base = e.mpFirst->DrawPriority;
        int32_t extent = 0;
        for (tHudBase* widget : e.mpGroup->getWidgets()) {
            widget->mPriorityOffset = sum;
            extent = std::max(extent, static_cast<int32_t>(widget->DrawPriority) - base);
        }
        sum = static_cast<uint16_t>(sum + extent + 1);
    }
}

}  // namespace Vx
