#include "debug/cDebugMenu.h"

namespace Vx {

cDebugMenuItem& cDebugMenu::addItem(int32_t kind) {
    mItems.push_back(std::make_unique<cDebugMenuItem>(kind));
    return *mItems.back();
}

cDebugMenuItem* cDebugMenu::getCursorItem() const {
    const int64_t index = int64_t{mScroll} + mRow;
    if (index < 0) return nullptr;
    return getItem(static_cast<size_t>(index));
}

}  // namespace Vx
