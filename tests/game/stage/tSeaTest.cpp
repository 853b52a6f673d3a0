/*
 * Checks the sea's grid, its constant block and its life inside the test stage. The first tests
 * call tSea directly, without a stage: the index order, the split of a depth into whole cells and
 * a remainder, the vertices built from it, and the floats handed to the shader. The split is
 * compared with a plain subtracting loop where that loop is exact, and with worked values beyond.
 * The stage tests then go through load, start, update, draw and kill, with and without the sea's
 * program.
 */
#include "stage/tSea.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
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

// A vertex's index is row x 10 + column. The first cell has corners 0, 1, 10 and 11 and becomes
// the triangles 0, 10, 1 and 10, 1, 11; 9 x 9 cells of 6 indices make 486.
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
    // An index past the last vertex would make the draw read outside the vertex data.
    for (const uint16_t index : indices) EXPECT_LT(index, tSea::kVertexCount);
}

// The grid follows the camera's look-at depth in whole cells; its x positions never move.
TEST(tSeaTest, GridFollowsTheLookAtDepthInWholeCells) {
    struct Case {
        float mZ;
        float mZr;
        int32_t mCells;
    };
    // The split goes towards zero and leaves a full cell alone: 10000 stays as it is with no cell
    // taken off, 10001 gives 1 and one cell, -15000 gives -5000 and minus one. NaN gives zero for
    // both.
    const Case cases[] = {{25000.0f, 5000.0f, 2}, {-15000.0f, -5000.0f, -1}, {10000.0f, 10000.0f, 0},
                          {10001.0f, 1.0f, 1},    {0.0f, 0.0f, 0},           {NAN, 0.0f, 0}};
    for (const Case& c : cases) {
        // Start values that no case expects, so an output left unwritten fails the test.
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
    // A depth of 25000 is two cells, so the grid moves on by 20000: its near edge goes from -45000
    // to -25000 and its far edge from 45000 to 65000. The camera's x of 12345 must leave no trace.
    sea.fillVertices(Vx::Vec3(12345.0f, 50.0f, 25000.0f), v.data());
    // Rows step along x and columns along z, with ten vertices to a row.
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
    // Rows get no such start, since x does not follow the camera: row 3 gives 2 x 3 + 0.25 = 6.25.
    EXPECT_FLOAT_EQ(at(3, 0)[4], 2.0f * 3.0f + 0.25f);
    // The second normal map keeps its default repeat of 10, one unit per cell: two cells of camera
    // plus column 1 make 3.
    EXPECT_FLOAT_EQ(at(0, 1)[5], 3.0f);
    // The flicker coordinates advance 0.1 per cell and add the phase to both: 0.2 + 0.125 here,
    // 0.4 + 0.125 at row 4.
    EXPECT_FLOAT_EQ(at(0, 0)[7], 0.2f + 0.125f);
    EXPECT_FLOAT_EQ(at(4, 0)[8], 0.4f + 0.125f);
}

// Taking the cells off one at a time, as the grid once did; every step is exact below 2^27.
float steppedDepth(float z, int32_t& cells) {
    cells = 0;
    // Only for moderate depths. Near 1e12 neighbouring floats lie 65536 apart, so taking off 10000
    // rounds straight back and the loop would never end; infinity would not end it either.
    while (std::fabs(z) > tSea::kCellSize) {
        if (z > 0.0f) {
            z -= tSea::kCellSize;
            ++cells;
        } else {
            z += tSea::kCellSize;
            --cells;
        }
    }
    return z;
}

TEST(tSeaTest, FollowingTakesTheCellsOffAtOnceWithTheSteppedResult) {
    // Chosen by hand: both zeros, values just inside, on and just outside one and two cells, and
    // the upper end at 2^27.
    std::vector<float> depths = {0.0f,        -0.0f,       0.25f,        -0.25f,
                                 9999.999f,   10000.0f,    -10000.0f,    10000.001f,
                                 -10000.001f, 19999.5f,    20000.0f,     20000.002f,
                                 -20000.0f,   -20000.002f, 123456.79f,   -98765.43f,
                                 1.3e8f,      -1.3e8f,     134217728.0f, std::nextafter(134217728.0f, 0.0f)};
    // A spread over every magnitude up to 2^27, fractions included.
    std::mt19937 random(151);
    // Drawing the exponent instead of the depth gives small magnitudes as much weight as large
    // ones. 10^8.12 is about 1.318e8, still below 2^27 = 134217728.
    std::uniform_real_distribution<float> exponent(-3.0f, 8.12f);
    for (int i = 0; i < 2000; ++i) {
        const float z = std::pow(10.0f, exponent(random));
        depths.push_back(i % 2 ? z : -z);
    }
    for (const float z : depths) {
        int32_t steppedCells = 0;
        const float stepped = steppedDepth(z, steppedCells);
        float zr = NAN;
        int32_t cells = -99;
        tSea::followCamera(z, zr, cells);
        // Compared exactly, not nearly: within this range the direct split must give the very
        // float the loop ends on.
        ASSERT_EQ(zr, stepped) << z;
        ASSERT_EQ(cells, steppedCells) << z;
    }
}

// Depths whose steps no longer fit a float, or that are no number, come back at once with the
// true remainder, a count of the depth's sign (held at the int32 range) and vertices that are
// all finite.
TEST(tSeaTest, HugeAndNonFiniteDepthsReturnAtOnce) {
    struct Case {
        float mZ;
        float mZr;  // NAN: only its range is known
        int32_t mCells;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float max = std::numeric_limits<float>::max();
    // For 2^38 = 274877906944, 27487790 cells cover 274877900000 and leave 6944. 3e13 would need
    // 3e9 cells, more than an int32 holds, so the count stops at INT32_MAX.
    const Case cases[] = {
        {1e12f, 5904.0f, 99999999},            // 999999995904: one-at-a-time rounds here
        {274877906944.0f, 6944.0f, 27487790},  // 2^38: a single step no longer moves it
        {-274877906944.0f, -6944.0f, -27487790},
        {3e13f, NAN, INT32_MAX},
        {max, NAN, INT32_MAX},
        {-max, NAN, INT32_MIN},
        {inf, 0.0f, 0},
        {-inf, 0.0f, 0},
        {NAN, 0.0f, 0},
    };
    tSea sea(nullptr);
    std::vector<float> v(tSea::kVertexCount * tSea::kVertexFloats);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mZ);
        float zr = -1.0f;
        int32_t cells = -99;
        tSea::followCamera(c.mZ, zr, cells);
        EXPECT_EQ(cells, c.mCells);
        // Where the exact remainder is not listed it must still have the depth's sign, be other
        // than zero and be no longer than one cell.
        if (std::isnan(c.mZr)) {
            EXPECT_TRUE(c.mZ > 0.0f ? zr > 0.0f && zr <= tSea::kCellSize
                                    : zr < 0.0f && zr >= -tSea::kCellSize)
                << zr;
        } else {
            EXPECT_EQ(zr, c.mZr);
        }
        // Runs for infinity and NaN too, which must not reach the vertex data.
        sea.fillVertices(Vx::Vec3(0.0f, 0.0f, c.mZ), v.data());
        for (size_t i = 0; i < v.size(); ++i) ASSERT_TRUE(std::isfinite(v[i])) << "float " << i;
    }
}

