/*
 * Tests the text widget's layout and the data it prepares for drawing, without a GPU. setText runs
 * the layout, so the language and the fields that shape it are set first; the glyphs, lines and
 * sizes are read afterwards. The walk() helper turns a layout into vertices, through which fading,
 * texture windows, italics and mirroring are checked. Further tests cover the choice of font
 * variant, when a new layout is due, the shader constants, the speed of the reveal, and JSON.
 * Expected sizes are written in font units times kS, the sample font's scale.
 */
#include "widget/tHudFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "FontTestSupport.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sConfig.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace {

using Vx::tHudBase;
using Vx::tHudFont;
using Vx::Vec2;
using yoha::test::contains;
using Glyph = Vx::tHudFont::GLYPH_T;

// The sample font's glyph scale: 26 layout units over its line height of 32.
constexpr float kS = 26.0f / 32.0f;
const std::string kKan = "\xE6\xBC\xA2";                              // 漢
const std::string kJi = "\xE5\xAD\x97";                               // 字
const std::string kKanji = kKan + kJi;                                // 漢字
const std::string kReading = "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98";  // かんじ
const std::string kDesu = "\xE3\x81\xA7\xE3\x81\x99";                 // です
// A ruby code is caret, base, caret, reading, caret; what follows the third caret is ordinary text
// again.
const std::string kRubyText = "^" + kKanji + "^" + kReading + "^" + kDesu;

// Gives each test a configuration, a HUD manager and a font manager with the sample font. The
// language starts at 0, Japanese, which decides the font variant, the width of a space and the
// ruby rules.
class HudFontTest : public yoha::test::FileFixture {
protected:
    HudFontTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        mConfig->mLanguage = 0;
        mHud = std::make_unique<Vx::sHud>();
        mFonts = std::make_unique<Vx::sFont>();
        mSample = std::make_unique<yoha::test::SampleFont>(*mFonts);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp; the sample font was built on the font manager
        // and goes before it.
        mSample.reset();
        mFonts.reset();
        mHud.reset();
        mConfig.reset();
        FileFixture::TearDown();
    }
    // Only the setting changes. getFontData follows at once, but a text already laid out keeps its
    // layout until the next updateA or setText.
    void setLanguage(uint8_t language) { mConfig->mLanguage = language; }
    // The walk of a widget's glyphs through the identity, on a page of 512 x 512.
    static std::vector<tHudFont::VERTEX_T> walk(const tHudFont& w, uint32_t* quads,
                                                std::vector<tHudFont::ICON_T>* icons = nullptr) {
        // Four vertices per character; the extra four keep the buffer from being empty for an
        // empty text.
        std::vector<tHudFont::VERTEX_T> vertices(static_cast<size_t>(w.getCharCount()) * 4 + 4);
        tHudFont::WALK_T at;
        // The page size turns texel positions into texture coordinates, so a glyph at texel 128
        // would start at 0.25.
        at.mPageWidth = 512.0f;
        at.mPageHeight = 512.0f;
        *quads = w.writeGlyphVertices(vertices.data(), w.getCharCount(), at, icons);
        // Tags and inline codes count as characters but give fewer quads, so the unused tail is
        // cut off.
        vertices.resize(static_cast<size_t>(*quads) * 4);
        return vertices;
    }

    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<yoha::test::SampleFont> mSample;
};

