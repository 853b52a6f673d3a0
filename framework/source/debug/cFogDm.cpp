/*
 * Shows one fog group at a time: the first line picks the group, and the group itself adds, edits
 * and draws the rest. Changing the group therefore rebuilds the whole page.
 */
#include "debug/cFogDm.h"

#include "debug/cSceneDm.h"
#include "graphics/sFog.h"

namespace Vx {

cFogGroup* cFogDm::findGroup(uint32_t index) {
    sFog* fog = sFog::get();
    if (!fog) return nullptr;
    cScopedLock lock(fog);
    return index < fog->mGroups.size() ? fog->mGroups[index].get() : nullptr;
}

int32_t cFogDm::getGroupCount() {
    sFog* fog = sFog::get();
    if (!fog) return 0;
    cScopedLock lock(fog);
    return static_cast<int32_t>(fog->mGroups.size());
}

void cFogDm::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Fog";
    mWidth = cSceneDm::kSubPageWidth;
    clearItems();
    addItem(LINE_GROUP);
    if (const cFogGroup* group = findGroup(mGroupIndex)) group->addDebugItems(*this);
}

void cFogDm::execute() {
    const cDebugMenuItem* item = getCursorItem();
    if (item && item->mKind == LINE_GROUP && mStep != 0) {
        const int32_t last = getGroupCount() - 1;
        // Going past either end wraps to the other without carrying the remainder: with four
        // groups, 3 + 2 gives 0 and 0 - 1 gives 3. With no groups last is -1 and the index ends at
        // 0.
        int32_t index = mGroupIndex + mStep;
        if (index < 0) index = last;
        if (index > last) index = 0;
        mGroupIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
        onOpen();
    }
    // Runs for the group line and for a zero step too; after a change it is the new group that is
    // called.
    if (cFogGroup* group = findGroup(mGroupIndex)) group->debugExecute(*this);
}

void cFogDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    if (item.mKind == LINE_GROUP) debug_print::format(color, "Current : %d/%d\n", mGroupIndex, getGroupCount() - 1);
    if (const cFogGroup* group = findGroup(mGroupIndex)) group->debugDrawItem(*this, item, isCursor, color);
}

}  // namespace Vx
