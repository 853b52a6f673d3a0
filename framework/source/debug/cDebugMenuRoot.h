#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debug/cDebugMenu.h"

namespace Vx {

// One tree of debug-menu pages: the pages it owns, in the order they were added, and whether
// it is open. The manager's current tree is one of these.
class cDebugMenuRoot {
public:
    cDebugMenuRoot() = default;
    virtual ~cDebugMenuRoot() = default;
    cDebugMenuRoot(const cDebugMenuRoot&) = delete;
    cDebugMenuRoot& operator=(const cDebugMenuRoot&) = delete;

    void setActive(bool active) { mbActive = active; }
    bool isActive() const { return mbActive; }

    // Takes the page and makes this tree its root.
    cDebugMenu& addPage(std::unique_ptr<cDebugMenu> page) {
        page->setRoot(this);
        mPages.push_back(std::move(page));
        return *mPages.back();
    }
    const std::vector<std::unique_ptr<cDebugMenu>>& getPages() const { return mPages; }
    // The first page of that class, or null.
    cDebugMenu* findPage(uint32_t typeId) const {
        for (const auto& page : mPages) {
            if (page->getTypeId() == typeId) return page.get();
        }
        return nullptr;
    }

private:
    bool mbActive = false;
    std::vector<std::unique_ptr<cDebugMenu>> mPages;
};

}  // namespace Vx
