/*
 * Tests the field task's own logic on the CPU, from geometry and parameter loading to the choice
 * of what gets drawn. The plain tests call a field directly, while the fixture tests put one over
 * a paddy whose crop, step and hills they set. There, updateA() pulls the paddy's state into the
 * field, takeSnapshot() renews what drawing reads, and draw() adds entries to the renderer's
 * layers, which the tests count in place of pixels. Because those lists and the static materials
 * outlive a single draw or field, the tests clear them explicitly.
 */
#include "stage/tTanbo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/farming/FarmingFixture.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

TEST(tTanboFieldTest, SizeAndTheFieldBox) {
    // The default of 1000 by 1000 applies when both sides are zero; the next check shows that a
    // single zero side is kept as given.
    EXPECT_EQ(tTanbo(tTanbo::KIND_PADDY, Vx::Vec2()).getSize(), Vx::Vec2(1000.0f, 1000.0f));
    EXPECT_EQ(tTanbo(tTanbo::KIND_PADDY, Vx::Vec2(300.0f, 0.0f)).getSize(), Vx::Vec2(300.0f, 0.0f));

    tTanbo paddy(tTanbo::KIND_PADDY, Vx::Vec2(200.0f, 100.0f));
    // Turned a quarter about y and moved: local x runs along world -z.
    paddy.mWorld = Vx::Matrix::fromEulerDegrees(Vx::Vec3(0.0f, 90.0f, 0.0f));
    // The translation goes in after the rotation, because assigning the rotation replaces the
    // whole matrix.
    paddy.mWorld.r3 = Vx::Vec4(1000.0f, 0.0f, 0.0f, 1.0f);
    // The points are made in field space and carried into the world, so the expected results do
    // not depend on which way the quarter turn goes. A size of 200 by 100 means half extents of
    // 100 and 50: 99 and 49 are inside, 101 and 51 outside.
    const Vx::Vec3 alongX = Vx::Vec3::transform(Vx::Vec3(99.0f, 0.0f, 0.0f), paddy.mWorld);
    const Vx::Vec3 pastX = Vx::Vec3::transform(Vx::Vec3(101.0f, 0.0f, 0.0f), paddy.mWorld);
    const Vx::Vec3 alongZ = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, 49.0f), paddy.mWorld);
    const Vx::Vec3 pastZ = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, 51.0f), paddy.mWorld);
    EXPECT_TRUE(paddy.hitTestField(alongX));
    EXPECT_FALSE(paddy.hitTestField(pastX));
    EXPECT_TRUE(paddy.hitTestField(alongZ));
    EXPECT_FALSE(paddy.hitTestField(pastZ));
    // The margin is a total, split over both sides: 4 widens the half extent from 50 to 52, which
    // takes in 51.
    EXPECT_TRUE(paddy.hitTestField(pastZ, Vx::Vec2(0.0f, 4.0f))) << "a margin widens the box";
    EXPECT_TRUE(paddy.hitTestField(Vx::Vec3(1000.0f, 49.0f, 0.0f)));
    EXPECT_FALSE(paddy.hitTestField(Vx::Vec3(1000.0f, 51.0f, 0.0f))) << "50 above the field";
    const Vx::Vec3 beyond = Vx::Vec3::transform(Vx::Vec3(140.0f, 0.0f, 0.0f), paddy.mWorld);
    EXPECT_FALSE(paddy.hitTestField(beyond));
    // Half of 100 on top of the half extent of 100 reaches 150, so a point at 140 is inside.
    EXPECT_TRUE(paddy.hitTestField(beyond, Vx::Vec2(100.0f, 100.0f))) << "a margin of 100 adds 50 a side";
}

