#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Vector.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudWindow.h"

namespace Vx {

class tHudFont;
class tHudScrollBar;
class tHudTexture;

// The framed list of the HUD: rows of aligned columns, a few of them visible at a time in the
// window's slots, with a blinking highlight over the row and column under the cursor. Pad,
// wheel and hover move the cursor; the owner builds the rows and reacts to decide and cancel
// through the mask copies.
class tHudMenu : public tHudWindow {
public:
    enum MenuFlag : uint8_t {
        MENU_ACTIVE = 1u << 0,
        MENU_ACTIVE_PREV = 1u << 1,
        MENU_CALC_TITLE_HEIGHT = 1u << 2,  // title and footer are already in the height
        MENU_SYNC_ROW_DATA = 1u << 3,      // the slots follow the shown rows
        MENU_AUTO_WIDTH = 1u << 4,
        MENU_PAGE_SCROLL_LR = 1u << 5,
        MENU_NO_INACTIVE_DARK = 1u << 6,
    };
    static constexpr size_t kMenuFlagCount = 7;
    static const char* const kMenuFlagNames[kMenuFlagCount];
    // The flags layout files write.
    static constexpr uint8_t kWrittenFlags = MENU_AUTO_WIDTH | MENU_PAGE_SCROLL_LR | MENU_NO_INACTIVE_DARK;
    static constexpr float kRowHeight = 28.0f;
    static constexpr float kColumnGap = 16.0f;
    static constexpr float kInactiveBrightness = 0.3333f;
    static constexpr uint8_t kMergedPad = 255;
    // Repeat-mask bits the cursor follows.
    static constexpr uint32_t kUp = 0x8000u;
    static constexpr uint32_t kDown = 0x10000u;
    static constexpr uint32_t kLeft = 0x20000u;
    static constexpr uint32_t kRight = 0x40000u;

    struct SLOT_T {
        uint8_t mPos = 0;
        cHudMenuRowData* mpRow = nullptr;
        // Settings a screen writes into the entry for its own page layout; the menu keeps
        // them as given. Bytes 4-7 hold the entry's start value (little-endian).
        std::array<uint8_t, 12> mSettings{};
        // The entry's running value; resetSlotValues puts the start value back.
        uint32_t mValue = 0;
        uint32_t getStartValue() const {
            return static_cast<uint32_t>(mSettings[4]) | static_cast<uint32_t>(mSettings[5]) << 8 |
                   static_cast<uint32_t>(mSettings[6]) << 16 | static_cast<uint32_t>(mSettings[7]) << 24;
        }
    };

    // The blinking highlight over the cursor's cell: a generated picture child of the menu.
    class cSelect {
    public:
        explicit cSelect(tHudMenu& menu);
        // Kills the widget.
        ~cSelect();
        cSelect(const cSelect&) = delete;
        cSelect& operator=(const cSelect&) = delete;

        void setup();
        void startBlink();
        void update();
        tHudTexture* getWidget() const { return mpWidget; }
        void forgetWidget() { mpWidget = nullptr; }

        uint8_t mPreset = 0;
        Vec3 mPositionOffset;
        Vec2 mSizeOffset;
        uint8_t mBlinkFrames = 0;
        Color mColor[2] = {Color(0xFFFFFFFFu), Color(0xFFFFFFFFu)};
        // 0: the menu sizes it every frame; 1: it keeps its size.
        uint8_t mSizeMode = 0;

    private:
        tHudMenu& mMenu;
        tHudTexture* mpWidget = nullptr;
    };

    tHudMenu();
    ~tHudMenu() override;

    void start() override;
    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "Menu"; }
    void onCreated() override;
    void setup() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    bool isMouseTarget() const override;
    bool hitTest(HIT_QUERY_T& query) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("Menu") + k. The flag row keeps its chosen flag as its value; the
    // column row's choice is the menu's, since the two display rows below it show that entry.
    enum DebugRow : uint32_t {
        DBG_MENU_FLAG = 0,
        DBG_CR,
        DBG_DROP_SHADOW,
        DBG_ROWS,
        DBG_SELECT,
        DBG_SELECT_POSITION,
        DBG_SELECT_SIZE,
        DBG_COLUMN,
        DBG_COLUMN_MARGIN,
        DBG_COLUMN_WIDTH,
        DBG_MENU_COUNT
    };

