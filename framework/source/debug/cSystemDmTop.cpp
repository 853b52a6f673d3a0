/*
 * Builds the entry page of the debug tree and turns a decide press into a new page on the same
 * tree. Opening fills the list with three line kinds; the step and the line drawing both switch on
 * that kind, so a new line needs a case in each. The root owns the page once it is added.
 */
#include "debug/cSystemDmTop.h"

#include <memory>

#include "debug/cDebugMenuRoot.h"
#include "debug/cSystemDmAudio.h"
#include "debug/cSystemDmRender.h"
#include "debug/cSystemDmSystem.h"

namespace Vx {

void cSystemDmTop::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Debug Menu";
    clearItems();
    addItem(LINE_SYSTEM);
    addItem(LINE_RENDER);
    addItem(LINE_SOUND);
}

void cSystemDmTop::execute() {
    const cDebugMenuItem* item = getCursorItem();
    cDebugMenuRoot* root = getRoot();
    if (!item || !root || !debug_input::decidePressed()) return;
    std::unique_ptr<cDebugMenu> page;
    switch (item->mKind) {
        case LINE_SYSTEM:
            page = std::make_unique<cSystemDmSystem>(root);
            break;
        case LINE_RENDER:
            page = std::make_unique<cSystemDmRender>(root);
            break;
        case LINE_SOUND:
            page = std::make_unique<cSystemDmAudio>(root);
            break;
        default:
            return;
    }
    // The page is opened while the local pointer still holds it, because the move into the root
    // leaves that pointer empty.
    page->onOpen();
    root->addMenu(std::move(page));
}

void cSystemDmTop::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    switch (item.mKind) {
        case LINE_SYSTEM:
            debug_print::text(color, "System ...\n");
            break;
        case LINE_RENDER:
            debug_print::text(color, "Render ...\n");
            break;
        case LINE_SOUND:
            debug_print::text(color, "Sound ...\n");
            break;
        default:
            break;
    }
}

}  // namespace Vx
