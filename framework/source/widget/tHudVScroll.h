#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "widget/tHudBase.h"

namespace Vx {

class tHudFont;
class tHudTexture;
class tHudVScroll;

// A rectangle through which a list of text rows scrolls vertically (long explanations,
// logs, credits). Only rows in view own widgets: a row's text and icon widgets are made as
// it enters the view and killed as it leaves, so a long text costs widgets for its visible
// lines alone. The pad scrolls it when input is enabled, or the owner sets a scroll rate; a
// scroll bar of the same group shows where the view is. It draws nothing of its own.
class tHudVScroll : public tHudBase {
public:
    enum Flag : uint8_t {
        FLAG_INPUT_ENABLE = 1u << 0,
        FLAG_SCROLL_OUT = 1u << 1,  // the text scrolls in from below and out above
        FLAG_RUBY_CR_DISABLE = 1u << 2,
    };
    static constexpr size_t kFlagCount = 3;
    static const char* const kFlagNames[kFlagCount];
    static constexpr float kPitch = 28.0f;
    // The pitch of Japanese rows, which leave room for ruby (the float 0x42155461).
    static constexpr float kRubyPitch = 37.3324f;
    // Space between an icon and its text.
    static constexpr float kIconGap = 8.0f;
    // The keyboard's axis is a full push or nothing: it scrolls this much faster.
    static constexpr float kKeyboardFactor = 4.0f;
    // The state bit that hides the scroll bar and its guide while the rows fit.
    static constexpr uint32_t kBarHidden = 1u << 7;

    // A picture beside a row's text: a texture window of a registered texture.
    class cIcon {
    public:
        cIcon() = default;
        cIcon(uint32_t textureId, float width, float height, float tu = 0.0f, float tv = 0.0f,
              float tw = 1.0f, float th = 1.0f)
            : mTextureId(textureId), mWidth(width), mHeight(height), mTU(tu), mTV(tv), mTW(tw), mTH(th) {}
        // Kills the widget.
        virtual ~cIcon();
        cIcon(const cIcon&) = delete;
        cIcon& operator=(const cIcon&) = delete;

        void killWidget();

        uint32_t mTextureId = 0;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mTU = 0.0f;
        float mTV = 0.0f;
        float mTW = 1.0f;
        float mTH = 1.0f;
        // A generated child of the scroll widget while the row is in view.
        tHudTexture* mpWidget = nullptr;
    };

    // One line of text: its scale, horizontal offset and the extra height below it.
    class cRow {
    public:
        cRow() = default;
        cRow(float scale, float offsetX, float extraHeight, std::string text)
            : mScale(scale), mOffsetX(offsetX), mExtraHeight(extraHeight), mText(std::move(text)) {}
        // Kills the row's widgets.
        virtual ~cRow();
        cRow(const cRow&) = delete;
        cRow& operator=(const cRow&) = delete;

        // Fades, makes or kills the widgets and places them for a row whose top is at y,
        // with pitch p and margin q.
        void place(tHudVScroll& owner, float y, float p, float q);
        void createTextWidget(tHudVScroll& owner);
        void killWidgets();
        // Lets go of the widgets untouched (their owner may be gone already).
        void forgetWidgets();
        // Forgets widgets the task system is taking down.
        void dropDeadWidgets();
        float getHeight(float pitch) const { return mScale * pitch + mExtraHeight; }

        float mScale = 1.0f;
        float mOffsetX = 0.0f;
        float mExtraHeight = 0.0f;
        float mAlpha = 0.0f;
        std::string mText;
        // A generated child of the scroll widget while the row is in view.
        tHudFont* mpTextWidget = nullptr;
        std::unique_ptr<cIcon> mpIcon;
    };

    tHudVScroll() = default;
    ~tHudVScroll() override;

    void start() override;
    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "VScroll"; }
    // Drawn only as the HUD editor's marker while the editor has it selected.
    bool isDrawable() const override;
    void render() override;
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("VScroll") + k.
    enum DebugRow : uint32_t {
        DBG_FLAGS = 0,
        DBG_CSV_PATH,
        DBG_CSV_CODE,
        DBG_SPEED,
        DBG_BAR_NAME,
        DBG_VSCROLL_COUNT
    };
    // The marker's outline as a line list (corners 0-2, 2-3, 3-1, 1-0) in drawing space, and
    // its colour for a counter value: blue, alpha |sin(((t + 1) mod 120) x 3 degrees)|.
    void buildMarkerLines(Vec3 lines[8]) const;
    static Color markerColor(uint32_t counter);
    void collectChildren(std::vector<tHudBase*>& list) override;
    // Code 0 (a language change) rebuilds rows that come from a CSV text.
    void refresh(uint8_t code) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    // One row per line of the text; a text ending in a line feed ends in an empty row.
    void setText(const std::string& text, bool clear);
    // Deletes every row (killing its widgets) and scrolls back to the top.
    void clearRows();
    void addRow(std::unique_ptr<cRow> row) { mRows.push_back(std::move(row)); }
    const std::vector<std::unique_ptr<cRow>>& getRows() const { return mRows; }
    // Rate 0 shows the start of the text, 1 its end.
    void setScrollRate(float rate);

    float getPitch() const;
    // The rows' total height at a pitch.
    float getTotalHeight(float pitch) const;
    // The lowest and highest scroll offset.
    void getScrollRange(float* lower, float* upper) const;
    uint32_t getScrollBarId() const { return mScrollBarId; }
    uint32_t getGuideId() const { return mGuideId; }

    uint8_t mFlags = 0;
    float mScrollOffset = 0.0f;
    float mScrollSpeed = 3.0f;
    std::string mCsvPath;
    std::string mCsvCode;
    std::string mScrollBarName;

private:
    void findScrollBar();
    void scrollByPad(float lower, float upper);
    void updateScrollBar(float lower);
    void rebuildFromCsv();

    std::vector<std::unique_ptr<cRow>> mRows;
    uint32_t mScrollBarId = 0;
    uint32_t mGuideId = 0;
    uint32_t mMarkerCounter = 0;
};

}  // namespace Vx
