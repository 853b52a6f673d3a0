/*
 * Sorts the listed HUD groups and gives their widgets priority offsets, so that each group gets
 * its own step in the order. It looks the groups up, copies their widget lists, drops missing or
 * empty groups, sorts indices by the chosen mode and walks them to hand out offsets. Lookups,
 * lists and the order are kept between calls; mGroupIds, mFoundIds and mFound run in parallel and
 * must be changed together.
 */
#include "widget/cHudPrioritySort.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "widget/HudGroupLife.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

void cHudPrioritySort::apply() {
    const sHud* hud = sHud::get();
    if (!hud) return;
    const uint32_t life = hudGroupLife::generation();
    // The cached group pointers hold only while the ids, the group life generation and the HUD are
    // unchanged; otherwise all are looked up again.
    if (mFoundIds != mGroupIds || mFoundLife != life || mpFoundHud != hud) {
        mFoundIds = mGroupIds;
        mFoundLife = life;
        mpFoundHud = hud;
        mFound.assign(mGroupIds.size(), FOUND_T());
        mOrder.clear();
        for (size_t i = 0; i < mGroupIds.size(); ++i) mFound[i].mpGroup = hud->findGroup(mGroupIds[i]);
    }
    // Groups that are gone or empty leave the list.
    size_t kept = 0;
    for (size_t i = 0; i < mGroupIds.size(); ++i) {
        FOUND_T& found = mFound[i];
        if (cHudGroup* group = found.mpGroup) {
            const uint32_t generation = group->getWidgetGeneration();
            if (!found.mbWidgets || found.mWidgetGeneration != generation) {
                std::lock_guard lock(group->getWidgetMutex());
                found.mbWidgets = true;
                // Read again under the lock, so the stored number belongs to the list copied next;
                // the first read only decides whether to lock.
                found.mWidgetGeneration = group->getWidgetGeneration();
                found.mWidgets = group->getWidgets();
            }
        }
        if (!found.mpGroup || found.mWidgets.empty()) continue;
        if (kept != i) {
            mGroupIds[kept] = mGroupIds[i];
            // Compacted along with mGroupIds, or the next call would see a difference and look
            // everything up again.
            mFoundIds[kept] = mFoundIds[i];
            mFound[kept] = std::move(found);
        }
        ++kept;
    }
    // The order holds positions in mFound, which have just shifted, so it is rebuilt from 0.
    if (kept != mFound.size()) mOrder.clear();
    mGroupIds.resize(kept);
    mFoundIds.resize(kept);
    mFound.resize(kept);
    if (mFound.empty()) return;

    const size_t n = mFound.size();
    if (mOrder.size() != n) {
        mOrder.resize(n);
        std::iota(mOrder.begin(), mOrder.end(), 0u);
    }
    if (mMode == MODE_DEPTH || mMode == MODE_DISTANCE) {
        // Without a camera every distance counts as 0.
        const sCamera* cameras = sCamera::get();
        // The first group's first widget picks the camera for all groups.
        const tCamera* camera = mMode == MODE_DISTANCE && cameras
                                    ? cameras->findCamera(mFound.front().mWidgets.front()->mCameraFlag)
                                    : nullptr;
        mKeys.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 position = mFound[i].mWidgets.front()->getWorldMatrix().getTranslation();
            float key = 0.0f;
            if (mMode == MODE_DEPTH) {
                key = position.z;
            } else {
                // Vec3::length, in line: it runs for every group each frame.
                key = camera ? std::sqrt(Vec3::lengthSq(position - camera->mPosition)) : 0.0f;
            }
            // A position read as NaN would leave the sort without an order to keep.
            mKeys[i] = std::isnan(key) ? 0.0f : key;
        }
        // Insertion from last frame's order: next to nothing to do while the plates keep theirs.
        const auto before = [this](uint32_t a, uint32_t b) {
            // Equal keys fall back to the index, so ties do not swap between frames.
            return mKeys[a] < mKeys[b] || (mKeys[a] == mKeys[b] && a < b);
        };
        for (size_t i = 1; i < n; ++i) {
            const uint32_t index = mOrder[i];
            size_t j = i;
            for (; j > 0 && before(index, mOrder[j - 1]); --j) mOrder[j] = mOrder[j - 1];
            mOrder[j] = index;
        }
    } else {
        // Modes other than the two above and oldest first sort newest first.
        const bool newest = mMode != MODE_OLDEST_FIRST;
        std::iota(mOrder.begin(), mOrder.end(), 0u);
        std::sort(mOrder.begin(), mOrder.end(), [this, newest](uint32_t a, uint32_t b) {
            const uint32_t fa = mFound[a].mWidgets.front()->getCreationFrame();
            const uint32_t fb = mFound[b].mWidgets.front()->getCreationFrame();
            return newest ? fa > fb : fa < fb;
        });
    }

    uint16_t sum = 0;
    for (const uint32_t index : mOrder) {
        const std::vector<tHudBase*>& widgets = mFound[index].mWidgets;
        const int32_t base = widgets.front()->DrawPriority;
        int32_t extent = 0;
        for (tHudBase* widget : widgets) {
            widget->mPriorityOffset = sum;
            extent = std::max(extent, static_cast<int32_t>(widget->DrawPriority) - base);
        }
        // Priorities 10, 12 and 11 give an extent of 2, so the next group's offset is 3 higher.
        sum = static_cast<uint16_t>(sum + extent + 1);
    }
}

}  // namespace Vx