// Each input has a value of its own, so two swapped floats would be noticed.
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
    // fillConstants() writes eleven floats; this marker in the twelfth must survive the call.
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
        // The scheduler and the renderer have to exist before a stage starts, because the stage
        // hands its sea to the one and sets the clear colour of the other.
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        // A test that killed its stage itself must not have it killed twice; one that stopped
        // early on a failed assertion still gets its stage killed here.
        if (mStage && mStage->getState() < Vx::Task::STATE_DYING) mStage->kill();
        // The stage goes first, while the scheduler and the renderer it worked with still exist.
        mStage.reset();
        mTasks.reset();
        mRenderer.reset();
        StageModelFixture::TearDown();
    }
    tBgTest& loadTestStage(const std::vector<std::pair<std::string, tools::StageJson>>& more,
                           const std::string& seaShader = tBgTest::kSeaShader) {
        // An empty resource list and no models keep the load down to the stage and its sea.
        writeStageFile("ResourceList.json", tools::writeStageResourceList({}));
        writeBgObjects(tools::StageJson::object({{"Models", tools::StageJson::texts({})}}), {});
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Test"}};
        desc.mMore = more;
        mStage.reset(tBg::createByClass(makeStage(desc)));
        auto* test = dynamic_cast<tBgTest*>(mStage.get());
        EXPECT_NE(test, nullptr);
        // The path must be in place before initialize(), which loads the program and makes the
        // sea.
        test->mSeaShaderPath = seaShader;
        EXPECT_TRUE(mStage->initialize());
        return *test;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(tSeaStageTest, LoadReadsTheSeaBlockAndStartHandsTheSeaOver) {
    // The keys sit in an object inside a list; the bare object of the next test is refused.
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
    // The sea goes live in the scheduler's next frame after the stage's start.
    mTasks->updateFrame();
    EXPECT_EQ(sea->getState(), Vx::Task::STATE_LIVE);

    // Scrolling: offsets move by delta x speed x 0.0001 a frame.
    stage.setFrameDelta(1.0f);
    // The frame time is read back from the stage, so the expected steps hold whatever scale it
    // applies to the delta.
    const float d = stage.getDeltaTime();
    const float offset = sea->mNormals[1].mOffset.x;
    const float flicker = sea->mFlickerPhase;
    sea->updateA();
    // With a speed of 2 the offset moves by d x 0.0002; the flicker phase has no speed factor and
    // moves by d x 0.0001.
    EXPECT_FLOAT_EQ(sea->mNormals[1].mOffset.x - offset, d * 2.0f * 0.0001f);
    EXPECT_FLOAT_EQ(sea->mFlickerPhase - flicker, d * 0.0001f);

    Vx::cDrawList& list = mRenderer->getDrawList(tSea::kDrawLayer);
    // Emptied so that the count below covers this one draw call alone.
    list.clear();
    sea->draw();
    ASSERT_EQ(list.getCount(), 1u);
    // Dividing by 2048 drops the key's low 11 bits and leaves the priority.
    EXPECT_EQ(list.getEntry(0).mKey / 2048, tSea::kDrawPriority);
    EXPECT_EQ(list.getEntry(0).mCameraMask, stage.getCameraMask());

    // Disabled: nothing moves or draws.
    list.clear();
    // The sea stays scheduled while disabled; updateA() and draw() just have no effect.
    sea->mbEnabled = 0;
    const float phase = sea->mFlickerPhase;
    sea->updateA();
    sea->draw();
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_FLOAT_EQ(sea->mFlickerPhase, phase);

    // The stage gives up its pointer when killed, and the local sea pointer is not used after this
    // either.
    stage.kill();
    EXPECT_EQ(stage.getSea(), nullptr);
}

TEST_F(tSeaStageTest, ASeaBlockOfTheWrongShapeIsLoggedAndTheDefaultsStay) {
    mark();
    // An object where a list is expected: its 0.9 is ignored and the ambient keeps its default of
    // 0.2, but the sea is still made.
    tBgTest& stage = loadTestStage({{"Sea", tools::toObject({{"mAmbient", "0.9"}})}});
    ASSERT_NE(stage.getSea(), nullptr);
    EXPECT_FLOAT_EQ(stage.getSea()->mAmbient, 0.2f);
    EXPECT_TRUE(contains(logSinceMark(), "Define.json: Sea"));
}

// Without its program the stage has no sea: one warning at load naming the image, and the
// stage starts, runs its frames, draws and dies without a sea.
TEST_F(tSeaStageTest, WithoutTheSeaProgramTheStageRunsWithNoSea) {
    const char* missing = "Shader/Bg/Bg_Sea_Missing.zkshd";
    mark();
    // The Sea block itself is well formed, so the absent program is the only reason for having no
    // sea.
    tBgTest& stage =
        loadTestStage({{"Sea", tools::StageJson::list({tools::toObject({{"mAmbient", "0.5"}})})}}, missing);
    EXPECT_EQ(stage.getSea(), nullptr);

    stage.start();
    EXPECT_EQ(mRenderer->mClearColor, tBgTest::kClearColor);
    Vx::cDrawList& list = mRenderer->getDrawList(tSea::kDrawLayer);
    list.clear();
    for (int frame = 0; frame < 3; ++frame) {
        mTasks->updateFrame();
        mTasks->draw();
        // The stage was started by hand and is not in the scheduler's list, so its own draw has to
        // be called here.
        stage.draw();
    }
    EXPECT_TRUE(mTasks->getList(tBg::kTaskList).empty()) << "no sea handed to the scheduler";
    // The stage's own entries are there; none at the sea's priority.
    EXPECT_GT(list.getCount(), 0u);
    for (uint32_t i = 0; i < list.getCount(); ++i)
        EXPECT_NE(list.getEntry(i).mKey / 2048, tSea::kDrawPriority);
    stage.kill();
    EXPECT_EQ(stage.getSea(), nullptr);

    const std::string log = logSinceMark();
    const std::string line = std::string("tBgTest::load: no sea program (") + missing + ")";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching on from just past the first match finds a repeated warning.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once";
}

}  // namespace
}  // namespace yoha::test
