// The renderer's scene tree: its top page, the light, fog and shadow pages and the filter
// list, on real lights, fog groups, shadow targets and filters, with synthetic pad words and
// the debug print and primitives recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DebugPageFixture.h"
#include "debug/cFilterDm.h"
#include "debug/cFogDm.h"
#include "debug/cLightDm.h"
#include "debug/cSceneDm.h"
#include "debug/cShadowDm.h"
#include "debug/iFilterDm.h"
#include "graphics/cColorUniform.h"
#include "graphics/cFxaa.h"
#include "graphics/cToneMap.h"
#include "graphics/tCamera.h"
#include "math/Matrix.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::cLightDm;
using Vx::Vec3;

// Runs the pages of the renderer's scene tree on objects that each test sets up in mLight, mFog,
// mShadow or the renderer's filter list. Most tests put one page on mTree with push(), call
// onOpen() to have its lines built, and then change one line at a time with stepLine(). Where
// opening, closing or list updates matter, step() runs the whole menu manager instead. The checks
// compare the fields of the edited object, the kinds and headers of the lines, the printed text
// and the queued arrows.
class SceneDmTest : public DebugPageFixture {
protected:
    // A hemisphere group with `directional` directional lights, or a flat one.
    Vx::cLightGroup& addLightGroup(uint8_t mode, int directional) {
        auto group = std::make_unique<Vx::cLightGroup>();
        group->mAmbientMode = mode;
        for (int i = 0; i < directional; ++i) {
            auto light = std::make_unique<Vx::cDirectionalLight>();
            // The z part differs from light to light, so no two lights of a group share a
            // direction.
            light->mDirection = Vec3(0.0f, -1.0f, static_cast<float>(i));
            group->mDirectionalLights.push_back(std::move(light));
        }
        mLight.mGroups.push_back(std::move(group));
        // The groups are held by unique_ptr, so this reference stays good when later calls make
        // the vector grow.
        return *mLight.mGroups.back();
    }
};

TEST_F(SceneDmTest, TheRenderersTreeStartsClosedAndItsTopPageOpensEachPage) {
    mRenderer.createDebugMenu();
    Vx::cDebugMenuRoot* tree = mRenderer.getDebugMenu();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->isActive());
    // With this flag the tree closes together with its last page, which the cancel at the end of
    // the test relies on.
    EXPECT_TRUE(tree->mbCloseWithLastPage);
    ASSERT_EQ(tree->getPages().size(), 1u);
    Vx::cDebugMenu* top = tree->getTopPage();
    EXPECT_EQ(top->getTypeId(), Vx::hashString("Vx::cSceneDm"));
    EXPECT_EQ(top->mTitle, "Scene [Shift+F3]");
    EXPECT_EQ(lineText(*top, 3), "Filter ...\n");
    // A second call must leave the existing tree and its page alone, so the count stays at 1.
    mRenderer.createDebugMenu();
    EXPECT_EQ(tree->getPages().size(), 1u) << "made once";

    const struct {
        int line;
        const char* title;
        uint16_t width;
    } cases[] = {{0, "Light", 320}, {1, "Fog", 320}, {2, "Shadow", 320}, {3, "Filter", 256}};
    // The tree is created closed, and an inactive tree would not take the decide presses below.
    tree->setActive(true);
    step();
    for (const auto& c : cases) {
        top->setCursor(c.line);
        step(kOk, kOk);
        // The top page stays underneath the opened one, so two pages are expected and one again
        // after cancel.
        ASSERT_EQ(tree->getPages().size(), 2u) << c.title;
        EXPECT_EQ(tree->getTopPage()->mTitle, c.title);
        EXPECT_EQ(tree->getTopPage()->mWidth, c.width);
        step();               // the fresh page reads no input
        step(0, kCancel);     // cancel closes it
        // Cancel marks the page, and it is gone from the tree after one more step. Checking the
        // count right after the cancel would be too early.
        step();
        EXPECT_EQ(tree->getPages().size(), 1u) << c.title;
    }
    // Cancel on the top page closes the tree and keeps the page for the next opening.
    step(0, kCancel);
    step();
    EXPECT_FALSE(tree->isActive());
    // The same object and not a new one, so its state, such as the cursor, is still there when the
    // tree is opened again.
    EXPECT_EQ(tree->getTopPage(), top);
}

