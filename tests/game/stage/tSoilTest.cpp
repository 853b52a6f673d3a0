// The soil's settings, hits and materials over the farming fixture's paddy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../farming/FarmingFixture.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "stage/tSoil.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;
using Vx::Vec4;

// Compares with a tolerance because the colours come from typed decimals such as 0.0833333 and
// from arithmetic. A failure is reported at these lines, so the label is what tells the caller's
// case.
void expectNear(const Vec4& got, const Vec4& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    EXPECT_NEAR(got.w, want.w, 1e-4f) << what;
}

TEST(tSoilColourTest, HsvToRgbOverTheSixSectors) {
    // s = 0.5, v = 0.8 in the middle of each sector: p = 0.4, q = t = 0.6, so every sector's
    // order of the three values is its own.
    struct CASE_T {
        // A fraction of the full turn, so 0.5 / 6 stands for 30 degrees.
        float mHue;
        // The fourth value is alpha, which the conversion must hand through unchanged.
        Vec4 mRgb;
    };
    const CASE_T cases[] = {
        {0.5f / 6.0f, {0.8f, 0.6f, 0.4f, 0.25f}},
        {1.5f / 6.0f, {0.6f, 0.8f, 0.4f, 0.25f}},
        {2.5f / 6.0f, {0.4f, 0.8f, 0.6f, 0.25f}},
        {3.5f / 6.0f, {0.4f, 0.6f, 0.8f, 0.25f}},
        {4.5f / 6.0f, {0.6f, 0.4f, 0.8f, 0.25f}},
        {5.5f / 6.0f, {0.8f, 0.4f, 0.6f, 0.25f}},
        // Hue 1 stays in the last sector (359.9999 degrees), at its end.
        {1.0f, {0.8f, 0.4f, 0.4f, 0.25f}},
        {0.0f, {0.8f, 0.4f, 0.4f, 0.25f}},
    };
    for (const CASE_T& c : cases) {
        expectNear(tSoil::hsvToRgb(Vec4(c.mHue, 0.5f, 0.8f, 0.25f)), c.mRgb, std::to_string(c.mHue).c_str());
    }
    // Without saturation the hue has no effect and all three channels equal the value.
    expectNear(tSoil::hsvToRgb(Vec4(0.3f, 0.0f, 0.7f, 1.0f)), Vec4(0.7f, 0.7f, 0.7f, 1.0f), "grey");
}

TEST(tSoilColourTest, BlendMaterialByDryness) {
    std::array<tSoil::MATERIAL_T, tSoil::MATERIAL_SET_COUNT> sets;
    // The sets below MATERIAL_CURRENT are the sources of the blend. The one at MATERIAL_CURRENT
    // itself is left alone, as it holds the result.
    for (uint8_t i = 0; i < tSoil::MATERIAL_CURRENT; ++i) {
        // All three fields run linearly with the index, so the roughness expected alone gives the
        // other two: 10 a step, against -0.25 and 0.1.
        sets[i].mRoughness = 10.0f * i;
        sets[i].mFootprint = 1.0f - 0.25f * i;
        sets[i].mColor = Vec4(0.1f * i, 0.0f, 1.0f, 1.0f);
    }
    struct CASE_T {
        float mDryness;
        float mRoughness;
    };
    // Dryness 0 to 1 runs over the four sets in three equal stretches, so thirds land exactly on a
    // set. Dryness 0.5 lies at 1.5, halfway between sets 1 and 2: roughness 15, footprint 0.625,
    // red 0.15. The 1e-6 checks the first stretch right beside its end.
    const CASE_T cases[] = {{0.0f, 0.0f},  {1e-6f, 0.0f},        {1.0f / 3.0f, 10.0f},
                            {0.5f, 15.0f}, {2.0f / 3.0f, 20.0f}, {1.0f, 30.0f}};
    for (const CASE_T& c : cases) {
        const tSoil::MATERIAL_T m = tSoil::blendMaterial(sets, c.mDryness);
        EXPECT_NEAR(m.mRoughness, c.mRoughness, 1e-4f) << c.mDryness;
        EXPECT_NEAR(m.mFootprint, 1.0f - c.mRoughness / 40.0f, 1e-4f) << c.mDryness;
        EXPECT_NEAR(m.mColor.x, c.mRoughness / 100.0f, 1e-4f) << c.mDryness;
    }
}

