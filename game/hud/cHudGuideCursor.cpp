/*
 * Ties a guide cursor to a HUD group through the group's user object slot and its close hook.
 * createFor fills the slot and installs a hook that frees the cursor, so nothing else may delete
 * it. Constructor and destructor keep a shared, locked set of addresses, which fromGroup consults
 * before it hands out the slot's pointer as a cursor.
 */
#include "hud/cHudGuideCursor.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "flow/sAction.h"
#include "widget/cHudGroup.h"

namespace {

// The cursors alive now: a group's user object is taken for a cursor only when it is one.
struct LIVE_CURSORS_T {
    std::mutex mLock;
    std::unordered_set<const cHudGuideCursor*> mCursors;
};

LIVE_CURSORS_T& liveCursors() {
    static auto* cursors = new LIVE_CURSORS_T;
    return *cursors;
}

}  // namespace

cHudGuideCursor::cHudGuideCursor(int32_t groupId) : mGroupId(groupId) {
    LIVE_CURSORS_T& live = liveCursors();
    std::lock_guard lock(live.mLock);
    live.mCursors.insert(this);
}

cHudGuideCursor::~cHudGuideCursor() {
    LIVE_CURSORS_T& live = liveCursors();
    std::lock_guard lock(live.mLock);
    live.mCursors.erase(this);
}

uint8_t cHudGuideCursor::getState() {
    uint8_t state = 0;
    if (const sAction* action = sAction::getAction(); action && (action->mDemo.mFlags & 1u)) state = 1;
    if (const sCharacter* characters = sCharacter::get()) {
        const auto* player = dynamic_cast<const tPlayer*>(characters->getPlayer());
        if (player && player->mAct != 0) state = 1;
    }
    // The callback can raise the state but not lower it: 1 with an answer of 0 stays 1. While it
    // runs, wasAsked() still tells of earlier calls only.
    if (mCallback) state = std::max(state, mCallback(*this));
    mbAsked = true;
    return state;
}

cHudGuideCursor* cHudGuideCursor::fromGroup(const Vx::cHudGroup& group) {
    auto* cursor = static_cast<cHudGuideCursor*>(group.getGuideCursor());
    if (!cursor) return nullptr;
    LIVE_CURSORS_T& live = liveCursors();
    std::lock_guard lock(live.mLock);
    return live.mCursors.contains(cursor) ? cursor : nullptr;
}

cHudGuideCursor* cHudGuideCursor::createFor(Vx::cHudGroup& group) {
    if (cHudGuideCursor* cursor = fromGroup(group)) return cursor;
    auto* cursor = new cHudGuideCursor(group.getId());
    group.setGuideCursor(cursor);
    // The earlier hook runs first, while the cursor still exists, and the slot is cleared only if
    // this cursor is still in it.
    group.setCallback([cursor, previous = std::move(group.mCloseHook)](Vx::cHudGroup* closing) {
        if (previous) previous(closing);
        if (closing->getGuideCursor() == cursor) closing->setGuideCursor(nullptr);
        delete cursor;
    });
    return cursor;
}