TEST_F(SceneDmTest, LightPageLinesFollowTheGroupAtItsIndex) {
    addLightGroup(Vx::cLightGroup::AMBIENT_HEMISPHERE, 3);
    cLightDm& page = push<cLightDm>();
    page.onOpen();
    EXPECT_EQ(kinds(page), (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 5, 6, 5, 6, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(headers(page), (std::vector<std::string>{"", "Hemisphere", "", "", "Directional 0", "", "Directional 1",
                                                       "", "Directional 2", "", "Rim", "", "", "Camera", "", ""}));
    // The parameter is the index of the directional light. Index 8 is the first line of the third
    // pair, so it is 2.
    EXPECT_EQ(page.getItem(8)->getParam(0), 2);
    // Current index and last index, not the number of groups: a single group shows as 0/0.
    EXPECT_EQ(lineText(page, 0), "Group : 0/0\n");

    // A second, flat group: stepping onto it and past it wraps and rebuilds.
    addLightGroup(Vx::cLightGroup::AMBIENT_FLAT, 0);
    stepLine(page, 0, 1);
    EXPECT_EQ(page.mGroupIndex, 1);
    EXPECT_EQ(kinds(page), (std::vector<int32_t>{0, 1, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(page.getItem(1)->mHeader, "Ambient");
    stepLine(page, 0, 1);
    EXPECT_EQ(page.mGroupIndex, 0);
    EXPECT_EQ(page.getItemCount(), 16u);
    stepLine(page, 0, -1);
    EXPECT_EQ(page.mGroupIndex, 1) << "below 0 wraps to the last group";

    // A group replaced at the index (a stage loading another set) rebuilds on the next step.
    mLight.mGroups[1] = std::make_unique<Vx::cLightGroup>();
    // The new group is made before the old one is freed, so the two cannot share an address and
    // the page can tell them apart by pointer.
    mLight.mGroups[1]->mAmbientMode = Vx::cLightGroup::AMBIENT_HEMISPHERE;
    // A step of 0 edits nothing, but execute() still notices that the group at its index is
    // another one and rebuilds the lines.
    stepLine(page, 5, 0);
    EXPECT_EQ(page.mpShownGroup, mLight.mGroups[1].get());
    EXPECT_EQ(kinds(page), (std::vector<int32_t>{0, 2, 3, 4, 12, 13, 14, 15, 16, 17}));
}

TEST_F(SceneDmTest, LightPageWithoutGroupsShowsLineZeroOnly) {
    cLightDm& page = push<cLightDm>();
    page.onOpen();
    EXPECT_EQ(kinds(page), std::vector<int32_t>{0});
    // The last index is the count minus one, hence -1 when there are no groups.
    EXPECT_EQ(lineText(page, 0), "Group : 0/-1\n");
    // With no groups there is nothing to wrap around, so the index has to stay 0 for a step in
    // either direction and for one larger than 1.
    for (int32_t s : {1, -1, 4}) {
        stepLine(page, 0, s);
        EXPECT_EQ(page.mGroupIndex, 0);
        EXPECT_EQ(page.getItemCount(), 1u);
    }
    Vx::tCamera camera(0);
    page.draw();
    EXPECT_TRUE(prims<Vx::cPrimArrow>().empty());
}

TEST_F(SceneDmTest, LightPageEditsColoursUnclampedAndTheThresholdWithinZeroToOne) {
    Vx::cLightGroup& group = addLightGroup(Vx::cLightGroup::AMBIENT_HEMISPHERE, 1);
    cLightDm& page = push<cLightDm>();
    page.onOpen();
    group.mHemisphere.mColorSky = Vx::ColorF(0.995f, 0.5f, 0.5f, 1.0f);
    stepLine(page, 2, 2);  // sky colour, red
    // 0.995 + 2 * 0.01 = 1.015; a light colour may go above 1 or below 0.
    EXPECT_FLOAT_EQ(group.mHemisphere.mColorSky.r, 1.015f) << "colours are not clamped";
    group.mRim.mColor = Vx::ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    stepLine(page, 7, -3);  // rim colour, red: no alpha component to reach
    // The decide moves on to the next component before the step is applied. Red is at -0.03 after
    // the first call, then green and blue get 0.01 each, and the selection returns to red, which
    // ends at -0.02.
    stepLine(page, 7, 1, kOk);
    stepLine(page, 7, 1, kOk);
    stepLine(page, 7, 1, kOk);
    EXPECT_FLOAT_EQ(group.mRim.mColor.r, -0.02f);
    EXPECT_FLOAT_EQ(group.mRim.mColor.g, 0.01f);
    EXPECT_FLOAT_EQ(group.mRim.mColor.b, 0.01f);
    EXPECT_FLOAT_EQ(group.mRim.mColor.a, 1.0f) << "the fourth decide came back to red";
    stepLine(page, 8, 3);  // rim contrast
    // The contrast is kept in the alpha of the rim colour, with 0.1 per step: 1.0 + 3 * 0.1. That
    // is why the colour line must not reach the alpha.
    EXPECT_NEAR(group.mRim.mColor.a, 1.3f, 1e-6);
    EXPECT_EQ(lineText(page, 8), "Contrast : 1.3\n");

    group.mCameraLight.mThreshold = {0.98f, 0.99f};
    stepLine(page, 11, 5);  // threshold minimum
    // 0.98 + 5 * 0.01 would be 1.03 and is cut to 1.
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMin, 1.0f);
    // The decide switches the line to the maximum. Each end is limited to 0-1 but not by the
    // other, so the minimum may end up above the maximum, as the text below shows.
    stepLine(page, 11, -200, kOk);  // maximum
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMax, 0.0f);
    EXPECT_EQ(lineText(page, 11), "Threshold :  1.00~ 0.00\n");
}

TEST_F(SceneDmTest, LightPageArrowsShowTheCursorLinesDirection) {
    Vx::cLightGroup& group = addLightGroup(Vx::cLightGroup::AMBIENT_HEMISPHERE, 1);
    // Not of unit length, like the directional light's (3, 0, 4) below, so the expected arrows
    // also show that directions are normalised: (3, 0, 4) / 5 = (0.6, 0, 0.8).
    group.mHemisphere.mDirection = Vec3(0.0f, -2.0f, 0.0f);
    group.mHemisphere.mColorSky = Vx::ColorF(1.0f, 0.5f, 0.0f, 1.0f);
    // Blue is above 1 to show that the arrow's colour is limited when it is packed: 2.0 gives
    // 0xFF. The sky's 0.5 gives 0x7F, as 127.5 is cut and not rounded.
    group.mHemisphere.mColor = Vx::ColorF(0.0f, 0.0f, 2.0f, 1.0f);
    static_cast<Vx::cDirectionalLight&>(*group.mDirectionalLights[0]).mDirection = Vec3(3.0f, 0.0f, 4.0f);
    group.mRim.mDirection = Vec3(0.0f, 0.0f, 1.0f);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 0.0f, -500.0f);
    camera.mTarget = Vec3(10.0f, 20.0f, 30.0f);
    // The matrices have to be current before the world matrix is read for the rim direction and
    // before the page draws.
    camera.updateMatrices();
    mCameras.setCurrent(0);
    cLightDm& page = push<cLightDm>();
    page.onOpen();
    const Vec3 target = camera.mTarget;
    // The rim direction is held in camera space, so the expected arrow is turned into world space.
    // transformNormal() leaves the camera's position out, as fits a direction.
    const Vec3 rimWorld = Vec3::normalize(Vec3::transformNormal(Vec3(0, 0, 1), camera.getWorldMatrix()));
    const struct {
        int line;
        // The four lists run in parallel, one entry per arrow in the order drawn; empty lists mean
        // that the line shows no arrow.
        std::vector<Vec3> tips;
        std::vector<Vec3> directions;
        std::vector<float> lengths;
        std::vector<uint32_t> colours;
    } cases[] = {
        // Sky and ground arrows meet at the target from both sides.
        {1, {target + Vec3(0, 5, 0), target - Vec3(0, 5, 0)}, {Vec3(0, -1, 0), Vec3(0, 1, 0)}, {75, 75},
         {0xFFFF7F00u, 0xFF0000FFu}},
        {3, {target + Vec3(0, 5, 0), target - Vec3(0, 5, 0)}, {Vec3(0, -1, 0), Vec3(0, 1, 0)}, {75, 75},
         {0xFFFF7F00u, 0xFF0000FFu}},
        {4, {target}, {Vec3(0.6f, 0, 0.8f)}, {100}, {0xFFFFFFFFu}},
        {5, {target}, {Vec3(0.6f, 0, 0.8f)}, {100}, {0xFFFFFFFFu}},
        {6, {target}, {rimWorld}, {100}, {0xFFFFFFFFu}},
        {8, {}, {}, {}, {}},
        {0, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the arrows of the case before, which would otherwise be counted again.
        mPrims.endFrame();
        page.setCursor(c.line);
        page.draw();
        const auto arrows = prims<Vx::cPrimArrow>();
        ASSERT_EQ(arrows.size(), c.tips.size());
        for (size_t i = 0; i < arrows.size(); ++i) {
            EXPECT_NEAR(arrows[i]->mTip.x, c.tips[i].x, 1e-4);
            EXPECT_NEAR(arrows[i]->mTip.y, c.tips[i].y, 1e-4);
            EXPECT_NEAR(arrows[i]->mTip.z, c.tips[i].z, 1e-4);
            EXPECT_NEAR(arrows[i]->mDirection.x, c.directions[i].x, 1e-5);
            EXPECT_NEAR(arrows[i]->mDirection.y, c.directions[i].y, 1e-5);
            EXPECT_NEAR(arrows[i]->mDirection.z, c.directions[i].z, 1e-5);
            EXPECT_EQ(arrows[i]->mLength, c.lengths[i]);
            EXPECT_EQ(arrows[i]->mLineColor.value, c.colours[i]);
        }
        // The arrows are meant for the view of the current camera, so the queued primitive carries
        // that camera's mask.
        if (!arrows.empty()) EXPECT_EQ(mPrims.getQueued()[0].mCameraMask, camera.getCameraMask());
    }
    // If the camera did not turn the vector, the rim case would also pass without any transform.
    // This makes sure the test camera really tells the two apart.
    EXPECT_GT(std::fabs(rimWorld.x) + std::fabs(rimWorld.y), 0.0f) << "the rim turned out of camera space";
}

TEST_F(SceneDmTest, FogPageWrapsTheGroupIndexAndLeavesTheLinesToTheGroup) {
    // The manager takes ownership; the raw pointers are kept for the checks and hold until
    // clearGroups().
    Vx::cFogGroup* first = mFog.addGroup(std::make_unique<Vx::cFogGroup>());
    Vx::cFogGroup* second = mFog.addGroup(std::make_unique<Vx::cFogGroup>());
    Vx::cFogDm& page = push<Vx::cFogDm>();
    page.onOpen();
    // The group line, then six lines for the distance fogs starting at index 1 and four for the
    // height fog starting at index 7.
    ASSERT_EQ(page.getItemCount(), 1u + 6 + 4);
    EXPECT_EQ(page.getItem(1)->mHeader, "Fog Distance");
    EXPECT_EQ(page.getItem(7)->mHeader, "Fog Height");
    EXPECT_EQ(lineText(page, 0), "Current : 0/1\n");

    // The first distance fog's near line: stepped and printed by the group.
    first->mDistance[0].mNear = 100.0f;
    stepLine(page, 1, 3);
    // One step is 10 units: 100 + 3 * 10.
    EXPECT_FLOAT_EQ(first->mDistance[0].mNear, 130.0f);
    EXPECT_EQ(lineText(page, 1), "Near  :   130\n");

    // Past the end the index goes to 0, and below 0 it goes to the last group however far the step
    // reaches: 1 - 3 = -2 gives 1, where a plain modulo of 2 would give 0.
    const struct {
        int32_t from, step, to;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, -1, 1}, {1, -3, 1}};
    for (const auto& c : cases) {
        page.mGroupIndex = static_cast<uint8_t>(c.from);
        // The index was written directly, so the lines are built anew for that group before the
        // step.
        page.onOpen();
        stepLine(page, 0, c.step);
        EXPECT_EQ(page.mGroupIndex, c.to) << c.from << " " << c.step;
        EXPECT_EQ(page.getItemCount(), 11u);
    }
    page.mGroupIndex = 1;
    page.onOpen();
    second->mHeight.mbRelative = false;
    // Index 10 is the last height line, a switch. It acts on the group shown, here the second, and
    // leaves the first as it was.
    stepLine(page, 10, 1);
    EXPECT_TRUE(second->mHeight.mbRelative);
    EXPECT_FALSE(first->mHeight.mbRelative);

    mFog.clearGroups();
    // The step comes after the groups are gone: the index falls back from 1 to 0 and only the
    // group line is left.
    stepLine(page, 0, 1);
    EXPECT_EQ(page.mGroupIndex, 0);
    EXPECT_EQ(page.getItemCount(), 1u);
    EXPECT_EQ(lineText(page, 0), "Current : 0/-1\n");
}

TEST_F(SceneDmTest, ShadowPageStepsWithinItsLimits) {
    mConfig.mShadow = 3;
    mShadow.createTargets(1024, 1024);
    Vx::cShadowDm& page = push<Vx::cShadowDm>();
    page.onOpen();
    ASSERT_EQ(page.getItemCount(), 11u);

    // A step doubles or halves the size, held within 128 to 4096: 256 halved four times would be
    // 16 and ends at 128.
    const struct {
        uint16_t from;
        int32_t step;
        uint32_t to;
    } sizes[] = {{1024, 1, 2048}, {4096, 1, 4096}, {2048, -1, 1024}, {128, -1, 128}, {256, -4, 128}};
    for (const auto& c : sizes) {
        mShadow.createTargets(c.from, c.from);
        // Held, so that new targets cannot take the old one's address.
        const std::shared_ptr<Zarnik::CDepthTargetData> before = mShadow.getDepthArray();
        stepLine(page, Vx::cShadowDm::LINE_RESOLUTION, c.step);
        EXPECT_EQ(mShadow.getWidth(), c.to) << c.from << " " << c.step;
        EXPECT_EQ(mShadow.getHeight(), c.to);
        // Rows that already sit at a limit are left out, since their size does not change.
        if (c.from != c.to) EXPECT_NE(mShadow.getDepthArray(), before) << "the targets are made again";
    }
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_RESOLUTION), "Resolution : 128\n");

    mShadow.mNear = 150.0f;
    stepLine(page, Vx::cShadowDm::LINE_NEAR, -1);
    // One step is 100, so 150 goes to 50, and the next step would be -50 but stops at 0.
    EXPECT_FLOAT_EQ(mShadow.mNear, 50.0f);
    stepLine(page, Vx::cShadowDm::LINE_NEAR, -1);
    EXPECT_FLOAT_EQ(mShadow.mNear, 0.0f);
    mShadow.mDepthBias = 0.05f;
    stepLine(page, Vx::cShadowDm::LINE_DEPTH_BIAS, -1);
    EXPECT_FLOAT_EQ(mShadow.mDepthBias, 0.0f);
    mShadow.mDivisionLambda = 0.995f;
    stepLine(page, Vx::cShadowDm::LINE_DIVISION_LAMBDA, 2);
    EXPECT_FLOAT_EQ(mShadow.mDivisionLambda, 1.0f);
    mShadow.mInterpolate = 0.01f;
    stepLine(page, Vx::cShadowDm::LINE_INTERPOLATE, -4);
    EXPECT_FLOAT_EQ(mShadow.mInterpolate, 0.0f);
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_INTERPOLATE), "Interpolate : 0.00\n");

    // "Enable" shows the working state; a step sets the switch to its opposite.
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_ENABLE), "Enable : On\n");
    // Quality 0 turns the shadows off without touching mbEnable, so the line shows Off although
    // the switch has not changed.
    mConfig.mShadow = 0;
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_ENABLE), "Enable : Off\n");
    // The step goes by the state shown and not by the switch. Off is shown, so mbEnable is set to
    // true whatever it was before.
    stepLine(page, Vx::cShadowDm::LINE_ENABLE, 1);
    EXPECT_TRUE(mShadow.mbEnable) << "off by the quality: the switch goes on";
    mConfig.mShadow = 3;
    // The sign of the step does not matter here: -1 turns a working shadow off just as +1 turned
    // it on.
    stepLine(page, Vx::cShadowDm::LINE_ENABLE, -1);
    EXPECT_FALSE(mShadow.mbEnable);
    // Without targets the shadows do not work even with the switch on and the quality at 3, so the
    // line still reads Off.
    mShadow.createTargets(0, 0);
    mShadow.mbEnable = true;
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_ENABLE), "Enable : Off\n") << "no targets";
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_RESOLUTION), "Resolution : 0\n");

    stepLine(page, Vx::cShadowDm::LINE_DEPTH_TARGET, 1);
    EXPECT_EQ(lineText(page, Vx::cShadowDm::LINE_DEPTH_TARGET), "Depth Target : Show\n");
}

