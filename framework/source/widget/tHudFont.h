#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceBmFont.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "widget/tHudBase.h"

#include <picojson.h>

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cFontData;

// The text widget: a text in a bitmap font, given directly or fetched from a CSV text table,
// framed by a prefix and a suffix. It lays the text out itself — lines, ruby (a small
// reading over its base: "^base^reading^"), an italics tag ("`i`"), inline icons between
// tildes — and takes the laid-out size as its own. It can reveal the text character by
// character, shrink into a region and draw with an outline and a drop shadow.
class tHudFont : public tHudBase {
public:
    enum FontFlag : uint8_t {
        FONT_RUBY_DISABLE = 1u << 0,
        FONT_EX_CODE = 1u << 1,  // the laid-out text holds icons (set by the layout)
        FONT_NUMBER = 1u << 2,   // the display text is a number (set by the layout)
    };
    static constexpr size_t kFontFlagCount = 3;
    static const char* const kFontFlagNames[kFontFlagCount];
    // Ruby line space.
    enum CrRuby : uint8_t { CR_RUBY_AUTO = 0, CR_RUBY_ABSOLUTE, CR_RUBY_JP_ONLY };
    // Every glyph's layout height; the font's line height maps onto it.
    static constexpr float kGlyphUnits = 26.0f;
    static constexpr float kLineUnits = 28.0f;
    // An italic glyph's top edge leans this far right per 26 units of height.
    static constexpr float kItalicShear = 10.400001f;
    // Reveal positions over which a character fades in.
    static constexpr float kRevealFade = 6.0f;

    // One laid-out glyph or icon, its position relative to its line's start.
    struct GLYPH_T {
        enum Flag : uint8_t { FLAG_KANJI = 1u << 0, FLAG_ITALIC = 1u << 1 };
        uint8_t mFlags = 0;
        float mX = 0.0f;
        float mY = 0.0f;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        // The reveal position at which it starts to show.
        float mRevealIndex = 0.0f;
        // The font's record; null for an icon.
        const cResourceBmFont::CHAR_T* mpChar = nullptr;
        const Zarnik::CViewBase* mpView = nullptr;
        float mU = 0.0f;
        float mV = 0.0f;
        float mUvWidth = 0.0f;
        float mUvHeight = 0.0f;
    };
    struct LINE_T {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mSpacing = 0.0f;
        float mRubyHeight = 0.0f;
        bool mbRuby = false;
    };
    // One glyph corner as the text shaders read it.
    struct VERTEX_T {
        float mPos[3];
        uint8_t mColor[4];  // red, green, blue, alpha
        float mU;
        float mV;
        uint32_t mChannel;  // the page channel holding the glyph, as a byte mask
    };
    static_assert(sizeof(VERTEX_T) == 28);
    // One icon corner in the 2D textured format.
    struct ICON_VERTEX_T {
        float mPos[3];
        uint8_t mColor[4];
        float mU;
        float mV;
    };
    static_assert(sizeof(ICON_VERTEX_T) == 24);
    // An icon met by the glyph walk, drawn after the text.
    struct ICON_T {
        Vec2 mPen;
        float mAlpha = 0.0f;
        uint32_t mGlyph = 0;
    };
    // What the glyph walk needs besides the widget.
    struct WALK_T {
        Matrix mMatrix;
        float mPageWidth = 1.0f;
        float mPageHeight = 1.0f;
    };

    tHudFont();
    ~tHudFont() override;

    // A new text: the CSV source is forgotten, the text laid out (skipped when the display
    // text is unchanged) and the reveal rewound.
    void setText(const std::string& text);
    // The text of a code of a CSV text table in the current language.
    void setTextFromCsv(const std::string& path, const std::string& code);
    // A new text that keeps the CSV source.
    void replaceText(const std::string& text);
    // Put before and after the text from the next layout on.
    void setPrefix(const std::string& text);
    void setSuffix(const std::string& text);
    // Lays the display text out and takes its size; with skipWhenUnchanged nothing is laid
    // out when the display text is the last one laid out.
    void calcWH(bool skipWhenUnchanged);
    // Going from 0 to a width the current scale X becomes the region's largest scale; going
    // back to 0, 1.
    void setRegionWidth(uint16_t width);
    void setRegionHeight(uint16_t height);
    // The font variant of mFontKind in the current language (variant 0 when the language's
    // has no font or no page); null for a kind the font manager does not have.
    const cFontData* getFontData() const;
    // Where line j starts horizontally, by the column of the alignment.
    float lineOffsetX(uint32_t line) const;
    // The first line's top, by the row of the alignment (with its ruby height).
    float firstLineTop() const;