TEST(tTanboFieldTest, HillMatricesFollowOnlyACountChange) {
    tTanbo paddy(tTanbo::KIND_PADDY);
    const auto hill = [](float x) {
        tTanbo::HILL_T h;
        h.mMatrix.r3 = Vx::Vec4(x, -4.0f, 0.0f, 1.0f);
        return h;
    };
    // The lambda reads the live list by reference, so each call sees the matrices as the latest
    // update left them.
    const auto x = [&](size_t i) { return paddy.mHillMatrices[i].getTranslation().x; };
    paddy.mWorld.r3 = Vx::Vec4(100.0f, 0.0f, 0.0f, 1.0f);
    paddy.editSnapshot().mHills = {hill(1), hill(2), hill(3)};
    paddy.updateHillMatrices();
    ASSERT_EQ(paddy.mHillMatrices.size(), 3u);
    // A cached matrix is the hill's matrix placed by the field's world matrix: 100 + 3 = 103.
    EXPECT_EQ(x(2), 103.0f);

    paddy.mWorld.r3 = Vx::Vec4(200.0f, 0.0f, 0.0f, 1.0f);
    paddy.editSnapshot().mHills[0] = hill(9);
    paddy.updateHillMatrices();
    // Neither the new world x of 200 nor the replaced hill shows up; the old 100 + 1 stays. Moving
    // a field or editing a hill in place therefore leaves stale matrices until the number of hills
    // changes.
    EXPECT_EQ(x(0), 101.0f) << "the same count touches nothing";

    paddy.editSnapshot().mHills.push_back(hill(4));
    paddy.editSnapshot().mHills.push_back(hill(5));
    paddy.updateHillMatrices();
    ASSERT_EQ(paddy.mHillMatrices.size(), 5u);
    EXPECT_EQ(x(0), 101.0f) << "a longer list appends only";
    // The appended hill uses the current world matrix, 200 + 5, so old and new placements now
    // stand side by side in one list.
    EXPECT_EQ(x(4), 205.0f);

    paddy.editSnapshot().mHills.resize(4);
    paddy.updateHillMatrices();
    ASSERT_EQ(paddy.mHillMatrices.size(), 4u);
    // Only the rebuild picks up both earlier changes at once: the moved field and the replaced
    // hill, 200 + 9.
    EXPECT_EQ(x(0), 209.0f) << "a shorter list rebuilds all";

    paddy.editSnapshot().mHills.clear();
    paddy.updateHillMatrices();
    EXPECT_TRUE(paddy.mHillMatrices.empty());
}

TEST(tTanboFieldTest, AmbienceVolume) {
    struct CASE_T {
        float mGrowth;
        float mWind;
        float mVolume;
    };
    // Growth fades the sound in from 0.3 to 0.6, so 0.45 is half volume, and wind reaches full
    // volume at 2, so 1 is half. Either one at its low end silences the field, whatever the other
    // says.
    const CASE_T cases[] = {
        {0.6f, 2.0f, 1.0f}, {0.3f, 2.0f, 0.0f}, {0.9f, 0.0f, 0.0f}, {0.45f, 2.0f, 0.5f}, {0.6f, 1.0f, 0.5f},
    };
    for (const CASE_T& c : cases) {
        EXPECT_NEAR(tTanbo::calcAmbienceVolume(c.mGrowth, c.mWind), c.mVolume, 1e-6f)
            << "growth " << c.mGrowth << " wind " << c.mWind;
    }
}

