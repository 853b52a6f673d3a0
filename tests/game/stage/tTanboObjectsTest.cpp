// A field's stones, weeds, stubble and heaps, and the guides of the heroine's work, over the
// farming fixture's paddy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../farming/FarmingFixture.h"
#include "device/Model.h"
#include "farming/cSpecTanboSoil.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "model/cModel.h"
#include "stage/tTanbo.h"
#include "support/ModelFixtures.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The length of a matrix row's x, y and z is the scale along that axis; w is left out.
float rowLength(const Vx::Vec4& r) {
    return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}

TEST(tTanboObjectMatrixTest, ScaleTurnAndPlace) {
    struct CASE_T {
        float mScale;
        float mLength;
    };
    // The tolerance is 1e-6, while 1.00001 and 0.99999 are 1e-5 away from 1. These cases pass only
    // if a scale that close to 1 is treated as exactly 1, whereas 1.5 and 0.5 must come through
    // unchanged.
    for (const CASE_T& c :
         {CASE_T{1.00001f, 1.0f}, CASE_T{1.5f, 1.5f}, CASE_T{0.99999f, 1.0f}, CASE_T{0.5f, 0.5f}}) {
        const Vx::Matrix m = cSpecTanboSoil::makeObjectMatrix(0.25f, -0.125f, 0.5f, c.mScale);
        EXPECT_NEAR(rowLength(m.r0), c.mLength, 1e-6f) << c.mScale;
        EXPECT_NEAR(rowLength(m.r2), c.mLength, 1e-6f) << c.mScale;
        EXPECT_NEAR(m.r1.y, c.mLength, 1e-6f) << "turned about Y only";
        // Positions are stored in thousandths of the matrix's units: 0.25 becomes 250 and -0.125
        // becomes -125. Both fractions are exact in binary, so an exact comparison holds.
        EXPECT_EQ(m.r3, Vx::Vec4(250.0f, -4.0f, -125.0f, 1.0f)) << "4 units into the ground";
    }
    // The angle is in radians, and this one is half of pi. The absolute value leaves the sense of
    // the turn open.
    const Vx::Matrix turned = cSpecTanboSoil::makeObjectMatrix(0.0f, 0.0f, 1.5707964f, 1.0f);
    EXPECT_NEAR(std::fabs(turned.r0.z), 1.0f, 1e-6f) << "a quarter turn takes x onto z";
}

TEST(tTanboMarkerTest, WeedMarkerAlphaAndGridColour) {
    struct CASE_T {
        float mDistance, mNear, mFar;
        uint8_t mAlpha;
    };
    const CASE_T cases[] = {
        {100.0f, 100.0f, 150.0f, 255},    {150.0f, 100.0f, 150.0f, 0},    {125.0f, 100.0f, 150.0f, 127},
        {50.0f, 100.0f, 150.0f, 255},     {300.0f, 300.0f, 400.0f, 255},  {399.0f, 300.0f, 400.0f, 2},
        {1500.0f, 1500.0f, 1600.0f, 255}, {1600.0f, 1500.0f, 1600.0f, 0}, {120.0f, 100.0f, 100.0f, 255}};
    // Alpha is 255 * (far - distance) / (far - near), cut to a whole number and held at 255 up to
    // near: 25 / 50 gives 127.5 and so 127, 1 / 100 gives 2.55 and so 2. When near equals far
    // there is no range to divide by, and the result is 255 even at 120.
    for (const CASE_T& c : cases)
        EXPECT_EQ(tTanbo::weedMarkerAlpha(c.mDistance, c.mNear, c.mFar), c.mAlpha) << c.mDistance;
    // g = (sin(2 degrees x time) + 1) / 2: 0.5 at time 0, 1 at 45, 0 at -45.
    EXPECT_EQ(tTanbo::gridColor(0.0f), 51u | 121u << 8 | 81u << 16 | 0xFFu << 24);
    // The colour runs from (78, 197, 129) at g = 0 to (24, 45, 33) at g = 1, so a higher g is
    // darker. Halfway, at time 0, the channels are (78 + 24) / 2 = 51, 121 and 81.
    EXPECT_EQ(tTanbo::gridColor(45.0f), 24u | 45u << 8 | 33u << 16 | 0xFFu << 24);
    EXPECT_EQ(tTanbo::gridColor(-45.0f), 78u | 197u << 8 | 129u << 16 | 0xFFu << 24);
}

