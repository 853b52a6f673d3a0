/*
 * Runs the first page of the HUD menu tree. onOpen makes one row per Line value, and execute and
 * drawItem both switch on that value, so a new line needs a case in each. update stores the decide
 * bit ahead of the base step and then rewrites the title. The base size and the flags are changed
 * directly in the HUD manager; without a manager the rows still print.
 */
#include "widget/cHudDmTop.h"

#include <cstdio>
#include <memory>
#include <string>

#include "debug/cDebugMenuRoot.h"
#include "widget/cHudDmFix.h"
#include "widget/cHudDmFont.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

// Opens a page on the page's tree, built by its onOpen.
void openPage(cDebugMenuRoot* root, std::unique_ptr<cDebugMenu> page) {
    if (!root) return;
    // The rows are built first, because the move below leaves page empty. Without a root the page
    // is simply destroyed on return.
    page->onOpen();
    root->addMenu(std::move(page));
}

}  // namespace

// Indexed by bit number, so the order must follow the bits of mGlobalFlags.
const char* const cHudDmTop::kFlagNames[kFlagCount] = {"Hide", "HideLanguage"};
const char* const cHudDmTop::kBaseSizeNames[2] = {"1280x720", "1920x1080"};

cHudDmTop::cHudDmTop(cDebugMenuRoot* root) : cDebugMenu(root, kTypeId) {
    mTitle = "HudMenu";
    mWidth = kDefaultWidth;
}

void cHudDmTop::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "HudMenu";
    clearItems();
    for (int32_t line = 0; line < LINE_COUNT; ++line) addItem(line);
}

bool cHudDmTop::update() {
    // Taken before the base step, so whatever that step runs sees this frame's press; it is false
    // while another tree is current.
    mbDecide = isCurrentTree() && debug_input::decidePressed();
    const bool back = cDebugMenu::update();
    size_t groups = 0;
    size_t widgets = 0;
    if (const sHud* hud = sHud::get()) {
        // Held over the whole count; getWidgetCount takes each group's mutex inside it, so the
        // order is manager first, then group.
        cScopedLock lock(hud);
        for (uint32_t list = 0; list < sHud::kListCount; ++list) {
            for (const auto& group : hud->getGroups(list)) {
                ++groups;
                widgets += group->getWidgetCount();
            }
        }
    }
    char title[64];
    std::snprintf(title, sizeof(title), "HudMenu Group:%d, Hud:%d", static_cast<int>(groups),
                  static_cast<int>(widgets));
    mTitle = title;
    return back;
}

void cHudDmTop::execute() {
    cDebugMenuItem* item = getCursorItem();
    if (!item) return;
    sHud* hud = sHud::get();
    switch (item->mKind) {
        case LINE_PARAMETER:
            if (mbDecide) openPage(getRoot(), std::make_unique<cHudDmParam>(getRoot()));
            break;
        case LINE_FIX:
            if (mbDecide) openPage(getRoot(), std::make_unique<cHudDmFix>(getRoot()));
            break;
        case LINE_FONT:
            if (mbDecide) openPage(getRoot(), std::make_unique<cHudDmFont>(getRoot()));
            break;
        case LINE_BASE_SIZE:
            if (hud && mStep != 0) hud->m1080Mode = static_cast<uint8_t>(cDebugMenu::wrapStep(hud->m1080Mode, mStep, 0, 1));
            break;
        case LINE_MANAGER_FLAG: {
            // The row's parameter 0 keeps the chosen bit number. The step is applied before the
            // decide bit, so both in one frame toggle the newly chosen flag: choice 1 flips mask
            // 2.
            const int32_t chosen = cDebugMenu::wrapStep(item->getParam(0), mStep, 0, kFlagCount - 1);
            item->setParam(0, chosen);
            if (hud && mbDecide) hud->mGlobalFlags ^= 1u << chosen;
            break;
        }
        default:
            break;
    }
}

void cHudDmTop::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const sHud* hud = sHud::get();
    switch (item.mKind) {
        case LINE_PARAMETER:
            debug_print::text(color, "Parameter : \n");
            break;
        case LINE_FIX:
            debug_print::text(color, "Fix : \n");
            break;
        case LINE_FONT:
            debug_print::text(color, "Font : \n");
            break;
        case LINE_BASE_SIZE: {
            const int32_t size = hud && hud->m1080Mode ? 1 : 0;
            debug_print::format(color, "BaseSize : %d/%d %s\n", size, 1, kBaseSizeNames[size]);
            break;
        }
        case LINE_MANAGER_FLAG: {
            // With both bits set this reads "Hide,HideLanguage,"; the choice after << is
            // independent of what is set.
            std::string set;
            for (int32_t bit = 0; bit < kFlagCount; ++bit) {
                if (hud && (hud->mGlobalFlags & (1u << bit))) set += std::string(kFlagNames[bit]) + ",";
            }
            const int32_t chosen = item.getParam(0);
            debug_print::format(color, "ManagerFlag : %s << %s\n", set.c_str(),
                                kFlagNames[chosen >= 0 && chosen < kFlagCount ? chosen : 0]);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
