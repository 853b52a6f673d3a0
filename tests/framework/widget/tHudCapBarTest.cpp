/*
 * Checks a bar drawn as one strip of eight vertices: a begin cap, a stretched body and an end cap
 * along either axis. The geometry tests set the bar's fields directly, run one update by hand and
 * read the vertices back from buildStrip(), so no GPU is needed. Another test checks how the bar
 * follows its parent's width and scale. The last writes the bar as JSON text and loads that text
 * into a second bar, which ties the written keys to the ones the reader accepts.
 */
#include "widget/tHudCapBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTextureSupport.h"
#include "file/cResourceJson.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

using Vx::Color;
using Vx::tHudBase;
using Vx::tHudCapBar;
using Vx::Vec2;
using yoha::test::HudTexture;

class HudCapBarTest : public ::testing::Test {
protected:
    // The HUD system goes before the task system, the reverse of how they were made; the texture
    // registry stays until the fixture is destroyed.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
    }
    // Runs the two update steps in order without the task system. The tests call it after setting
    // sizes and before buildStrip().
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }

    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
};

TEST_F(HudCapBarTest, TheStripSplitsIntoCapsAndBody) {
    struct Case {
        const char* what;
        uint8_t axis;
        float length;
        float capBegin, capEnd;
        // Positions along the axis of the four vertex pairs.
        float at[4];
    };
    const Case cases[] = {
        {"200 wide", tHudCapBar::AXIS_HORIZONTAL, 200.0f, 32.0f, 32.0f, {0.0f, 32.0f, 168.0f, 200.0f}},
        // Caps of at most half the length each: no body is left.
        {"40 wide", tHudCapBar::AXIS_HORIZONTAL, 40.0f, 32.0f, 32.0f, {0.0f, 20.0f, 20.0f, 40.0f}},
        {"uneven caps", tHudCapBar::AXIS_HORIZONTAL, 200.0f, 10.0f, 50.0f, {0.0f, 10.0f, 150.0f, 200.0f}},
        {"vertical", tHudCapBar::AXIS_VERTICAL, 200.0f, 32.0f, 16.0f, {0.0f, 32.0f, 184.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudCapBar bar;
        // With this alignment the position is the top left corner, so an expected vertex is
        // position plus offset: a split at 32 lands on x = 132.
        bar.mAlign = tHudBase::LT;
        bar.mPos[0].setValue(100.0f);
        bar.mPos[1].setValue(50.0f);
        bar.mAxis = c.axis;
        const bool vertical = c.axis == tHudCapBar::AXIS_VERTICAL;
        bar.mWidth = vertical ? 20.0f : c.length;
        bar.mHeight = vertical ? c.length : 20.0f;
        // The first split is the begin cap and the second is length minus end cap: 200 - 50 = 150
        // for the uneven case. At length 40 both caps of 32 are cut to 20, so the two splits meet.
        bar.mCapSize = {c.capBegin, c.capEnd};
        frame(bar);
        tHudCapBar::VERTEX_T v[8];
        ASSERT_TRUE(bar.buildStrip(v));
        for (int pair = 0; pair < 4; ++pair) {
            const tHudCapBar::VERTEX_T& first = v[pair * 2];
            const tHudCapBar::VERTEX_T& second = v[pair * 2 + 1];
            if (!vertical) {
                // Top then bottom.
                EXPECT_FLOAT_EQ(first.x, 100.0f + c.at[pair]) << pair;
                EXPECT_FLOAT_EQ(second.x, 100.0f + c.at[pair]) << pair;
                EXPECT_EQ(first.y, 50.0f);
                EXPECT_EQ(second.y, 70.0f);
            } else {
                // Left then right.
                EXPECT_FLOAT_EQ(first.y, 50.0f + c.at[pair]) << pair;
                EXPECT_FLOAT_EQ(second.y, 50.0f + c.at[pair]) << pair;
                EXPECT_EQ(first.x, 100.0f);
                EXPECT_EQ(second.x, 120.0f);
            }
        }
    }
}

TEST_F(HudCapBarTest, CapsShowTheirTextureWindowsAndSplitsMixTheEdgeColours) {
    struct Case {
        const char* what;
        uint8_t axis;
    };
    for (const Case c :
         {Case{"horizontal", tHudCapBar::AXIS_HORIZONTAL}, Case{"vertical", tHudCapBar::AXIS_VERTICAL}}) {
        SCOPED_TRACE(c.what);
        const bool vertical = c.axis == tHudCapBar::AXIS_VERTICAL;
        tHudCapBar bar;
        bar.mAlign = tHudBase::LT;
        bar.mAxis = c.axis;
        bar.mWidth = vertical ? 20.0f : 200.0f;
        bar.mHeight = vertical ? 200.0f : 20.0f;
        Vx::tHudTexture::cTextureInfo& base = bar.mLayers[0];
        // The base window starts at 0 along the axis and 0.5 across it. Its size of 0.25 gives the
        // begin cap 0 to 0.25 along and the whole strip 0.5 to 0.75 across.
        base.mTU.setValue(vertical ? 0.5f : 0.0f);
        base.mTV.setValue(vertical ? 0.0f : 0.5f);
        base.mTW.setValue(0.25f);
        base.mTH.setValue(0.25f);
        bar.mUvEndCoord = 0.75f;
        bar.mUvEndSize = 0.25f;
        // White at the begin edge, black at the end edge (right for a horizontal bar,
        // bottom for a vertical one).
        bar.mState |= tHudBase::STATE_FOUR_COLORS;
        bar.mColor[0].setValue(Color(0xFFFFFFFFu));
        // Colours 0 and 1 are the left corners, top then bottom, and 2 and 3 the right ones.
        // Turning the bar therefore swaps 1 and 2: the top edge is 0 and 2.
        bar.mColor[1].setValue(Color(vertical ? 0xFF000000u : 0xFFFFFFFFu));
        bar.mColor[2].setValue(Color(vertical ? 0xFFFFFFFFu : 0xFF000000u));
        bar.mColor[3].setValue(Color(0xFF000000u));
        frame(bar);
        tHudCapBar::VERTEX_T v[8];
        ASSERT_TRUE(bar.buildStrip(v));
        // Along the axis: begin cap 0-0.25, body 0.25-0.75, end cap 0.75-1.
        const float along[4] = {0.0f, 0.25f, 0.75f, 1.0f};
        for (int i = 0; i < 8; ++i) {
            const float a = vertical ? v[i].v : v[i].u;
            const float across = vertical ? v[i].u : v[i].v;
            EXPECT_EQ(a, along[i / 2]) << i;
            EXPECT_EQ(across, (i & 1) ? (vertical ? 0.75f : 0.75f) : 0.5f) << i;
        }
        // The splits at 32 and 168 of 200: 84% and 16% white.
        const uint8_t grey[4] = {255, 214, 41, 0};
        for (int i = 0; i < 8; ++i) {
            // The mix is rounded to the nearest step: 255 x 0.84 = 214.2 gives 214 and 255 x 0.16
            // = 40.8 gives 41, where cutting off would give 40.
            EXPECT_EQ(v[i].rgba[0], grey[i / 2]) << i;
            EXPECT_EQ(v[i].rgba[3], 255) << i;
        }
    }
}

TEST_F(HudCapBarTest, ParentWidthScaleAndDegenerateEdges) {
    // A bar synchronised with its parent takes the parent's drawn width and cancels its scale.
    tHudBase parent;
    // The drawn width is 100 x 2 = 200, and the offset of -10 leaves 190. The scales become 1 / 2
    // and 1 / 4, so the parent does not stretch the bar a second time.
    parent.mWidth = 100.0f;
    parent.mScale[0].setValue(2.0f);
    parent.mScale[1].setValue(4.0f);
    tHudCapBar bar;
    bar.setParent(&parent);
    bar.mbParentSyncWidth = 1;
    bar.mParentSyncWidthOffset = -10;
    bar.updateA();
    EXPECT_EQ(bar.mWidth, 190.0f);
    EXPECT_EQ(bar.mScale[0].mCurrent, 0.5f);
    EXPECT_EQ(bar.mScale[1].mCurrent, 0.25f);
    EXPECT_EQ(bar.mScale[2].mCurrent, 1.0f);
    EXPECT_FALSE(bar.mScale[0].isActive());
    bar.setParent(nullptr);

    // An edge below 0.00001 on screen: nothing to draw.
    tHudCapBar flat;
    flat.mHudF = tHudBase::HUDF_3D;
    flat.mWidth = 0.0f;
    frame(flat);
    tHudCapBar::VERTEX_T v[8];
    EXPECT_FALSE(flat.buildStrip(v));
    flat.mWidth = 10.0f;
    flat.mHeight = 0.0f;
    frame(flat);
    EXPECT_FALSE(flat.buildStrip(v));

    EXPECT_TRUE(flat.usesTextureLayer(0));
    EXPECT_FALSE(flat.usesTextureLayer(1));
    EXPECT_FALSE(flat.usesTextureLayer(2));
}

TEST_F(HudCapBarTest, KeysAreWrittenBeforeTheLayersAndReadBack) {
    const std::unique_ptr<HudTexture> texture = HudTexture::solid("Hud/Bar.zktex", 4, 4, 0xFFFFFFFFu);
    tHudCapBar bar;
    bar.mLayers[0].setTexture(texture->get());
    std::string text;
    std::vector<tHudBase::INNER_HUD_T> inner;
    bar.writeJson(text, 1, inner);
    // Defaults: the two flags are left out.
    EXPECT_EQ(text.find("\t\"mAxis\"\t: \"0\",\n\t\"mCapSize[0]\"\t: \"32\",\n\t\"mCapSize[1]\"\t: \"32\",\n"
                        "\t\"mUvEndCoord\"\t: \"1\",\n\t\"mUvEndSize\"\t: \"0\",\n\t\"TextureBase\""),
              0u)
        << text;

    // These values differ from the defaults, so a key that was not read back would show. The
    // fractions are exact in binary, which allows plain equality after the trip through text.
    bar.mAxis = 1;
    bar.mCapSize = {12.0f, 20.5f};
    bar.mUvEndCoord = 0.75f;
    bar.mUvEndSize = 0.125f;
    bar.mbParentSyncWidth = 1;
    bar.mParentSyncWidthOffset = -24;
    text.clear();
    bar.writeJson(text, 1, inner);
    EXPECT_NE(text.find("\"mbParentSyncWidth\"\t: \"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"mParentSyncWidthOffset\"\t: \"-24\""), std::string::npos) << text;
    // The written text is a run of members ending in a comma, so a dummy last member is added to
    // close it as a valid object.
    const std::string object = "{" + text + "\"_e\":0}";
    const Vx::cResourceJson json(nullptr, object.data(), object.size());
    tHudCapBar back;
    back.readJson(json.getRoot().get<picojson::object>());
    EXPECT_EQ(back.mAxis, 1);
    EXPECT_EQ(back.mCapSize[0], 12.0f);
    EXPECT_EQ(back.mCapSize[1], 20.5f);
    EXPECT_EQ(back.mUvEndCoord, 0.75f);
    EXPECT_EQ(back.mUvEndSize, 0.125f);
    EXPECT_EQ(back.mbParentSyncWidth, 1);
    EXPECT_EQ(back.mParentSyncWidthOffset, -24);
    // The second bar finds the same view again from the written texture, so the texture has to
    // stay alive until here.
    EXPECT_EQ(back.mLayers[0].mpView, texture->get()->getView().get());

    // An axis that is neither 0 nor 1 is refused; missing keys keep their values.
    const std::string odd = R"({"mAxis":"3","mCapSize[1]":"7"})";
    const Vx::cResourceJson oddJson(nullptr, odd.data(), odd.size());
    back.readJson(oddJson.getRoot().get<picojson::object>());
    // The bar held axis 1, not the default 0, so this tells a refused value from a reset.
    EXPECT_EQ(back.mAxis, 1);
    EXPECT_EQ(back.mCapSize[0], 12.0f);
    EXPECT_EQ(back.mCapSize[1], 7.0f);
}

}  // namespace
