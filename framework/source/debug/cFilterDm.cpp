/*
 * Lists the renderer's filters and keeps only their ids in the lines, as parameter 0. Switching,
 * opening a page and drawing each look the filter up by that id, so a line whose filter has gone
 * does nothing.
 */
#include "debug/cFilterDm.h"

#include <vector>

#include "debug/cDebugMenuRoot.h"
#include "debug/iFilterDm.h"
#include "graphics/iFilter.h"
#include "graphics/sRenderer.h"

namespace Vx {

namespace {

std::vector<iFilter*> listedFilters() {
    const sRenderer* renderer = sRenderer::get();
    return renderer ? renderer->getFilters() : std::vector<iFilter*>{};
}

iFilter* findFilter(int32_t id) {
    sRenderer* renderer = sRenderer::get();
    return renderer ? renderer->findFilter(id) : nullptr;
}

}  // namespace

void cFilterDm::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Filter";
    clearItems();
    for (const iFilter* filter : listedFilters()) addItem(LINE_FILTER).setParam(0, filter->getId());
}

bool cFilterDm::update() {
    const std::vector<iFilter*> filters = listedFilters();
    bool same = filters.size() == getItemCount();
    for (size_t i = 0; same && i < filters.size(); ++i) same = getItem(i)->getParam(0) == filters[i]->getId();
    if (!same) onOpen();
    return cDebugMenu::update();
}

void cFilterDm::execute() {
    cDebugMenuItem* item = getCursorItem();
    if (!item) return;
    const int32_t id = item->getParam(0);
    iFilter* filter = findFilter(id);
    if (!filter) return;
    // Left and right do the same thing, a flip, and holding either flips again at each repeat.
    if ((debug_input::padRepeat() & (cDebugMenu::kPadLeft | cDebugMenu::kPadRight)) != 0) filter->setEnabled(!filter->isEnabled());
    if (debug_input::decidePressed() && getRoot()) {
        // A type for which create returns null opens no page.
        if (auto page = iFilterDm::create(filter->getTypeName(), getRoot(), static_cast<uint32_t>(id))) {
            getRoot()->addMenu(std::move(page));
        }
    }
}

void cFilterDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const iFilter* filter = findFilter(item.getParam(0));
    if (!filter) return;
    debug_print::format(color, "%s : %s\n", filter->getTypeName(), filter->isEnabled() ? "ON" : "OFF");
}

}  // namespace Vx
