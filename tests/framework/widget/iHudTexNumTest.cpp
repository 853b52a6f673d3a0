/*
 * Checks a number widget that shows its value as a row of texture widgets, one for each decimal
 * digit. setDigitTexture() gives the texture and the grid its digits lie in; updateA() then makes
 * missing digit widgets, hides spare ones, picks each one's cell and copies the number's look to
 * it. The digits are generated children: they share the number's group, die with it and are not
 * saved. Since digits are made in updateA(), a test has to set texture and value and run an update
 * before it reads them.
 */
#include "widget/iHudTexNum.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTextureSupport.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

using Vx::Color;
using Vx::iHudTexNum;
using Vx::tHudBase;
using Vx::tHudTexNumI;
using Vx::tHudTexture;
using Vx::Vec2;
using yoha::test::HudTexture;

class HudTexNumTest : public ::testing::Test {
protected:
    // The number starts without a digit texture; each test sets one, because the case without it
    // is tested too.
    void SetUp() override {
        mDigits = HudTexture::solid("Hud/Icon/Digits.zktex", 40, 20, 0xFFFFFFFFu);
        mNumber = make();
    }
    // The manager goes before the tasks and the digit texture, so no widget is left when the
    // texture is released. The registry stays until the fixture itself is destroyed.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
        mDigits.reset();
    }
    // A number made by the factory into the manager's first group, as a layout makes it.
    tHudTexNumI* make() {
        Vx::cHudCreatorGroup creator(Vx::hashString("TexNumI"), mHud->findGroup(0), 7);
        return dynamic_cast<tHudTexNumI*>(creator.create());
    }
    // Origin and cell size are fractions of the texture, not pixels: a width of 0.25 makes four
    // columns fill it.
    iHudTexNum::DIGIT_LAYOUT_T grid(uint8_t columns, float w, float h, Vec2 origin = {}) {
        iHudTexNum::DIGIT_LAYOUT_T layout;
        layout.mOrigin = origin;
        layout.mCell = Vec2(w, h);
        layout.mColumns = columns;
        return layout;
    }
    // Whether each place is shown, most significant first.
    static std::vector<bool> shown(const iHudTexNum& number) {
        std::vector<bool> out;
        for (const tHudTexture* d : number.getDigitWidgets())
            out.push_back((d->mHudF & tHudBase::HUDF_HIDE) == 0);
        return out;
    }

    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<HudTexture> mDigits;
    // Not owned here: the widget goes with the manager, so this pointer must not be used once mHud
    // is reset.
    tHudTexNumI* mNumber = nullptr;
};

