// The grass field's frame without a GPU: cells against the frustum and the occluders, the
// distance thinning, the switches that leave it empty, the program rows and the two blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "flow/sAction.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/cResourceGrass.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "grass/cGrassWriter.h"
#include "render/ModelShaderBuffers.h"
#include "stage/cBgGrass.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Hides whatever it is asked about while mbHide is set, and counts the questions.
class CountingOccluder : public iBgObject {
public:
    bool hasOccluder() const override { return true; }
    // The corners are ignored. With mbHide clear the flags are not written, so whatever the caller
    // put in them stands. The method is const, which is why mCalls is mutable.
    void markOccluded(const Vec3 (&)[8], bool (&hidden)[8]) const override {
        ++mCalls;
        if (mbHide) {
            for (bool& h : hidden) h = true;
        }
    }
    mutable int mCalls = 0;
    bool mbHide = false;
};

// A cell of blades on the z axis at the given depths, its box around them.
tools::GRASS_CELL_DESC_T cellAlongZ(tools::GRASS_DESC_T& desc, const std::vector<float>& depths, float x) {
    tools::GRASS_CELL_DESC_T cell;
    float lo = 1e9f, hi = -1e9f;
    for (const float z : depths) {
        // The index is taken before the push, so it names the blade about to be added. Blades are
        // numbered across the whole field, not per cell: after a first cell of two blades, the
        // next cell starts at 2.
        cell.indices.push_back(static_cast<uint16_t>(desc.blades.size()));
        desc.blades.push_back(tools::makeGrassBlade(x, 0.0f, z, 1.0f, 0));
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    // Order is min x, min z, max x, max z, with a margin of 10 on each side. Depths 100 and 200 at
    // x 0 give -10, 90, 10, 210. An empty depth list would leave an inverted box, so callers pass
    // at least one depth.
    cell.bounds[0] = x - 10.0f;
    cell.bounds[1] = lo - 10.0f;
    cell.bounds[2] = x + 10.0f;
    cell.bounds[3] = hi + 10.0f;
    return cell;
}

class cBgGrassTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 0.0f, 0.0f);
        mCamera->mTarget = Vec3(0.0f, 0.0f, 100.0f);
        // The matrices follow from the position and target set above, so this comes after both.
        // The view runs from the origin along +z, which makes a blade's z its distance and puts
        // negative depths behind the camera.
        mCamera->updateMatrices();
        mDatabase = makeStageDatabase("Field");
        mStage = std::make_unique<tBg>(*mDatabase);
        mStage->registerObject(tBg::kRegistrationOccluder, &mOccluder);
        // The id counter is static and outlives a test. Starting it at 1 lets the tests name ids,
        // and the occluder turns that depend on them, whatever ran before.
        cBgGrass::resetCellIds(1);
    }
    // The stage goes first, while the database it was built from and the occluder registered with
    // it still exist; those two are left to the fixture's destructor.
    void TearDown() override {
        mStage.reset();
        mCamera.reset();
        mRenderer.reset();
        mCameras.reset();
        mTimer.reset();
    }
    // A field of the cells as written; the grass's cells built.
    std::unique_ptr<cBgGrass> load(const tools::GRASS_DESC_T& desc) {
        // Bytes and resource are kept in the fixture so that they outlive the returned field,
        // whose update still reads the resource. A second call replaces both, so a field from an
        // earlier call must not be updated after it.
        mBytes = tools::writeGrass(desc);
        mResource = std::make_unique<Vx::cResourceGrass>(mBytes.data(), mBytes.size(), "Grass00.grs");
        auto grass = std::make_unique<cBgGrass>(mResource.get());
        grass->buildCells();
        return grass;
    }
    // The fixture does not clear this list between updates, so the count adds up over a test.
    uint32_t drawEntries() { return mRenderer->getDrawList(cBgGrass::kDrawLayer).getCount(); }

    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<cBgDatabase> mDatabase;
    std::unique_ptr<tBg> mStage;
    CountingOccluder mOccluder;
    std::vector<uint8_t> mBytes;
    std::unique_ptr<Vx::cResourceGrass> mResource;
};

TEST_F(cBgGrassTest, CellsAreBuiltFromTheNonEmptyCellsWithIdsAndABoxAroundTheirBlades) {
    tools::GRASS_DESC_T desc;
    desc.columns = 3;
    desc.rows = 1;
    desc.cells.push_back(cellAlongZ(desc, {100.0f, 200.0f}, 0.0f));
    // The empty middle cell gets neither an entry nor an id, so the grid's third cell becomes
    // cells[1] with id 2.
    desc.cells.push_back(tools::GRASS_CELL_DESC_T{});
    desc.cells.push_back(cellAlongZ(desc, {300.0f}, 50.0f));
    const auto grass = load(desc);
    const auto& cells = grass->getCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].mId, 1);
    EXPECT_EQ(cells[1].mId, 2);
    EXPECT_EQ(cells[1].mIndices, std::vector<uint16_t>{2});
    EXPECT_EQ(cells[0].mMin.x, -10.0f);
    EXPECT_EQ(cells[0].mMax.z, 210.0f);
    EXPECT_LT(cells[0].mMin.y, 0.0f);
    EXPECT_GE(cells[0].mMax.y, 60.0f) << "the box reaches the top of a blade";
    EXPECT_EQ(cells[0].mCorners[7].x, cells[0].mMax.x);
    EXPECT_EQ(cells[0].mCorners[0].z, cells[0].mMin.z);
    // Construction alone builds no cells and so uses up no ids, which is why the next field starts
    // at 3.
    EXPECT_EQ(cBgGrass(mResource.get()).getCells().size(), 0u);
    // A second field goes on counting.
    auto other = std::make_unique<cBgGrass>(mResource.get());
    other->buildCells();
    EXPECT_EQ(other->getCells()[0].mId, 3);
}

