/*
 * Turns a text with inline marks into positioned glyphs, line sizes and reveal positions. The
 * setters store the text and call calcWH, which joins prefix, text and suffix and walks the result
 * with a pen kept in LAYOUT_T, handing each mark or character to a layout method. Glyph x
 * positions are relative to the start of their line; lineOffsetX and firstLineTop supply the
 * alignment. The per-frame update lays the text out again when the font data changes and moves the
 * reveal position, which advanceText compares with the character count.
 */
#include "widget/tHudFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "file/cResourceCsv.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudTexture.h"

namespace Vx {

const char* const tHudFont::kFontFlagNames[kFontFlagCount] = {"RubyDisable", "ExCode", "Number"};

namespace {

constexpr uint8_t kLanguageJp = 0;
constexpr uint8_t kLanguageEn = 1;
constexpr uint8_t kLanguageSp = 5;
// Ruby groups pushed apart more often than this are left where they are.
constexpr uint32_t kRubyMoveLimit = 200;

// The font variant of each text language ("Sp" texts use "En").
constexpr uint8_t kVariantOfLanguage[6] = {0, 1, 2, 3, 4, 1};

// Horizontal class of each align: 0 left, 1 centre, 2 right; vertical: 0 top, 1 middle, 2
// bottom.
uint8_t columnOf(uint8_t align) {
    // Aligns run three to a row: 5 is column 2, row 1. Values above 8 count as centre and middle.
    return align < 9 ? align % 3 : 1;
}
uint8_t rowOf(uint8_t align) {
    return align < 9 ? align / 3 : 1;
}

// Bytes of multi-byte characters fail, as do the ruby, icon and tag marks, so "12:30" is a number
// text and "x2" is not.
bool isNumberByte(uint8_t c) {
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case ' ':
        case '%':
        case '(':
        case ')':
        case '[':
        case ']':
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
        case ':':
        case '!':
        case '?':
        case '\n':
            return true;
        default:
            return false;
    }
}

// CJK ideographs and the two ideographic marks that ruby treats as kanji.
bool isKanji(int32_t code) {
    return (code >= 0x3400 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0x20000 && code <= 0x2FFF0) || code == 0x3005 || code == 0x303B;
}

// Used by both updateA and advanceText, so that the end computed there matches the speed at which
// the text is revealed.
float speedFactor(uint8_t language) {
    return language == kLanguageEn || language == kLanguageSp ? 1.5f : 1.0f;
}

}  // namespace

// Holds indices into mGlyphs, not pointers, because that vector grows during layout. The base
// glyphs are mFirstBase up to mFirstRuby and the reading runs from there up to mEndRuby, which is
// exclusive.
struct tHudFont::RUBY_GROUP_T {
    uint32_t mFirstRuby = 0;
    uint32_t mEndRuby = 0;
    uint32_t mFirstBase = 0;
    float mCentre = 0.0f;
    float mWidth = 0.0f;
};

// Working state of one calcWH pass. At a line end the pen, the caret count and the ruby groups
// start afresh, while the reveal count, italics and mbRubySeen carry on into the next line.
struct tHudFont::LAYOUT_T {
    const cFontData* mpData = nullptr;
    const cResourceBmFont* mpFont = nullptr;
    uint8_t mLanguage = 0;
    float mScale = 1.0f;
    float mBase = 0.0f;
    float mRubyHeight = 0.0f;
    float mLineHeight = 0.0f;
    float mSpace = 0.0f;
    // The pen.
    float mX = 0.0f;
    // Counted in characters; a float because ruby glyphs are given fractions of their base's span.
    float mReveal = 0.0f;
    bool mbItalic = false;
    bool mbLineHasGlyphs = false;
    bool mbRubySeen = false;
    // The ruby triple being read: carets seen (0-2) and what the first two remembered.
    uint32_t mCaret = 0;
    float mStartX = 0.0f;
    float mStartReveal = 0.0f;
    float mBaseWidth = 0.0f;
    float mBaseCount = 0.0f;
    uint32_t mFirstBase = 0;
    uint32_t mFirstRuby = 0;
    std::vector<RUBY_GROUP_T> mGroups;
};

