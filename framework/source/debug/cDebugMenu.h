#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenuItem.h"
#include "system/Object.h"

namespace Vx {

class cDebugMenuRoot;

// One debug page: its lines, the cursor with scrolling, the signed step that the page applies
// to the value under the cursor this frame (accelerating while left or right is held), and
// the drawing of its panel. Concrete pages override the virtual operations: onOpen builds the
// lines, execute reacts to the input for the cursor line, drawItem prints one line.
class cDebugMenu : public Object {
public:
    // Cells of the page's text measure: the debug print's cell count.
    static constexpr uint16_t kDefaultWidth = 256;
    static constexpr int32_t kCellWidth = 8;
    static constexpr int32_t kLineHeight = 16;
    // Frames of holding left or right that double the step.
    static constexpr int32_t kAccelerateFrames = 90;
    // The main stick's direction bits of the pad words the pages read.
    static constexpr uint32_t kPadUp = 0x8000;
    static constexpr uint32_t kPadDown = 0x10000;
    static constexpr uint32_t kPadLeft = 0x20000;
    static constexpr uint32_t kPadRight = 0x40000;

    // value + step kept in [first, last]: past one end it comes back at the other end (a long
    // step stops there rather than running round twice).
    static int32_t wrapStep(int32_t value, int32_t step, int32_t first, int32_t last);

    explicit cDebugMenu(cDebugMenuRoot* root = nullptr, uint32_t typeId = 0);
    // Deletes every line.
    ~cDebugMenu() override;
    cDebugMenu(const cDebugMenu&) = delete;
    cDebugMenu& operator=(const cDebugMenu&) = delete;

    // Marks the page freshly opened and clears hold time and step; pages build their lines
    // here (and call it again to rebuild).
    virtual void onOpen();
    // The per-frame cursor, step and back handling; true when the page asked to go back.
    virtual bool update();
    // Every frame for every page of an open tree.
    virtual void updateAlways() {}
    // Every frame for every page of an open tree while drawing.
    virtual void drawAlways() {}
    // The page's reaction to the input for the cursor line.
    virtual void execute() {}
    // Prints the text of one shown line.
    virtual void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
        (void)item;
        (void)isCursor;
        (void)color;
    }
    // Extra drawing after the lines.
    virtual void draw() {}
    virtual bool isVisible() { return true; }
    virtual void onFocusChange(bool released) { (void)released; }
    // Told when the tree opens or closes.
    virtual void setActive(bool open) { (void)open; }
    // Cancel pressed, the tree current and the cursor line not in editing mode.
    virtual bool isBackRequested();
    virtual bool isClosed() { return mbClosed != 0; }
    // The result of the page above, when that page closed.
    virtual void onChildClosed(uint32_t result) { (void)result; }

    // Moves the cursor toward items[target], one line at a time, scrolling and wrapping.
    void moveCursor(int32_t target);
    // After the lines changed: a cursor past the end goes to the last shown line.
    void clampCursor();
    // The panel: title bar, list background, scroll bar, headers and the shown lines.
    void drawPanel();
    // 16 per shown line (and header) plus the extra spacing plus 8; 8 without lines.
    uint16_t getListHeight() const;
    bool isMouseOnTitle() const;
    bool isMouseOnPanel() const;
    // The panel width with the title's demand: max(width, (title cells + 4) * 8).
    int32_t getPanelWidth() const;
    // Lines shown at once: the item count, or the row limit when smaller.
    int32_t getWindow() const;

    // Appends a line of that kind; the page owns it.
    cDebugMenuItem& addItem(int32_t kind);
    void clearItems();
    size_t getItemCount() const { return mItems.size(); }
    cDebugMenuItem* getItem(size_t index) const {
        return index < mItems.size() ? mItems[index].get() : nullptr;
    }
    // Takes a line out of the page (the caller owns it then); null for a bad index.
    std::unique_ptr<cDebugMenuItem> removeItem(size_t index);
    // items[scroll + row], or null when the cursor is past the lines.
    cDebugMenuItem* getCursorItem() const;
    // Puts the cursor on a line (scroll 0).
    void setCursor(int32_t index) {
        mScroll = 0;
        mRow = index;
    }
    // The lines of the last draw.
    const std::vector<cDebugMenuItem*>& getShownItems() const { return mShownItems; }

    cDebugMenuRoot* getRoot() const { return mpRoot; }
    void setRoot(cDebugMenuRoot* root) { mpRoot = root; }
    // The hash of the page's class name; other code finds a page of a kind by it.
    uint32_t getTypeId() const { return mTypeId; }
    // The page's tree is the manager's current tree.
    bool isCurrentTree() const;

    std::string mTitle;
    int32_t mScroll = 0;
    int32_t mRow = 0;
    int32_t mStep = 0;
    uint8_t mbFreshlyOpened = 1;
    uint8_t mbClosed = 0;
    uint8_t mRowLimit = 0;
    int32_t mLineValue = 0;
    int32_t mPrevCursor = 0;
    float mHoldTime = 0.0f;
    float mBlinkValue = 0.0f;
    uint16_t mWidth = kDefaultWidth;
    uint32_t mResult = 0;

protected:
    uint32_t mTypeId;

private:
    cDebugMenuRoot* mpRoot;
    std::vector<std::unique_ptr<cDebugMenuItem>> mItems;
    std::vector<cDebugMenuItem*> mShownItems;
};

// Cells of a text on the debug print (one below U+0080 and for half-width katakana, two
// otherwise).
uint32_t debugTextCells(const std::string& text);

}  // namespace Vx