TEST_F(SceneDmTest, FilterListFollowsTheRenderersFiltersAndOpensTheirPages) {
    auto tone = std::make_unique<Vx::cToneMap>();
    tone->regist();
    Vx::cFilterDm& page = push<Vx::cFilterDm>();
    page.onOpen();
    ASSERT_EQ(page.getItemCount(), 1u);
    // The line keeps the filter's id, and the page opened from the line is handed that id further
    // down.
    EXPECT_EQ(page.getItem(0)->getParam(0), tone->getId());
    EXPECT_EQ(lineText(page, 0), "ToneMap : ON\n");

    // A filter added while the list is open has its line on the next frame.
    auto fxaa = std::make_unique<Vx::cFxaa>();
    fxaa->regist();
    step();
    ASSERT_EQ(page.getItemCount(), 2u);
    EXPECT_EQ(lineText(page, 1), "Fxaa : ON\n");

    // Holding left flips the filter on every repeat, not on the frames between.
    page.setCursor(1);
    step();
    // Left is held in all five frames, but only the ones with a repeat flip the filter: on to off,
    // unchanged, on, off, unchanged.
    const struct {
        uint32_t repeat;
        bool enabled;
    } frames[] = {{kLeft, false}, {0, false}, {kLeft, true}, {kLeft, false}, {0, false}};
    for (const auto& f : frames) {
        step(kLeft, 0, f.repeat);
        EXPECT_EQ(fxaa->isEnabled(), f.enabled);
    }
    EXPECT_EQ(lineText(page, 1), "Fxaa : OFF\n");

    // Decide opens the page of the type name with the filter's id.
    step(0, kOk);
    ASSERT_EQ(mTree.getPages().size(), 2u);
    auto* opened = dynamic_cast<Vx::iFilterDm*>(mTree.getTopPage());
    ASSERT_NE(opened, nullptr);
    // The opened page holds the id and not a pointer, so it can find out that the filter has gone
    // once fxaa is destroyed below.
    EXPECT_EQ(opened->getFilter(), static_cast<uint32_t>(fxaa->getId()));
    EXPECT_EQ(opened->mTitle, "Filter - Fxaa");

    // Removed filters leave the list; the open page closes at the next tree step.
    fxaa.reset();
    step();
    // In the first step the open page finds no filter and closes, and in the second it is removed,
    // leaving the list alone on the tree.
    step();
    EXPECT_EQ(mTree.getPages().size(), 1u);
    step();
    // Checked after a step with the list on top again; what is left is the tone map's line.
    EXPECT_EQ(page.getItemCount(), 1u);
}

// A filter type no page is made for.
class UnknownFilter : public Vx::iFilter {
public:
    const char* getTypeName() const override { return "Sepia"; }
    void render() override {}
};

TEST_F(SceneDmTest, AFilterTypeWithoutAPageOpensNothing) {
    UnknownFilter sepia;
    sepia.regist();
    Vx::cFilterDm& page = push<Vx::cFilterDm>();
    page.onOpen();
    // The new page reads no input in its first step, so without this one the decide would be
    // ignored and the test would prove nothing.
    step();
    step(0, kOk);
    EXPECT_EQ(mTree.getPages().size(), 1u);
    // The filter is listed like any other and can be switched; it just has no page to open.
    EXPECT_EQ(lineText(page, 0), "Sepia : ON\n");
    // For an unknown type name create() returns null instead of a general page, so a caller has to
    // check the result before adding it to a tree.
    EXPECT_EQ(Vx::iFilterDm::create("Sepia", &mTree, static_cast<uint32_t>(sepia.getId())), nullptr);
}

}  // namespace
}  // namespace yoha::test