tHudFont::tHudFont() {
    mOutlineColor.setValue(Color(0xFF000000u));
    mExCodeColor.setValue(Color(0xFFFFFFFFu));
    mWidth = 0.0f;
    mHeight = 0.0f;
}

tHudFont::~tHudFont() = default;

void tHudFont::setText(const std::string& text) {
    // Forgetting the CSV source keeps refresh(0) from replacing this text with the CSV one.
    mCsvPath.clear();
    mCsvCode.clear();
    mText = text;
    calcWH(true);
    // Runs even when calcWH finds the text unchanged, so setting the same text again restarts the
    // reveal.
    mRevealPos = 0.0f;
}

void tHudFont::setTextFromCsv(const std::string& path, const std::string& code) {
    // The refresh method passes these very members in as arguments, so they must not be cleared
    // before they are assigned.
    mCsvPath = path;
    mCsvCode = code;
    mText = cResourceCsv::getResourceText(path, code, hudTextLanguage());
    calcWH(true);
    mRevealPos = 0.0f;
}

// Unlike setText, this keeps the CSV source, so a later refresh(0) brings the CSV text back.
void tHudFont::replaceText(const std::string& text) {
    mText = text;
    calcWH(true);
    mRevealPos = 0.0f;
}

// Only stores the text. It shows after the next layout; calcWH hashes prefix and suffix too, so
// even setting the same main text again picks up the change.
void tHudFont::setPrefix(const std::string& text) {
    if (!mpPrefix) mpPrefix = std::make_unique<std::string>();
    *mpPrefix = text;
}

void tHudFont::setSuffix(const std::string& text) {
    if (!mpSuffix) mpSuffix = std::make_unique<std::string>();
    *mpSuffix = text;
}

void tHudFont::setRegionWidth(uint16_t width) {
    // The scale is saved only when a region is first set. Going from one width to another must
    // keep the saved value, or a scale already shrunk by calcWH would become the new upper limit.
    if (mRegionWidth == 0 && width != 0) {
        mRegionOriginScale.x = mScale[0].mCurrent;
    } else if (mRegionWidth != 0 && width == 0) {
        mRegionOriginScale.x = 1.0f;
    }
    mRegionWidth = width;
}

void tHudFont::setRegionHeight(uint16_t height) {
    if (mRegionHeight == 0 && height != 0) {
        mRegionOriginScale.y = mScale[1].mCurrent;
    } else if (mRegionHeight != 0 && height == 0) {
        mRegionOriginScale.y = 1.0f;
    }
    mRegionHeight = height;
}

const cFontData* tHudFont::getFontData() const {
    const sFont* fonts = sFont::get();
    const sFont::FONT_T* font = fonts ? fonts->getFont(mFontKind) : nullptr;
    if (!font) return nullptr;
    const cFontData& variant = font->mData[kVariantOfLanguage[hudTextLanguage()]];
    // A language variant counts only with both a texture and a font. Variant 0 is returned
    // unchecked, so callers still have to test its font.
    if (variant.mTextureId != 0 && variant.getFont()) return &variant;
    return &font->mData[0];
}

float tHudFont::lineOffsetX(uint32_t line) const {
    if (line >= mLines.size()) return 0.0f;
    switch (columnOf(mAlign)) {
        case 0:
            return 0.0f;
        case 1:
            return -mLines[line].mWidth * 0.5f;
        default:
            return -mLines[line].mWidth;
    }
}

float tHudFont::firstLineTop() const {
    float top = 0.0f;
    switch (rowOf(mAlign)) {
        case 0:
            break;
        case 1:
            top = -mHeight * 0.5f;
            break;
        default:
            top = -mHeight;
            break;
    }
    // Readings rise above their line, so the first line starts below its ruby strip: a
    // middle-aligned text 60 high with a strip of 10 starts at -30 + 10 = -20.
    return top + (mLines.empty() ? 0.0f : mLines[0].mRubyHeight);
}

