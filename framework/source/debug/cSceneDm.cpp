/*
 * Builds the renderer's debug menu and its top page, from which the light, fog, shadow and filter
 * pages are opened. createDebugMenu makes the root and the page once and leaves the menu inactive;
 * after that, execute opens the chosen page on top when decide is pressed. Pages are handed over
 * to the root, which owns them from then on.
 */
#include "debug/cSceneDm.h"

#include <memory>

#include "debug/cDebugMenuRoot.h"
#include "debug/cFilterDm.h"
#include "debug/cFogDm.h"
#include "debug/cLightDm.h"
#include "debug/cShadowDm.h"
#include "graphics/sRenderer.h"
#include "system/Hash.h"

namespace Vx {

void sRenderer::createDebugMenu() {
    if (!mpDebugMenu) mpDebugMenu = std::make_unique<cDebugMenuRoot>();
    // A further call ends here, leaving the pages and the active state as they are.
    if (mpDebugMenu->hasPage()) return;
    auto page = std::make_unique<cSceneDm>(mpDebugMenu.get());
    page->onOpen();
    mpDebugMenu->addMenu(std::move(page));
    mpDebugMenu->mbCloseWithLastPage = 1;
    mpDebugMenu->setActive(false);
}

cSceneDm::cSceneDm(cDebugMenuRoot* root) : cDebugMenu(root, typeId()) {}

uint32_t cSceneDm::typeId() {
    static const uint32_t id = hashString("Vx::cSceneDm");
    return id;
}

void cSceneDm::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Scene [Shift+F3]";
    clearItems();
    for (int32_t kind = LINE_LIGHT; kind <= LINE_FILTER; ++kind) addItem(kind);
}

void cSceneDm::execute() {
    const cDebugMenuItem* item = getCursorItem();
    cDebugMenuRoot* root = getRoot();
    if (!item || !root || !debug_input::decidePressed()) return;
    std::unique_ptr<cDebugMenu> page;
    switch (item->mKind) {
        case LINE_LIGHT:
            page = std::make_unique<cLightDm>(root);
            break;
        case LINE_FOG:
            page = std::make_unique<cFogDm>(root);
            break;
        case LINE_SHADOW:
            page = std::make_unique<cShadowDm>(root);
            break;
        case LINE_FILTER:
            page = std::make_unique<cFilterDm>(root);
            break;
        default:
            return;
    }
    // The default case has returned, so page is set here; its lines are built before the root
    // takes it over.
    page->onOpen();
    root->addMenu(std::move(page));
}

void cSceneDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    static const char* const kTexts[] = {"Light ...\n", "Fog ...\n", "Shadow ...\n", "Filter ...\n"};
    // The kind is itself the index into the texts, so their order must follow the enum, starting
    // from 0.
    if (item.mKind >= LINE_LIGHT && item.mKind <= LINE_FILTER) debug_print::text(color, kTexts[item.mKind]);
}

}  // namespace Vx