// Adds the effect manager to the farming fixture, as a soil enters its list of receivers on
// construction. The soils are locals of the tests and are gone before TearDown drops the manager.
class tSoilTest : public FarmingFixture {
protected:
    void SetUp() override {
        FarmingFixture::SetUp();
        mEffects = std::make_unique<sEffect>();
    }
    void TearDown() override {
        mEffects.reset();
        FarmingFixture::TearDown();
    }
    uint8_t* plow() { return tanbo().getSoil()->Plow; }

    std::unique_ptr<sEffect> mEffects;
};

TEST_F(tSoilTest, SoilBlockInOrderWithItsMends) {
    // The list mixes a text, which is to be logged and passed over, with two objects that are read
    // in turn over the same settings. Inside the first object, one material is not a list and
    // another has a number before its object.
    writeData("Bg/Mura/Define.json",
              R"({"Soil":["text",{"mSize":"800,600","mHeight":"20","mPlowColor":"0.0833333,0.5,0.8,1",)"
              R"("mPlowEmissiveColor":"0.1,0.2,0.3,1","mHeightColorLow":"0.25,0.5,0.8,1",)"
              R"("MaterialDry":[{"mMaterialColor":"0.0833333,0.5,0.8,0.5","mFootprint":"0.7"}],)"
              R"("MaterialWet1":"flat","MaterialMoist":[5,{"mRoughness":"0.125"}]},)"
              R"({"mHeight":"21","mPlowForce":"3"}]})");
    tSoil soil;
    // Set to something else first, so that the black glow checked below can only come from the
    // reading.
    soil.mParam.mPlowGlow = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    // Notes the place in the log, so that only messages from this reading are counted.
    mark();
    soil.readParamJson("Bg/Mura/Define.json");
    const tSoil::cParam& p = soil.mParam;
    EXPECT_EQ(p.mSize, Vec2(800.0f, 600.0f));
    EXPECT_EQ(p.mHeight, 21.0f) << "a later element overrides";
    EXPECT_EQ(p.mPlowForce, 3.0f);
    EXPECT_EQ(p.mPlowRestoreForce, 2.0f) << "absent keys keep their values";
    expectNear(p.mPlowEmissiveColor, Vec4(0.1f, 0.2f, 0.3f, 1.0f), "emissive, not converted");
    expectNear(p.mPlowGlow, Vec4(0.0f, 0.0f, 0.0f, 1.0f), "glow reset");
    // Converted once: the second element has no colour keys and must not convert them again.
    expectNear(p.mPlowColor, Vec4(0.8f, 0.6f, 0.4f, 1.0f), "plough colour");
    // Hue 0.25 x 6 = 1.5 is the middle of the second sector, which gives 0.6, 0.8, 0.4.
    expectNear(p.mHeightColorLow, Vec4(0.6f, 0.8f, 0.4f, 1.0f), "low colour");
    // Its key is absent, so it must not be converted: white taken as hue, saturation and value of
    // 1 would turn red.
    expectNear(p.mHeightColorHigh, Vec4(1.0f, 1.0f, 1.0f, 1.0f), "high colour untouched");
    expectNear(p.mMaterials[tSoil::MATERIAL_DRY].mColor, Vec4(0.8f, 0.6f, 0.4f, 0.5f), "material colour");
    EXPECT_EQ(p.mMaterials[tSoil::MATERIAL_DRY].mFootprint, 0.7f);
    EXPECT_EQ(p.mMaterials[tSoil::MATERIAL_MOIST].mRoughness, 0.125f) << "objects of a list after a bad one";
    // The text in place of a list leaves the default roughness.
    EXPECT_EQ(p.mMaterials[tSoil::MATERIAL_WET1].mRoughness, 0.5f);
    const std::string log = logSinceMark();
    // Counts how often the file's path appears in the log, as each message names it once.
    size_t errors = 0;
    for (size_t at = log.find("Bg/Mura/Define.json"); at != std::string::npos;
         at = log.find("Bg/Mura/Define.json", at + 1))
        ++errors;
    EXPECT_EQ(errors, 3u) << "the text element, the flat material and the number in a list\n" << log;
}

// Its own test: the logger writes only the first few errors of a run.
TEST_F(tSoilTest, ASoilBlockThatIsNotAListIsLoggedAndSkipped) {
    writeData("Bg/Bad/Define.json", R"({"Soil":{"mSize":"1,1"}})");
    tSoil soil;
    mark();
    soil.readParamJson("Bg/Bad/Define.json");
    // The defaults stand, since the object's size of 1, 1 is never read.
    EXPECT_EQ(soil.mParam.mSize, Vec2(500.0f, 500.0f));
    EXPECT_NE(logSinceMark().find("Bg/Bad/Define.json"), std::string::npos);
}