// Keeps the base of each triple and drops its reading: "A^BC^de^F" becomes "ABCF". An incomplete
// triple ends the scan and the rest stays as it is, caret included. This rewrites mText, so
// clearing the flag later does not bring readings back.
void tHudFont::removeRuby() {
    // Carets are single bytes, never inside a multi-byte character, so a byte scan finds
    // exactly the carets a character walk would.
    std::string out;
    out.reserve(mText.size());
    size_t at = 0;
    while (at < mText.size()) {
        const size_t first = mText.find('^', at);
        if (first == std::string::npos) break;
        const size_t second = mText.find('^', first + 1);
        const size_t third = second == std::string::npos ? second : mText.find('^', second + 1);
        if (third == std::string::npos) {
            VX_WARNING("tHudFont::calcWH: Wrong Ruby Code");
            break;
        }
        out.append(mText, at, first - at);
        out.append(mText, first + 1, second - first - 1);
        at = third + 1;
    }
    out.append(mText, at, std::string::npos);
    mText = std::move(out);
}

// Rebuilds glyphs, lines and size. The hash covers the text alone, so a caller that changed
// something else, such as the font data or an icon, must pass false to force a new layout.
void tHudFont::calcWH(bool skipWhenUnchanged) {
    if (mFontFlags & FONT_RUBY_DISABLE) removeRuby();
    // Callers set the same text every frame: an unchanged display text is known by its hash
    // alone, and its number flag and count are those of the last layout.
    const uint32_t hash = hashDisplayText();
    if (skipWhenUnchanged && mbLaidOut && hash == mLayoutHash) {
        mFontFlags = static_cast<uint8_t>((mFontFlags & ~FONT_NUMBER) | mLayoutNumberFlag);
        return;
    }
    mDisplayText.clear();
    if (mpPrefix) mDisplayText += *mpPrefix;
    mDisplayText += mText;
    if (mpSuffix) mDisplayText += *mpSuffix;

    // Assumed until a byte disproves it, so an empty text also carries the flag.
    mFontFlags |= FONT_NUMBER;
    for (const char c : mDisplayText) {
        if (!isNumberByte(static_cast<uint8_t>(c))) {
            mFontFlags &= ~FONT_NUMBER;
            break;
        }
    }
    mCharCount = sFont::countCharacters(mDisplayText);
    mLayoutNumberFlag = mFontFlags & FONT_NUMBER;
    // Recorded before the font is checked, so a text that found no font is not laid out again for
    // the same hash. The update forces a layout once getFontData returns a different pointer.
    mbLaidOut = true;
    mLayoutHash = hash;
    ++mLayoutCount;
    mGlyphs.clear();
    mLines.clear();
    mFontFlags &= ~FONT_EX_CODE;

    mpFontData = getFontData();
    const cResourceBmFont* font = mpFontData ? mpFontData->getFont() : nullptr;
    const uint8_t* common = font ? font->getCommon() : nullptr;
    uint16_t lineHeight = 0;
    uint16_t base = 0;
    // The two 16-bit values are copied out because the block is a plain byte pointer; a block
    // shorter than four bytes leaves both at 0 and ends the layout below.
    if (common && font->getCommonSize() >= 4) {
        std::memcpy(&lineHeight, common, 2);
        std::memcpy(&base, common + 2, 2);
    }
    // No font, or one without a line height to scale by: nothing to show.
    if (!font || lineHeight == 0) {
        mWidth = 0.0f;
        mHeight = 0.0f;
        return;
    }

    LAYOUT_T state;
    state.mpData = mpFontData;
    state.mpFont = font;
    state.mLanguage = hudTextLanguage();
    // Cancels the font's own pixel size: a font with twice the line height gets half the scale.
    const float unit = kGlyphUnits / static_cast<float>(lineHeight);
    state.mScale = unit * mpFontData->mScale;
    state.mBase = static_cast<float>(base);
    state.mRubyHeight = unit * mCrRate * mpFontData->mCrScale * state.mBase * mpFontData->mRubyScale +
                        mpFontData->mRubyCrSpace;
    state.mLineHeight = kLineUnits * mpFontData->mCrScale * mCrRate;
    state.mSpace = state.mLanguage == kLanguageJp ? 13.0f : 6.5f;
    mGlyphs.reserve(mCharCount);

    const std::string& text = mDisplayText;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        switch (c) {
            case '\n':
                layoutNewLine(state);
                ++at;
                break;
            case ' ':
                // A space moves the pen by a fixed width for the language and adds no glyph. It
                // does not mark the line as used either, so a last line of spaces alone is not
                // stored.
                state.mX += state.mSpace;
                state.mReveal += 1.0f;
                ++at;
                break;
            case '^':
                layoutRubyMark(state);
                ++at;
                break;
            case '`': {
                // An `i` tag toggles italics and other closed tags are skipped without effect. A
                // backtick without a partner drops the rest of the text.
                const size_t close = text.find('`', at + 1);
                if (close == std::string::npos) {
                    at = text.size();
                    break;
                }
                if (close == at + 2 && text[at + 1] == 'i') state.mbItalic = !state.mbItalic;
                at = close + 1;
                break;
            }
            case '~':
                state.mbLineHasGlyphs = true;
                at += layoutIcon(state, at);
                break;
            default:
                state.mbLineHasGlyphs = true;
                at += layoutGlyph(state, at);
                break;
        }
    }
    // Closes the last line unless a newline already did: "a" and "a\n" both give one line, "a\n\n"
    // gives two.
    if (state.mbLineHasGlyphs) layoutNewLine(state);

    float width = 0.0f;
    float height = 0.0f;
    uint32_t rubyLines = 0;
    for (size_t i = 0; i < mLines.size(); ++i) {
        LINE_T& line = mLines[i];
        // Spacing goes between lines only, so the last one adds none to the height.
        line.mSpacing = i + 1 < mLines.size() ? mpFontData->mCrSpace : 0.0f;
        width = std::max(width, line.mWidth);
        height += line.mHeight + line.mSpacing + line.mRubyHeight;
        if (line.mbRuby) ++rubyLines;
    }
    mWidth = width;
    mHeight = height;

    if (mCrRuby == CR_RUBY_ABSOLUTE || (mCrRuby == CR_RUBY_JP_ONLY && state.mLanguage == kLanguageJp)) {
        mCenterOffset = Vec2(0.0f, 0.0f);
    } else {
        // Lines with readings shift the text up by their strip, or by half of it when
        // middle-aligned: two such lines with a strip of 10 give -10 there.
        const float f = rowOf(mAlign) == 1 ? 0.5f : 1.0f;
        mCenterOffset = Vec2(0.0f, -f * state.mRubyHeight * static_cast<float>(rubyLines));
    }

    if (mRegionWidth != 0 && width > 0.0f) {
        // Shrinks to fit but never grows past the saved scale: for a region of 200 and a saved
        // scale of 1, a width of 400 gives 0.5 and a width of 100 gives 1.
        mScale[0].setValue(std::min(static_cast<float>(mRegionWidth) / width, mRegionOriginScale.x));
    }
    if (mRegionHeight != 0 && height > 0.0f) {
        mScale[1].setValue(std::min(static_cast<float>(mRegionHeight) / height, mRegionOriginScale.y));
    }
}

