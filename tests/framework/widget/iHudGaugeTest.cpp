/*
 * Checks a gauge widget that owns two generated texture widgets, a bar and an overlay. The factory
 * makes the gauge with both children in place, setup() passes its draw settings down to them, and
 * each updateA() then carries size, value share and hide flag from the gauge to the children. The
 * tests therefore set fields on the gauge, run one of these two steps, and read the result from
 * the children. The last test saves a group to layout text and loads it into a second group to
 * show that edits to the children survive.
 */
#include "widget/iHudGauge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "HudTextureSupport.h"
#include "file/cResourceJson.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

using Vx::tHudBase;
using Vx::tHudGaugeRect;
using Vx::tHudTexture;
using yoha::test::HudTexture;
using Info = Vx::tHudTexture::cTextureInfo;

// A bit of mState, separate from HUDF_HIDE in mHudF: it marks an overlay that has nothing to show,
// while HUDF_HIDE follows the gauge.
constexpr uint32_t kHiddenByOwner = 1u << 2;

class HudGaugeTest : public ::testing::Test {
protected:
    // Members would otherwise be destroyed in reverse order of declaration, the texture first.
    // These resets take down the widget manager, then the tasks, then the texture, and leave the
    // registry to the fixture's destructor so that it outlives them.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
        mTexture.reset();
    }
    // Without a group the gauge goes into the manager's group 0. The cast gives null if the
    // factory made another type, which the first test asserts on.
    tHudGaugeRect* make(Vx::cHudGroup* group = nullptr) {
        Vx::cHudCreatorGroup creator(Vx::hashString("GaugeRect"), group ? group : mHud->findGroup(0), 7);
        return dynamic_cast<tHudGaugeRect*>(creator.create());
    }

    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<HudTexture> mTexture = HudTexture::solid("Hud/Gauge.zktex", 4, 4, 0xFF00FFFFu);
};

TEST_F(HudGaugeTest, SetupPlacesBarAndOverlayBelowTheGauge) {
    struct Case {
        uint16_t priority;
        uint16_t bar, overlay;
    };
    // The children draw one and two below the gauge. For priority 1 the overlay would get 1 - 2,
    // which wraps to 65535 in a uint16_t, so the expected result stops at 0.
    for (const Case c : {Case{5000, 4999, 4998}, Case{1, 0, 0}}) {
        SCOPED_TRACE(c.priority);
        tHudGaugeRect* gauge = make();
        ASSERT_NE(gauge, nullptr);
        EXPECT_STREQ(gauge->typeName(), "GaugeRect");
        tHudTexture* bar = gauge->getBar();
        tHudTexture* overlay = gauge->getOverlay();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(overlay, nullptr);
        gauge->DrawPriority = c.priority;
        // HUDF_HSV is set here and missing from the children's expected flags: setup() hands on
        // the 3D and depth-write flags but not this one.
        gauge->mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_HSV | tHudBase::HUDF_NOZWRITE;
        gauge->mDrawPass = 3;
        gauge->mCameraFlag = 2;
        gauge->setup();
        for (tHudTexture* child : {bar, overlay}) {
            EXPECT_EQ(child->mState & tHudBase::STATE_GENERATED, tHudBase::STATE_GENERATED);
            EXPECT_EQ(child->getParent(), gauge);
            EXPECT_EQ(child->mHudF, tHudBase::HUDF_3D | tHudBase::HUDF_NOZWRITE);
            EXPECT_EQ(child->mDrawPass, 3);
            EXPECT_EQ(child->mCameraFlag, 2u);
            EXPECT_EQ(child->mAttachPlace, tHudBase::LC);
            EXPECT_EQ(child->mAlign, tHudBase::LC);
        }
        EXPECT_EQ(bar->DrawPriority, c.bar);
        EXPECT_EQ(overlay->DrawPriority, c.overlay);
        EXPECT_EQ(bar->mLayers[1].mFlags, Info::FLAG_UV_SCALE);
        EXPECT_EQ(overlay->mLayers[1].mFlags, 0);
        // The order counts: the bar comes before the overlay.
        std::vector<tHudBase*> children;
        gauge->collectChildren(children);
        EXPECT_EQ(children, (std::vector<tHudBase*>{bar, overlay}));
        gauge->kill();
        EXPECT_GE(bar->getState(), Vx::Task::STATE_DYING);
        EXPECT_GE(overlay->getState(), Vx::Task::STATE_DYING);
    }
}