TEST(tTanboMarkerTest, PlantingMarkerLook) {
    tTanbo field(tTanbo::KIND_PADDY);
    field.mMarkerSize = Vx::Vec2(10.0f, 20.0f);
    field.mMarkerScale = Vx::Vec2(2.0f, 1.5f);
    // The sine's angle in degrees is this value times the time, so time 1 gives 90 degrees, and
    // the blend c is (sin + 1) / 2.
    field.mMarkerFadeTime = 90.0f;
    field.mMarkerFadeColors[0] = 0xFF102030u;
    field.mMarkerFadeColors[1] = 0x80A0B0C0u;
    uint8_t rgba[4];
    Vx::Vec2 half;
    field.plantingMarkerLook(1.0f, rgba, half);  // sin(90 degrees): c = 1
    // The size is scaled by a factor that runs from 1 at c = 0 to mMarkerScale at c = 1: 10 * 2 =
    // 20 and 20 * 1.5 = 30. At c = 0.5 the factors are 1.5 and 1.25, giving 15 and 25.
    EXPECT_NEAR(half.x, 20.0f, 1e-4f);
    EXPECT_NEAR(half.y, 30.0f, 1e-4f);
    // The packed colours hold alpha in the top byte, while the output is red, green, blue, alpha.
    // At c = 1 the second colour comes out unmixed.
    EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 4)), (std::vector<uint8_t>{0xA0, 0xB0, 0xC0, 0x80}));
    field.plantingMarkerLook(0.0f, rgba, half);  // c = 0.5
    EXPECT_NEAR(half.x, 15.0f, 1e-4f);
    EXPECT_NEAR(half.y, 25.0f, 1e-4f);
    // Each channel is halfway between the two colours: 0x10 and 0xA0 give 0x58, and alpha 255 and
    // 128 give 191.5, cut to 0xBF.
    EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 4)), (std::vector<uint8_t>{0x58, 0x68, 0x78, 0xBF}));
}

// The paddy's field with a camera at (0, 100, 0) looking along +z: the field's far half is in
// view, the near half behind it.
class tTanboObjectsTest : public FarmingFixture {
protected:
    void SetUp() override {
        FarmingFixture::SetUp();
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 100.0f, 0.0f);
        mCamera->mTarget = Vec3(0.0f, 0.0f, 500.0f);
        mCamera->updateMatrices();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mHud = std::make_unique<Vx::sHud>();
        mField = std::make_unique<tTanbo>(tTanbo::KIND_PADDY);
        // A box model: x -10..10, y 0..20.
        const uint8_t white[4] = {255, 255, 255, 255};
        const std::vector<uint8_t> bytes =
            tools::writeModel(meshModel({rectangle("M", -10.0f, 20.0f, 10.0f, 0.0f, white, true)}));
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        // All slots share one model data block, but each gets its own cModel, so a test can empty
        // a single slot without touching the others.
        for (auto& slot : mField->mModels) slot = std::make_shared<Vx::cModel>(data, nullptr);
        mField->mModels[5].reset();  // the first weed kind has no model
    }
    void TearDown() override {
        mField.reset();
        mHud.reset();
        mRenderer.reset();
        mCamera.reset();
        mCameras.reset();
        FarmingFixture::TearDown();
    }
    cSpecTanboSoil& soil() { return *tanbo().getSoil(); }
    size_t entries(uint8_t layer) { return mRenderer->getDrawList(layer).getCount(); }
    // Nothing here runs the renderer's frame, so entries pile up across draws until a test clears
    // them.
    void clearDraws() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }
    void weed(uint8_t kind, double amount, std::vector<cSpecTanboLiveWeed::PLANT_T> plants) {
        auto* live = dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(kind));
        // ASSERT leaves only this helper, so with a kind that is not a live weed the calling test
        // is marked failed but runs on without its plants.
        ASSERT_NE(live, nullptr);
        live->mPopulation = amount;
        live->Plants = std::move(plants);
    }
    void learnSoilworkSkill(const std::string& code) {
        // The row counter gives each skill learned in a test its own database row.
        auto entry = std::make_unique<cSkillSoilworkDatabase>(code, mRow++);
        // Registration takes over the entry and hands back a pointer, which the skill below is
        // built on, so it has to come first.
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillSoilwork>(registered, db().newHandle()));
        // The cast is sound because the line above has just added exactly this type at the back.
        auto* skill = static_cast<cSkillSoilwork*>(db().mSkills.back().get());
        skill->mLevel = 0;
        skill->mbActive = true;
    }

    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<tTanbo> mField;
    uint16_t mRow = 0;
};