TEST_F(tSoilTest, PloughMarksComeBackFromTheGrid) {
    tSoil soil;
    soil.mParam.mSize = Vec2(800.0f, 600.0f);
    soil.mParam.mPlowRestoreForce = 2.0f;
    soil.mParam.mPlowForce = 1.5f;
    // Both flags start as the opposite of what the reset must leave, so the checks after it show
    // that it changed them.
    soil.mbInitialised = true;
    soil.mbMaskDirty = false;
    soil.mbCulled = true;  // forced hits skip the test
    // Cell 0 is the grid's top left corner, at u = -1 and v = 1. Cell 33 is row 1, column 1, one
    // step of 2 / 32 = 0.0625 inwards on both axes.
    plow()[0] = 255;
    plow()[33] = 128;
    soil.resetFromPlowGrid();
    EXPECT_FALSE(soil.mbInitialised);
    EXPECT_TRUE(soil.mbMaskDirty);
    const std::vector<RECEIVED_HIT_T> hits = soil.takeHits();
    // Only cells that are not 0 become marks, in the order of the grid.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].mKind, tSoil::kTypeId);
    // A full cell of 255 counts as 1, so the strength is 1.8 x 2 x 1.5 = 5.4. The half-filled cell
    // gets 128 / 255 of that, about 2.71.
    EXPECT_NEAR(hits[0].mStrength, 1.8f * 2.0f * 1.5f, 1e-5f);
    EXPECT_NEAR(hits[0].mRadius, 0.078125f, 1e-6f) << "whatever the soil's size";
    EXPECT_EQ(hits[0].mU, -1.0f);
    EXPECT_EQ(hits[0].mV, 1.0f);
    EXPECT_NEAR(hits[1].mStrength, 128.0f / 255.0f * 1.8f * 2.0f * 1.5f, 1e-5f);
    EXPECT_EQ(hits[1].mU, -0.9375f);
    EXPECT_EQ(hits[1].mV, 0.9375f);
    // Only the range of the angle is checked, a full turn from -pi to pi, and not its value.
    EXPECT_GE(hits[1].mAngle, -3.1416f);
    EXPECT_LE(hits[1].mAngle, 3.1416f);

    // The grid still holds both marks here, so an empty queue can only be due to the size.
    tSoil empty;
    empty.mParam.mSize = Vec2(0.0f, 0.0f);
    empty.resetFromPlowGrid();
    EXPECT_EQ(empty.getHitCount(), 0u) << "a soil of no size takes no marks";
}

