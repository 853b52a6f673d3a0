#include "widget/sHud.h"

namespace Vx {

void sHud::applyGroupHook() {
    for (auto& list : mLists) {
        for (auto& group : list) {
            group->mHookValue = 0;
            if (mGroupHook) group->mHookValue = mGroupHook(group->getId());
        }
    }
}

cHudGroup* sHud::createGroup(uint32_t list) {
    if (list >= kListCount) return nullptr;
    mLists[list].push_back(std::make_unique<cHudGroup>(++mGroupIdCounter));
    return mLists[list].back().get();
}

cHudGroup* sHud::findGroup(int32_t id) const {
    if (id == 0) return mLists[0].empty() ? nullptr : mLists[0].front().get();
    cScopedLock lock(this);
    for (const auto& list : mLists) {
        for (const auto& group : list) {
            if (group->getId() == id) return group.get();
        }
    }
    return nullptr;
}

void sHud::refreshAll(uint8_t /*code*/) {
    cScopedLock lock(this);
}

}  // namespace Vx
