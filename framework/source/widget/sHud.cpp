#include "widget/sHud.h"

#include <algorithm>

namespace Vx {

cHudGroup::cHudGroup(int32_t id) : mId(id) {
    mColor.setValue(Color(0xFFFFFFFFu));
    mAlpha.setValue(1.0f);
}

void cHudGroup::addWidget(tHudBase* widget) {
    std::lock_guard lock(mWidgetMutex);
    mWidgets.push_back(widget);
}

void cHudGroup::removeWidget(tHudBase* widget) {
    std::lock_guard lock(mWidgetMutex);
    mWidgets.erase(std::remove(mWidgets.begin(), mWidgets.end(), widget), mWidgets.end());
}

std::vector<tHudBase*> cHudGroup::copyWidgets() const {
    std::lock_guard lock(mWidgetMutex);
    return mWidgets;
}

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
    mLists[list].push_back(std::make_unique<cHudGroup>(static_cast<int32_t>(nextId())));
    return mLists[list].back().get();
}

void sHud::refreshAll(uint8_t /*code*/) {
    cScopedLock lock(this);
}

}  // namespace Vx