uint32_t tHudFont::hashDisplayText() const {
    // hashString of prefix + text + suffix, folded from the last byte back as it folds.
    const size_t size = (mpPrefix ? mpPrefix->size() : 0) + mText.size() + (mpSuffix ? mpSuffix->size() : 0);
    uint32_t h = static_cast<uint32_t>(size);
    auto fold = [&h](const std::string& part) {
        for (size_t i = part.size(); i-- > 0;) {
            h = (h >> 8) ^ detail::kHashTable[(static_cast<uint8_t>(part[i]) ^ h) & 0xFF];
        }
    };
    // The suffix goes first because the joined string is folded from its end. This gives the
    // joined string's hash without building it, so an unchanged text costs no allocation.
    if (mpSuffix) fold(*mpSuffix);
    fold(mText);
    if (mpPrefix) fold(*mpPrefix);
    return h;
}

void tHudFont::layoutNewLine(LAYOUT_T& state) {
    LINE_T line;
    line.mWidth = state.mX;
    line.mHeight = state.mLineHeight;
    if (state.mbRubySeen || mCrRuby == CR_RUBY_ABSOLUTE ||
        (mCrRuby == CR_RUBY_JP_ONLY && state.mLanguage == kLanguageJp)) {
        line.mRubyHeight = state.mRubyHeight;
    }
    line.mbRuby = state.mbRubySeen;
    mLines.push_back(line);
    // Must run while the groups of this line still exist; they are cleared below.
    spreadRuby(state);
    state.mX = 0.0f;
    state.mReveal += 1.0f;
    state.mbLineHasGlyphs = false;
    // A triple left open at the line end is abandoned, so the next line does not start at ruby
    // size.
    state.mCaret = 0;
    state.mGroups.clear();
}