TEST_F(HudGaugeTest, TheBarScalesByTheValueShareAndTheFillFactor) {
    tHudGaugeRect* gauge = make();
    gauge->setup();
    gauge->mWidth = 300.0f;
    gauge->mHeight = 12.0f;
    gauge->mValue.mMax = 200.0f;
    // 50 of 200 gives a share of 0.25, which the bar takes as its horizontal scale at once,
    // without an animation of its own.
    gauge->mValue.setNow(50.0f);
    gauge->updateA();
    tHudTexture* bar = gauge->getBar();
    EXPECT_EQ(bar->mScale[0].mCurrent, 0.25f);
    EXPECT_FALSE(bar->mScale[0].isActive());
    EXPECT_EQ(bar->mWidth, 300.0f);
    EXPECT_EQ(bar->mHeight, 12.0f);

    // A running fill factor: the bar follows it frame by frame.
    gauge->mFillFactor.play(1, 4.0f, 0, 0.0f, 0.0f, 1.0f, false);
    // Six updates outlast the animation. The fill factor has then reached 1, so the bar is back at
    // 0.25 * 1.
    for (int i = 0; i < 6; ++i) {
        gauge->updateA();
        EXPECT_FLOAT_EQ(bar->mScale[0].mCurrent, 0.25f * gauge->mFillFactor.mCurrent) << i;
    }
    EXPECT_EQ(bar->mScale[0].mCurrent, 0.25f);

    // A maximum of 0 or less scales the bar to 0.
    for (const float max : {0.0f, -5.0f}) {
        // A plain division would give infinity for 0 and 50 / -5 = -10 for the negative maximum.
        gauge->mValue.mMax = max;
        gauge->updateA();
        EXPECT_EQ(bar->mScale[0].mCurrent, 0.0f) << max;
    }
}

TEST_F(HudGaugeTest, OverlayShowsWithATextureAndHideFollowsTheGauge) {
    tHudGaugeRect* gauge = make();
    gauge->setup();
    tHudTexture* overlay = gauge->getOverlay();
    // The texture is looked at during updateA(), so the state bit changes with the next update
    // after a texture is set, not with setTexture() itself.
    gauge->updateA();
    EXPECT_EQ(overlay->mState & kHiddenByOwner, kHiddenByOwner);
    EXPECT_FALSE(overlay->isDrawable());
    overlay->mLayers[0].setTexture(mTexture->get());
    gauge->updateA();
    EXPECT_EQ(overlay->mState & kHiddenByOwner, 0u);

    gauge->mHudF |= tHudBase::HUDF_HIDE;
    gauge->updateA();
    EXPECT_TRUE(gauge->getBar()->mHudF & tHudBase::HUDF_HIDE);
    EXPECT_TRUE(overlay->mHudF & tHudBase::HUDF_HIDE);
    gauge->mHudF &= ~tHudBase::HUDF_HIDE;
    gauge->updateA();
    EXPECT_FALSE(gauge->getBar()->mHudF & tHudBase::HUDF_HIDE);
    EXPECT_FALSE(overlay->mHudF & tHudBase::HUDF_HIDE);
}

TEST_F(HudGaugeTest, BarAndOverlayRoundTripAsInnerWidgets) {
    Vx::cHudGroup* source = mHud->createGroup(1).get();
    tHudGaugeRect* gauge = make(source);
    gauge->setup();
    gauge->mName = "Life";
    gauge->getBar()->mLayers[0].setTexture(mTexture->get());
    gauge->getBar()->mLayers[0].mTW.setValue(0.5f);
    gauge->getOverlay()->mPos[1].setValue(-3.0f);
    const std::string text = source->buildLayoutText();
    char overlayKey[48];
    // The overlay is saved under the hash of the type name plus 1, in lower-case hex. The gauge's
    // own name, "Life", plays no part in this key.
    std::snprintf(overlayKey, sizeof(overlayKey), "\"InnerHudHash\"\t: \"0x%x\"",
                  Vx::hashString("GaugeRect") + 1);
    EXPECT_NE(text.find(overlayKey), std::string::npos) << text;

    Vx::cHudGroup* copy = mHud->createGroup(2).get();
    const Vx::cResourceJson json(nullptr, text.data(), text.size());
    ASSERT_TRUE(copy->loadJsonRoot(json.getRoot(), "Param/Hud/Gauge.json"));
    // The gauge, its bar and its overlay: loading must fill the two children the new gauge already
    // has, not add two more widgets.
    ASSERT_EQ(copy->getWidgetCount(), 3u);
    auto* back = dynamic_cast<tHudGaugeRect*>(copy->getHud(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getBar()->mLayers[0].mpView, mTexture->get()->getView().get());
    EXPECT_EQ(back->getBar()->mLayers[0].mTW.mCurrent, 0.5f);
    EXPECT_EQ(back->getOverlay()->mPos[1].mCurrent, -3.0f);
    // Saving the copy gives the same text again, which also covers fields not compared one by one
    // above.
    EXPECT_EQ(copy->buildLayoutText(), text);
}

}  // namespace
