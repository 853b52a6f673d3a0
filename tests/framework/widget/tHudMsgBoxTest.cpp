/*
 * Exercises a message box widget on the CPU: how it sizes itself around its text, title and
 * footer, hands its look to its text child, goes through a layout text, and shows a pulsing icon.
 * The tests read sizes and positions after updateA, so inputs such as scale, alignment and footer
 * size are set before that call. The text child exists once setup has run, and the icon once
 * showDecideIcon is called. The expected numbers are built from the margin and outline constants
 * that the fixture supplies.
 */
#include "widget/tHudMsgBox.h"

#include <gtest/gtest.h>

#include <string>

#include "HudMsgBoxSupport.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"

namespace {

using Vx::tHudBase;
using Vx::tHudFont;
using Vx::tHudMsgBox;

class HudMsgBoxTest : public yoha::test::HudMsgBoxFixture {
protected:
    // The box comes back with setup already run, so getTextWidget can be used at once. A test that
    // has to set flags or priorities before setup makes its box itself.
    tHudMsgBox* makeBox() {
        tHudMsgBox* box = make<tHudMsgBox>("MsgBox");
        box->setup();
        return box;
    }
};

// Each case makes a fresh box, lays it out once and compares it with sums worked out here. A
// titled box has 34 units above the block and 20 below, so the centre shifts by 17 - 10 = 7.
TEST_F(HudMsgBoxTest, TheBoxSizesItselfAroundItsTextAndCentresIt) {
    struct Case {
        const char* what;
        uint8_t align;
        float scale;     // both axes of the text
        bool titled;     // a title bar of 30 + 4 and a footer of 20
        uint8_t crRuby;  // the text's ruby line space
        uint8_t language;
        float sx, sy;  // the text's origin in half text sizes from the block's centre
        float lift;    // how far the ruby line space raises the centre
    };
    using A = tHudBase::Align;
    // Language 0 is Japanese and 1 is English. The JpOnly rows differ in nothing but language, and
    // the lift appears just for Japanese. The lift grows with the text scale: 8 x 1.5 = 12.
    const Case cases[] = {
        {"centred", A::CC, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 0, 0, 0},
        {"top-left", A::LT, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, -1, -1, 0},
        {"top", A::CT, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 0, -1, 0},
        {"top-right", A::RT, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 1, -1, 0},
        {"left", A::LC, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, -1, 0, 0},
        {"right", A::RC, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 1, 0, 0},
        {"bottom-left", A::LB, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, -1, 1, 0},
        {"bottom", A::CB, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 0, 1, 0},
        {"bottom-right", A::RB, 1.0f, false, tHudFont::CR_RUBY_AUTO, 1, 1, 1, 0},
        {"titled, centred", A::CC, 1.0f, true, tHudFont::CR_RUBY_AUTO, 1, 0, 0, 0},
        {"titled, top-left", A::LT, 1.0f, true, tHudFont::CR_RUBY_AUTO, 1, -1, -1, 0},
        {"scaled text", A::LT, 1.5f, false, tHudFont::CR_RUBY_AUTO, 1, -1, -1, 0},
        {"Absolute in English", A::CC, 1.5f, false, tHudFont::CR_RUBY_ABSOLUTE, 1, 0, 0, 8 * 1.5f},
        {"JpOnly in English", A::CC, 1.5f, false, tHudFont::CR_RUBY_JP_ONLY, 1, 0, 0, 0},
        {"JpOnly in Japanese", A::CC, 1.5f, false, tHudFont::CR_RUBY_JP_ONLY, 0, 0, 0, 8 * 1.5f},
        {"Absolute in Japanese, titled", A::RB, 1.0f, true, tHudFont::CR_RUBY_ABSOLUTE, 0, 1, 1, 8},
    };
    for (const Case& c : cases) {
        // The language is in place before the box is made, so both setup and updateA run under the
        // case's value.
        mConfig->mLanguage = c.language;
        tHudMsgBox* box = makeBox();
        tHudFont* text = box->getTextWidget();
        ASSERT_NE(text, nullptr);
        text->mAlign = c.align;
        text->mCrRuby = c.crRuby;
        text->mScale[0].setValue(c.scale);
        text->mScale[1].setValue(c.scale);
        box->setText("AAA\nA");
        if (c.titled) {
            box->createTitle();
            box->mFooterSize = 20.0f;
        }
        box->updateA();
        // mWidth and mHeight are the text's unscaled size. The height stays 56 in the case scaled
        // by 1.5 too, so the scale has to be multiplied in here.
        const float w = text->mWidth * c.scale;
        const float h = text->mHeight * c.scale;
        // A width of zero would make the expected x zero for every alignment, and the horizontal
        // checks would prove nothing.
        ASSERT_GT(text->mWidth, 0.0f) << c.what;
        if (c.crRuby == tHudFont::CR_RUBY_AUTO) {
            EXPECT_EQ(text->mHeight, 56.0f) << c.what;
        }
        const float title = c.titled ? kTitleBar + kTitleOffset : 0.0f;
        const float footer = c.titled ? 20.0f : 0.0f;
        EXPECT_FLOAT_EQ(box->mWidth, 2 * kOut + w + 2 * kMarginX) << c.what;
        EXPECT_FLOAT_EQ(box->mHeight, 2 * kOut + h + 2 * kMarginY + title + footer) << c.what;
        // The centre moves down by half the title and up by half the footer.
        const float g = title * 0.5f - footer * 0.5f - c.lift;
        EXPECT_FLOAT_EQ(text->mPos[0].mCurrent, c.sx * w * 0.5f) << c.what;
        // Worked through for the titled, top-left case: g is 17 - 10 = 7, h is 56, so y is 7 - 28
        // = -21. In the titled Japanese case the lift of 8 turns g into -1.
        EXPECT_FLOAT_EQ(text->mPos[1].mCurrent, g + c.sy * h * 0.5f) << c.what;
        // The layout sets the position outright. An easing still running here would move the text
        // away from its place in later frames.
        EXPECT_FALSE(text->mPos[1].isActive()) << c.what;
        box->kill();
    }
}

// The box's width follows the wider of title and text. The title counts with its scale, so its
// eight letters at scale 2 are measured as mWidth x 2.
TEST_F(HudMsgBoxTest, AWiderTitleWidensTheBox) {
    tHudMsgBox* box = makeBox();
    box->setText("A");
    box->createTitle();
    box->getTitleFont()->setText("AAAAAAAA");
    box->getTitleFont()->mScale[0].setValue(2.0f);
    box->updateA();
    const float titleWidth = box->getTitleFont()->mWidth * 2.0f;
    // Makes sure the title really is the wider one. Otherwise the width expected below would not
    // be the one that decides the box's size.
    ASSERT_GT(titleWidth, box->getTextSize().x);
    EXPECT_FLOAT_EQ(box->mWidth, 2 * kOut + titleWidth + 2 * kMarginX);
    // The text is still centred by its own width.
    EXPECT_FLOAT_EQ(box->getTextWidget()->mPos[0].mCurrent, 0.0f);
}

TEST_F(HudMsgBoxTest, TheTextChildTakesTheBoxsLookAndItsReveal) {
    tHudMsgBox* box = make<tHudMsgBox>("MsgBox");
    // The look is set before setup because the text child takes it over there. HUDF_HIDE is set as
    // well to show that it is not handed on: the child must end up with HUDF_3D alone of the two
    // flags.
    box->mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_HIDE;
    box->mDrawPass = 2;
    box->DrawPriority = 300;
    box->mCameraFlag = 4;
    box->setup();
    tHudFont* text = box->getTextWidget();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->mState & tHudBase::STATE_GENERATED);
    EXPECT_EQ(text->getParent(), box);
    EXPECT_EQ(text->mHudF & (tHudBase::HUDF_3D | tHudBase::HUDF_HIDE), tHudBase::HUDF_3D);
    EXPECT_EQ(text->mDrawPass, 2);
    // The child's priority is one below the box's: 300 - 1 = 299.
    EXPECT_EQ(text->DrawPriority, 299);
    EXPECT_EQ(text->mCameraFlag, 4u);
    EXPECT_EQ(text->mColor[0].mCurrent.value, 0xFF112233u);
    EXPECT_EQ(text->mOutlineColor.mCurrent.value, 0xFF445566u);
    std::vector<tHudBase*> children;
    box->collectChildren(children);
    EXPECT_EQ(children, std::vector<tHudBase*>{text});

