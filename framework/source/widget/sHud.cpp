/*
 * Owns the HUD groups and runs their frame: it creates them, finds them by id, ages them and
 * deletes them. The lists own the groups, while a sorted index holds plain pointers to the same
 * groups; both change together under the manager's lock. Each index change also raises a global
 * counter, which makes the groups remembered by each thread stale, so findGroup can answer
 * repeated lookups without the lock. update settles the button lock first and then walks the
 * groups, deleting empty auto-delete ones and advancing the others.
 */
#include "widget/sHud.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/Buffer.h"
#include "device/Shader.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sTimer.h"
#include "widget/HudMaskShaders.h"
#include "widget/cHudDmTop.h"
#include "widget/cHudIdIndex.h"
#include "widget/iHudCreator.h"
#include "widget/iHudGauge.h"
#include "widget/iHudTexNum.h"
#include "widget/tHudBase.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudChoice.h"
#include "widget/tHudCircle.h"
#include "widget/tHudFont.h"
#include "widget/tHudGauss.h"
#include "widget/tHudMenu.h"
#include "widget/tHudMsgBox.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"

namespace Vx {

namespace {

// A name that is not in kHudClassNames plugs nothing and gives no message, so the strings used
// below must match that table exactly.
void plugClass(const char* name, HudClassFactory factory) {
    for (size_t i = 0; i < kHudClassCount; ++i) {
        if (std::strcmp(kHudClassNames[i], name) == 0) setHudClassFactory(i, factory);
    }
}

// The framework's widget classes built so far.
void plugFrameworkClasses() {
    plugClass("Texture", []() -> tHudBase* { return new tHudTexture; });
    plugClass("TexNumI", []() -> tHudBase* { return new tHudTexNumI; });
    plugClass("Font", []() -> tHudBase* { return new tHudFont; });
    plugClass("Window", []() -> tHudBase* { return new tHudWindow; });
    plugClass("ScrollBar", []() -> tHudBase* { return new tHudScrollBar; });
    plugClass("Circle", []() -> tHudBase* { return new tHudCircle; });
    plugClass("CapBar", []() -> tHudBase* { return new tHudCapBar; });
    plugClass("GaugeRect", []() -> tHudBase* { return new tHudGaugeRect; });
    plugClass("Menu", []() -> tHudBase* { return new tHudMenu; });
    plugClass("MsgBox", []() -> tHudBase* { return new tHudMsgBox; });
    plugClass("Choice", []() -> tHudBase* { return new tHudChoice; });
    plugClass("VScroll", []() -> tHudBase* { return new tHudVScroll; });
    plugClass("RadarChart", []() -> tHudBase* { return new tHudRadarChart; });
    plugClass("Gauss", []() -> tHudBase* { return new tHudGauss; });
}

// Raised by every change of any manager's group index, a manager's end included: a group found
// while it stood at a value is still listed while it stands there.
std::atomic<uint64_t> gGroupIndexChanges{0};

// Groups this thread found lately (HUD scripts name the same few groups command after
// command), answered without the manager's lock while no index changed.
struct FOUND_GROUP_T {
    // The manager is part of the key, since the slots belong to the thread and not to one manager.
    // Null in a fresh slot, which therefore matches no lookup.
    const sHud* mpHud = nullptr;
    // The value of gGroupIndexChanges when the group was found; the pointer may be used only while
    // the counter still has it.
    uint64_t mChanges = 0;
    int32_t mId = 0;
    cHudGroup* mpGroup = nullptr;
};
// A group's slot is its id modulo 8, so ids 3 and 11 share slot 3 and the later lookup replaces
// the earlier one.
constexpr uint32_t kFoundGroupSlots = 8;
thread_local std::array<FOUND_GROUP_T, kFoundGroupSlots> tFoundGroups;

}  // namespace

sHud::sHud() {
    plugFrameworkClasses();
    for (auto& list : mLists) {
        auto group = std::make_unique<cHudGroup>(static_cast<int32_t>(nextId()));
        // Keeps update from deleting this default group while it is empty; clearList and
        // findGroup(0) rely on each list's first group being there.
        group->mAutoDelete = 0;
        indexGroup(group.get());
        list.push_back(std::move(group));
    }
    // Without a context yet (tests, tools) the device makes them at their first use.
    mMaskShaders = hudMaskShaders::createAll();
    mMaskBuffer = Zarnik::createConstantBuffer(hudMaskShaders::kParameterBytes);
    tHudWindow::createIndexBuffers();
    mHeldButtons = [] {
        sPad* pad = sPad::get();
        // Without a pad no button counts as held, so updateButtonLock drops the lock on the first
        // frame without a request.
        return pad ? pad->getMerged().mData : 0u;
    };
    if (gAppSetup.mbDevelop) {
        // The HUD tree: the top page opens the others; cancel there closes the tree.
        mpDebugRoot = std::make_unique<cDebugMenuRoot>();
        auto top = std::make_unique<cHudDmTop>(mpDebugRoot.get());
        top->onOpen();
        mpDebugRoot->addPage(std::move(top));
        mpDebugRoot->mbCloseWithLastPage = 1;
        mpDebugRoot->setActive(false);
        // The menu manager gets a plain pointer and ownership stays here, which is why the
        // destructor removes the root before freeing it.
        if (sDebugMenu* menu = sDebugMenu::get()) menu->addRoot(mpDebugRoot.get());
    }
}

sHud::~sHud() {
    if (mpDebugRoot) {
        if (sDebugMenu* menu = sDebugMenu::get()) menu->removeRoot(mpDebugRoot.get());
        mpDebugRoot.reset();
    }
    mGroupIndex.clear();
    // Raised before the groups are destroyed, so that lookups remembered by any thread stop
    // matching.
    gGroupIndexChanges.fetch_add(1, std::memory_order_acq_rel);
    for (auto& list : mLists) list.clear();
    mPresets.clear();
    mTextureHandles.clear();
    mGroupHook = nullptr;
    mFlagHook = nullptr;
    mCreatorHook = nullptr;
    mRefreshHook = nullptr;
    for (auto& shader : mMaskShaders) shader.reset();
    mMaskBuffer.reset();
    tHudWindow::releaseIndexBuffers();
}

const Zarnik::CShader* sHud::getMaskShader(uint32_t kind) const {
    return kind < mMaskShaders.size() ? mMaskShaders[kind].get() : nullptr;
}

void sHud::setMaskParameters(const Matrix& camera, float rx, float ry) {
    // Sixteen matrix floats and a row of four, padded with zeros, make the 80 bytes of the
    // parameter buffer.
    const float rows[hudMaskShaders::kParameterBytes / sizeof(float)] = {
        camera.r0.x, camera.r0.y, camera.r0.z, camera.r0.w,  //
        camera.r1.x, camera.r1.y, camera.r1.z, camera.r1.w,  //
        camera.r2.x, camera.r2.y, camera.r2.z, camera.r2.w,  //
        camera.r3.x, camera.r3.y, camera.r3.z, camera.r3.w,  //
        rx,          ry,          0.0f,        0.0f,
    };
    std::memcpy(mMaskBuffer->mapVsPs(0), rows, sizeof(rows));
    mMaskBuffer->unmap();
}

void sHud::applyGroupHook() {
    cScopedLock lock(this);
    for (auto& list : mLists) {
        for (auto& group : list) {
            group->mHookValue = 0;
            // The hook runs inside the walk with the lock held, so it must not create or clear
            // groups: that would change the list being iterated.
            if (mGroupHook) group->mHookValue = mGroupHook(group->getId());
        }
    }
}

cHudGroup* cHudGroupRef::get() const {
    const sHud* hud = sHud::get();
    // Id 0 is refused here because findGroup(0) would return the default group, and an empty
    // reference must not lead to it.
    return hud && mId != 0 ? hud->findGroup(mId) : nullptr;
}

cHudGroupRef sHud::createGroup(uint32_t list, const char* path) {
    if (list >= kListCount) return cHudGroupRef();
    cScopedLock lock(this);
    mLists[list].push_back(std::make_unique<cHudGroup>(static_cast<int32_t>(nextId())));
    cHudGroup* group = mLists[list].back().get();
    // The group is listed and indexed before its layout loads, so its id is already known to the
    // manager during the load.
    indexGroup(group);
    if (path && *path) group->loadJson(path);
    return cHudGroupRef(group->getId());
}


cHudGroup* sHud::findGroup(int32_t id) const {
    if (id == 0) return mLists[0].empty() ? nullptr : mLists[0].front().get();
    // The cast to unsigned keeps the slot within 0 to 7 even for a negative id.
    FOUND_GROUP_T& found = tFoundGroups[static_cast<uint32_t>(id) % kFoundGroupSlots];
    // The acquire load pairs with the release in each counter change. If a group was found at
    // count 12 and any group is then added or removed, the count becomes 13 and the search below
    // runs again.
    if (found.mpHud == this && found.mId == id && found.mChanges == gGroupIndexChanges.load(std::memory_order_acquire))
        return found.mpGroup;
    cScopedLock lock(this);
    const auto it = std::lower_bound(mGroupIndex.begin(), mGroupIndex.end(), id,
                                     [](const auto& entry, int32_t key) { return entry.first < key; });
    // A miss is not remembered, so looking up a deleted group takes the lock each time.
    if (it == mGroupIndex.end() || it->first != id) return nullptr;
    // Read under the lock: this index cannot have changed since the search.
    found = {this, gGroupIndexChanges.load(std::memory_order_acquire), id, it->second};
    return it->second;
}

void sHud::indexGroup(cHudGroup* group) {
    // Ids only grow, so a new group almost always goes at the end.
    const int32_t id = group->getId();
    const auto it = std::lower_bound(mGroupIndex.begin(), mGroupIndex.end(), id,
                                     [](const auto& entry, int32_t key) { return entry.first < key; });
    // Inserting at the lower bound keeps the index sorted, which the binary searches need.
    mGroupIndex.insert(it, {id, group});
    gGroupIndexChanges.fetch_add(1, std::memory_order_acq_rel);
}

// Call this before the group is deleted, because the index holds plain pointers. An id that is not
// listed changes nothing and leaves the counter alone.
void sHud::unindexGroup(int32_t id) {
    const auto it = std::lower_bound(mGroupIndex.begin(), mGroupIndex.end(), id,
                                     [](const auto& entry, int32_t key) { return entry.first < key; });
    if (it != mGroupIndex.end() && it->first == id) {
        mGroupIndex.erase(it);
        gGroupIndexChanges.fetch_add(1, std::memory_order_acq_rel);
    }
}

tHudBase* sHud::findHudByHash(uint32_t id) const {
    // Ids are unique, so the index names the same widget a walk of every group would find.
    return cHudIdIndex::find(id);
}

void sHud::killTree(tHudBase* widget) {
    // Children first, depth first, from a copy: no group lock is held while a kill runs.
    if (cHudGroup* group = widget->mpGroup) {
        for (tHudBase* child : group->copyWidgets()) {
            // Only widgets of the same group are searched for children. The first test stops
            // endless recursion if a widget is its own parent.
            if (child != widget && child->getParent() == widget) killTree(child);
        }
    }
    widget->kill();
}

void sHud::killHud(uint32_t id) {
    if (tHudBase* widget = findHudByHash(id)) killTree(widget);
}

void sHud::killHudList(std::vector<uint32_t>& ids) {
    for (uint32_t id : ids) killHud(id);
    ids.clear();
}

void sHud::clearList(uint32_t list) {
    if (list >= kListCount) return;
    cScopedLock lock(this);
    auto& groups = mLists[list];
    // The first group stays and only loses its widgets, so the list keeps its default group and
    // that group's id.
    groups.front()->killAll();
    // The ids leave the index while the groups still exist, since getId reads the group.
    for (auto it = groups.begin() + 1; it != groups.end(); ++it) unindexGroup((*it)->getId());
    groups.erase(groups.begin() + 1, groups.end());
}

void sHud::refreshAll(uint8_t code) {
    cScopedLock lock(this);
    if (mRefreshHook) mRefreshHook(code);
    for (auto& list : mLists) {
        for (auto& group : list) {
            // Walks a copy, so a refresh that changes the group's widget list does not disturb the
            // loop.
            for (tHudBase* widget : group->copyWidgets()) widget->refresh(code);
        }
    }
}

const std::string& sHud::getListName(uint32_t list) const {
    static const std::string kNoName;
    return list < kListCount ? mListNames[list] : kNoName;
}

iHudPreset* sHud::getPreset(uint8_t kind, uint32_t n) const {
    cScopedLock lock(this);
    for (const auto& preset : mPresets) {
        if (preset->getKind() != kind) continue;
        // n counts down over presets of the wanted kind only. With kinds 1, 0, 1 in the list,
        // getPreset(1, 1) skips the first two and returns the third.
        if (n == 0) return preset.get();
        --n;
    }
    return nullptr;
}

void sHud::updateButtonLock(float delta) {
    mPrevLockRequest = mLockRequest;
    // The request is used up by each call, so input must set it again every frame to keep the full
    // lock.
    mLockRequest = 0;
    if (mPrevLockRequest != 0) {
        mLockedButtons = 0xFFFFFFFFu;
        mLockElapsed = 0.0f;
        return;
    }
    if (mLockedButtons == 0) {
        mLockElapsed = 0.0f;
        return;
    }
    mLockElapsed += delta;
    const sTimer* timer = sTimer::get();
    const float fps = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
    // Elapsed time is counted in frames. At a base rate of 60, bits 15 to 26 are freed after 30
    // frames and the rest after 120.
    if (mLockElapsed >= fps * 0.5f) mLockedButtons &= kEarlyUnlockMask;
    if (mLockElapsed >= fps * 2.0f) mLockedButtons = 0;
    const uint32_t held = mHeldButtons ? mHeldButtons() : 0u;
    // A button leaves the lock once it is released and does not rejoin it when pressed again. With
    // 0x5 locked and only 0x1 held, 0x1 remains, and a new press of 0x4 goes through.
    mLockedButtons &= held;
}

void sHud::update() {
    sTimer* timer = sTimer::get();
    // Without a timer, each update counts as one frame.
    const float delta = timer ? timer->getDeltaTime() : 1.0f;
    updateButtonLock(delta);

    cScopedLock lock(this);
    for (auto& list : mLists) {
        for (size_t i = 0; i < list.size();) {
            cHudGroup& group = *list[i];
            // This also catches an auto-delete group that has not received a widget since it was
            // created.
            if (group.mAutoDelete != 0 && group.getWidgetCount() == 0) {
                unindexGroup(group.getId());
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                // No increment here, because the next group has just moved into position i.
                continue;
            }
            group.mColor.update(delta);
            group.mAlpha.update(delta);
            if (group.mUpdateHook) group.mUpdateHook(&group);
            // A negative life time means no limit. From 2.5 with a delta of 1 it goes to 1.5, 0.5
            // and 0, so the widgets are killed on the third update.
            if (group.mLifeTime >= 0.0f) {
                group.mLifeTime = std::max(group.mLifeTime - delta, 0.0f);
                if (group.mLifeTime < 1e-5f) group.killAll();
            }
            // Runs after the hook and the life time, so widgets killed by either can go in this
            // same update. The emptiness test is above, so a group emptied here is deleted by the
            // next update at the earliest.
            group.removeDeadWidgets();
            // Keeps the age from before this step, so the two ages span the current frame.
            group.mPrevAge = group.mAge;
            group.mAge += delta;
            group.mUpdated = 1;
            ++i;
        }
    }
}

}  // namespace Vx