// Pushes overlapping readings apart, half the overlap each, and starts over after each move
// because a shifted reading may now touch its other neighbour. Centres 10 and 20 with widths of 12
// and a gap of 2 overlap by 6 and move to 7 and 23.
void tHudFont::spreadRuby(LAYOUT_T& state) {
    std::vector<RUBY_GROUP_T>& groups = state.mGroups;
    const float gap = 6.5f * state.mpData->mRubyScale;
    auto kanjiAt = [this](uint32_t index) {
        return index < mGlyphs.size() && (mGlyphs[index].mFlags & GLYPH_T::FLAG_KANJI) != 0;
    };
    auto move = [this](RUBY_GROUP_T& group, float dx) {
        for (uint32_t k = group.mFirstRuby; k < group.mEndRuby && k < mGlyphs.size(); ++k)
            mGlyphs[k].mX += dx;
        group.mCentre += dx;
    };
    uint32_t moves = 0;
    for (size_t i = 0; i + 1 < groups.size();) {
        RUBY_GROUP_T& a = groups[i];
        RUBY_GROUP_T& b = groups[i + 1];
        // Readings of neighbouring kanji bases may touch.
        const bool joined = b.mFirstBase == a.mEndRuby && a.mFirstRuby > a.mFirstBase &&
                            kanjiAt(a.mFirstRuby - 1) && kanjiAt(b.mFirstBase);
        const float g = joined ? 0.0f : gap;
        const float overlap = (a.mCentre + a.mWidth * 0.5f + g) - (b.mCentre - b.mWidth * 0.5f - g);
        // The tolerance keeps rounding remainders from causing endless tiny moves.
        if (overlap <= 0.01f) {
            ++i;
            continue;
        }
        if (moves == kRubyMoveLimit) {
            VX_WARNING("tHudFont::calcWH: Ruby adjust loop count over");
            return;
        }
        ++moves;
        move(a, -overlap * 0.5f);
        move(b, overlap * 0.5f);
        i = 0;
    }
}

