// Command group 28's state commands: the rice, soil, water, manure and the season's results,
// driven through assembled scripts on the manure fixture's paddy and inventory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/cSpecTanboWater.h"
#include "game/farming/ManureFixture.h"

namespace yoha::test {
namespace {

// Scripts are assembled from text, run for a single frame and read back through registers. A
// command leaves its number in r6 and its flag in r3, and the bodies copy these to r10 and up
// before the next command can replace them. Each run makes a new script, but the paddy, manure and
// inventory carry over from run to run, so the order of calls within a test matters.
class PaddyStateScriptTest : public ManureFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void TearDown() override {
        // Scripts go before the fixture's own teardown, since their registers still hold handles
        // to the fixture's objects.
        mScripts.clear();
        ManureFixture::TearDown();
    }
    // One thread running the body for a frame; r20 and r21 are set first.
    tScriptCmd& run(const std::string& body, uint64_t r20 = 0, uint64_t r21 = 0) {
        // The closing 0.0 is appended here, so a body passed in has none of its own.
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body + "\n 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "paddy.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[20] = r20;
        s.getRecord(1)[21] = r21;
        s.updateA();
        EXPECT_FALSE(s.hasFault()) << body;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // Registers are 64 bits wide and hold a real number as the bits of a double, so it has to be
    // converted and not cast.
    static double freg(const tScriptCmd& s, uint32_t r) { return bitsDouble(reg(s, r)); }
    // The flag a command leaves, read through r3.
    uint64_t flagOf(const std::string& command, uint64_t r20 = 0) {
        // r3 starts at 77, so a command that leaves the flag alone gives 77 and cannot pass for a
        // 0 or a 1.
        return reg(run(" 4.1 r3, #77\n " + command + "\n 4.1 r10, r3", r20), 10);
    }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    // Held by pointer so that the references run() returns stay valid when the vector grows.
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

TEST_F(PaddyStateScriptTest, ManureAgingAndTheCreatedFlag) {
    EXPECT_EQ(freg(run(" 28.108\n 4.1 r10, r6"), 10), -1.0) << "before aging";
    EXPECT_EQ(flagOf("28.107"), 0u);
    run(" 28.109");
    EXPECT_EQ(flagOf("28.107"), 1u);
    date().mDate.addHours(5.5f);
    EXPECT_NEAR(freg(run(" 28.108\n 4.1 r10, r6"), 10), 5.5, 1e-4);
    EXPECT_EQ(flagOf("28.110"), 0u);
    EXPECT_FALSE(event().getFlagByName("Manure_Created")) << "not before six hours";
    // 5.5 + 0.5 hours makes exactly six, so the limit itself already counts as done.
    date().mDate.addHours(0.5f);
    EXPECT_EQ(flagOf("28.110"), 1u);
    EXPECT_TRUE(event().getFlagByName("Manure_Created"));

    // The done bit ages a manure at once.
    setFlag("Manure_Created", false);
    // No time passes after this 28.109, so the 1 that 28.110 gives below comes from the item in
    // the slot and not from the clock.
    run(" 28.104\n 28.109");
    putSlot(manure().SuppleItems[0], 0, "Mnr_Accel", 1);
    manure().buildParameters();
    EXPECT_EQ(flagOf("28.110"), 1u);
    EXPECT_TRUE(event().getFlagByName("Manure_Created"));
}

TEST_F(PaddyStateScriptTest, NutrientsAreStoredClampedAndReadAsRatios) {
    tanbo().mNeedNutorient = 1.5f;  // capacity 6000
    ASSERT_FLOAT_EQ(tanbo().getNutorientCapacity(), 6000.0f);
    // With a capacity of 6000, a ratio of 2.0 asks for 12000 and is held at 9999, 0.25 stores
    // 1500, and -1.0 is raised to 0.
    const struct {
        int nutrient;
        const char* ratio;
        double stored;
    } cases[] = {{2, "2.0", 9999.0}, {0, "0.25", 1500.0}, {1, "-1.0", 0.0}};
    for (const auto& c : cases) {
        const std::string n = std::to_string(c.nutrient);
        tScriptCmd& s = run(" 28.69 #" + n + ", #" + c.ratio + "\n 28.68 #" + n + "\n 4.1 r10, r6");
        EXPECT_DOUBLE_EQ(soil().Nutorient[c.nutrient], c.stored) << c.ratio;
        // The ratio read back comes from the stored amount, not from the operand: after writing
        // 2.0 it is 9999 / 6000, about 1.67.
        EXPECT_NEAR(freg(s, 10), c.stored / 6000.0, 1e-9) << c.ratio;
    }
}

TEST_F(PaddyStateScriptTest, TrialSelectionThroughItemHandles) {
    cDbItem* wood = give(0, "Wood", 5);
    // Below 0 wraps to the units owned; past them the slot empties, and both set the flag.
    EXPECT_EQ(flagOf("28.118 r20, #-1", handle(wood)), 1u);
    EXPECT_EQ(manure().TrialSuppleItems[0].mCount, 5);
    // The slot holds all 5 units owned, so one more would be 6 and the slot is cleared, its item
    // code included.
    EXPECT_EQ(flagOf("28.118 r20, #1", handle(wood)), 1u);
    EXPECT_EQ(manure().TrialSuppleItems[0].mCode, 0u);
    // 28.113 answers 1 while the trial is empty and 0 once the next step has put two units in.
    EXPECT_EQ(flagOf("28.113"), 1u);
    EXPECT_EQ(flagOf("28.118 r20, #2", handle(wood)), 1u);
    EXPECT_EQ(flagOf("28.113"), 0u);

    // Only the pot's slots count for 106.
    EXPECT_EQ(flagOf("28.106 \"Wood\""), 0u) << "in the trial only";
    putSlot(manure().SuppleItems[3], 0, "Wood", 1);
    EXPECT_EQ(flagOf("28.106 \"Wood\""), 1u);

    // Cleared by hand so that the true seen below can only come from the script's commands.
    manure().mbChanged = false;
    tScriptCmd& s = run(" 28.116 #12\n 28.115\n 4.1 r10, r6");
    EXPECT_EQ(reg(s, 10), 12u);
    EXPECT_TRUE(manure().mbChanged);
    manure().mbChanged = false;
    // One command empties both halves of the trial, the kohaku amount and the item slots, and
    // marks the manure as changed.
    run(" 28.114");
    EXPECT_EQ(manure().mTrialSuppleKohaku, 0);
    EXPECT_EQ(manure().TrialSuppleItems[0].mCode, 0u);
    EXPECT_TRUE(manure().mbChanged);
}

TEST_F(PaddyStateScriptTest, DamageStatesBreakOutOutsideTheFirstBand) {
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    rice.States[cSpecTanboIneState::TYPE_NAKABOSHI].mOnset = 0.9;
    EXPECT_EQ(flagOf("28.67 #0.5"), 0u) << "drainage is the good state";
    rice.States[cSpecTanboIneState::TYPE_TOUFUKU].mOnset = 0.6;
    EXPECT_EQ(flagOf("28.67 #0.5"), 1u);
    // An onset of 0.6 lies below 0.7, and the 0.9 still standing in the drainage state is again
    // not counted.
    EXPECT_EQ(flagOf("28.67 #0.7"), 0u);
    rice.States[cSpecTanboIneState::TYPE_BAKANAE].mOnset = 0.8;
    EXPECT_EQ(flagOf("28.67 #0.7"), 1u) << "the last state of the third band";
    EXPECT_EQ(flagOf("28.67 #0.81"), 0u);
}

TEST_F(PaddyStateScriptTest, WaterHoldKeepsTheVolumeWithOpenStoppers) {
    // The volume is set to 0.5 and held before the stoppers are opened, so the frames that follow
    // have an amount to keep.
    run(" 28.98 #0.5\n 28.99 #1\n 28.101 #0\n 28.103 #0");
    cSpecTanboWater& water = *tanbo().getWater();
    EXPECT_TRUE(water.mbHold);
    EXPECT_FALSE(water.mbStopperIn);
    EXPECT_EQ(flagOf("28.102"), 0u);
    runClock(0.5f);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FLOAT_EQ(freg(run(" 28.97\n 4.1 r10, r6"), 10), 0.5);
    run(" 28.99 #0");
    for (int i = 0; i < 20; ++i) frame();
    // This is the counterpart of the check above: with the same open stoppers and no hold the
    // volume moves, so it was the hold that kept it.
    EXPECT_NE(water.mVolume, 0.5f) << "released, the open stoppers move the water";
}

TEST_F(PaddyStateScriptTest, CropsSoilAndResultsRead) {
    // The fields get different values, so a command that reads its neighbour's field fails. The
    // fractions are exact in binary and survive the change from float to double.
    cSpecTanboResult& result = *tanbo().getResult();
    result.mTaokoshi_PlowRate = 0.25f;
    result.mSenbetsu_WeightRate = 1.5f;
    result.mYoha_Interval = -0.75f;
    result.mDakkoku_Tool = 3;
    result.mMomisuri_SeimaiBuai = 7;
    soil().getIneGrow().mPhase = 2;
    soil().getIneGrow().mPhaseRate = 0.5f;
    tScriptCmd& s = run(
        " 28.121\n 4.1 r10, r6\n 28.122\n 4.1 r11, r6\n 28.123\n 4.1 r12, r6\n 28.124\n 4.1 r13, r6\n"
        " 28.125\n 4.1 r14, r6\n 28.64\n 4.1 r15, r6\n 28.65\n 4.1 r16, r6\n"
        " 28.62 #0, #0.375\n 28.62 #1, #0.125\n 28.61 #0\n 4.1 r17, r6\n 28.61 #1\n 4.1 r18, r6\n"
        " 28.71 #0.625\n 28.70\n 4.1 r19, r6");
    EXPECT_DOUBLE_EQ(freg(s, 10), 0.25);
    EXPECT_DOUBLE_EQ(freg(s, 11), 1.5);
    EXPECT_DOUBLE_EQ(freg(s, 12), -0.75);
    EXPECT_EQ(reg(s, 13), 3u);
    // The polish is stored as a whole number but read as a double, while the tool above is read as
    // an integer.
    EXPECT_DOUBLE_EQ(freg(s, 14), 7.0);
    EXPECT_EQ(reg(s, 15), 2u);
    EXPECT_DOUBLE_EQ(freg(s, 16), 0.5);
    EXPECT_DOUBLE_EQ(freg(s, 17), 0.375);
    EXPECT_DOUBLE_EQ(freg(s, 18), 0.125);
    EXPECT_DOUBLE_EQ(freg(s, 19), 0.625);
    EXPECT_FLOAT_EQ(tanbo().StatusIne->mProgress, 0.125f);
}

// Out-of-range selectors and nutrients, and item handles that name no inventory item, consume
// their operands, change nothing and leave 0.
TEST_F(PaddyStateScriptTest, RefusedSelectorsAndHandles) {
    cDbItem* wood = give(0, "Wood", 5);
    soil().Nutorient[0] = 100.0;
    const float progress = soil().getIneGrow().mProgress;
    const struct {
        const char* body;
        uint32_t reg;  // 6 result, 3 flag
    } cases[] = {
        {"28.61 #2", 6},         {"28.61 #-1", 6},          {"28.62 #2, #0.5", 6}, {"28.68 #3", 6},
        {"28.69 #3, #0.5", 6},   {"28.69 #-1, #0.5", 6},    {"28.118 r21, #1", 3}, {"28.118 #0, #1", 3},
        {"28.112 r21, #-1", 6},
    };
    for (const auto& c : cases) {
        // r6 and r3 start at 77, so a 0 afterwards was written by the command. r21 holds an
        // address 8 bytes past the wood's, which is no inventory item's handle.
        tScriptCmd& s = run(" 4.1 r6, #77\n 4.1 r3, #77\n " + std::string(c.body) + "\n 4.1 r10, r" +
                                std::to_string(c.reg) + "\n 4.1 r11, #1",
                            0, handle(wood) + 8);
        EXPECT_EQ(reg(s, 11), 1u) << c.body << ": the operands are consumed";
        // Rows for 28.62, 28.69 and 28.112 are not held to a result of 0; what they must leave
        // alone is checked after the loop.
        if (std::string(c.body).rfind("28.62", 0) != 0 && std::string(c.body).rfind("28.69", 0) != 0 &&
            std::string(c.body).rfind("28.112", 0) != 0)
            EXPECT_EQ(reg(s, 10), 0u) << c.body;
    }
    EXPECT_DOUBLE_EQ(soil().Nutorient[0], 100.0);
    EXPECT_FLOAT_EQ(soil().getIneGrow().mProgress, progress);
    EXPECT_EQ(manure().TrialSuppleItems[0].mCode, 0u);
}

// With K = 50, a capacity of 100 makes 0.06 kohaku, raised to one.
class PaddyKohakuStepTest : public PaddyStateScriptTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the rate is in place before any
    // set-up code runs.
    PaddyKohakuStepTest() { mKohakuRate = "50"; }
};

TEST_F(PaddyKohakuStepTest, KohakuStepIsAtLeastOne) {
    // The capacity is 4000 times this need, so 0.025 gives the 100 of the small case.
    tanbo().mNeedNutorient = 0.025f;
    EXPECT_EQ(reg(run(" 28.117\n 4.1 r10, r6"), 10), 1u);
    tanbo().mNeedNutorient = 100.0f;  // 400000 / 50 × 0.03
    EXPECT_EQ(reg(run(" 28.117\n 4.1 r10, r6"), 10), 240u);
}

}  // namespace
}  // namespace yoha::test