// Frame by frame: the in-view cell (id 1) is asked on frames 1, 6, ...; the out-of-view cell
// (id 2) never, not even on its turn; a cell once hidden is asked every frame.
TEST_F(cBgGrassTest, TheOccluderTestRunsOnTheCellsTurnAndEveryFrameOnceHidden) {
    tools::GRASS_DESC_T desc;
    desc.columns = 2;
    desc.rows = 1;
    desc.cells.push_back(cellAlongZ(desc, {100.0f, 150.0f}, 0.0f));
    desc.cells.push_back(cellAlongZ(desc, {-400.0f}, 0.0f));  // behind the camera
    const auto grass = load(desc);
    struct Case {
        uint64_t frame;
        bool hide;
        int calls;
        size_t visible;
    };
    // The rows depend on their order. Frames 2 and 7 are the turn of id 2, yet bring no question
    // because that cell is out of view. Frame 6 hides id 1; the second frame 7 is not its turn,
    // but it is asked and shown again. Frame 8 still expects a question. The two visible blades
    // are those of id 1.
    const Case cases[] = {
        {0, false, 0, 2}, {1, false, 1, 2}, {2, false, 0, 2}, {7, false, 0, 2},
        {6, true, 1, 0},  {7, false, 1, 2}, {8, true, 1, 0},
    };
    for (const Case& c : cases) {
        mTimer->mFrameCount = c.frame;
        mOccluder.mbHide = c.hide;
        // Cleared for each row, so the count covers a single update.
        mOccluder.mCalls = 0;
        grass->update(mStage.get());
        EXPECT_EQ(mOccluder.mCalls, c.calls) << "frame " << c.frame;
        EXPECT_EQ(grass->getVisible().size(), c.visible) << "frame " << c.frame;
    }
    EXPECT_EQ(grass->getCells()[0].mbHidden, 1);
    EXPECT_EQ(grass->getCells()[1].mbHidden, 0);
}