// Called for each caret of "^base^reading^". The first remembers the pen, the second rewinds it so
// that the reading is set over the base, and the third centres the reading and puts the pen behind
// the base.
void tHudFont::layoutRubyMark(LAYOUT_T& state) {
    state.mbRubySeen = true;
    const uint32_t count = static_cast<uint32_t>(mGlyphs.size());
    switch (state.mCaret) {
        case 0:
            state.mStartX = state.mX;
            state.mStartReveal = state.mReveal;
            state.mFirstBase = count;
            state.mCaret = 1;
            break;
        case 1:
            state.mBaseWidth = state.mX - state.mStartX;
            state.mBaseCount = state.mReveal - state.mStartReveal;
            state.mFirstRuby = count;
            state.mX = state.mStartX;
            state.mReveal = state.mStartReveal;
            state.mCaret = 2;
            break;
        default: {
            const float rubyWidth = state.mX - state.mStartX;
            // A base 20 wide starting at 100 with a reading 30 wide gives a shift of 5: the
            // reading starts at 95 and the pen ends at 120.
            const float shift = (rubyWidth - state.mBaseWidth) * 0.5f;
            const uint32_t n = count - state.mFirstRuby;
            for (uint32_t k = 0; k < n; ++k) {
                GLYPH_T& glyph = mGlyphs[state.mFirstRuby + k];
                glyph.mX -= shift;
                // Spreads the reading over its base's reveal span: four ruby glyphs over two base
                // characters starting at 4 get 4, 4.5, 5 and 5.5.
                glyph.mRevealIndex =
                    state.mStartReveal + static_cast<float>(k) / static_cast<float>(n) * state.mBaseCount;
            }
            if (n != 0) {
                RUBY_GROUP_T group;
                group.mFirstRuby = state.mFirstRuby;
                group.mEndRuby = count;
                group.mFirstBase = state.mFirstBase;
                group.mCentre = mGlyphs[state.mFirstRuby].mX + rubyWidth * 0.5f;
                group.mWidth = rubyWidth;
                state.mGroups.push_back(group);
            }
            // The pen advances by the base alone, so a wider reading does not push the following
            // text; spreadRuby separates readings that collide.
            state.mX = state.mStartX + state.mBaseWidth;
            state.mReveal = state.mStartReveal + state.mBaseCount;
            state.mCaret = 0;
            break;
        }
    }
}

// Adds one glyph for a whole icon code, counts it as one revealed character and returns the code's
// length in bytes.
size_t tHudFont::layoutIcon(LAYOUT_T& state, size_t at) {
    const uint32_t length = sFont::getCharLength(std::string_view(mDisplayText).substr(at));
    sFont::EXCODE_T icon;
    if (sFont* fonts = sFont::get()) icon = fonts->resolveExCode(mDisplayText.c_str() + at);
    GLYPH_T glyph;
    glyph.mX = state.mX;
    glyph.mY = 0.0f;
    glyph.mWidth = icon.mSize.x * kGlyphUnits;
    glyph.mHeight = icon.mSize.y * kGlyphUnits;
    glyph.mRevealIndex = state.mReveal;
    glyph.mpView = icon.mpView;
    glyph.mU = icon.mU;
    glyph.mV = icon.mV;
    glyph.mUvWidth = icon.mUvWidth;
    glyph.mUvHeight = icon.mUvHeight;
    mGlyphs.push_back(glyph);
    state.mX += glyph.mWidth;
    state.mReveal += 1.0f;
    // Lets refresh(1) lay out again only those texts that contain icons.
    mFontFlags |= FONT_EX_CODE;
    return length;
}