TEST_F(HudFontTest, CharacterCountsUseTheTextUnitsOfTheFontManager) {
    struct Case {
        std::string text;
        uint32_t count;
    };
    // The last three are malformed UTF-8, where a byte that completes no character counts by
    // itself: E3 81 and "a" give 3. That literal is split because the hex escape would otherwise
    // take in the "a".
    const Case cases[] = {
        {"abc", 3},
        {kKanji, 2},
        {"~ab~", 4},  // an inline code counts its characters
        {"\xC0\x80", 2},
        {"\xE3\x81"
         "a",
         3},
        {"\xE3", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Vx::sFont::countCharacters(c.text), c.count) << c.text;
}

TEST_F(HudFontTest, TextsLayOutInLinesOfScaledGlyphs) {
    struct Case {
        const char* what;
        std::string text;
        uint8_t language;
        float width;
        float height;
        size_t glyphs;
        size_t lines;
        bool number;
    };
    // A letter advances 12 font units and a line is 28 layout units high. A space is 13 units in
    // Japanese and 6.5 in English. "AV" comes to 21 font units, against 24 for "BB". An empty line
    // in the middle counts, so "A\n\nB" is 3 x 28 = 84 high, while line feeds or spaces at the end
    // add nothing.
    const Case cases[] = {
        {"one letter", "A", 0, 12 * kS, 28, 1, 1, false},
        {"a space in Japanese", "A A", 0, 24 * kS + 13, 28, 2, 1, false},
        {"a space in English", "A A", 1, 24 * kS + 6.5f, 28, 2, 1, false},
        {"a kerning pair", "AV", 1, 21 * kS, 28, 2, 1, false},
        {"kanji", kKanji, 0, 52 * kS, 28, 2, 1, false},
        {"a trailing line feed adds no line", "A\n", 1, 12 * kS, 28, 1, 1, false},
        {"trailing spaces add no line", "A\n   ", 1, 12 * kS, 28, 1, 1, false},
        {"two lines", "A\nBB", 1, 24 * kS, 56, 3, 2, false},
        {"an empty line between", "A\n\nB", 1, 12 * kS, 84, 2, 3, false},
        {"a time", "12:30", 1, 60 * kS, 28, 5, 1, true},
        {"a percentage", "-5%", 1, 36 * kS, 28, 3, 1, true},
        {"digits and a letter", "12a", 1, 36 * kS, 28, 3, 1, false},
        {"italics tags take no room", "A`i`B`i`C", 1, 36 * kS, 28, 3, 1, false},
        {"another tag is dropped", "A`x`B", 1, 24 * kS, 28, 2, 1, false},
        {"an open tag hides the rest", "A`iBC", 1, 12 * kS, 28, 1, 1, false},
        {"a cut character is two bytes of the first glyph",
         "\xE3\x81"
         "A",
         1, 36 * kS, 28, 3, 1, false},
        {"nothing", "", 1, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLanguage(c.language);
        tHudFont w;
        w.setText(c.text);
        // The widest line sets the width: "A\nBB" measures 24 font units, not 36.
        EXPECT_FLOAT_EQ(w.mWidth, c.width);
        EXPECT_FLOAT_EQ(w.mHeight, c.height);
        EXPECT_EQ(w.getGlyphs().size(), c.glyphs);
        EXPECT_EQ(w.getLines().size(), c.lines);
        // An empty text counts as a number too, since it holds no character that would rule that
        // out.
        EXPECT_EQ((w.mFontFlags & tHudFont::FONT_NUMBER) != 0, c.number);
    }
}

TEST_F(HudFontTest, GlyphsTakeTheFontsRecordsAtTheFontsScales) {
    // The two scales differ so that a mix-up shows: mScale enlarges the glyphs, mCrScale only the
    // line height.
    mSample->variant(1).mScale = 2.0f;
    mSample->variant(1).mCrScale = 1.5f;
    setLanguage(1);
    tHudFont w;
    w.mCrRate = 2.0f;
    w.setText("A`i`B`i`\xE2\x82\xAC");
    ASSERT_EQ(w.getGlyphs().size(), 3u);
    const Glyph& a = w.getGlyphs()[0];
    const Vx::cResourceBmFont& font = mSample->resource();
    EXPECT_EQ(a.mpChar, font.findChar('A'));
    // The record of "A" has a left bearing of 1 font unit, so it starts at 1 x 0.8125 x 2 = 1.625.
    EXPECT_FLOAT_EQ(a.mX, 1 * kS * 2);
    EXPECT_FLOAT_EQ(a.mY, 6 * kS * 2);
    EXPECT_FLOAT_EQ(a.mWidth, 10 * kS * 2);
    EXPECT_FLOAT_EQ(a.mHeight, 20 * kS * 2);
    EXPECT_EQ(a.mFlags, 0);
    EXPECT_EQ(w.getGlyphs()[1].mFlags, Glyph::FLAG_ITALIC);
    // A character the font lacks shows its first record.
    EXPECT_EQ(w.getGlyphs()[2].mpChar, &font.getChars()[0]);
    // The font's line scale and the widget's own rate multiply: 28 x 1.5 x 2 = 84.
    EXPECT_FLOAT_EQ(w.getLines()[0].mHeight, 28 * 1.5f * 2);
    // Tags take no place in the reveal, so the third glyph has index 2 although the italic tags
    // stand before it.
    EXPECT_FLOAT_EQ(w.getGlyphs()[2].mRevealIndex, 2.0f);

    // Kanji are marked for the ruby spacing; kana are not.
    setLanguage(0);
    w.setText(kKan + "\xE3\x81\x8B");
    EXPECT_EQ(w.getGlyphs()[0].mFlags, Glyph::FLAG_KANJI);
    EXPECT_EQ(w.getGlyphs()[1].mFlags, 0);
}

TEST_F(HudFontTest, RubyIsCentredOverItsBaseAndRevealedWithIt) {
    tHudFont w;
    w.setText(kRubyText);
    const float rs = kS * 0.6666667f;
    const float rubyHeight = kS * 26 * 0.6666667f;
    // Two base glyphs, three of the reading and two after them, stored in that order.
    ASSERT_EQ(w.getGlyphs().size(), 7u);
    const auto& g = w.getGlyphs();
    // Base, reading, then です after the base.
    const float baseWidth = 52 * kS;
    const float readingWidth = 72 * rs;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Glyph& r = g[2 + k];
        // The base is 42.25 wide and the reading 39, so the reading starts 1.625 in. Its bearing
        // of 2 small units puts the first glyph at about 2.71.
        EXPECT_FLOAT_EQ(r.mX, (baseWidth - readingWidth) / 2 + 2 * rs + 24 * rs * k);
        // A ruby line is 26 small units high and lies above the line's top, hence the negative y.
        EXPECT_FLOAT_EQ(r.mY, (3 - 26) * rs);
        EXPECT_FLOAT_EQ(r.mWidth, 22 * rs);
        // The three reading glyphs share the base's two steps: 0, 0.67 and 1.33. The reading
        // appears along with its base and takes no steps of its own.
        EXPECT_FLOAT_EQ(r.mRevealIndex, k / 3.0f * 2.0f);
    }
    EXPECT_FLOAT_EQ(g[5].mX, baseWidth + 2 * kS);
    // Follows directly on the base's indices 0 and 1, because the reading does not advance the
    // count.
    EXPECT_FLOAT_EQ(g[5].mRevealIndex, 2.0f);
    ASSERT_EQ(w.getLines().size(), 1u);
    EXPECT_TRUE(w.getLines()[0].mbRuby);
    EXPECT_FLOAT_EQ(w.getLines()[0].mRubyHeight, rubyHeight);
    EXPECT_FLOAT_EQ(w.mHeight, 28 + rubyHeight);
    EXPECT_FLOAT_EQ(w.mWidth, baseWidth + 48 * kS);
    // Centred alignment: half the ruby height up.
    EXPECT_FLOAT_EQ(w.mCenterOffset.y, -0.5f * rubyHeight);

    // Ruby switched off leaves the base.
    tHudFont plain;
    // Has to be set before the text: with ruby off, setText removes the carets and the reading
    // from the stored text itself.
    plain.mFontFlags = tHudFont::FONT_RUBY_DISABLE;
    plain.setText(kRubyText);
    EXPECT_EQ(plain.getText(), kKanji + kDesu);
    EXPECT_EQ(plain.getGlyphs().size(), 4u);
    EXPECT_FALSE(plain.getLines()[0].mbRuby);
    EXPECT_FLOAT_EQ(plain.getLines()[0].mRubyHeight, 0.0f);

    // An incomplete triple is logged and keeps its carets.
    mark();
    plain.setText("^" + kKanji + "^" + kReading);
    EXPECT_TRUE(contains(logSinceMark(), "tHudFont::calcWH: Wrong Ruby Code")) << logSinceMark();
    EXPECT_EQ(plain.getText(), "^" + kKanji + "^" + kReading);
}

TEST_F(HudFontTest, RubyHeightStartsAtTheFirstRubyLineOrIsAsked) {
    const float rubyHeight = kS * 26 * 0.6666667f;
    struct Case {
        const char* what;
        std::string text;
        uint8_t crRuby;
        uint8_t language;
        std::vector<float> heights;
    };
    // With mCrRuby at 0, the first line that has ruby makes room for itself and for the lines
    // after it, so "B" in the second case gets the height without any ruby of its own.
    const Case cases[] = {
        {"no ruby", "A\nB", 0, 0, {0, 0}},
        {"ruby from the second line",
         "A\n^" + kKan + "^" + kReading + "^\nB",
         0,
         0,
         {0, rubyHeight, rubyHeight}},
        {"absolute", "A\nB", tHudFont::CR_RUBY_ABSOLUTE, 1, {rubyHeight, rubyHeight}},
        {"Japanese only, in Japanese", "A", tHudFont::CR_RUBY_JP_ONLY, 0, {rubyHeight}},
        {"Japanese only, in English", "A", tHudFont::CR_RUBY_JP_ONLY, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLanguage(c.language);
        tHudFont w;
        w.mCrRuby = c.crRuby;
        w.setText(c.text);
        ASSERT_EQ(w.getLines().size(), c.heights.size());
        for (size_t i = 0; i < c.heights.size(); ++i)
            EXPECT_FLOAT_EQ(w.getLines()[i].mRubyHeight, c.heights[i]);
        // Room asked for through mCrRuby leaves the centre offset at 0, whereas room made by a
        // ruby text moves it up by half the ruby height.
        if (c.crRuby != 0 && c.heights[0] != 0) {
            EXPECT_EQ(w.mCenterOffset.y, 0.0f);
        }
    }
}

TEST_F(HudFontTest, NeighbouringReadingsArePushedApart) {
    // Two one-kanji bases under long readings: the readings would overlap.
    const std::string long4 = kReading + "\xE3\x81\x8B";
    tHudFont w;
    // A base is 21.125 wide and its reading 52, so each reading sticks out by about 15.4 on both
    // sides. Centred without a correction, the second would start at about 5.7 while the first
    // ends at about 36.6.
    w.setText("^" + kKan + "^" + long4 + "^^" + kJi + "^" + long4 + "^");
    const auto& g = w.getGlyphs();
    ASSERT_EQ(g.size(), 10u);
    // Kanji bases right after each other: no gap between their readings.
    const float rs = kS * 0.6666667f;
    // Taking off the bearing and adding the advance gives the pen position after the last glyph of
    // the first reading. Glyph 5 is the second base, so the second reading starts at glyph 6.
    const float endFirst = g[4].mX - 2 * rs + 24 * rs;
    const float startSecond = g[6].mX - 2 * rs;
    EXPECT_NEAR(startSecond - endFirst, 0.0f, 0.02f);
    // The first reading is wider than its base and begins left of the line's origin.
    EXPECT_LT(g[1].mX, 0.0f);
}

TEST_F(HudFontTest, RegionsShrinkTheTextButNeverGrowIt) {
    struct Case {
        uint16_t region;
        std::string text;
        float scale;
    };
    // Twenty letters are 240 x 0.8125 = 195 wide and shrink by 100/195, about 0.51. Five are 48.75
    // wide, fit the region and stay at 1.
    const Case cases[] = {
        {100, std::string(20, 'A'), 100 / (240 * kS)},
        {100, std::string(5, 'A'), 1.0f},
    };
    for (const Case& c : cases) {
        tHudFont w;
        w.setRegionWidth(c.region);
        w.setText(c.text);
        EXPECT_FLOAT_EQ(w.mScale[0].mCurrent, c.scale) << c.text.size();
        // The fitted scale applies at once rather than through a running animation.
        EXPECT_FALSE(w.mScale[0].isActive());
    }
    tHudFont w;
    w.mScale[0].setValue(0.8f);
    // Setting a region remembers the current scale as the origin; a width of 0 removes the region
    // and puts the origin back to 1.
    w.setRegionWidth(100);
    EXPECT_FLOAT_EQ(w.mRegionOriginScale.x, 0.8f);
    w.setRegionWidth(0);
    EXPECT_FLOAT_EQ(w.mRegionOriginScale.x, 1.0f);
}

TEST_F(HudFontTest, TheLanguagePicksAVariantThatHasAFontAndAPage) {
    tHudFont w;
    setLanguage(5);
    EXPECT_EQ(w.getFontData(), &mSample->variant(1)) << "Sp uses En";
    setLanguage(3);
    EXPECT_EQ(w.getFontData(), &mSample->variant(3));
    // A texture id of 0 stands for no page. The variant still has its font, so this tests the page
    // condition alone.
    mSample->variant(3).mTextureId = 0;
    EXPECT_EQ(w.getFontData(), &mSample->variant(0)) << "a variant without a page falls back";
    // The page is put back first, so that only the missing font can cause the next fallback.
    mSample->variant(3).mTextureId = 1;
    mSample->variant(3).mpFont = nullptr;
    EXPECT_EQ(w.getFontData(), &mSample->variant(0)) << "a variant without a font falls back";
    w.mFontKind = 1;
    EXPECT_EQ(w.getFontData(), nullptr);
    // Kind 1 has no font at all. The layout must cope with a null font and leaves an empty text of
    // size 0.
    w.setText("ABC");
    EXPECT_EQ(w.mWidth, 0.0f);
    EXPECT_EQ(w.mHeight, 0.0f);
    EXPECT_TRUE(w.getGlyphs().empty());
}

TEST_F(HudFontTest, LayoutsRunOnlyWhenTheTextTheFontOrTheIconsAskForIt) {
    mFonts->setExCodeHook(&yoha::test::testExCodeHook);
    tHudFont w;
    w.setText("AB");
    w.mRevealPos = 5.0f;
    w.setText("AB");
    // The second call finds the same display text and keeps the layout.
    EXPECT_EQ(w.getLayoutCount(), 1u);
    EXPECT_EQ(w.mRevealPos, 0.0f) << "the reveal rewinds all the same";
    w.setPrefix("<");
    w.setText("AB");
    EXPECT_EQ(w.getDisplayText(), "<AB");
    EXPECT_EQ(w.getLayoutCount(), 2u);
    // The hash covers the prefix as well, which is why the same "AB" needed a new layout once the
    // prefix was there.
    EXPECT_EQ(w.getLayoutHash(), Vx::hashString("<AB"));
    // An unchanged text keeps its number flag whatever was set in between.
    w.mFontFlags |= tHudFont::FONT_NUMBER;
    w.setText("AB");
    // The flag is worked out again even though no layout ran; the count is still 2 below.
    EXPECT_FALSE(w.mFontFlags & tHudFont::FONT_NUMBER);
    EXPECT_EQ(w.getCharCount(), 3u);

    w.refresh(1);
    EXPECT_EQ(w.getLayoutCount(), 2u) << "no icons";
    w.setSuffix("~Icon~");
    w.setText("AB");
    EXPECT_EQ(w.getLayoutCount(), 3u);
    w.refresh(1);
    EXPECT_EQ(w.getLayoutCount(), 4u);

    // A language whose variant differs lays out at the next update.
    mSample->variant(1).mScale = 2.0f;
    // Language 0 uses variant 0, so a change to variant 1 does not concern this text yet.
    w.updateA();
    EXPECT_EQ(w.getLayoutCount(), 4u);
    setLanguage(1);
    // The update compares the variant used by the layout with the one the language now asks for,
    // and lays out when they differ.
    w.updateA();
    EXPECT_EQ(w.getLayoutCount(), 5u);
    EXPECT_EQ(w.getLayoutFontData(), &mSample->variant(1));
}

TEST_F(HudFontTest, IconsTakeTheHooksSizeOrNoneWithoutAHook) {
    tHudFont w;
    mark();
    w.setText("A~Icon~B");
    // Runs the layout a second time, so that a message written on every layout would show up twice
    // in the log.
    w.calcWH(false);
    ASSERT_EQ(w.getGlyphs().size(), 3u);
    EXPECT_EQ(w.getGlyphs()[1].mWidth, 0.0f);
    // An icon glyph has no font record. Code that reads glyphs has to check mpChar before using
    // it.
    EXPECT_EQ(w.getGlyphs()[1].mpChar, nullptr);
    EXPECT_TRUE(w.mFontFlags & tHudFont::FONT_EX_CODE);
    const std::string logged = logSinceMark();
    EXPECT_TRUE(contains(logged, "no inline-code hook")) << logged;
    EXPECT_EQ(logged.find("no inline-code hook"), logged.rfind("no inline-code hook")) << "logged once";

    mFonts->setExCodeHook(&yoha::test::testExCodeHook);
    // The last code lacks its closing tilde, yet it still becomes one glyph of its own.
    w.setText("A~Wide~B~Icon");
    ASSERT_EQ(w.getGlyphs().size(), 4u);
    const Glyph& icon = w.getGlyphs()[1];
    EXPECT_EQ(icon.mX, 12 * kS);
    EXPECT_EQ(icon.mWidth, 52.0f);
    EXPECT_EQ(icon.mHeight, 26.0f);
    EXPECT_EQ(icon.mU, 0.5f);
    EXPECT_EQ(icon.mRevealIndex, 1.0f);
    // The icon's width moves the pen like a letter's advance: 9.75 + 52, and then the bearing of
    // "B", 0.8125.
    EXPECT_EQ(w.getGlyphs()[2].mX, 12 * kS + 52 + kS);
    EXPECT_EQ(w.getGlyphs()[3].mWidth, 0.0f) << "the hook's answer for a code without its end";
    // Counts characters, not glyphs: 1 + 6 + 1 + 5 = 13 for four glyphs.
    EXPECT_EQ(w.getCharCount(), 13u);
}

TEST_F(HudFontTest, RevealedGlyphsFadeInAndStopAtTheFirstHiddenOne) {
    tHudFont w;
    w.setText("ABCDE");
    uint32_t quads = 0;
    std::vector<tHudFont::VERTEX_T> v = walk(w, &quads);
    ASSERT_EQ(quads, 5u) << "a speed of 0 shows everything";
    for (const auto& vertex : v) EXPECT_EQ(vertex.mColor[3], 255);

    // A speed other than 0 is needed for the reveal to hide anything.
    w.mScrollSpd = 1.0f;
    w.mRevealPos = 3.0f;
    v = walk(w, &quads);
    // Opacity here is (3 - index) / 6. The glyph with index 3 comes to 0, and the walk ends there
    // without writing a quad.
    ASSERT_EQ(quads, 3u);
    // The alpha is cut, not rounded: 255 x 0.5 = 127.5 becomes 127. The vertex index goes up in
    // fours because a glyph has four vertices.
    EXPECT_EQ(v[0].mColor[3], 127);  // 0.5
    EXPECT_EQ(v[4].mColor[3], 85);   // 2/6
    EXPECT_EQ(v[8].mColor[3], 42);   // 1/6
    // Each quad on its own glyph, at its place.
    EXPECT_FLOAT_EQ(v[8].mPos[0], w.lineOffsetX(0) + w.getGlyphs()[2].mX);
}

TEST_F(HudFontTest, GlyphQuadsCarryTheirPageWindowChannelAndShear) {
    // The input is the channel mask of a BMFont record: 1 blue, 2 green, 4 red, 8 alpha. The
    // result marks that channel's byte, with red lowest; a glyph in all four channels, 15, is read
    // from red.
    EXPECT_EQ(tHudFont::channelSelector(1), 0x00FF0000u);
    EXPECT_EQ(tHudFont::channelSelector(2), 0x0000FF00u);
    EXPECT_EQ(tHudFont::channelSelector(8), 0xFF000000u);
    EXPECT_EQ(tHudFont::channelSelector(4), 0x000000FFu);
    EXPECT_EQ(tHudFont::channelSelector(15), 0x000000FFu);

    tHudFont w;
    w.mAlign = tHudBase::LT;
    w.setText("`i`B");
    uint32_t quads = 0;
    const std::vector<tHudFont::VERTEX_T> v = walk(w, &quads);
    ASSERT_EQ(quads, 1u);
    const Vx::cResourceBmFont::CHAR_T& b = *mSample->resource().findChar('B');
    const float uL = b.mX / 512.0f;
    const float vT = b.mY / 512.0f;
    // The corners come as top left, bottom left, top right, bottom right.
    const float expectUv[4][2] = {
        {uL, vT}, {uL, vT + 20 / 512.0f}, {uL + 10 / 512.0f, vT}, {uL + 10 / 512.0f, vT + 20 / 512.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].mU, expectUv[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].mV, expectUv[k][1]) << k;
        EXPECT_EQ(v[k].mChannel, 0xFFu);
    }
    // The top edge leans right by the height's share of 10.400001 per 26 units.
    const float h = 20 * kS;
    // The glyph is 16.25 high, so its top edge is shifted by 16.25 / 26 x 10.4 = 6.5.
    EXPECT_FLOAT_EQ(v[0].mPos[0] - v[1].mPos[0], h / 26 * 10.400001f);
    EXPECT_FLOAT_EQ(v[1].mPos[1] - v[0].mPos[1], h);

    tHudFont::VERTEX_T quad[4];
    // At a height of exactly 26 the shift is the whole 10.4, and the top right corner lands at 10
    // + 10.4.
    w.setGlyphQuad(quad, Vx::Matrix::identity, Vec2(0, 0), Vec2(10, 26), 1.0f, true);
    EXPECT_EQ(quad[0].mPos[0], 10.400001f);
    EXPECT_EQ(quad[1].mPos[0], 0.0f);
    EXPECT_FLOAT_EQ(quad[2].mPos[0], 20.400001f);
}

TEST_F(HudFontTest, ThreeDimensionalTextsMirrorY) {
    tHudFont flat;
    flat.mCrRuby = tHudFont::CR_RUBY_ABSOLUTE;
    flat.setText("A\nB");
    // Set after the text, because the layout may write this offset. Two lines, ruby room and an
    // offset together make sure that each part of y is mirrored.
    flat.mCenterOffset = Vec2(3, 5);
    tHudFont raised;
    raised.mHudF = tHudBase::HUDF_3D;
    raised.mCrRuby = tHudFont::CR_RUBY_ABSOLUTE;
    raised.setText("A\nB");
    raised.mCenterOffset = Vec2(3, 5);
    uint32_t a = 0;
    uint32_t b = 0;
    const auto v2 = walk(flat, &a);
    const auto v3 = walk(raised, &b);
    ASSERT_EQ(a, 2u);
    ASSERT_EQ(b, 2u);
    for (size_t i = 0; i < v2.size(); ++i) {
        EXPECT_FLOAT_EQ(v3[i].mPos[0], v2[i].mPos[0]) << i;
        EXPECT_FLOAT_EQ(v3[i].mPos[1], -v2[i].mPos[1]) << i;
    }
}

TEST_F(HudFontTest, HiddenTextsLeaveNumbersShown) {
    tHudFont word;
    word.setText("ABC");
    tHudFont number;
    number.setText("12:30");
    tHudFont empty;
    empty.setText("");
    EXPECT_TRUE(word.isDrawable());
    EXPECT_TRUE(number.isDrawable());
    // The empty text carries the number flag too, but without glyphs it has nothing to draw.
    EXPECT_FALSE(empty.isDrawable());
    mHud->mGlobalFlags |= Vx::sHud::kGlobalHideTexts;
    EXPECT_FALSE(word.isDrawable());
    EXPECT_TRUE(number.isDrawable());
}

TEST_F(HudFontTest, LongTextsKeepTheirWholeCount) {
    // More characters than 16 bits count: every one gets its quad.
    tHudFont w;
    w.mAlign = tHudBase::LT;
    w.setText(std::string(70000, 'A') + "B");
    // A 16-bit count would wrap to 70001 - 65536 = 4465.
    EXPECT_EQ(w.getCharCount(), 70001u);
    uint32_t quads = 0;
    const std::vector<tHudFont::VERTEX_T> v = walk(w, &quads);
    ASSERT_EQ(quads, 70001u);
    // The "B" closes the text, so its texture window in the last quad shows that the walk reached
    // the end.
    EXPECT_FLOAT_EQ(v[70000 * 4].mU, mSample->resource().findChar('B')->mX / 512.0f);
}

TEST_F(HudFontTest, DrawPassesFollowTheOutlineAndShadowColours) {
    tHudFont w;
    EXPECT_EQ(w.textShaderKind(), Vx::sFont::SHADER_OUTLINE) << "opaque black by default";
    EXPECT_FALSE(w.hasShadowPass());
    // White with alpha 0: the alpha decides on the outline, not the colour.
    w.mOutlineColor.setValue(Vx::Color(0x00FFFFFFu));
    EXPECT_EQ(w.textShaderKind(), Vx::sFont::SHADER_PLAIN);
    w.mDropShadowOffset = 2.0f;
    EXPECT_TRUE(w.hasShadowPass());
    // The shadow pass needs both an offset and a visible colour; each is taken away once here
    // while the other stays.
    w.mDropShadowColor = Vx::Color(0x00000000u);
    EXPECT_FALSE(w.hasShadowPass());
    w.mDropShadowColor = Vx::Color(0x80000000u);
    w.mDropShadowOffset = 0.0f;
    EXPECT_FALSE(w.hasShadowPass());
}

TEST_F(HudFontTest, TextConstantsCarryTheDimmedOutlineAndTheShadow) {
    tHudFont w;
    w.mBrightness = 0.5f;
    w.mOutlineColor.setValue(Vx::Color(128, 128, 255, 255));
    w.mDropShadowColor = Vx::Color(0x80FF0000u);
    w.mDropShadowOffset = 3.0f;
    Vx::cHudGroup group(1);
    w.mpGroup = &group;
    // Seven rows of four floats: 16-19 hold the outline colour, 20-23 the shadow colour, and 24
    // and 25 the shadow's offset.
    float rows[28];
    Vx::sFont::buildTextConstants(w, rows);
    // Brightness halves the outline's colour channels, 128 to 64 and 255 to 127, but neither its
    // alpha nor the shadow colour.
    EXPECT_FLOAT_EQ(rows[16], 64 / 255.0f);
    EXPECT_FLOAT_EQ(rows[17], 64 / 255.0f);
    EXPECT_FLOAT_EQ(rows[18], 127 / 255.0f);
    EXPECT_FLOAT_EQ(rows[19], 1.0f);
    EXPECT_FLOAT_EQ(rows[20], 1.0f);
    EXPECT_FLOAT_EQ(rows[23], 128 / 255.0f);
    EXPECT_FLOAT_EQ(rows[24], 3.0f);
    EXPECT_FLOAT_EQ(rows[25], 3.0f);
    // A group colour tints the outline.
    group.mColor.setValue(Vx::Color(0xFF808080u));
    Vx::sFont::buildTextConstants(w, rows);
    // The group's 0x80 is multiplied on top of the brightness: 64 x 128/255 is cut to 32.
    EXPECT_FLOAT_EQ(rows[16], 32 / 255.0f);
    w.mpGroup = nullptr;
    w.mHudF = tHudBase::HUDF_3D;
    Vx::sFont::buildTextConstants(w, rows);
    EXPECT_FLOAT_EQ(rows[24], 3.0f);
    // y points the other way in 3D, so the offset is negated to keep the shadow below the text.
    EXPECT_FLOAT_EQ(rows[25], -3.0f);
}

TEST_F(HudFontTest, RevealAdvancesFasterOnRequestAndEnds) {
    // The pad and the timer are never passed to the widget, which finds them itself; they must
    // exist before advanceText is called.
    Vx::sPad pads;
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    struct Case {
        const char* what;
        uint8_t language;
        float speed;
        uint32_t pressed;
        uint32_t held;
        float timeScale;
        float reveal;  // after the call, from 1
        bool more;
    };
    // 4 characters, delay 2.
    const Case cases[] = {
        {"nothing asked", 0, 0.5f, 0, 0, 1.0f, 1.0f, true},
        {"a given button", 0, 0.5f, 0x10, 0, 1.0f, 5.0f, false},
        {"another button", 0, 0.5f, 0x20, 0, 1.0f, 1.0f, true},
        {"fast forward held", 0, 0.5f, 0, Vx::cPadButton::kCancel, 1.0f, 2.5f, true},
        {"four times the time", 0, 0.5f, 0, 0, 4.0f, 2.5f, true},
        {"in English", 1, 0.5f, 0x10, 0, 1.0f, 4 + 1.5f, false},
        {"in Spanish, held", 5, 0.5f, 0, Vx::cPadButton::kCancel, 1.0f, 1 + 2.25f, true},
        {"speed 0", 0, 0.0f, 0x10, 0, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLanguage(c.language);
        tHudFont w;
        w.setText("ABCD");
        w.mScrollSpd = c.speed;
        w.mRevealPos = 1.0f;
        pads.getMerged().mTrigger = c.pressed;
        pads.getMerged().mData = c.held;
        timer.mSpeed.setValue(c.timeScale);
        EXPECT_EQ(w.advanceText(true, 0x10, 2.0f), c.more);
        EXPECT_FLOAT_EQ(w.mRevealPos, c.reveal);
    }
    // Without checking input only the end is answered.
    setLanguage(0);
    tHudFont w;
    w.setText("ABCD");
    w.mScrollSpd = 1.0f;
    w.mRevealPos = 5.9f;
    // The button is down but must have no effect, since the first argument is false.
    pads.getMerged().mTrigger = 0x10;
    EXPECT_TRUE(w.advanceText(false, 0x10, 2.0f));
    w.mRevealPos = 6.0f;
    EXPECT_FALSE(w.advanceText(false, 0x10, 2.0f));
}

TEST_F(HudFontTest, LayoutKeysRoundTrip) {
    tHudFont w;
    w.mFontKind = 0;
    w.mScrollSpd = 0.5f;
    w.mOutlineColor.setValue(Vx::Color(0xFF102030u));
    w.mExCodeColor.setValue(Vx::Color(0x80FFFFFFu));
    w.mDropShadowOffset = 2.5f;
    w.mDropShadowColor = Vx::Color(0x40000000u);
    w.mCrRate = 1.25f;
    w.mCrRuby = 2;
    w.mRegionWidth = 300;
    w.mRegionHeight = 40;
    w.mRegionOriginScale = Vec2(0.5f, 0.75f);
    w.mFontFlags = tHudFont::FONT_RUBY_DISABLE;
    w.setText("Hello 12");
    std::string text;
    std::vector<tHudBase::INNER_HUD_T> inner;
    w.writeJson(text, 1, inner);
    // Flags are written by name, each followed by a comma, rather than as a number.
    EXPECT_TRUE(contains(text, "\"FontFlag\"\t: \"RubyDisable,\"")) << text;

    picojson::value root;
    std::string error;
    const std::string object = "{" + text + "\"_e\":0}";
    Vx::jsonParse(root, object.data(), object.data() + object.size(), &error);
    // Stops before the get below, which needs a parsed object.
    ASSERT_EQ(error, "") << object;
    tHudFont back;
    back.readJson(root.get<picojson::object>());
    EXPECT_EQ(back.getText(), "Hello 12");
    EXPECT_EQ(back.mScrollSpd, 0.5f);
    EXPECT_EQ(back.mOutlineColor.mCurrent.value, 0xFF102030u);
    EXPECT_EQ(back.mExCodeColor.mCurrent.value, 0x80FFFFFFu);
    EXPECT_EQ(back.mDropShadowOffset, 2.5f);
    EXPECT_EQ(back.mDropShadowColor.value, 0x40000000u);
    EXPECT_EQ(back.mCrRate, 1.25f);
    EXPECT_EQ(back.mCrRuby, 2);
    EXPECT_EQ(back.mRegionWidth, 300);
    EXPECT_EQ(back.mRegionHeight, 40);
    EXPECT_EQ(back.mRegionOriginScale.x, 0.5f);
    EXPECT_EQ(back.mRegionOriginScale.y, 0.75f);
    // Masked because setting the text also maintains other bits, such as the number flag.
    EXPECT_EQ(back.mFontFlags & tHudFont::FONT_RUBY_DISABLE, tHudFont::FONT_RUBY_DISABLE);

    // Defaults write nothing but the text; a text with a multi-byte character not even that.
    tHudFont plain;
    plain.setText(kKanji);
    std::string none;
    plain.writeJson(none, 1, inner);
    EXPECT_EQ(none, "");
    plain.setText("ok");
    plain.writeJson(none, 1, inner);
    EXPECT_TRUE(contains(none, "\"mText\"\t: \"ok\",")) << none;
}

TEST_F(HudFontTest, TheFactoryMakesTextWidgetsFromLayouts) {
    // No group is given, so the test itself owns the new widget and deletes it.
    Vx::cHudCreatorGroup creator(Vx::hashString("Font"), nullptr, 0);
    tHudBase* made = Vx::createHud(creator);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->typeName(), "Font");
    delete made;
}

}  // namespace
