/*
 * Checks how sHud turns text and values into HUD content: inline icon codes, kanji numerals and
 * the rows of a menu. The fixture first registers the texts that the numeral and amber tests
 * expect to read back. The row tests build a real menu, let sHud add a row to it and then inspect
 * the columns, fonts and column layouts that come out. Rows carry a 64-bit user value, and the
 * last test uses it as the address of a choice list, which sHud reads back through the row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "PAD_CONFIG_T.h"
#include "hud/sHud.h"
#include "system/Hash.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace yoha::test {
namespace {

class HudTextTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        // The numeral test expects these same characters: ten digits, then the units from ten up
        // to 京.
        residentTexts("Text/System.csvtxt", {{"Kansuuji_0", "〇"},
                                             {"Kansuuji_1", "一"},
                                             {"Kansuuji_2", "二"},
                                             {"Kansuuji_3", "三"},
                                             {"Kansuuji_4", "四"},
                                             {"Kansuuji_5", "五"},
                                             {"Kansuuji_6", "六"},
                                             {"Kansuuji_7", "七"},
                                             {"Kansuuji_8", "八"},
                                             {"Kansuuji_9", "九"},
                                             {"Kansuuji_Jyu", "十"},
                                             {"Kansuuji_Hyaku", "百"},
                                             {"Kansuuji_Sen", "千"},
                                             {"Kansuuji_Man", "万"},
                                             {"Kansuuji_Oku", "億"},
                                             {"Kansuuji_Chou", "兆"},
                                             {"Kansuuji_Kei", "京"}});
        // The amber row test expects "Amber" as its label, so the row must take its text from this
        // entry.
        residentTexts("Text/Game.csvtxt", {{"Kohaku", "Amber"}});
    }

    Vx::tHudMenu& makeMenu() {
        auto* menu = dynamic_cast<Vx::tHudMenu*>(
            Vx::cHudCreatorGroup(Vx::hashString("Menu"), mFrameworkHud->findGroup(0), 7).create());
        // gtest's fatal ASSERT macros return without a value, so a function that returns a
        // reference has to use EXPECT.
        EXPECT_NE(menu, nullptr);
        menu->setup();
        return *menu;
    }
};

// A pad code takes the active pad record's button icon; every other code, and a pad code
// without an active record, goes to the icon table; a code no table knows has no icon and no
// log line, a "~" that ends the text has none and logs the error.
TEST_F(HudTextTest, InlineCodesResolveThroughThePadRecordThenTheIconTable) {
    const Vx::cTexture* kohaku = texture("Hud/Icon/Kohaku.zktex");
    texture("Texture/System/PadIconXbox.zktex");
    mConfig->mPads.emplace_back("Pad", kXbox360);
    // The expected sheet, rectangle and size are read from the pad record itself, so the case
    // doesn't depend on where the button lies on the sheet.
    PAD_CONFIG_T::ICON_T decide;
    ASSERT_TRUE(mConfig->mPads[0].getButtonIcon(Vx::hashString("DecideButton"), decide));
    const auto* padSheet = mRegistry->getTextureView(decide.mTexture);
    ASSERT_NE(padSheet, nullptr);
    const auto* amber = mRegistry->getTextureView(kohaku->getId());
    ASSERT_NE(amber, nullptr);

    // "~Kohaku" shows that a code without a closing tilde runs to the end of the text, while
    // "Kohaku~" shows that text not starting with a tilde yields no icon.
    const struct {
        const char* mName;
        const char* mText;
        bool mbPad;
        const Zarnik::CViewBase* mpView;
        Vx::Vec4 mUv;  // u, v, width, height
        Vx::Vec2 mSize;
    } cases[] = {
        {"pad code", "~DecideButton~ OK", true, padSheet, decide.mRect, decide.mScale},
        {"pad code without a record", "~DecideButton~", false, nullptr, {0, 0, 1, 1}, {0, 0}},
        {"icon code", "~Kohaku~x", true, amber, {0, 0, 1, 1}, {1, 1}},
        {"no closing tilde", "~Kohaku", false, amber, {0, 0, 1, 1}, {1, 1}},
        {"unknown code", "~Flying~", true, nullptr, {0, 0, 1, 1}, {0, 0}},
        {"no tilde", "Kohaku~", true, nullptr, {0, 0, 1, 1}, {0, 0}},
    };
    // The log is read from this point on, both for the silence of the loop below and for the
    // single error of the lone tilde after it.
    mark();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // 255 leaves no pad record active, so even the pad code has to go past the record and
        // finds nothing in the icon table.
        activatePad(c.mbPad ? 2 : 255);
        Vx::sFont::EXCODE_T result;
        result.mU = 7.0f;  // the callback starts from an empty icon
        sHud::getExCodeCb(result, c.mText);
        EXPECT_EQ(result.mpView, c.mpView);
        EXPECT_FLOAT_EQ(result.mU, c.mUv.x);
        EXPECT_FLOAT_EQ(result.mV, c.mUv.y);
        EXPECT_FLOAT_EQ(result.mUvWidth, c.mUv.z);
        EXPECT_FLOAT_EQ(result.mUvHeight, c.mUv.w);
        EXPECT_FLOAT_EQ(result.mSize.x, c.mSize.x);
        EXPECT_FLOAT_EQ(result.mSize.y, c.mSize.y);
    }
    EXPECT_EQ(logSinceMark().find("getExCodeCb"), std::string::npos) << logSinceMark();

    Vx::sFont::EXCODE_T lone;
    sHud::getExCodeCb(lone, "~");
    EXPECT_EQ(lone.mpView, nullptr);
    const std::string logged = logSinceMark();
    const size_t at = logged.find("sHud::getExCodeCb: 特殊コード終端異常");
    ASSERT_NE(at, std::string::npos) << logged;
    // The search resumes at the newline after the first message. If no newline follows, the inner
    // find gives npos, and searching from npos finds nothing, so the check still holds.
    EXPECT_EQ(logged.find("getExCodeCb", logged.find('\n', at)), std::string::npos) << "logged once";
}

TEST_F(HudTextTest, KanjiNumeralsInTextLanguageZeroOnly) {
    mConfig->mLanguage = 0;
    // A leading one is dropped before ten, hundred and thousand (1000 is 千) but written before 万
    // and 億 (10000 is 一万). Zero digits leave no mark, as in 305. The largest int32_t splits into
    // groups of four digits, 21, 4748 and 3647, each followed by its unit. A negative number gives
    // an empty text.
    const struct {
        int32_t mNumber;
        const char* mText;
    } cases[] = {
        {0, "〇"},
        {10, "十"},
        {11, "十一"},
        {110, "百十"},
        {305, "三百五"},
        {1000, "千"},
        {10000, "一万"},
        {10001, "一万一"},
        {100000000, "一億"},
        {2147483647, "二十一億四千七百四十八万三千六百四十七"},
        {-5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sHud::makeKansuuji(c.mNumber), c.mText) << c.mNumber;
    // In language 1 the same call falls back to plain decimal digits, and the minus sign is kept.
    mConfig->mLanguage = 1;
    EXPECT_EQ(sHud::makeKansuuji(1234), "1234");
    EXPECT_EQ(sHud::makeKansuuji(-5), "-5");
}

// The row's user value, an optional icon column and the text column with its ruby flag and
// colours (set with their easings stopped); the second column layout stretches left-aligned.
TEST_F(HudTextTest, MenuRowsCarryTheirIconTextAndColours) {
    Vx::tHudMenu& menu = makeMenu();
    menu.ensureColumnLayout(2);
    // Starts from a different alignment, so the 0 checked below can only come from addMenuRow.
    menu.mColumnLayout[1].mAlign = 2;

    sHud::MENU_ROW_T plain;
    plain.mText = "Plain";
    // Needs more than 32 bits, so a value cut to 32 bits on its way into the row would be noticed.
    plain.mUserValue = 0x1234567890ull;
    Vx::cHudMenuRowData* first = sHud::addMenuRow(menu, plain);
    // Without an icon the text is column 0; with one, as in the styled row below, the icon takes
    // column 0 and the text moves to column 1.
    ASSERT_EQ(first->mColumns.size(), 1u);
    EXPECT_EQ(first->mUserValue64[0], 0x1234567890ull);
    auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(first->mColumns[0].get());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->mValues.size(), 1u);
    EXPECT_EQ(text->mValues[0]->getText(), "Plain");
    ASSERT_NE(text->getFont(), nullptr);
    EXPECT_EQ(text->getFont()->mFontFlags & Vx::tHudFont::FONT_RUBY_DISABLE, 0);

    // Checked after the plain row alone: layout 1 is prepared for the text even though this row
    // has no second column.
    const Vx::HUD_MENU_COLUMN_LAYOUT_T& layout = menu.mColumnLayout[1];
    EXPECT_EQ(layout.mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH,
              Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH);
    EXPECT_EQ(layout.mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET, 0);
    EXPECT_EQ(layout.mAlign, 0);

    sHud::MENU_ROW_T styled;
    styled.mText = "Styled";
    styled.mIcon = 0x4321;
    styled.mbNoRuby = true;
    styled.mbOwnColors = true;
    styled.mTextColor = Vx::Color(0xFF102030u);
    styled.mOutlineColor = Vx::Color(0x80405060u);
    Vx::cHudMenuRowData* second = sHud::addMenuRow(menu, styled);
    ASSERT_EQ(second->mColumns.size(), 2u);
    auto* icon = dynamic_cast<Vx::cHudMenuColumnTexture*>(second->mColumns[0].get());
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->mImages.size(), 1u);
    EXPECT_EQ(icon->mImages[0].mTextureId, 0x4321u);
    // addMenuRow gives the icon a fixed 32 by 32 box and the full width of its picture.
    EXPECT_EQ(icon->mImages[0].mWidth, 32.0f);
    EXPECT_EQ(icon->mImages[0].mHeight, 32.0f);
    EXPECT_EQ(icon->mImages[0].mTU, 0.0f);
    EXPECT_EQ(icon->mImages[0].mTW, 1.0f);
    Vx::tHudFont* font = second->mColumns[1]->getFont();
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->mFontFlags & Vx::tHudFont::FONT_RUBY_DISABLE, 0);
    // Start, end and current value must all agree, since a leftover start or end would bring the
    // old colour back once the easing ran again.
    for (const Vx::cEasing<Vx::Color>* easing : {&font->mColor[0], &font->mOutlineColor}) {
        const Vx::Color want = easing == &font->mColor[0] ? styled.mTextColor : styled.mOutlineColor;
        EXPECT_FALSE(easing->isActive());
        EXPECT_EQ(easing->mCurrent, want);
        EXPECT_EQ(easing->mStart, want);
        EXPECT_EQ(easing->mEnd, want);
    }
}

// The amber row: the "Kohaku" text and icon, then the amount in an integer column written in
// font kind 3, right-aligned in the third column layout.
TEST_F(HudTextTest, AmberRowsAddTheAmountColumn) {
    Vx::tHudMenu& menu = makeMenu();
    Vx::cHudMenuRowData* row = sHud::addKohakuRow(menu, 123456);
    ASSERT_EQ(row->mColumns.size(), 3u);
    EXPECT_EQ(row->mUserValue64[0], 0u);
    auto* icon = dynamic_cast<Vx::cHudMenuColumnTexture*>(row->mColumns[0].get());
    ASSERT_NE(icon, nullptr);
    // The column stores an id made from the name; this test loads no such texture, and the row is
    // built all the same.
    EXPECT_EQ(icon->mImages.at(0).mTextureId, Vx::sTexture::nameToId("Hud/Icon/Kohaku.zktex"));
    auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(row->mColumns[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mValues.at(0)->getText(), "Amber");
    auto* amount = dynamic_cast<Vx::cHudMenuColumnI*>(row->mColumns[2].get());
    ASSERT_NE(amount, nullptr);
    // A new integer column has no range mode: the amount stands as given.
    EXPECT_EQ(amount->mValue.mNow, 123456);
    ASSERT_NE(amount->getFont(), nullptr);
    EXPECT_EQ(amount->getFont()->mFontKind, 3);

    // The columns' layouts: the text stretches left-aligned, the amount stands right.
    ASSERT_GE(menu.mColumnLayout.size(), 3u);
    EXPECT_EQ(menu.mColumnLayout[1].mAlign, 0);
    EXPECT_NE(menu.mColumnLayout[1].mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH, 0);
    EXPECT_EQ(menu.mColumnLayout[2].mAlign, 2);
    EXPECT_EQ(menu.mColumnLayout[2].mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET, 0);
}

TEST_F(HudTextTest, MenuRowChoiceIsTheListElementAtTheTextColumnsValue) {
    Vx::tHudMenu& menu = makeMenu();
    int a = 0, b = 0;
    sHud::ROW_CHOICES_T choices = {&a, &b};
    // The row holds only the address of the list, so the list has to stay alive as long as choices
    // are read from its rows.
    const auto list = reinterpret_cast<uintptr_t>(&choices);
    // Builds one row per condition: its user value, the type of its second column, whether it has
    // one at all, and which of its two texts is current.
    auto row = [&](uint64_t user, bool iconSecond, size_t columns, uint16_t current) {
        Vx::cHudMenuRowData* r = menu.addRow();
        r->mUserValue64[0] = user;
        r->addColumn<Vx::cHudMenuColumnTexture>();
        if (columns > 1) {
            if (iconSecond) {
                r->addColumn<Vx::cHudMenuColumnTexture>();
            } else {
                auto* text = r->addColumn<Vx::cHudMenuColumnStr>();
                text->addText("A");
                text->addText("B");
                // The current text's index is also the index into the choice list; 2 is one past
                // both the two texts and the two choices.
                text->mCurrent = current;
            }
        }
        return r;
    };
    EXPECT_EQ(sHud::getMenuRowChoice(nullptr), nullptr);
    // A user value of 0 means that the row has no list, so nothing is dereferenced.
    EXPECT_EQ(sHud::getMenuRowChoice(row(0, false, 2, 0)), nullptr) << "no list";
    EXPECT_EQ(sHud::getMenuRowChoice(row(list, false, 1, 0)), nullptr) << "one column";
    EXPECT_EQ(sHud::getMenuRowChoice(row(list, true, 2, 0)), nullptr) << "an icon column second";
    EXPECT_EQ(sHud::getMenuRowChoice(row(list, false, 2, 2)), nullptr) << "past the list";
    // The result is the stored pointer itself, so the choice is compared by address and not by
    // value.
    EXPECT_EQ(sHud::getMenuRowChoice(row(list, false, 2, 0)), &a);
    EXPECT_EQ(sHud::getMenuRowChoice(row(list, false, 2, 1)), &b);
}

}  // namespace
}  // namespace yoha::test
