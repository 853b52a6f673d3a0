#include "widget/cHudDmTop.h"

#include "widget/cHudGroup.h"
#include "widget/sHud.h"

namespace Vx {

cHudDmTop::cHudDmTop(cDebugMenuRoot* root) : cDebugMenu(root, kTypeId) {
    mTitle = "Hud";
    for (int32_t row = 0; row < ROW_COUNT; ++row) addItem(row);
}

void cHudDmTop::execute() {
    sHud* hud = sHud::get();
    const cDebugMenuItem* item = getCursorItem();
    if (!hud || !item || !mbDecide) return;
    switch (item->mKind) {
        case ROW_1080:
            hud->m1080Mode = hud->m1080Mode ? 0 : 1;
            break;
        case ROW_HIDE_ALL:
            hud->mGlobalFlags ^= sHud::kGlobalHide;
            break;
        case ROW_HIDE_TEXTS:
            hud->mGlobalFlags ^= sHud::kGlobalHideTexts;
            break;
        default:
            break;
    }
}

void cHudDmTop::draw() {
    const sHud* hud = sHud::get();
    if (!hud) return;
    size_t groups = 0;
    size_t widgets = 0;
    for (uint32_t list = 0; list < sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            ++groups;
            widgets += group->getWidgetCount();
        }
    }
    const cDebugMenuItem* cursor = getCursorItem();
    const auto color = [cursor, this](int32_t row) {
        return cursor == getItem(row) ? 0xFFFFFF00u : 0xFFFFFFFFu;
    };
    debug_print::format(color(ROW_1080), "EditMode : %s\n", hud->m1080Mode ? "1080" : "720");
    debug_print::format(color(ROW_HIDE_ALL), "HideAll  : %s\n",
                        (hud->mGlobalFlags & sHud::kGlobalHide) ? "ON" : "OFF");
    debug_print::format(color(ROW_HIDE_TEXTS), "HideText : %s\n",
                        (hud->mGlobalFlags & sHud::kGlobalHideTexts) ? "ON" : "OFF");
    debug_print::format(0xFFFFFFFFu, "Group : %d  Hud : %d\n", static_cast<int>(groups),
                        static_cast<int>(widgets));
}

}  // namespace Vx