// The farming fixture's paddy behind a field task, with a camera 600 units back looking at
// the field's centre and a renderer whose lists the draws go to.
class tTanboTest : public FarmingFixture {
protected:
    void SetUp() override {
        FarmingFixture::SetUp();
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 300.0f, -600.0f);
        mCamera->mTarget = Vec3(0.0f, 0.0f, 0.0f);
        mCamera->updateMatrices();
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        // readParamJson() writes into these static materials, so they are reset here to keep one
        // test's values from reaching the next.
        tTanbo::sMaterials = {};
        mRenderer.reset();
        mCamera.reset();
        mCameras.reset();
        FarmingFixture::TearDown();
    }

    // The crop in a phase at a growth, with the paddy's current step.
    void crop(uint8_t phase, float growth, uint8_t step) {
        // These writes go to the paddy's soil, not to a field. A field sees them at its next
        // updateA().
        cSpecTanboIneGrow& grow = tanbo().getSoil()->getIneGrow();
        grow.mPhase = phase;
        grow.mProgress = growth;
        // The step is kept on the paddy, apart from the crop, so a test can change it alone later
        // on.
        tanbo().mCurrentSoilwork = step;
    }
    size_t drawEntries(uint8_t layer) { return mRenderer->getDrawList(layer).getCount(); }
    void clearDraws() {
        // Entries add up over draws, so a test that counts anew clears all layers first.
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) mRenderer->getDrawList(layer).clear();
    }

    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(tTanboTest, GrowthIsGatedByKindAndStep) {
    struct CASE_T {
        uint8_t mKind;
        uint8_t mPhase;
        uint8_t mStep;
        bool mbGrows;
    };
    // A paddy needs a phase above 0. The seedling box grows at phase 2 in step 3 but not in step
    // 4, nor at phase 5 in step 5.
    const CASE_T cases[] = {
        {tTanbo::KIND_PADDY, 5, 5, true},         {tTanbo::KIND_PADDY, 2, 3, true},
        {tTanbo::KIND_PADDY, 0, 5, false},        {tTanbo::KIND_SEEDLING_BOX, 2, 3, true},
        {tTanbo::KIND_SEEDLING_BOX, 5, 5, false}, {tTanbo::KIND_SEEDLING_BOX, 2, 4, false},
    };
    plantHills(4);
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.mKind) << " phase " << int(c.mPhase) << " step "
                                        << int(c.mStep));
        tTanbo field(c.mKind);
        crop(c.mPhase, 0.4f, c.mStep);
        field.updateA();
        // The hill matrices are brought up to date even when growth is refused, so their update
        // must not move behind that check.
        EXPECT_EQ(field.mHillMatrices.size(), 4u) << "matrices follow the paddy either way";
        // A refused update leaves the field as it was constructed: growth -1, phase 0, no plants
        // and a time of 0. An accepted one advances the time by 1.
        EXPECT_EQ(field.mGrowth, c.mbGrows ? 0.4f : -1.0f);
        EXPECT_EQ(field.mPhase, c.mbGrows ? c.mPhase : 0);
        EXPECT_EQ(field.mTemplate.mPlants.empty(), !c.mbGrows);
        EXPECT_EQ(field.mTime, c.mbGrows ? 1.0f : 0.0f);
    }
}

TEST_F(tTanboTest, ThePhaseOnlyRises) {
    plantHills(2);
    tTanbo field(tTanbo::KIND_PADDY);
    crop(6, 0.8f, 5);
    field.updateA();
    // The crop falls back from phase 6 to 4 and from growth 0.8 to 0.5. The field keeps the
    // highest phase it has seen but takes over the lower growth.
    crop(4, 0.5f, 5);
    field.updateA();
    EXPECT_EQ(field.mPhase, 6);
    // The second update stores the phase it started from, which is already 6, so no phase change
    // is seen.
    EXPECT_EQ(field.mPrevPhase, 6);
    EXPECT_EQ(field.mGrowth, 0.5f) << "the growth follows the crop";
}

