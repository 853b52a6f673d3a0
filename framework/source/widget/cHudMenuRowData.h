#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/cRangeValue.h"

namespace Vx {

class tHudBase;
class tHudFont;
class tHudMenu;
class cHudMenuRowData;

// How the menu aligns one column position across all its rows.
struct HUD_MENU_COLUMN_LAYOUT_T {
    enum Flag : uint8_t {
        FLAG_ALIGN_UNSET = 1u << 0,  // the menu's start picks left for the first, right for the last
        FLAG_STRETCH = 1u << 1,      // takes a share of the row's free width
        FLAG_SELECTABLE = 1u << 2,   // the column cursor can stand on it
    };
    uint8_t mFlags = FLAG_ALIGN_UNSET;
    // 0..8 as widget alignments; mod 3 gives left, centre, right.
    uint8_t mAlign = 1;
    int8_t mLeftMargin = 0;
    int8_t mRightMargin = 0;
    uint16_t mMinWidth = 0;
    // 0: none. Clips measured widths and bounds a text widget's region.
    uint16_t mMaxWidth = 0;
    uint16_t mRegionHeight = 0;
    float mWidth = 0.0f;
};

// One cell of a menu row: owns a child widget of the menu and turns its value into it.
class iHudMenuColumn {
public:
    enum Flag : uint8_t {
        FLAG_LOCKED = 1u << 0,
        FLAG_DECIDE_TOGGLE = 1u << 1,
        FLAG_PLACE_ALONE = 1u << 2,  // placed at its running position even as the row's only column
        FLAG_REFRESHED = 1u << 3,
        FLAG_MEASURING = 1u << 4,
    };
    enum Kind : uint8_t { KIND_INT = 0, KIND_FLOAT, KIND_STR, KIND_TEXTURE, KIND_HUD };
    // Bits of the menu's mask copies.
    static constexpr uint32_t kLeft = 0x20000u;
    static constexpr uint32_t kRight = 0x40000u;
    static constexpr uint32_t kDecide = 0x08000000u;

    iHudMenuColumn(const iHudMenuColumn&) = delete;
    iHudMenuColumn& operator=(const iHudMenuColumn&) = delete;
    // Kills the widget.
    virtual ~iHudMenuColumn();

    virtual uint8_t getKind() const = 0;
    virtual void update(bool selected) { (void)selected; }
    virtual void refresh() { mFlags |= FLAG_REFRESHED; }
    virtual tHudBase* getHud() const { return mpWidget; }

    // Priority under the menu's, the window preset's text colours and the menu's drop shadow.
    void setupWidget();
    void measure();

    cHudMenuRowData* getRow() const { return mpRow; }
    tHudMenu* getMenu() const;
    // The widget as a text widget, or null.
    tHudFont* getFont() const;

    uint8_t mFlags = 0;
    uint16_t mIndex = 0;
    std::string mSuffix;
    // A name the owner gives the column, and its hash.
    std::string mName;
    uint32_t mNameHash = 0;
    float mMeasuredWidth = 0.0f;

protected:
    iHudMenuColumn(cHudMenuRowData& row, const char* widgetClass);
    // Input is taken by the selected row's unlocked columns of an active menu.
    bool takesInput(bool selected) const;
    uint32_t repeatMask() const;
    uint32_t pressedMask() const;

    cHudMenuRowData* mpRow;
    // A child of the menu owned by the task system; the column kills it when it goes.
    tHudBase* mpWidget = nullptr;

private:
    friend class cHudMenuRowData;
    // A widget killed from elsewhere (its group going) is let go.
    void dropDeadWidget();
};

// A whole number with a range and a step.
class cHudMenuColumnI : public iHudMenuColumn {
public:
    explicit cHudMenuColumnI(cHudMenuRowData& row);
    uint8_t getKind() const override { return KIND_INT; }
    void update(bool selected) override;
    void refresh() override;

    cRangeNow<int32_t> mValue;
    int32_t mStep = 1;
    // The widget's text is the caller's.
    uint8_t mbFixedText = 0;
};

class cHudMenuColumnF : public iHudMenuColumn {
public:
    explicit cHudMenuColumnF(cHudMenuRowData& row);
    uint8_t getKind() const override { return KIND_FLOAT; }
    void update(bool selected) override;
    void refresh() override;