    // The text's reveal answers for the box (slot 23).
    box->setText("ABCD");
    text->mScrollSpd = 1.0f;
    // The call goes through the base class, so it reaches the override that a caller holding a
    // plain tHudBase would get. It answers true while the four letters are still being revealed
    // and false once the reveal position, 10, lies past them.
    tHudBase& base = *box;
    EXPECT_TRUE(base.advanceText(false, 0, 0.0f));
    text->mRevealPos = 10.0f;
    EXPECT_FALSE(base.advanceText(false, 0, 0.0f));

    // A box whose text was killed elsewhere makes a new one for the next text.
    text->kill();
    // The box drops its pointer to the killed text in updateA. The pointer is checked for null
    // before setText has to make a replacement.
    box->updateA();
    EXPECT_EQ(box->getTextWidget(), nullptr);
    box->setText("B");
    ASSERT_NE(box->getTextWidget(), nullptr);
    EXPECT_NE(box->getTextWidget(), text);
    EXPECT_EQ(box->getTextWidget()->getText(), "B");
}

// Writes a group holding one box to text and loads that text into a second group. The footer,
// alignment and ruby values are changed first so that the loaded ones can be told from a new box's
// settings.
TEST_F(HudMsgBoxTest, TheTextChildIsAnInnerWidgetOfTheLayout) {
    tHudMsgBox* box = makeBox();
    box->mHash = 0x77;
    box->mFooterSize = 12.0f;
    box->setText("Hello");
    box->getTextWidget()->mAlign = tHudBase::RB;
    box->getTextWidget()->mCrRuby = tHudFont::CR_RUBY_ABSOLUTE;
    const std::string text = mHud->findGroup(0)->buildLayoutText();
    EXPECT_NE(text.find("\"InnerHudHash\""), std::string::npos) << text;

    Vx::cHudGroup* again = mHud->createGroup(1).get();
    const Vx::cResourceJson json(nullptr, text.data(), text.size());
    ASSERT_TRUE(again->loadJsonRoot(json.getRoot(), "Param/Hud/Box.json"));
    auto* back = dynamic_cast<tHudMsgBox*>(again->getHud(0));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->mFooterSize, 12.0f);
    ASSERT_NE(back->getTextWidget(), nullptr);
    EXPECT_EQ(back->getTextWidget()->getText(), "Hello");
    EXPECT_EQ(back->getTextWidget()->mAlign, tHudBase::RB);
    EXPECT_EQ(back->getTextWidget()->mCrRuby, tHudFont::CR_RUBY_ABSOLUTE);
    // Only the box is a widget of the file: its text came through it.
    size_t boxes = 0;
    for (tHudBase* widget : again->copyWidgets()) boxes += dynamic_cast<tHudMsgBox*>(widget) ? 1 : 0;
    EXPECT_EQ(boxes, 1u);
    // The group counts both the box and its text child, though one of the two casts to tHudMsgBox.
    EXPECT_EQ(again->getWidgetCount(), 2u);
}