TEST_F(HudTexNumTest, ValuesShowTheirDigitsInTheirCells) {
    ASSERT_NE(mNumber, nullptr);
    EXPECT_STREQ(mNumber->typeName(), "TexNumI");
    struct Case {
        int32_t value;
        uint8_t columns;
        std::vector<bool> shown;
        // TU, TV of each shown place.
        std::vector<Vec2> cells;
    };
    // Digit d lies in column d % columns and row d / columns. With 4 columns and cells of 0.25 by
    // 0.5, the 4 of 1234 is in column 0, row 1, at (0, 0.5), and the 6 of 56 in column 2, row 1,
    // at (0.5, 0.5). A value of 0 still shows one digit, a negative one shows none.
    const Case cases[] = {
        {0, 4, {true}, {{0.0f, 0.0f}}},
        {1000, 4, {true, true, true, true}, {{0.25f, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {1234, 4, {true, true, true, true}, {{0.25f, 0}, {0.5f, 0}, {0.75f, 0}, {0, 0.5f}}},
        // Fewer places: the widgets stay, hidden.
        {56, 4, {true, true, false, false}, {{0.25f, 0.5f}, {0.5f, 0.5f}}},
        {-5, 4, {false, false, false, false}, {}},
        // Cells per row 0 is one column: digit d at row d.
        {29, 0, {true, true, false, false}, {{0, 1.0f}, {0, 4.5f}}},
        {2147483647, 4, std::vector<bool>(10, true), {}},
    };
    // One number runs through the cases, so their order matters: 56 is expected to have four
    // places because 1000 and 1234 made four before it. The largest int32_t then raises the count
    // to ten.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        mNumber->setDigitTexture(mDigits->get(), grid(c.columns, 0.25f, 0.5f));
        mNumber->mValue = c.value;
        mNumber->updateA();
        EXPECT_EQ(shown(*mNumber), c.shown);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const tHudTexture::cTextureInfo& layer = mNumber->getDigitWidgets()[i]->mLayers[0];
            EXPECT_FLOAT_EQ(layer.mTU.mCurrent, c.cells[i].x) << "place " << i;
            EXPECT_FLOAT_EQ(layer.mTV.mCurrent, c.cells[i].y) << "place " << i;
            EXPECT_FLOAT_EQ(layer.mTW.mCurrent, 0.25f);
            EXPECT_FLOAT_EQ(layer.mTH.mCurrent, 0.5f);
        }
    }
    // An origin moves every cell.
    mNumber->setDigitTexture(mDigits->get(), grid(4, 0.25f, 0.5f, Vec2(0.125f, 0.0625f)));
    // Digit 5 is in column 1, row 1, so it starts at 0.125 + 0.25 = 0.375 and 0.0625 + 0.5 =
    // 0.5625.
    mNumber->mValue = 5;
    mNumber->updateA();
    EXPECT_FLOAT_EQ(mNumber->getDigitWidgets()[0]->mLayers[0].mTU.mCurrent, 0.375f);
    EXPECT_FLOAT_EQ(mNumber->getDigitWidgets()[0]->mLayers[0].mTV.mCurrent, 0.5625f);
}

TEST_F(HudTexNumTest, DigitsAreGeneratedChildrenInARowOfTheNumbersSize) {
    mNumber->setDigitTexture(mDigits->get(), grid(10, 0.1f, 1.0f));
    mNumber->mWidth = 20.0f;
    mNumber->mHeight = 30.0f;
    mNumber->mSpacing = 2.0f;
    mNumber->mValue = 905;
    mNumber->updateA();
    const std::vector<tHudTexture*>& digits = mNumber->getDigitWidgets();
    ASSERT_EQ(digits.size(), 3u);
    // Each digit starts at spacing + i * (width + spacing), that is 2, 2 + 22 and 2 + 44.
    const float x[3] = {2, 24, 46};
    std::vector<tHudBase*> children;
    mNumber->collectChildren(children);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i], digits[i]);
        EXPECT_STREQ(digits[i]->typeName(), "Texture");
        EXPECT_EQ(digits[i]->getParent(), mNumber);
        EXPECT_EQ(digits[i]->mpGroup, mNumber->mpGroup);
        // The number is made in list 7.
        EXPECT_EQ(digits[i]->getList(), 8) << "one list after the number";
        EXPECT_NE(digits[i]->mState & tHudBase::STATE_GENERATED, 0u);
        // The digit's left edge is attached to the right edge of the number, so the row begins
        // beside the number and the x positions count from there.
        EXPECT_EQ(digits[i]->mAttachPlace, tHudBase::RC);
        EXPECT_EQ(digits[i]->mAlign, tHudBase::LC);
        EXPECT_EQ(digits[i]->mPos[0].mCurrent, x[i]);
        EXPECT_EQ(digits[i]->mWidth, 20.0f);
        EXPECT_EQ(digits[i]->mHeight, 30.0f);
        EXPECT_EQ(digits[i]->mLayers[0].mpView, mDigits->get()->getView().get());
        EXPECT_EQ(digits[i]->mLayers[0].mIds[5], mDigits->id());
    }
    // Three digits of 20 with a spacing of 2 before each: 3 * 22 = 66.
    EXPECT_FLOAT_EQ(mNumber->getDigitsExtent(3), 66.0f);
    EXPECT_EQ(mNumber->getDigitCount(), 3u);
    // Groups list them after their number; saving leaves them out.
    const std::string layout = mNumber->mpGroup->buildLayoutText();
    EXPECT_NE(layout.find("\"TexNumI\""), std::string::npos);
    // The search includes both quotes, so it matches the type name of a digit widget and not a
    // longer word that starts the same way.
    EXPECT_EQ(layout.find("\"Texture\""), std::string::npos) << layout;
}