    cRangeNow<float> mValue;
    float mStep = 1.0f;
    uint8_t mbFixedText = 0;
    // Digits shown after the decimal point.
    uint8_t mDecimals = 6;
};

// A choice among texts.
class cHudMenuColumnStr : public iHudMenuColumn {
public:
    class iValue {
    public:
        enum Kind : uint8_t { KIND_DIRECT = 0, KIND_CSV };
        virtual ~iValue() = default;
        virtual uint8_t getKind() const = 0;
        virtual std::string getText() const = 0;
        // Puts the value into the text widget; true when its text changed.
        virtual bool apply(cHudMenuColumnStr& column, tHudFont& font) = 0;

        uint32_t mHash = 0;
        int32_t mUserValue = 0;
    };
    class cValueDirect : public iValue {
    public:
        explicit cValueDirect(const std::string& text) { setText(text); }
        uint8_t getKind() const override { return KIND_DIRECT; }
        std::string getText() const override { return mText; }
        bool apply(cHudMenuColumnStr& column, tHudFont& font) override;
        void setText(const std::string& text);

        std::string mText;
    };
    class cValueCsv : public iValue {
    public:
        cValueCsv(const std::string& path, const std::string& code) { set(path, code); }
        uint8_t getKind() const override { return KIND_CSV; }
        std::string getText() const override;
        bool apply(cHudMenuColumnStr& column, tHudFont& font) override;
        void set(const std::string& path, const std::string& code);

        std::string mPath;
        std::string mCode;
    };

    explicit cHudMenuColumnStr(cHudMenuRowData& row);
    uint8_t getKind() const override { return KIND_STR; }
    void update(bool selected) override;
    void refresh() override;

    void addText(const std::string& text);
    // Replace value 0 (or add it), turning it into a direct or a CSV value.
    void setText(const std::string& text);
    void setTextFromCsv(const std::string& path, const std::string& code);

    std::vector<std::unique_ptr<iValue>> mValues;
    uint16_t mCurrent = 0;
    // The text runs over several lines: the row layout centres the whole block on the row
    // by the widget's height, even before the widget has laid its lines out.
    uint8_t mbMultiLine = 0;
};

// A choice among pictures.
class cHudMenuColumnTexture : public iHudMenuColumn {
public:
    struct IMAGE_T {
        float mWidth = 32.0f;
        float mHeight = 32.0f;
        // 3 or less: no image.
        uint32_t mTextureId = 0;
        float mTU = 0.0f;
        float mTV = 0.0f;
        float mTW = 1.0f;
        float mTH = 1.0f;
    };

    explicit cHudMenuColumnTexture(cHudMenuRowData& row);
    uint8_t getKind() const override { return KIND_TEXTURE; }
    void update(bool selected) override;
    void refresh() override;

    std::vector<IMAGE_T> mImages;
    uint16_t mCurrent = 0;
};

// A gauge whose owner reacts to the row's input through a callback.
class cHudMenuColumnHud : public iHudMenuColumn {
public:
    // True when the input changed something (the cursor sound plays).
    using Callback = std::function<bool(cHudMenuColumnHud&)>;

    explicit cHudMenuColumnHud(cHudMenuRowData& row);
    uint8_t getKind() const override { return KIND_HUD; }
    void update(bool selected) override;

    Callback mCallback;
};

// One line of a menu: its columns, help text, script labels and the caller's values.
class cHudMenuRowData {
public:
    struct HELP_T {
        std::string mPath;
        std::string mCode;
        uint32_t mHash = 0;
    };

    cHudMenuRowData(tHudMenu& menu, uint16_t index) : mIndex(index), mpMenu(&menu) {}
    ~cHudMenuRowData();
    cHudMenuRowData(const cHudMenuRowData&) = delete;
    cHudMenuRowData& operator=(const cHudMenuRowData&) = delete;

    // A new column of a kind, appended; its widget is made and set up.
    template <class T>
    T* addColumn() {
        T* column = new T(*this);
        mColumns.emplace_back(column);
        return column;
    }
    void setHelp(const std::string& path, const std::string& code);
    // Lets the column widgets go without touching them (the task system owns them).
    void forgetWidgets();

    // The menu's per-frame steps: columns updated then hidden, and shown again by layout for
    // the rows placed in the window.
    void update();
    void layout(float x0, float y0, float freeWidth);

    tHudMenu* getMenu() const { return mpMenu; }

    uint16_t mIndex;
    uint8_t mbShown = 1;
    uint8_t mbUpdated = 0;
    std::vector<std::unique_ptr<iHudMenuColumn>> mColumns;
    std::unique_ptr<HELP_T> mpHelp;
    uint32_t mBranchLabel = 0;
    uint32_t mCallLabel = 0;
    int32_t mUserValue = 0;
    uint64_t mUserValue64[2] = {0, 0};

private:
    friend class iHudMenuColumn;
    tHudMenu* mpMenu;
};

}  // namespace Vx