TEST_F(cBgGrassTest, TheThinningTableStepsBladesByTheirDistance) {
    tools::GRASS_DESC_T desc;
    desc.columns = 1;
    desc.rows = 1;
    desc.cells.push_back(
        cellAlongZ(desc, {100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f}, 0.0f));
    const auto grass = load(desc);
    struct Case {
        const char* name;
        std::vector<cBgGrass::THINNING_T> table;
        std::vector<uint16_t> visible;
    };
    // Each table entry is a squared distance and the step used beyond it. Blades 0 to 7 stand at
    // 100 to 800. In the two-entry case 0 and 1 are nearer than 250 and stay; of 2 to 5 step 2
    // keeps 2 and 4; of 6 and 7 step 3 keeps 6. This matches keeping the indices divisible by the
    // step.
    const Case cases[] = {
        {"empty table", {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"step 0 beyond the farthest blade", {{900.0f * 900.0f, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"step 0 drops every blade past it", {{450.0f * 450.0f, 0}}, {0, 1, 2, 3}},
        {"every second past 250, every third past 650",
         {{250.0f * 250.0f, 2}, {650.0f * 650.0f, 3}},
         {0, 1, 2, 4, 6}},
        {"step 1 keeps all", {{10.0f, 1}}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        grass->mThinning = c.table;
        // The table is assigned directly, so it is sorted after each change and before the update
        // that reads it.
        grass->sortThinning();
        grass->update(mStage.get());
        EXPECT_EQ(grass->getVisible(), c.visible) << c.name;
    }
}

TEST_F(cBgGrassTest, SwitchesThatLeaveTheListEmptyAndDataWithoutRows) {
    tools::GRASS_DESC_T desc;
    desc.columns = 2;
    desc.rows = 1;
    desc.cells.push_back(cellAlongZ(desc, {100.0f, 200.0f}, 0.0f));
    desc.cells.push_back(cellAlongZ(desc, {-400.0f}, 0.0f));
    const auto grass = load(desc);
    grass->update(mStage.get());
    EXPECT_EQ(grass->getVisible().size(), 2u);
    EXPECT_EQ(drawEntries(), 1u) << "drawn on layer 2";

    sBg stages;
    stages.setGrassThinning(0);
    grass->update(mStage.get());
    EXPECT_TRUE(grass->getVisible().empty()) << "thinning value 0";
    // Back to 1, so that the next empty list can only come from the scene flag.
    stages.setGrassThinning(1);
    {
        // The block ends the action's life, and its flag with it, before the last update below.
        sAction action;
        action.mScene.mSceneFlags |= sAction::SCENE_STAGE_HIDDEN;
        grass->update(mStage.get());
        EXPECT_TRUE(grass->getVisible().empty()) << "view flag 0x40";
    }
    EXPECT_EQ(drawEntries(), 1u) << "no further draws";

    // Without rows nothing is culled: every blade, the one behind the camera too.
    mResource->getHeader().mRows = 0;
    grass->update(mStage.get());
    EXPECT_EQ(grass->getVisible(), (std::vector<uint16_t>{0, 1, 2}));
}

TEST(cBgGrassRowsTest, TheRowOfABladeKindAndShadowByte) {
    struct Case {
        uint8_t kind;
        uint8_t shadow;
        int32_t row;
    };
    // Rows start at 2 and come in pairs per kind, the shadowed one first: kind 2 gives 6 with a
    // shadow byte and 7 without. Any nonzero byte counts as shadow, as 7 does here. Kind 5 has no
    // row and gives -1.
    const Case cases[] = {{0, 1, 2}, {0, 0, 3}, {1, 1, 4},  {1, 0, 5},  {2, 7, 6}, {2, 0, 7},
                          {3, 1, 8}, {3, 0, 9}, {4, 1, 10}, {4, 0, 11}, {5, 1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cBgGrass::shaderRowOf(c.kind, c.shadow), c.row) << int{c.kind} << "/" << int{c.shadow};
        EXPECT_EQ(cBgGrass::selectShaderRow(c.kind, c.shadow), -1) << "no programs loaded: none";
    }
    EXPECT_STREQ(cBgGrass::kShaderRows[3].mPath, "Shader/Bg/Bg_GrassGsSingle_NoShadow_GS.zkshd");
}

TEST(cBgGrassRowsTest, EveryNthIndexForThinningValueN) {
    const std::vector<uint16_t> visible = {10, 11, 12, 13, 14, 15, 16};
    struct Case {
        uint8_t n;
        std::vector<uint16_t> drawn;
    };
    // The count is the size divided by n, rounded down, and entry i is taken from i * n. Seven
    // indices with n 2 give three, so 16 at position 6 is left out; n 8 gives none.
    const Case cases[] = {{1, {10, 11, 12, 13, 14, 15, 16}}, {2, {10, 12, 14}}, {3, {10, 13}}, {8, {}}};
    for (const Case& c : cases) {
        // The output needs room for the whole input, the n 1 case. The filler is no input value,
        // so a slot counted but not written would show up.
        std::vector<uint16_t> out(visible.size(), 0xFFFF);
        const uint32_t count = cBgGrass::thinIndices(visible, c.n, out.data());
        out.resize(count);
        EXPECT_EQ(out, c.drawn) << "n " << int{c.n};
    }
}

TEST(cBgGrassRowsTest, TheLambertAndGrassBlocks) {
    Vx::cbLambert lambert;
    cBgGrass::fillLambertBlock(lambert, true);
    // Read as plain floats to check the byte layout rather than the field names. The first 16 form
    // an identity matrix, whose diagonal falls on every fifth float; the rest start at byte 64.
    const auto* l = reinterpret_cast<const float*>(&lambert);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(l[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    const float rest[] = {1, 1, 1, 1, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 5, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(l[16 + i], rest[i]) << "at 0x" << std::hex << (64 + 4 * i);
    cBgGrass::fillLambertBlock(lambert, false);
    EXPECT_EQ(lambert.mReceiveShadow, 0.0f);

    cBgGrass::SHADER_SETUP_T setup;
    setup.mSizeX = 20.0f;
    setup.mSizeY = 50.0f;
    setup.mUvSegmentA = 2;
    setup.mUvSegmentB = 4;
    setup.mWindBending = 2.0f;
    setup.mWindCycle = 3.0f;
    cBgGrass::GRASS_FRAME_T frame;
    frame.mRight = Vec3(0.0f, 0.0f, -1.0f);
    frame.mWindX = 0.6f;
    frame.mWindZ = 0.8f;
    frame.mWindLength = 12.0f;
    frame.mTime = 42.5f;
    // Left uninitialised, so the 13 floats compared below must all be written by the fill. Floats
    // past those are not checked.
    float block[cBgGrass::kGrassBlockBytes / 4];
    cBgGrass::fillGrassBlock(block, setup, frame);
    const float expected[] = {
        0, 0, -1, 0, 20, 50, 0.25f, -0.25f, 0.6f, 0.8f, 42.5f, 0.003f, 2.0f * 6.3f * 2.0f};
    for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(block[i], expected[i]) << "at 0x" << std::hex << 4 * i;
}

}  // namespace
}  // namespace yoha::test