    cHudMenuRowData* addRow();
    cHudMenuRowData* createTitleRow();
    void clearRows();
    // Deletes the rows from index `first` on, the last one first; selection entries that
    // pointed at them point at nothing.
    void removeRowsFrom(size_t first);
    std::vector<SLOT_T>& getSlots() { return mSlots; }
    // Every selection entry's running value back to its start value.
    void resetSlotValues();
    // Rebuilds the slots and the height; 0 slots: as many as shown rows, following them.
    void buildSelectList(uint8_t slots);
    // Columns back to their minimum widths, then every row measured again.
    void resetColumns();
    // Resolves a pending cursor (negative, or past the window) into a cursor and top row.
    void applyCursorMove();
    void setCursorRow(const cHudMenuRowData* row);
    bool isScrollable() const;
    // Paging by left and right: true when every slot of the window below the title shows a row.
    bool isPageEnd() const;

    // Rows whose shown flag is set.
    uint32_t countShownRows() const;
    // Window slots without the title slot.
    int32_t getCursorSlotCount() const;
    // The row in the slot under the cursor, or null.
    cHudMenuRowData* getCursorRow() const;
    uint32_t countSelectableColumns() const;
    // Layout entries until there are at least n.
    void ensureColumnLayout(size_t n);
    // The current title bar height, 0 without a title picture.
    float getTitleRowOffset() const { return getTitleHeight(); }
    float getRowPitch() const { return mCR + kRowHeight; }

    cHudMenuRowData* getTitleRow() const { return mpTitleRow.get(); }
    const std::vector<std::unique_ptr<cHudMenuRowData>>& getRows() const { return mRows; }
    const std::vector<SLOT_T>& getSlots() const { return mSlots; }
    cSelect* getSelect() const { return mpSelect.get(); }
    void removeSelect() { mpSelect.reset(); }
    tHudScrollBar* getScrollBar() const { return mpScrollBar; }

    uint8_t mMenuFlags = MENU_ACTIVE | MENU_ACTIVE_PREV;
    uint8_t mPadIndex = kMergedPad;
    // Held, pressed, released, repeat of the pad while the menu takes input; else 0.
    uint32_t mButtons[4] = {0, 0, 0, 0};
    float mCR = 8.0f;
    int8_t mDropShadowOffset = 0;
    int16_t mTopRow = 0;
    int16_t mPrevTopRow = 0;
    uint16_t mPrevShownRows = 0;
    int8_t mCursor = 0;
    int8_t mPrevCursor = 0;
    uint8_t mColumnCursor = 0;
    uint8_t mPrevColumnCursor = 0;
    std::vector<HUD_MENU_COLUMN_LAYOUT_T> mColumnLayout;
    float mContentWidth = 0.0f;
    // A pair of values the owner keeps with the menu; the menu does not read it.
    Vec2 mOffset;
    // Set by the owner, not owned.
    tHudFont* mpHelpText = nullptr;
    // The column layout entry the editor shows.
    uint8_t mDebugColumn = 0;

private:
    void placeRow(SLOT_T& slot, cHudMenuRowData* row, float freeWidth);
    bool takesInput() const;
    void readPad();
    // Returns the hover column, or -1 when the hover named no cell.
    int32_t applyHover();
    void applyPaging(uint32_t repeat, int32_t shown);
    void updateScrollBar(int32_t shown);
    void updateHelpText();
    void dropDeadChildren();

    std::vector<SLOT_T> mSlots;
    std::unique_ptr<cHudMenuRowData> mpTitleRow;
    std::vector<std::unique_ptr<cHudMenuRowData>> mRows;
    std::unique_ptr<cSelect> mpSelect;
    tHudScrollBar* mpScrollBar = nullptr;
};

}  // namespace Vx
