#include "stage/tSea.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "flow/sAction.h"
#include "game/stage/StageModelFixture.h"
#include "graphics/sRenderer.h"
#include "stage/StageFileWriter.h"
#include "stage/tBgTest.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

TEST(tSeaTest, IndicesRunRowsThenColumnsTwoTrianglesPerCell) {
    const auto& indices = tSea::getIndices();
    ASSERT_EQ(indices.size(), 486u);
    EXPECT_EQ(
        (std::array<uint16_t, 12>{indices[0], indices[1], indices[2], indices[3], indices[4], indices[5],
                                  indices[6], indices[7], indices[8], indices[9], indices[10], indices[11]}),
        (std::array<uint16_t, 12>{0, 10, 1, 10, 1, 11, 1, 11, 2, 11, 2, 12}));
    // The last cell: row 9, column 8.
    EXPECT_EQ((std::array<uint16_t, 6>{indices[480], indices[481], indices[482], indices[483], indices[484],
                                       indices[485]}),
              (std::array<uint16_t, 6>{88, 98, 89, 98, 89, 99}));
    for (const uint16_t index : indices) EXPECT_LT(index, tSea::kVertexCount);
}

// The grid follows the camera's look-at depth in whole cells; its x positions never move.
TEST(tSeaTest, GridFollowsTheLookAtDepthInWholeCells) {
    struct Case {
        float mZ;
        float mZr;
        int32_t mCells;
    };
    const Case cases[] = {{25000.0f, 5000.0f, 2}, {-15000.0f, -5000.0f, -1}, {10000.0f, 10000.0f, 0},
                          {10001.0f, 1.0f, 1},    {0.0f, 0.0f, 0},           {NAN, 0.0f, 0}};
    for (const Case& c : cases) {
        float zr = -1.0f;
        int32_t cells = -99;
        tSea::followCamera(c.mZ, zr, cells);
        EXPECT_FLOAT_EQ(zr, c.mZr) << c.mZ;
        EXPECT_EQ(cells, c.mCells) << c.mZ;
    }

    tSea sea(nullptr);
    sea.mHeight = 7.0f;
    sea.mNormals[0].mRepeat = 20.0f;
    sea.mNormals[0].mOffset = Vx::Vec2(0.5f, 0.25f);
    sea.mFlickerPhase = 0.125f;
    std::vector<float> v(tSea::kVertexCount * tSea::kVertexFloats);
    sea.fillVertices(Vx::Vec3(12345.0f, 50.0f, 25000.0f), v.data());
    const auto at = [&v](uint32_t row, uint32_t column) {
        return &v[(row * 10 + column) * tSea::kVertexFloats];
    };
    EXPECT_FLOAT_EQ(at(0, 0)[0], -45000.0f);
    EXPECT_FLOAT_EQ(at(9, 0)[0], 45000.0f);
    EXPECT_FLOAT_EQ(at(0, 0)[1], 7.0f);
    EXPECT_FLOAT_EQ(at(0, 0)[2], -25000.0f);
    EXPECT_FLOAT_EQ(at(0, 9)[2], 65000.0f);
    // Along the columns the coordinates start two cells on: 2 x repeat / 10, plus the offset.
    EXPECT_FLOAT_EQ(at(0, 0)[3], 2.0f * 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(at(3, 0)[4], 2.0f * 3.0f + 0.25f);
    EXPECT_FLOAT_EQ(at(0, 1)[5], 3.0f);
    EXPECT_FLOAT_EQ(at(0, 0)[7], 0.2f + 0.125f);
    EXPECT_FLOAT_EQ(at(4, 0)[8], 0.4f + 0.125f);
}

TEST(tSeaTest, ConstantBlockLayout) {
    tSea sea(nullptr);
    sea.mAmbient = 0.5f;
    sea.mDiffuse = Vx::Vec3(0.1f, 0.2f, 0.3f);
    sea.mSpecular = 2.0f;
    sea.mSpecularPower = 8.0f;
    sea.mReflection = 0.75f;
    sea.mNormals[1].mAlpha = 0.6f;
    sea.mFresnelBias = 0.05f;
    sea.mFlickerCycle = 200.0f;
    sea.mFlickerAmplitude = 0.03f;
    float block[12];
    block[11] = -7.0f;
    sea.fillConstants(block);
    const float expected[12] = {0.5f, 0.1f, 0.2f, 0.3f, 2.0f, 8.0f, 0.75f, 0.6f, 0.05f, 200.0f, 0.03f, -7.0f};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(block[i], expected[i]) << "float " << i;
}

// The test stage: its sea made at load with the definition's "Sea" keys over the defaults,
// handed to the scheduler at start, drawn into list 2 while enabled, and killed with it.
class tSeaStageTest : public StageModelFixture {
protected:
    void SetUp() override {
        StageModelFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        if (mStage && mStage->getState() < Vx::Task::STATE_DYING) mStage->kill();
        mStage.reset();
        mTasks.reset();
        mRenderer.reset();
        StageModelFixture::TearDown();
    }
    tBgTest& loadTestStage(const std::vector<std::pair<std::string, tools::StageJson>>& more) {
        writeStageFile("ResourceList.json", tools::writeStageResourceList({}));
        writeBgObjects(tools::StageJson::object({{"Models", tools::StageJson::texts({})}}), {});
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Test"}};
        desc.mMore = more;
        mStage = loaded(makeStage(desc));
        auto* test = dynamic_cast<tBgTest*>(mStage.get());
        EXPECT_NE(test, nullptr);
        return *test;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(tSeaStageTest, LoadReadsTheSeaBlockAndStartHandsTheSeaOver) {
    tBgTest& stage =
        loadTestStage({{"Sea", tools::StageJson::list({tools::toObject({{"mNormal[0].mRepeat", "4"},
                                                                        {"mNormal[1].mSpeed", "2,3"},
                                                                        {"mNormal[1].mAlpha", "0.5"},
                                                                        {"mFresnelBias", "0.1"},
                                                                        {"mFlickerCycle", "120"}})})}});
    tSea* sea = stage.getSea();
    ASSERT_NE(sea, nullptr);
    EXPECT_NE(sea->mShader, nullptr);
    EXPECT_FLOAT_EQ(sea->mNormals[0].mRepeat, 4.0f);
    EXPECT_EQ(sea->mNormals[1].mSpeed, Vx::Vec2(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(sea->mNormals[1].mAlpha, 0.5f);
    EXPECT_FLOAT_EQ(sea->mFresnelBias, 0.1f);
    EXPECT_FLOAT_EQ(sea->mFlickerCycle, 120.0f);
    // Keys the block leaves out keep their defaults; the diffuse colour's is white.
    EXPECT_EQ(sea->mDiffuse, Vx::Vec3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(sea->mAmbient, 0.2f);
    EXPECT_FLOAT_EQ(sea->mNormals[1].mRepeat, 10.0f);
    EXPECT_EQ(sea->mpOwner, &stage);

    stage.start();
    EXPECT_EQ(mRenderer->mClearColor, tBgTest::kClearColor);
    mTasks->updateFrame();
    EXPECT_EQ(sea->getState(), Vx::Task::STATE_LIVE);

    // Scrolling: offsets move by delta x speed x 0.0001 a frame.
    stage.setFrameDelta(1.0f);
    const float d = stage.getDeltaTime();
    const float offset = sea->mNormals[1].mOffset.x;
    const float flicker = sea->mFlickerPhase;
    sea->updateA();
    EXPECT_FLOAT_EQ(sea->mNormals[1].mOffset.x - offset, d * 2.0f * 0.0001f);
    EXPECT_FLOAT_EQ(sea->mFlickerPhase - flicker, d * 0.0001f);

    Vx::cDrawList& list = mRenderer->getDrawList(tSea::kDrawLayer);
    list.clear();
    sea->draw();
    ASSERT_EQ(list.getCount(), 1u);
    EXPECT_EQ(list.getEntry(0).mKey / 2048, tSea::kDrawPriority);
    EXPECT_EQ(list.getEntry(0).mCameraMask, stage.getCameraMask());

    // Disabled: nothing moves or draws.
    list.clear();
    sea->mbEnabled = 0;
    const float phase = sea->mFlickerPhase;
    sea->updateA();
    sea->draw();
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_FLOAT_EQ(sea->mFlickerPhase, phase);

    stage.kill();
    EXPECT_EQ(stage.getSea(), nullptr);
}

TEST_F(tSeaStageTest, ASeaBlockOfTheWrongShapeIsLoggedAndTheDefaultsStay) {
    mark();
    tBgTest& stage = loadTestStage({{"Sea", tools::toObject({{"mAmbient", "0.9"}})}});
    ASSERT_NE(stage.getSea(), nullptr);
    EXPECT_FLOAT_EQ(stage.getSea()->mAmbient, 0.2f);
    EXPECT_TRUE(contains(logSinceMark(), "Define.json: Sea"));
}

}  // namespace
}  // namespace yoha::test