TEST_F(tTanboObjectsTest, StonesByTheCamerasBox) {
    // After the first member come x, z, turn, scale and kind, with x and z in thousandths of world
    // units: the first stone stands 300 ahead of the camera, the second 300 behind it.
    soil().Stones = {{0, 0.0f, 0.3f, 0.0f, 1.5f, 0},
                     {0, 0.0f, -0.3f, 0.0f, 1.0f, 0},
                     {0, 0.1f, 0.3f, 1.0f, 1.0f, 1},
                     {0, 0.1f, 0.3f, 0.0f, 1.0f, 7}};
    mField->mModels[tTanbo::kFirstStoneSlot + 2].reset();
    soil().Stones.push_back({0, 0.2f, 0.3f, 0.0f, 1.0f, 2});  // kind 2 has no model here
    mField->drawFieldObjects();
    ASSERT_EQ(mField->mObjectLists[0].mVisible.size(), 1u) << "the stone behind the camera is culled";
    EXPECT_EQ(mField->mObjectLists[0].mVisible[0].r3, Vx::Vec4(0.0f, -4.0f, 300.0f, 1.0f));
    EXPECT_NEAR(rowLength(mField->mObjectLists[0].mVisible[0].r0), 1.5f, 1e-5f);
    EXPECT_EQ(mField->mObjectLists[1].mVisible.size(), 1u);
    EXPECT_TRUE(mField->mObjectLists[2].empty());
    EXPECT_TRUE(mField->mObjectLists[0].mShadow.empty()) << "no shadow manager: no casters";
    // Two stones in two lists are visible, yet each layer gets one entry: the field is queued as a
    // whole. The shadow layer gets its entry even though the caster lists are empty.
    EXPECT_EQ(entries(2), 1u);
    EXPECT_EQ(entries(3), 1u);
    EXPECT_EQ(entries(Vx::sRenderer::kShadowLayer), 1u);

    // Looking away from the field culls its sphere: nothing is listed or added.
    clearDraws();
    // The whole field is now behind the camera. updateMatrices() has to follow the move, or
    // culling would still use the old view.
    mCamera->mPosition = Vec3(0.0f, 100.0f, -2000.0f);
    mCamera->mTarget = Vec3(0.0f, 100.0f, -3000.0f);
    mCamera->updateMatrices();
    mField->drawFieldObjects();
    EXPECT_EQ(entries(2), 0u);
}

TEST_F(tTanboObjectsTest, WeedsOnlyWithAnAmountAndNeverKindSeven) {
    const cSpecTanboLiveWeed::PLANT_T ahead{0.0f, 0.3f, 0.0f, 1.0f};
    const cSpecTanboLiveWeed::PLANT_T behind{0.0f, -0.3f, 0.0f, 1.0f};
    weed(7, 1.0, {ahead});
    weed(8, 0.0, {ahead, behind});
    // A leftover matrix is planted in kind 8's list. If it survives the draw, the field gave up
    // before it touched the lists.
    mField->mObjectLists[tTanbo::kFirstWeedList + 1].mVisible.push_back(Vx::Matrix());
    mField->drawFieldObjects();
    EXPECT_EQ(entries(2), 0u) << "kind 7 does not count, kind 8 has no amount";
    EXPECT_EQ(mField->mObjectLists[tTanbo::kFirstWeedList + 1].mVisible.size(), 1u)
        << "the lists are not rebuilt";

    // Any amount above zero is enough, even 1e-5. Lists are numbered from kind 7, so kind 8 is at
    // offset 1 and kind 11 at offset 4.
    weed(8, 1e-5, {ahead, behind});
    weed(11, 0.5, {ahead});
    mField->drawFieldObjects();
    EXPECT_TRUE(mField->mObjectLists[tTanbo::kFirstWeedList].empty()) << "kind 7 is never drawn";
    // A size of 1 also shows that the planted matrix was cleared, since otherwise the plant ahead
    // would make it 2.
    EXPECT_EQ(mField->mObjectLists[tTanbo::kFirstWeedList + 1].mVisible.size(), 1u)
        << "the plant behind is culled";
    EXPECT_EQ(mField->mObjectLists[tTanbo::kFirstWeedList + 4].mVisible.size(), 1u);
    EXPECT_EQ(entries(2), 1u);
    EXPECT_EQ(entries(3), 0u) << "weeds use layers 2 and 9 only";
    EXPECT_EQ(entries(Vx::sRenderer::kShadowLayer), 1u);

    // A plant whose box pokes into view from beside the frustum is kept (the farthest corner).
    EXPECT_TRUE(tTanbo::cullBoxByPlanes(*mCamera, Vec3(-10.0f, 0.0f, -30.0f), Vec3(10.0f, 20.0f, -10.0f)));
    // True means culled. The box above ends at z = -10, wholly behind the camera at z = 0; this
    // one starts at the same corner but reaches z = 400.
    EXPECT_FALSE(tTanbo::cullBoxByPlanes(*mCamera, Vec3(-10.0f, 0.0f, -30.0f), Vec3(10.0f, 20.0f, 400.0f)));
}

