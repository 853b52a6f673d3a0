#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debug/cDebugMenu.h"

namespace Vx {

// One tree of debug-menu pages: a stack whose top page is shown and driven, the panel's
// position, and whether the tree is open. Made by the object that offers it, which owns it;
// the tree owns its pages. A new tree is open and joins the manager at its next step.
class cDebugMenuRoot {
public:
    cDebugMenuRoot();
    // Deletes the pages and leaves the manager's lists.
    virtual ~cDebugMenuRoot();
    cDebugMenuRoot(const cDebugMenuRoot&) = delete;
    cDebugMenuRoot& operator=(const cDebugMenuRoot&) = delete;

    // Pushes a page (constructed for this tree, onOpen already called) and makes the tree
    // the manager's current tree.
    cDebugMenu& addMenu(std::unique_ptr<cDebugMenu> page);
    // Pushes a page without touching the manager.
    cDebugMenu& addPage(std::unique_ptr<cDebugMenu> page) {
        page->setRoot(this);
        mPages.push_back(std::move(page));
        return *mPages.back();
    }
    // Opens or closes the tree and tells every page; an open tree takes the focus and
    // becomes current.
    void setActive(bool open);
    bool isActive() const { return mbActive != 0; }
    // The per-frame tree step: closed pages go, the panel is centred or dragged, the focus
    // follows the clicks, the top page steps and every page gets updateAlways.
    void update();

    const std::vector<std::unique_ptr<cDebugMenu>>& getPages() const { return mPages; }
    bool hasPage() const { return !mPages.empty(); }
    cDebugMenu* getTopPage() const { return mPages.empty() ? nullptr : mPages.back().get(); }
    // The first page of that class, or null.
    cDebugMenu* findPage(uint32_t typeId) const {
        for (const auto& page : mPages) {
            if (page->getTypeId() == typeId) return page.get();
        }
        return nullptr;
    }
    // The panel's left and top: a negative coordinate takes the print position's.
    void getPanelPosition(float& x, float& y) const;

    uint8_t mbActive = 1;
    // While set the panel is centred every frame; pressing the title bar clears it.
    uint8_t mbCentreRequest = 0;
    uint8_t mbDragging = 0;
    int16_t mX = -1;
    int16_t mY = -1;
    // The tree's place in the manager's list, written when it draws.
    uint16_t mDrawIndex = 0;
    // When the last page asks to go back the tree closes and keeps it.
    uint8_t mbCloseWithLastPage = 0;

private:
    void closePages();

    std::vector<std::unique_ptr<cDebugMenu>> mPages;
};

}  // namespace Vx