TEST_F(tSoilTest, HitsAsTheSoilTakesThem) {
    tSoil soil;
    soil.mParam.mSize = Vec2(400.0f, 200.0f);
    soil.mWorld.r3 = Vec4(0.0f, -12.0f, 0.0f, 1.0f);
    // The world matrix was written directly, so its inverse has to be renewed by hand. Hits are
    // brought into the soil's space with it.
    soil.mInverseWorld = Vx::inverseMatrix(soil.mWorld);
    soil.mParam.mMaterials[tSoil::MATERIAL_CURRENT].mFootprint = 0.7f;
    struct CASE_T {
        const char* mWhat;
        uint32_t mKind;
        Vec3 mAt;
        float mSize;
        float mFootprint;
        bool mbTaken;
        float mStrength;  // of a hit of strength 2
        float mU;
    };
    // On a plane 400 wide, x = 100 is u = 100 / 200 = 0.5, and x = -200 is the edge itself, which
    // still counts. Footprints are scaled, 2 x 0.7 = 1.4, while the plough keeps its 2. The ground
    // lies at y = -12, so y = -7.01 is 4.99 above it and within the size of 5, but y = -7 is
    // exactly 5 above and refused.
    const CASE_T cases[] = {
        {"footprint", tSoil::kFootprintKind, {100.0f, -12.0f, 50.0f}, 5.0f, 0.7f, true, 1.4f, 0.5f},
        {"footprint of strength 0",
         tSoil::kFootprintKind,
         {100.0f, -12.0f, 50.0f},
         5.0f,
         0.0f,
         false,
         0.0f,
         0.0f},
        {"plough", tSoil::kTypeId, {-200.0f, -12.0f, 0.0f}, 5.0f, 0.7f, true, 2.0f, -1.0f},
        {"another kind", 0, {0.0f, -12.0f, 0.0f}, 5.0f, 0.7f, false, 0.0f, 0.0f},
        {"off the plane", tSoil::kFootprintKind, {201.0f, -12.0f, 0.0f}, 5.0f, 0.7f, false, 0.0f, 0.0f},
        {"just below the size", tSoil::kFootprintKind, {0.0f, -7.01f, 0.0f}, 5.0f, 0.7f, true, 1.4f, 0.0f},
        {"at the size above", tSoil::kFootprintKind, {0.0f, -7.0f, 0.0f}, 5.0f, 0.7f, false, 0.0f, 0.0f},
    };
    for (const CASE_T& c : cases) {
        soil.mParam.mMaterials[tSoil::MATERIAL_CURRENT].mFootprint = c.mFootprint;
        EFFECT_HIT_T hit;
        hit.mKind = c.mKind;
        hit.mSize = c.mSize;
        hit.mStrength = 2.0f;
        EXPECT_EQ(soil.receiveAt(hit, c.mAt, hit.mSize), c.mbTaken) << c.mWhat;
        // Taken in refused cases too, so that nothing queued can pass into the next case.
        const std::vector<RECEIVED_HIT_T> hits = soil.takeHits();
        if (!c.mbTaken) continue;
        ASSERT_EQ(hits.size(), 1u) << c.mWhat;
        EXPECT_NEAR(hits[0].mStrength, c.mStrength, 1e-5f) << c.mWhat;
        EXPECT_NEAR(hits[0].mU, c.mU, 1e-5f) << c.mWhat;
        // 200000 is 400 x 400 + 200 x 200, the square of the diagonal. The radius is the size over
        // half the diagonal, about 0.0224, whatever the kind of hit.
        EXPECT_NEAR(hits[0].mRadius, 5.0f / std::sqrt(200000.0f) * 2.0f, 1e-6f) << c.mWhat;
    }

    // Whether the soil takes unforced hits at all.
    EFFECT_HIT_T probe;
    EXPECT_TRUE(soil.acceptsHit(probe));
    soil.mbEnabled = 0;
    EXPECT_FALSE(soil.acceptsHit(probe)) << "disabled";
    // Each flag is put back before the next is changed, so every refusal has a single cause.
    soil.mbEnabled = 1;
    soil.mbCulled = true;
    EXPECT_FALSE(soil.acceptsHit(probe)) << "culled";
    soil.mbCulled = false;
    soil.mParam.mSize = Vec2(0.0f, 0.0f);
    EXPECT_FALSE(soil.acceptsHit(probe)) << "no size";
    // Force skips the test of acceptsHit, but a place on the plane cannot be worked out from a
    // size of 0.
    probe.mForce = 1;
    probe.mKind = tSoil::kTypeId;
    EXPECT_FALSE(soil.receiveAt(probe, Vec3(0.0f, -12.0f, 0.0f), 5.0f))
        << "forced, but nowhere on a soil of no size";
}

TEST_F(tSoilTest, TheFrameBlendsByDrynessAndCullsBySphere) {
    tSoil soil;
    // Roughness 10 a step makes the blend easy to read: the paddy's dryness of 0.5 falls between
    // sets 1 and 2, at 15.
    for (uint8_t i = 0; i < tSoil::MATERIAL_CURRENT; ++i) soil.mParam.mMaterials[i].mRoughness = 10.0f * i;
    tanbo().getSoil()->mDry = 0.5f;
    soil.updateA();
    EXPECT_NEAR(soil.mParam.mMaterials[tSoil::MATERIAL_CURRENT].mRoughness, 15.0f, 1e-4f);
    EXPECT_FALSE(soil.mbCulled) << "no camera culls nothing";

    // The cameras come only after the first update, which had to run without one.
    Vx::sCamera cameras(64, 64);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 100.0f, -2000.0f);
    camera.mTarget = Vec3(0.0f, 100.0f, -3000.0f);  // looking away
    // The culling works from the camera's matrices, so they must be renewed before the soil's
    // update each time the camera turns.
    camera.updateMatrices();
    soil.updateA();
    EXPECT_TRUE(soil.mbCulled);
    EFFECT_HIT_T probe;
    // The cull result of the last update also decides about hits: out of view, the soil refuses
    // unforced ones.
    EXPECT_FALSE(soil.acceptsHit(probe));
    // Turned towards the soil from the same position, the camera has its sphere in view again, and
    // one update clears the flag.
    camera.mTarget = Vec3(0.0f, 0.0f, 0.0f);
    camera.updateMatrices();
    soil.updateA();
    EXPECT_FALSE(soil.mbCulled);
}

}  // namespace
}  // namespace yoha::test