size_t tHudFont::layoutGlyph(LAYOUT_T& state, size_t at) {
    const std::string_view rest = std::string_view(mDisplayText).substr(at);
    const uint32_t length = sFont::getUtf8Length(rest);
    // The display text is terminated, so the decoder stops at its end.
    int32_t code = length > 1 || static_cast<uint8_t>(rest[0]) < 0x80 ? decodeUtf8(rest.data()) : -1;
    const cResourceBmFont& font = *state.mpFont;
    const cResourceBmFont::CHAR_T* record = code >= 0 ? font.findChar(static_cast<uint16_t>(code)) : nullptr;
    // A character the font lacks is shown as the font's first record. In a font without records
    // the glyph is still added, with no advance, so glyph indices and reveal counts stay in step.
    if (!record && font.getCharCount() > 0) record = &font.getChars()[0];
    const bool ruby = state.mCaret == 2;
    const float scale = ruby ? state.mScale * state.mpData->mRubyScale : state.mScale;

    GLYPH_T glyph;
    glyph.mpChar = record;
    glyph.mFlags = static_cast<uint8_t>((isKanji(code) ? GLYPH_T::FLAG_KANJI : 0) |
                                        (state.mbItalic ? GLYPH_T::FLAG_ITALIC : 0));
    glyph.mRevealIndex = state.mReveal;
    float advance = 0.0f;
    if (record) {
        glyph.mX = state.mX + static_cast<float>(record->mXOffset) * scale;
        glyph.mY = static_cast<float>(record->mYOffset) * scale;
        // Lifts the reading by its own scaled base height plus the ruby spacing, which puts it
        // above the line.
        if (ruby) glyph.mY -= state.mBase * scale + state.mpData->mRubyCrSpace;
        glyph.mWidth = static_cast<float>(record->mWidth) * scale;
        glyph.mHeight = static_cast<float>(record->mHeight) * scale;
        // A byte that is no character pairs with nothing.
        const int32_t kerning = code >= 0 ? font.getKerning(rest.data()) : 0;
        advance = static_cast<float>(record->mXAdvance + kerning) * scale;
    } else {
        glyph.mX = state.mX;
    }
    mGlyphs.push_back(glyph);
    state.mX += advance;
    state.mReveal += 1.0f;
    return length;
}

void tHudFont::updateA() {
    tHudBase::updateA();
    // Comparing pointers catches a change of language or font kind. The text hash may be the same
    // then, so the layout is forced.
    if (getFontData() != mpFontData) calcWH(false);
    const float delta = getFrameDelta();
    mOutlineColor.update(delta);
    mExCodeColor.update(delta);
    mRevealPos += mScrollSpd * delta * speedFactor(hudTextLanguage());
}

bool tHudFont::isDrawable() const {
    if (!tHudBase::isDrawable() || mDisplayText.empty()) return false;
    const sHud* hud = sHud::get();
    // With texts hidden globally, only number texts are still drawn.
    if (hud && (hud->mGlobalFlags & sHud::kGlobalHideTexts)) return (mFontFlags & FONT_NUMBER) != 0;
    return true;
}

// Code 0 reads the CSV text again and restarts its reveal; it skips texts without a CSV source.
// Code 1 lays out texts with icons again. Other codes do nothing.
void tHudFont::refresh(uint8_t code) {
    if (code == 0) {
        if (!mCsvPath.empty() && !mCsvCode.empty()) setTextFromCsv(mCsvPath, mCsvCode);
    } else if (code == 1) {
        if (mFontFlags & FONT_EX_CODE) calcWH(false);
    }
}

// Returns true while the reveal is still running. The normal step is made by updateA; this method
// only adds the skip and the fast-forward.
bool tHudFont::advanceText(bool checkInput, uint32_t buttons, float delay) {
    const float v = mScrollSpd * speedFactor(hudTextLanguage());
    // A text without a scroll speed has nothing to wait for.
    if (v <= 0.0f) return false;
    // The delay is turned into extra characters: 20 characters at speed 0.5 with a delay of 30 end
    // at 35.
    const float end = static_cast<float>(mCharCount) + v * delay;
    if (checkInput) {
        sPad* pads = sPad::get();
        const uint32_t pressed = pads ? pads->getMerged().mTrigger : 0u;
        const uint32_t held = pads ? pads->getMerged().mData : 0u;
        // Jumps over the delay as well, so this same call returns false.
        if (pressed & buttons) mRevealPos = end;
        const sTimer* timer = sTimer::get();
        const float speed = timer ? timer->mSpeed.mCurrent : 1.0f;
        // Comes on top of the step in updateA, making four times the normal speed in all.
        if ((held & cPadButton::kCancel) || speed > 3.99999f) mRevealPos += 3.0f * v * getFrameDelta();
    }
    return mRevealPos < end;
}

}  // namespace Vx