TEST_F(HudMsgBoxTest, TheDecideIconPulsesInTheLowerRightCorner) {
    tHudMsgBox* box = makeBox();
    box->setText("AAAA");
    tHudFont* icon = box->showDecideIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(box->showDecideIcon(), icon) << "made once";
    EXPECT_EQ(icon->getText(), "~DecideButton~");
    EXPECT_EQ(icon->mAttachPlace, tHudBase::RB);
    EXPECT_TRUE(icon->mState & tHudBase::STATE_GENERATED);
    ASSERT_GT(icon->mWidth, 0.0f);

    // The values shown at frames 0, 30 and 60 of the ping-pong.
    struct Sample {
        int frame;
        float alpha;
        float scale;
    };
    // The icon goes from alpha 0.25 and scale 1 to alpha 1 and scale 0.8 in 60 frames. Halfway,
    // alpha is 0.25 + 0.75 / 2 = 0.625 and scale is 0.9.
    const Sample samples[] = {{0, 0.25f, 1.0f}, {30, 0.625f, 0.9f}, {60, 1.0f, 0.8f}};
    int done = 0;
    for (const Sample& s : samples) {
        // Frame 0 is what the first updateA shows, so frame s needs s + 1 calls. The counter
        // carries over between samples: 1 call, then 30 more, then 30 more.
        for (; done <= s.frame; ++done) icon->updateA();
        EXPECT_FLOAT_EQ(icon->mAlpha.mCurrent, s.alpha) << s.frame;
        EXPECT_NEAR(icon->mScale[0].mCurrent, s.scale, 1e-5f) << s.frame;
        EXPECT_NEAR(icon->mScale[1].mCurrent, s.scale, 1e-5f) << s.frame;
    }

    // The box places the icon in its own update. The icon's scale is 0.8 by now, yet the position
    // is worked out from its unscaled width and height.
    box->updateA();
    // The x margin stands on both axes.
    EXPECT_FLOAT_EQ(icon->mPos[0].mCurrent, -kOut - kMarginX - icon->mWidth * 0.5f);
    EXPECT_FLOAT_EQ(icon->mPos[1].mCurrent, icon->mHeight * 0.5f - (kMarginX + kOut));
    EXPECT_FLOAT_EQ(icon->mPos[2].mCurrent, 0.0f);
    std::vector<tHudBase*> children;
    box->collectChildren(children);
    EXPECT_EQ(children.size(), 2u);

    box->hideDecideIcon();
    EXPECT_EQ(box->getDecideIcon(), nullptr);
    // Hiding kills the icon and clears the box's pointer at once. The task may already be past the
    // dying state, hence the comparison by order.
    EXPECT_GE(icon->getState(), Vx::Task::STATE_DYING);
    tHudFont* second = box->showDecideIcon();
    EXPECT_NE(second, icon);

    // The box takes its text and icon with it.
    tHudFont* text = box->getTextWidget();
    box->kill();
    EXPECT_GE(text->getState(), Vx::Task::STATE_DYING);
    EXPECT_GE(second->getState(), Vx::Task::STATE_DYING);
}

}  // namespace
