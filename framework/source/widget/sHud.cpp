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

void sHud::refreshAll(uint8_t /*code*/) {
    cScopedLock lock(this);
}

}  // namespace Vx