    // The drawing's glyph walk: writes the quads of the revealed glyphs (four vertices each)
    // into at most maxQuads quads of vertices and lists the icons met. Returns the quads
    // written. Reads no glyph record past the list and no byte past the text.
    uint32_t writeGlyphVertices(VERTEX_T* vertices, uint32_t maxQuads, const WALK_T& walk,
                                std::vector<ICON_T>* icons) const;
    // The four corners (left-top, left-bottom, right-top, right-bottom) of a glyph quad:
    // positions through the matrix, the widget's colour at the reveal alpha; an italic glyph
    // leans its top edge right.
    void setGlyphQuad(VERTEX_T* vertices, const Matrix& matrix, const Vec2& position, const Vec2& size,
                      float alpha, bool italic) const;
    void setIconQuad(ICON_VERTEX_T* vertices, const Matrix& matrix, const Vec2& position, const Vec2& size,
                     float alpha) const;
    // The page channel selector of a font record's channel.
    static uint32_t channelSelector(uint8_t channel);
    // The text passes the drawing makes: whether a shadow pass goes first, and the shader of
    // the text pass (outline or plain).
    bool hasShadowPass() const;
    uint32_t textShaderKind() const;

    // tHudBase
    void updateA() override;
    const char* typeName() const override { return "Font"; }
    bool isDrawable() const override;
    void render() override;
    void refresh(uint8_t code) override;
    // Reveal: with check, given buttons pressed this frame jump to the end and the held
    // fast-forward button (or a time scale of 4) reveals three times faster. True while the
    // reveal has not passed the end plus speed x delay.
    bool advanceText(bool checkInput, uint32_t buttons, float delay) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("Font") + k.
    enum DebugRow : uint32_t {
        DBG_TEXT = 0,
        DBG_CSV_PATH,
        DBG_CSV_CODE,
        DBG_FONT_KIND,
        DBG_OUTLINE_COLOR,
        DBG_EXCODE_COLOR,
        DBG_SHADOW_OFFSET,
        DBG_SHADOW_COLOR,
        DBG_SCROLL_SPEED,
        DBG_CR_RATE,
        DBG_CR_RUBY,
        DBG_REGION,
        DBG_FONT_FLAGS,
        DBG_FONT_COUNT
    };
    // The region row's edit: whole numbers not below 0; a change goes through setRegionWidth
    // and setRegionHeight and lays the text out again.
    void setDebugRegion(float width, float height);

    const std::string& getText() const { return mText; }
    const std::string& getDisplayText() const { return mDisplayText; }
    const std::string* getPrefix() const { return mpPrefix.get(); }
    const std::string* getSuffix() const { return mpSuffix.get(); }
    const std::vector<GLYPH_T>& getGlyphs() const { return mGlyphs; }
    const std::vector<LINE_T>& getLines() const { return mLines; }
    uint32_t getCharCount() const { return mCharCount; }
    const cFontData* getLayoutFontData() const { return mpFontData; }
    uint32_t getLayoutHash() const { return mLayoutHash; }
    // Layouts made (not skipped) so far.
    uint32_t getLayoutCount() const { return mLayoutCount; }

    uint8_t mFontFlags = 0;
    uint8_t mFontKind = 0;
    float mRevealPos = 0.0f;
    float mScrollSpd = 0.0f;
    cEasing<Color> mOutlineColor;
    cEasing<Color> mExCodeColor;
    float mDropShadowOffset = 0.0f;
    Color mDropShadowColor{0xFF000000u};
    float mCrRate = 1.0f;
    uint8_t mCrRuby = CR_RUBY_AUTO;
    uint16_t mRegionWidth = 0;
    uint16_t mRegionHeight = 0;
    Vec2 mRegionOriginScale{1.0f, 1.0f};
    std::string mCsvPath;
    std::string mCsvCode;

private:
    struct LAYOUT_T;
    struct RUBY_GROUP_T;
    void removeRuby();
    void layoutNewLine(LAYOUT_T& state);
    void layoutRubyMark(LAYOUT_T& state);
    // Each returns the bytes it took.
    size_t layoutIcon(LAYOUT_T& state, size_t at);
    size_t layoutGlyph(LAYOUT_T& state, size_t at);
    void spreadRuby(LAYOUT_T& state);
    void drawIcons(const std::vector<ICON_T>& icons);
    // hashString of the display text the text, prefix and suffix make.
    uint32_t hashDisplayText() const;

    std::string mText;
    std::unique_ptr<std::string> mpPrefix;
    std::unique_ptr<std::string> mpSuffix;
    std::string mDisplayText;
    std::vector<GLYPH_T> mGlyphs;
    std::vector<LINE_T> mLines;
    uint32_t mCharCount = 0;
    const cFontData* mpFontData = nullptr;
    uint32_t mLayoutHash = 0;
    uint32_t mLayoutCount = 0;
    uint8_t mLayoutNumberFlag = 0;
    bool mbLaidOut = false;
};

}  // namespace Vx