TEST_F(HudTexNumTest, DigitsCopyTheNumbersLookEveryFrame) {
    mNumber->setDigitTexture(mDigits->get(), grid(10, 0.1f, 1.0f));
    mNumber->mValue = 42;
    mNumber->mHudF = tHudBase::HUDF_HSV | tHudBase::HUDF_3D;
    mNumber->mState |= tHudBase::STATE_FOUR_COLORS;
    mNumber->mBlend = 3;
    mNumber->DrawPriority = 5000;
    mNumber->mDensity = 0.5f;
    mNumber->mContrast = 1.5f;
    mNumber->mCameraFlag = 4;
    const uint32_t colours[4] = {0xFF102030u, 0x80405060u, 0x40708090u, 0x20A0B0C0u};
    for (int i = 0; i < 4; ++i)
        mNumber->mColor[i].play(1, 10.0f, 0, 2.0f, Color(0), Color(colours[i]), false);
    // Eleven updates are enough for the colours to arrive. The digits are not updated themselves
    // in this test, so what they show was copied from the number.
    for (int frame = 0; frame < 11; ++frame) mNumber->updateA();
    for (const tHudTexture* d : mNumber->getDigitWidgets()) {
        EXPECT_EQ(d->mHudF & tHudBase::HUDF_HSV, tHudBase::HUDF_HSV);
        EXPECT_EQ(d->mHudF & tHudBase::HUDF_HIDE, 0u);
        EXPECT_NE(d->mState & tHudBase::STATE_FOUR_COLORS, 0u);
        EXPECT_EQ(d->mBlend, 3);
        EXPECT_EQ(d->DrawPriority, 5000);
        EXPECT_EQ(d->mDensity, 0.5f);
        EXPECT_EQ(d->mContrast, 1.5f);
        EXPECT_EQ(d->mCameraFlag, 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d->mColor[i].mCurrent.value, colours[i]) << i;
            // A digit receives the current colour as a plain value, not a copy of the running
            // animation, which would advance a second time when the digit is updated.
            EXPECT_FALSE(d->mColor[i].isActive()) << i;
        }
    }
    // Taken back on the number, taken back on the digits.
    mNumber->mHudF = 0;
    mNumber->mState &= ~tHudBase::STATE_FOUR_COLORS;
    // One update has to clear the bits again, so the copy must overwrite these flags and not
    // merely add to them.
    mNumber->updateA();
    for (const tHudTexture* d : mNumber->getDigitWidgets()) {
        EXPECT_EQ(d->mHudF & tHudBase::HUDF_HSV, 0u);
        EXPECT_EQ(d->mState & tHudBase::STATE_FOUR_COLORS, 0u);
    }
}

TEST_F(HudTexNumTest, OnlyANumberWithItsOwnTextureIsDrawnAndKillTakesTheDigits) {
    mNumber->setDigitTexture(mDigits->get(), grid(10, 0.1f, 1.0f));
    mNumber->mValue = 7;
    // The number has to be updated first, since the digit does not exist before that. No task
    // manager runs here, so the digit's own two updates are called by hand.
    mNumber->updateA();
    mNumber->updateC();
    tHudTexture* digit = mNumber->getDigitWidgets().at(0);
    digit->updateA();
    digit->updateC();
    EXPECT_FALSE(mNumber->isDrawable()) << "no texture of its own";
    EXPECT_TRUE(digit->isDrawable());
    // This counts at once, without another update.
    mNumber->mLayers[0].setTexture(mDigits->get());
    EXPECT_TRUE(mNumber->isDrawable());

    mNumber->kill();
    EXPECT_EQ(mNumber->getState(), Vx::Task::STATE_DYING);
    // The digit is dying directly after the number's kill(), before any further update.
    EXPECT_EQ(digit->getState(), Vx::Task::STATE_DYING);
}

TEST_F(HudTexNumTest, WithoutADigitTextureNoDigitsAreMadeAndKilledDigitsAreReplaced) {
    mNumber->mValue = 12;
    // Without a texture the value 12 makes no widgets at all, not hidden ones.
    mNumber->updateA();
    EXPECT_TRUE(mNumber->getDigitWidgets().empty());
    mNumber->setDigitTexture(mDigits->get(), grid(10, 0.1f, 1.0f));
    mNumber->updateA();
    ASSERT_EQ(mNumber->getDigitWidgets().size(), 2u);

    // Killed from outside, a digit is let go and made anew.
    tHudTexture* first = mNumber->getDigitWidgets()[0];
    // Kills the digit through the manager, so the number is not told and has to notice it in its
    // next updateA().
    mHud->killHud(first->getId());
    mNumber->updateA();
    ASSERT_EQ(mNumber->getDigitWidgets().size(), 2u);
    // Compares addresses only; the killed widget is not read through this pointer any more.
    EXPECT_NE(mNumber->getDigitWidgets()[1], first);
    EXPECT_EQ(shown(*mNumber), (std::vector<bool>{true, true}));

    // A new texture and grid reach the digits already made.
    auto other = HudTexture::solid("Hud/Icon/Other.zktex", 4, 4, 0xFF0000FFu);
    // No updateA() follows, so setDigitTexture() itself has to reach the existing digits.
    mNumber->setDigitTexture(other->get(), grid(2, 0.5f, 0.2f));
    for (const tHudTexture* d : mNumber->getDigitWidgets()) {
        EXPECT_EQ(d->mLayers[0].mpView, other->get()->getView().get());
        EXPECT_EQ(d->mLayers[0].mTW.mCurrent, 0.5f);
        EXPECT_EQ(d->mLayers[0].mTH.mCurrent, 0.2f);
    }
    // The texture made in this test is destroyed at the end of its body, before TearDown() removes
    // the widgets. Taking it off first keeps the number from holding on to it.
    mNumber->setDigitTexture(nullptr, grid(2, 0.5f, 0.2f));
}

}  // namespace