TEST_F(tTanboTest, HillLimitAndLastSeasonsRice) {
    struct CASE_T {
        const char* mName;
        uint8_t mKind;
        size_t mHills;
        uint8_t mStepWhenDrawn;
        bool mbDraws;
        bool mbWarns;
    };
    // The limit is inclusive: 500 hills draw, 501 draw nothing at all and warn instead. An empty
    // field draws nothing either, but without a warning.
    const CASE_T cases[] = {
        {"500 hills", tTanbo::KIND_PADDY, 500, 5, true, false},
        {"501 hills", tTanbo::KIND_PADDY, 501, 5, false, true},
        {"last season's rice at step 3", tTanbo::KIND_PADDY, 10, 3, false, false},
        {"the seedling box at step 3", tTanbo::KIND_SEEDLING_BOX, 10, 3, true, false},
        {"no hills", tTanbo::KIND_PADDY, 0, 5, false, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        plantHills(c.mHills);
        tTanbo field(c.mKind);
        // Each kind gets a step at which it grows, so updateA() fills the template first.
        // Otherwise an empty template alone could explain a field that is not drawn.
        crop(5, 0.5f, c.mKind == tTanbo::KIND_SEEDLING_BOX ? 3 : 5);
        field.updateA();
        tanbo().mCurrentSoilwork = c.mStepWhenDrawn;
        // The step changes after updateA(), and a fresh snapshot carries it to the drawing side
        // without another growth update. That recreates a paddy back at step 3 with grown rice
        // still in the field.
        field.takeSnapshot();
        clearDraws();
        mark();
        // Two frames tell a warning given every frame from one given once, and double the entries
        // on each layer in the same way.
        for (int frame = 0; frame < 2; ++frame) field.draw();
        EXPECT_EQ(drawEntries(2), c.mbDraws ? 2u : 0u);
        EXPECT_EQ(drawEntries(Vx::sRenderer::kShadowLayer), c.mbDraws ? 2u : 0u);
        const std::string log = logSinceMark();
        size_t warnings = 0;
        // The search resumes one character past each hit, so every occurrence in the log is
        // counted.
        for (size_t at = log.find(tTanbo::kOverflowWarning); at != std::string::npos;
             at = log.find(tTanbo::kOverflowWarning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.mbWarns ? 2u : 0u) << "once per frame";
        EXPECT_EQ(field.mOverflowFrames, c.mbWarns ? 2u : 0u);
    }
}

TEST_F(tTanboTest, AHiddenFieldOrACulledOneDrawsNothing) {
    plantHills(10);
    tTanbo field(tTanbo::KIND_PADDY);
    crop(5, 0.5f, 5);
    field.updateA();
    field.mbVisible = false;
    field.draw();
    EXPECT_EQ(drawEntries(2), 0u);
    field.mbVisible = true;
    // The position alone is moved, with no updateA() in between, so culling has to use the current
    // mPosition.
    field.mPosition = Vec3(0.0f, 0.0f, -5000.0f);  // far behind the camera
    field.draw();
    EXPECT_EQ(drawEntries(2), 0u);
    field.mPosition = Vec3();
    field.draw();
    // Drawing again at the origin proves that the zeros before came from the hidden flag and from
    // culling, not from a field with nothing to draw.
    EXPECT_EQ(drawEntries(2), 1u);
}

TEST_F(tTanboTest, StartLeavesSlotsOfMissingModelsEmpty) {
    tTanbo field(tTanbo::KIND_PADDY);
    field.start();
    // The fixture supplies no model files here, so every slot stays null and start() has to get
    // through that.
    for (const auto& model : field.mModels) EXPECT_EQ(model, nullptr);
    EXPECT_TRUE(field.mAmbienceKeys.empty()) << "no audio, no ambience";
    field.kill();
    EXPECT_EQ(field.getState(), Vx::Task::STATE_DYING);
}

TEST_F(tTanboTest, TanboBlock) {
    // The block is a list whose objects are applied in order. The text and the number 7 are not
    // objects: each is skipped with an error, and reading goes on to the next element.
    writeData("Bg/Mura/Define.json",
              R"({"Tanbo":["text",{"mYohaMarker_Size":"30,40","mYohaMarker_FadeTime":"12",)"
              R"("mMaterialStem.mRoughness":"0.25","mMaterialHo.mColor":"1,0.5,0.25,1"},7,)"
              R"({"mYohaMarker_FadeColor0":"0xFF102030","mYohaMarker_Size":"5,6"}]})");
    // Here the block is an object and not a list, so it is refused as a whole and even its valid
    // size is not applied.
    writeData("Bg/Bad/Define.json", R"({"Tanbo":{"mYohaMarker_Size":"30,40"}})");
    tTanbo field(tTanbo::KIND_PADDY);
    EXPECT_EQ(field.mMarkerSize, Vx::Vec2(0.0f, 0.0f)) << "no block: zero, scale 1";
    EXPECT_EQ(field.mMarkerScale, Vx::Vec2(1.0f, 1.0f));
    mark();
    field.readParamJson("Bg/Mura/Define.json");
    EXPECT_EQ(field.mMarkerSize, Vx::Vec2(5.0f, 6.0f)) << "a later element overrides";
    // The later element does not mention the fade time, so the value from the earlier one stays.
    // Elements are merged key by key, and a key given nowhere, like the second fade colour, keeps
    // its default.
    EXPECT_EQ(field.mMarkerFadeTime, 12.0f);
    EXPECT_EQ(field.mMarkerFadeColors[0], 0xFF102030u);
    EXPECT_EQ(field.mMarkerFadeColors[1], 0u);
    EXPECT_EQ(tTanbo::sMaterials[tTanbo::PART_STEM].mRoughness, 0.25f);
    // Only the roughness was given for the stem, so its other members keep their defaults.
    EXPECT_EQ(tTanbo::sMaterials[tTanbo::PART_STEM].mFresnel, 0.5f);
    EXPECT_EQ(tTanbo::sMaterials[tTanbo::PART_EAR].mColor, Vx::Vec4(1.0f, 0.5f, 0.25f, 1.0f));
    std::string log = logSinceMark();
    size_t errors = 0;
    for (size_t at = log.find("Bg/Mura/Define.json"); at != std::string::npos; at = log.find("Bg/Mura/Define.json", at + 1))
        ++errors;
    // Each error names the file, so counting the path in the log counts the errors: one for the
    // text, one for the number.
    EXPECT_EQ(errors, 2u) << log;

    // A new field is needed because the first one already holds a size from the good file, which
    // would hide whether the bad one was ignored.
    tTanbo other(tTanbo::KIND_PADDY);
    mark();
    other.readParamJson("Bg/Bad/Define.json");
    EXPECT_EQ(other.mMarkerSize, Vx::Vec2(0.0f, 0.0f));
    EXPECT_NE(logSinceMark().find("Bg/Bad/Define.json"), std::string::npos);
}


TEST_F(tTanboTest, HillsGoToBinsByDistance) {
    mCamera->mPosition = Vec3(0.0f, 0.0f, -1000.0f);
    mCamera->mTarget = Vec3(0.0f, 0.0f, 0.0f);
    mCamera->updateMatrices();
    tTanbo field(tTanbo::KIND_PADDY);
    // The camera stands at z = -1000 and looks along +z, so the distances are 300, 399, 400, 699,
    // 700 and 1000. The last two hills lie 1 and 100 behind it. The pairs sit right at the bin
    // borders of 400 and 700.
    const float zs[] = {-700.0f, -601.0f, -600.0f, -301.0f, -300.0f, 0.0f, -1001.0f, -1100.0f};
    for (const float z : zs) {
        tTanbo::HILL_T hill;
        hill.mMatrix.r3 = Vx::Vec4(0.0f, 0.0f, z, 1.0f);
        field.editSnapshot().mHills.push_back(hill);
    }
    field.binHills(*mCamera);
    const auto hills = [&](uint8_t bin) {
        std::vector<uint16_t> out;
        for (uint16_t k = 0; k < field.mBins[bin].mCount; ++k) out.push_back(field.mBins[bin].mEntries[k].mHill);
        return out;
    };
    EXPECT_EQ(hills(0), (std::vector<uint16_t>{0, 1})) << "nearest first";
    EXPECT_EQ(hills(1), (std::vector<uint16_t>{2, 3})) << "400 goes to the middle bin";
    EXPECT_EQ(hills(2), (std::vector<uint16_t>{4, 5})) << "700 to the far one; behind the camera none";
    // Bins keep the squared distance: 400 * 400 = 160000.
    EXPECT_EQ(field.mBins[1].mEntries[0].mDistanceSq, 160000.0f);
}

TEST_F(tTanboTest, VertexArraysRefreshInTurns) {
    tTanbo field(tTanbo::KIND_PADDY);
    // No hills are placed, so the bins get their counts by hand and the vertex arrays can be
    // tested without binning.
    for (tTanbo::BIN_T& bin : field.mBins) bin.mCount = 1;
    cInakabu::FIELD_T state;
    state.mbHasHills = true;
    state.mPhase = 6;
    state.mGrowth = 0.8f;
    bool dirty = false;
    field.mTemplate.update(state, dirty);
    // The visible list has to be refreshed after each template update, because the vertices and
    // the expected sizes below are both taken from it.
    field.mTemplate.refreshVisible();
    field.refreshVertices(0);
    const tTanbo::BIN_T& near = field.mBins[0];
    // Each visible plant takes 6 stem vertices and 6 ear vertices, and each visible leaf takes 20.
    ASSERT_EQ(near.mStems.size(), field.mTemplate.mVisible.size() * 6);
    EXPECT_EQ(near.mLeaves.size(), field.mTemplate.countVisibleLeaves() * 20);
    EXPECT_EQ(field.mBins[2].mEars.size(), field.mTemplate.mVisible.size() * 6);
    struct CASE_T {
        uint64_t mFrame;
        bool mStems, mLeaves, mEars;
    };
    // Parts take turns by the frame number modulo 3: 0 rebuilds stems, 1 leaves and 2 ears. Frame
    // 4 is therefore the leaves' turn, 5 the ears' and 6 the stems'.
    const CASE_T cases[] = {{4, false, true, false}, {5, false, false, true}, {6, true, false, false}};
    float growth = 0.8f;
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.mFrame);
        // These are copies, while near refers to the live bin, so the two can be compared after
        // the refresh.
        const std::vector<RICE_VERTEX_T> stems = near.mStems, leaves = near.mLeaves, ears = near.mEars;
        // Growth moves on every frame, so a part that was rebuilt must differ from its copy, and
        // an unchanged part was truly left alone.
        growth += 0.02f;
        state.mGrowth = growth;
        state.mPrevPhase = state.mPhase;
        field.mTemplate.update(state, dirty);
        field.mTemplate.refreshVisible();
        field.refreshVertices(c.mFrame);
        const auto changed = [](const std::vector<RICE_VERTEX_T>& a, const std::vector<RICE_VERTEX_T>& b) {
            // Sizes are compared first, so memcmp does not read past the end of the shorter array.
            return a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RICE_VERTEX_T)) != 0;
        };
        EXPECT_EQ(changed(stems, near.mStems), c.mStems);
        EXPECT_EQ(changed(leaves, near.mLeaves), c.mLeaves);
        EXPECT_EQ(changed(ears, near.mEars), c.mEars);
    }
    field.mbGeometryDirty = true;
    const std::vector<RICE_VERTEX_T> stems = near.mStems;
    state.mGrowth = 0.95f;
    field.mTemplate.update(state, dirty);
    field.mTemplate.refreshVisible();
    // Frame 1 would be the leaves' turn, so a change in the stems can only come from the dirty
    // flag. The refresh clears the flag, and the turns resume afterwards.
    field.refreshVertices(1);
    EXPECT_NE(std::memcmp(stems.data(), near.mStems.data(), stems.size() * sizeof(RICE_VERTEX_T)), 0)
        << "a dirty template rebuilds every part";
    EXPECT_FALSE(field.mbGeometryDirty);
}

TEST(tTanboFieldTest, TextureSetByTheCropsPhase) {
    // 0 "_Ripe", 1 "_Fresh", 2 "_Dead".
    const uint8_t expected[] = {1, 1, 1, 1, 1, 1, 1, 0, 2, 2};
    // The array is indexed by phase: 0 to 6 use the fresh set, 7 alone the ripe one, 8 and 9 the
    // dead one.
    for (uint8_t phase = 0; phase < 10; ++phase) EXPECT_EQ(tTanbo::chooseTextureSet(phase), expected[phase]) << int(phase);
}

}  // namespace
}  // namespace yoha::test
