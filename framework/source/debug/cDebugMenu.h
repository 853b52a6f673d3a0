#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenuItem.h"
#include "system/Object.h"

namespace Vx {

class cDebugMenuRoot;

// One debug page: its lines, the cursor and the signed step the page applies to the value
// under the cursor this frame. So far what the pages of the renderer's objects need: the
// tree drives the cursor and the step, the objects' page builders, editors and printers read
// them.
class cDebugMenu : public Object {
public:
    explicit cDebugMenu(cDebugMenuRoot* root = nullptr, uint32_t typeId = 0)
        : mTypeId(typeId), mpRoot(root) {}
    ~cDebugMenu() override = default;
    cDebugMenu(const cDebugMenu&) = delete;
    cDebugMenu& operator=(const cDebugMenu&) = delete;

    // The page's reaction to the input for the cursor line.
    virtual void execute() {}
    // Prints the text of one shown line.
    virtual void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
        (void)item;
        (void)isCursor;
        (void)color;
    }

    // Appends a line of that kind; the page owns it.
    cDebugMenuItem& addItem(int32_t kind);
    void clearItems() { mItems.clear(); }
    size_t getItemCount() const { return mItems.size(); }
    cDebugMenuItem* getItem(size_t index) const {
        return index < mItems.size() ? mItems[index].get() : nullptr;
    }
    // items[scroll + row], or null when the cursor is past the lines.
    cDebugMenuItem* getCursorItem() const;
    // Puts the cursor on a line (scroll 0).
    void setCursor(int32_t index) {
        mScroll = 0;
        mRow = index;
    }

    cDebugMenuRoot* getRoot() const { return mpRoot; }
    void setRoot(cDebugMenuRoot* root) { mpRoot = root; }
    // The hash of the page's class name; other code finds a page of a kind by it.
    uint32_t getTypeId() const { return mTypeId; }

    std::string mTitle;
    int32_t mScroll = 0;
    int32_t mRow = 0;
    int32_t mStep = 0;

private:
    uint32_t mTypeId;
    cDebugMenuRoot* mpRoot;
    std::vector<std::unique_ptr<cDebugMenuItem>> mItems;
};

}  // namespace Vx