TEST_F(tTanboObjectsTest, StubbleForHarvestedHillsAndHeapsForBundles) {
    cSpecTanboInakabu standing(0.0f, 0.0f, 200.0f);
    standing.mMatrix.r3 = Vx::Vec4(0.0f, 0.0f, 200.0f, 1.0f);
    cSpecTanboInakabu cut = standing;
    cut.mbCut = true;
    cut.mMatrix.r3 = Vx::Vec4(50.0f, 0.0f, 250.0f, 1.0f);
    soil().Inakabus = {standing, cut};
    // The list was assigned directly, so the soil's hill counts have to be refreshed by hand
    // before the field draws from them.
    soil().refreshInakabuCount();
    mField->drawFieldObjects();
    ASSERT_EQ(mField->mObjectLists[tTanbo::kStubbleList].mVisible.size(), 1u);
    // Stubble takes over the hill's own matrix, whereas stones get one built from their position,
    // turn and scale.
    EXPECT_EQ(mField->mObjectLists[tTanbo::kStubbleList].mVisible[0].r3, cut.mMatrix.r3);
    EXPECT_EQ(entries(2), 1u);
    EXPECT_EQ(entries(Vx::sRenderer::kShadowLayer), 0u) << "no shadow list, no shadow entry";

    clearDraws();
    // Heaps are queued by a call of their own, separate from drawFieldObjects().
    mField->drawRiceHeaps();
    EXPECT_EQ(entries(2), 0u) << "no bundles";
    soil().Inatabas.resize(2);
    mField->drawRiceHeaps();
    // Two bundles still make one entry, because the heaps are queued per field.
    EXPECT_EQ(entries(2), 1u);
    EXPECT_EQ(entries(Vx::sRenderer::kShadowLayer), 1u);
    clearDraws();
    tTanbo box(tTanbo::KIND_SEEDLING_BOX);
    box.drawRiceHeaps();
    box.drawFieldObjects();
    EXPECT_EQ(entries(2), 0u) << "the seedling box shows no heaps or objects";
}

TEST_F(tTanboObjectsTest, MarkersByWorkModeAndTheHud) {
    struct CASE_T {
        uint8_t mAct;
        bool mbHidden;
        size_t mLayer3, mLayer5;
    };
    // Act 3 queues both the layer 3 and the layer 5 marker, act 4 only the one on layer 5, and
    // acts 0 and 5 neither. The last row repeats act 3 with the HUD hidden globally, which
    // suppresses both.
    const CASE_T cases[] = {
        {0, false, 0, 0}, {3, false, 1, 1}, {4, false, 0, 1}, {5, false, 0, 0}, {3, true, 0, 0}};
    for (const CASE_T& c : cases) {
        clearDraws();
        mPlayer.mAct = c.mAct;
        mHud->mGlobalFlags = c.mbHidden ? Vx::sHud::kGlobalHide : 0u;
        mField->drawFarmMarkers();
        EXPECT_EQ(entries(3), c.mLayer3) << int(c.mAct) << c.mbHidden;
        EXPECT_EQ(entries(5), c.mLayer5) << int(c.mAct) << c.mbHidden;
    }
}

TEST_F(tTanboObjectsTest, TheGridNeedsItsSkill) {
    mField->renderPlantingGrid();
    EXPECT_EQ(mField->mLastGridVertices, 0u);
    learnSoilworkSkill("Yoha_Grid");
    mField->renderPlantingGrid();
    // Each line has two end points: 22 lines * 2 directions * 2 vertices = 88.
    EXPECT_EQ(mField->mLastGridVertices, 88u) << "22 lines each way";
}

TEST_F(tTanboObjectsTest, WeedMarkersFadeBySkillRow) {
    EXPECT_EQ(tTanbo::weedMarkerFade(), Vx::Vec2(100.0f, 150.0f));
    learnSoilworkSkill("Ikusei_WeedIcon1");
    EXPECT_EQ(tTanbo::weedMarkerFade(), Vx::Vec2(300.0f, 400.0f));
    learnSoilworkSkill("Ikusei_WeedIcon2");
    // Both skills are active by now, and the second one's range wins over the first.
    EXPECT_EQ(tTanbo::weedMarkerFade(), Vx::Vec2(1500.0f, 1600.0f));

    // The heroine at the field's centre: a plant 1000 x 0.1 away is marked, kind 7 never, one
    // at the far distance is skipped.
    mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
    weed(7, 1.0, {{0.1f, 0.0f, 0.0f, 1.0f}});
    // With the heroine at the origin the plants are 100 and 1600 away. The range is 1500 to 1600
    // by now, so the second plant sits exactly at the far limit, where alpha is 0, and is skipped.
    weed(9, 1.0, {{0.1f, 0.0f, 0.0f, 1.0f}, {1.6f, 0.0f, 0.0f, 1.0f}});
    mField->renderWeedMarkers();
    EXPECT_EQ(mField->mLastWeedMarkers, 1u);
}

}  // namespace
}  // namespace yoha::test
