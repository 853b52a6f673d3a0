// Command group 28: the paddy's steps, tools, seed selection and the heroine's farm work, driven
// through assembled scripts on the farming fixtures' paddy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "farming/cBackupSpecTanbo.h"
#include "farming/cSoilworkIkusei.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSoilworkTaokoshi.h"
#include "farming/cSoilworkYoha.h"
#include "farming/tTanemomiSenbetsu.h"
#include "game/farming/HarvestFixture.h"
#include "input/sMouseWindows.h"
#include "script/iVirtualValue.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The harvest fixture's paddy (racks, stroke lists, the farming heroine at its centre) with the
// seed-selection rows, and scripts of one thread whose registers r10 and up hold what the test
// reads. Basins and widgets go to the scheduler the fixture's sounds made, which outlives them.
class PaddyScriptTest : public HarvestFixture {
protected:
    // GoogleTest calls this once, ahead of the suite's first test, so the commands are registered
    // before any script here runs.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void editTables() override {
        HarvestFixture::editTables();
        various("Work_Senbetsu_DoroWeightMax", "float", "1.3");
        // The basin test measures its density rate against this row: 1.3 less 1.0 is the 0.3 it
        // divides by.
        various("Work_Senbetsu_ShioWeightMax", "float", "1.36");
        various("Work_Senbetsu_TipAnmRange", "float", "10 20");
        various("Work_Senbetsu_TsuboTotalSec", "int", "5");
    }
    void TearDown() override {
        mScripts.clear();
        HarvestFixture::TearDown();
    }

    // A script of one thread on the body; registers given as (number, value) are set before it
    // runs. It runs one frame.
    tScriptCmd& run(const std::string& body, std::vector<std::pair<uint32_t, uint64_t>> registers = {}) {
        // Building and running are separate steps because the registers must be filled in between:
        // the body may read them in its first command. Bodies here bring their own closing 0.0.
        tScriptCmd& s = make(body);
        for (const auto& [number, value] : registers) s.getRecord(1)[number] = value;
        s.updateA();
        return s;
    }
    tScriptCmd& make(const std::string& body) {
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body);
        EXPECT_TRUE(result.ok()) << result.errorText();
        // Only the labels of the script made last are kept, so a test has to use them before it
        // makes another.
        mLabels = result.mLabels;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "paddy.vxs", nullptr));
        return *mScripts.back();
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double freg(const tScriptCmd& s, uint32_t r) { return bitsDouble(reg(s, r)); }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    // A learned, active soilwork skill whose code hashes to the value.
    void learnSkillHash(uint32_t hash) {
        cSkillSoilwork* skill = learnSkill("Technique" + std::to_string(hash));
        // The code is overwritten on the skill's database entry, so that a search by hash finds
        // this skill whatever its made-up name hashes to.
        const_cast<iDatabase*>(skill->getDatabase())->mCode = hash;
    }
    // Gives the first reset record among the script's values, or null if it has none. The record
    // belongs to the script, so the pointer is good until the scripts are cleared in TearDown.
    const SOILWORK_RESET_T* resetOf(const tScriptCmd& s) const {
        for (const auto& value : s.getVirtualValues()) {
            if (value->getType() == iVirtualValue::TYPE_SOILWORK_RESET)
                return &static_cast<const cVV_SoilworkReset*>(value.get())->mReset;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
};

TEST_F(PaddyScriptTest, TheResetRecordIsTheScriptsOwnAndResetsThePaddyToItsStep) {
    tScriptCmd& s = run(R"(
    28.0 $4
    4.1 r10, r6
    4.1 r11, r3
    28.0 $0x105            ; the step type is the low byte
    4.1 r12, r6
    28.2 r10, #0x1FC       ; flags keep the low byte
    28.1 r10, #4
    4.1 r13, r3
    28.3 r10, #0xF0
    28.1 r10, #0xF0
    4.1 r14, r3
    28.4 r10, #0x203, #0x10205
    0.0
)");
    ASSERT_NE(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), reg(s, 10));
    EXPECT_EQ(reg(s, 12), reg(s, 10)) << "the same record again";
    // 0x1FC is cut to 0xFC, which contains bit 4. Clearing 0xF0 then leaves 0x0C, so the second
    // test of those bits gives 0.
    EXPECT_EQ(reg(s, 13), 1u);
    EXPECT_EQ(reg(s, 14), 0u);
    const SOILWORK_RESET_T* reset = resetOf(s);
    ASSERT_NE(reset, nullptr);
    // The handle is the address of the script's value object, not of the reset record inside it.
    EXPECT_EQ(handle(s.getVirtualValues().front().get()), reg(s, 10));
    EXPECT_EQ(reset->mStepType, 5);
    EXPECT_EQ(reset->mFlags, 0x0C);
    // The pattern keeps the low byte of its operand, 0x203 becoming 3, and the count the low 16
    // bits, 0x10205 becoming 0x0205.
    EXPECT_EQ(reset->mPattern, 3);
    EXPECT_EQ(reset->mCount, 0x0205);

    // A fresh record holds its defaults; another script's record is not reached.
    tScriptCmd& other =
        run(" 28.0 $255\n 28.2 r20, #1\n 28.1 r20, #8\n 4.1 r10, r3\n 28.6 r20\n 0.0\n", {{20, reg(s, 10)}});
    // r20 holds the first script's handle. Bit 8 is set in that record's 0x0C, so the 0 that 28.1
    // gives here shows that the handle was refused and not that the bit was clear.
    const SOILWORK_RESET_T* fresh = resetOf(other);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mFlags, 0);
    EXPECT_EQ(fresh->mStepType, 0xFF);
    EXPECT_EQ(fresh->mPattern, 0);
    EXPECT_EQ(fresh->mCount, 500);
    EXPECT_EQ(reg(other, 10), 0u);
    EXPECT_EQ(reset->mFlags, 0x0C) << "the other script's record is untouched";

    // Command 6 with each step type leaves that step (steps 1 and 2 together, 6 the growing one).
    const struct {
        uint32_t mType;
        std::vector<uint8_t> mSteps;
    } cases[] = {{0, {0}}, {1, {1, 2}}, {2, {1, 2}}, {4, {4}}, {6, {5}}, {9, {9}}, {10, {10}}};
    for (const auto& c : cases) {
        // Each row starts from a lone nursery step and seven seedlings, so that the checks after
        // the jump can tell whether the old state was removed.
        tanbo().clearSoilworks();
        tanbo().addSoilwork(iSoilwork::TYPE_IKUBYO);
        giveSeedlings(7);
        // 28.0 leaves the record's handle in r6, and 28.6 takes it from there.
        run(" 28.0 $" + std::to_string(c.mType) + "\n 28.6 r6\n 0.0\n");
        EXPECT_EQ(tanbo().getSoilworkCount(), c.mSteps.size()) << c.mType;
        for (uint8_t type : c.mSteps) EXPECT_NE(tanbo().getSoilwork(type), nullptr) << c.mType;
        // The jump to planting is left out of this check; the other jumps have to end with no
        // seedlings in the inventory.
        if (c.mType != iSoilwork::TYPE_YOHA) {
            EXPECT_EQ(seedlingCount(), 0) << c.mType;
        }
    }
}

TEST_F(PaddyScriptTest, CommandsWithoutTheirStepGiveTheirMissingResultAndConsumeTheirArguments) {
    tanbo().clearSoilworks();
    // A value that no row expects as a command's own answer, so a register still holding it was
    // not written.
    const uint64_t sentinel = 0x5A5A5A5A;
    const struct {
        const char* mLine;
        uint32_t mRegister;  // 6 result, 3 flag
        uint64_t mExpected;
    } cases[] = {
        {"28.38", 6, 0},
        {"28.43", 6, 1},
        {"28.46", 6, doubleBits(1000000.0)},
        {"28.47", 6, 0},
        {"28.44", 3, 0},
        {"28.49 #-3", 6, 0},
        {"28.53", 6, 0},
        {"28.55 #1.5", 6, doubleBits(0.0)},
        {"28.56", 6, doubleBits(0.0)},
        {"28.57", 6, doubleBits(0.0)},
        {"28.75", 3, 0},
        {"28.86", 6, 0},
        {"28.8 #9", 6, 0},
        {"28.8 #300", 3, 0},
        {"28.29 r20", 6, 0},
        {"28.18 r20", 6, 0},
        {"28.95 #12", 3, 0},
        {"28.39 #5", 6, sentinel},
        {"28.48 #5", 6, sentinel},
        {"28.45 #1", 6, sentinel},
        {"28.52 $0", 6, sentinel},
        {"28.54 r20, r20", 6, sentinel},
        {"28.72 r20, $1.0, $2.0, $3.0, $1.0, $1.0, $1.0, \"Hand\"", 6, sentinel},
        {"28.58", 6, sentinel},
        {"28.76", 6, sentinel},
        {"28.79", 6, sentinel},
        {"28.84", 6, sentinel},
    };
    for (const auto& c : cases) {
        // The flag is copied first: a move sets it.
        tScriptCmd& s = run(std::string(" ") + c.mLine + "\n 4.1 r11, r3\n 4.1 r12, r6\n 4.1 r10, #1\n 0.0\n",
                            {{6, sentinel}, {3, sentinel}, {20, handle(&mHeroine)}});
        // r11 holds the copy of the flag and r12 the copy of the result, both taken straight after
        // the command.
        EXPECT_EQ(reg(s, c.mRegister == 3 ? 11 : 12), c.mExpected) << c.mLine;
        // r10 is set by an instruction that is only reached in step if the command consumed
        // exactly its own operands.
        EXPECT_EQ(reg(s, 10), 1u) << c.mLine << ": the next command runs";
    }
    // No command may create the step it was missing.
    EXPECT_EQ(tanbo().getSoilworkCount(), 0u);
}

TEST_F(PaddyScriptTest, FillingTheHandTakesWhatTheLoadLeavesRoomFor) {
    // A load is 8. With 5 in hand there is room for 3, which takes all of an inventory of 3 and
    // leaves 17 of 20. With an empty inventory the hand stays at 5.
    const struct {
        uint16_t mInventory;
        uint32_t mHand;
        uint32_t mHandAfter;
        int32_t mInventoryAfter;
    } cases[] = {
        {3, 5, 8, 0},
        {20, 5, 8, 17},
        {0, 5, 5, 0},
        {10, 9, 9, 10},  // more in hand than a load: nothing taken, nothing given back
    };
    for (const auto& c : cases) {
        auto& planting = step<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
        // The rows share one inventory, so what the row before left, such as the 17 of the second,
        // is removed first.
        db().removeItemByDatabase(db().getDatabase(0, Vx::hashString("Nae"), true), 1000, false);
        if (c.mInventory) giveSeedlings(c.mInventory);
        planting.mNaeHand = c.mHand;
        tScriptCmd& s = run(" 28.40\n 4.1 r10, r6\n 28.41\n 28.42\n 4.1 r11, r6\n 0.0\n");
        EXPECT_EQ(reg(s, 10), 8u);
        EXPECT_EQ(planting.mNaeHand, c.mHandAfter) << c.mInventory << "/" << c.mHand;
        EXPECT_EQ(seedlingCount(), c.mInventoryAfter) << c.mInventory << "/" << c.mHand;
        // 28.42 counts hand and inventory together: 8 + 17 = 25 in the second row.
        EXPECT_EQ(reg(s, 11), c.mHandAfter + static_cast<uint32_t>(c.mInventoryAfter));
    }
}

TEST_F(PaddyScriptTest, ThePlantingPatternFollowsTheFirstLearnedTechnique) {
    // The skills learned stay for the rest of the loop, so the rows build on each other and cannot
    // be reordered.
    auto& planting = step<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
    // Each row learns one more technique, earlier in the order than those before it.
    const struct {
        // A hand too small for the chosen pattern plants a single hill and does not fall back to a
        // later technique: with technique 3 learned, 2 seedlings give 1 although technique 4 would
        // give 2. Technique 0 follows the hand instead: 2 seedlings give 2, and 300 give 44.
        int mLearn;  // technique order, -1 none
        uint32_t mHand;
        uint64_t mSize;
    } cases[] = {
        {-1, 5, 1}, {4, 2, 2}, {4, 1, 1}, {3, 2, 1},    {3, 3, 3},
        {2, 3, 1},  {2, 4, 4}, {1, 8, 8}, {0, 300, 44}, {0, 2, 2},
    };
    for (const auto& c : cases) {
        if (c.mLearn >= 0) learnSkillHash(cSoilworkYoha::kTechniques[c.mLearn].mSkill);
        planting.mNaeHand = c.mHand;
        tScriptCmd& s = run(" 28.43\n 0.0\n");
        EXPECT_EQ(reg(s, 6), c.mSize) << c.mLearn << " with " << c.mHand;
    }
}

TEST_F(PaddyScriptTest, ThreshingCountsTheMorningAndThePloughRate) {
    tanbo().clearSoilworks();
    auto* threshing = static_cast<cSoilworkDakkoku*>(tanbo().addSoilwork(iSoilwork::TYPE_DAKKOKU));
    auto* tilling = static_cast<cSoilworkTaokoshi*>(tanbo().addSoilwork(iSoilwork::TYPE_TAOKOSHI));
    threshing->mIneCount = 2;
    tScriptCmd& s = run(R"(
    28.49 #-3
    4.1 r10, r6
    28.47
    4.1 r11, r6
    28.27 r20
    4.1 r12, r6
    0.0
)",
                        {{20, handle(tilling)}});
    // Only 2 bundles are there, so a change of -3 is cut to -2. The command returns the change
    // made, and the count read next is 0.
    EXPECT_EQ(static_cast<int64_t>(reg(s, 10)), -2);
    EXPECT_EQ(reg(s, 11), 0u);
    EXPECT_EQ(freg(s, 12), 0.0);
    // A plough map filled with 255 is fully tilled, which the rate reports as 1.0.
    std::memset(soil().Plow, 255, sizeof(soil().Plow));
    EXPECT_EQ(freg(run(" 28.27 r20\n 0.0\n", {{20, handle(tilling)}}), 6), 1.0);

    // The morning includes 4.0 and ends before 13.0. r3 starts at 7, so a 0 has to be written by
    // the command.
    const struct {
        float mHour;
        uint64_t mMorning;
    } hours[] = {{13.0f, 0}, {4.0f, 1}, {12.99f, 1}, {3.99f, 0}};
    for (const auto& h : hours) {
        setDate(2, 1, 0, h.mHour);
        EXPECT_EQ(reg(run(" 28.37\n 0.0\n", {{3, 7}}), 3), h.mMorning) << h.mHour;
    }
}

TEST_F(PaddyScriptTest, TheBasinKeepsSeedsByTheBrinesDensity) {
    tanbo().clearSoilworks();
    auto* selection = static_cast<cSoilworkSenbetsu*>(tanbo().addSoilwork(iSoilwork::TYPE_SENBETSU));
    tanbo().mNaeSourceCount = 50;
    tScriptCmd& s = run(" 28.28 $10.0, $0.0, $20.0\n 4.1 r10, r6\n 28.29 r20\n 4.1 r11, r6\n 0.0\n",
                        {{20, handle(selection)}});
    ASSERT_NE(reg(s, 10), 0u);
    // Making the basin also stores it on the living selection step, which is how 28.29 finds the
    // same one from the step's handle.
    EXPECT_EQ(handle(selection->mpTask), reg(s, 10));
    EXPECT_EQ(reg(s, 11), reg(s, 10));
    tTanemomiSenbetsu& basin = *selection->mpTask;
    EXPECT_FLOAT_EQ(basin.mWorld.getTranslation().z, 20.0f);
    // The seeds kept fall from all 50 at a density of 1.0 to 10 at 1.3, but not along a straight
    // line, which would give about 23 at 1.2 where 27 are expected.
    const struct {
        float mDensity;
        uint64_t mKept;
    } cases[] = {{1.0f, 50}, {1.13f, 38}, {1.2f, 27}, {1.3f, 10}};
    for (const auto& c : cases) {
        const float density = c.mDensity;
        const uint64_t kept = c.mKept;
        basin.mDensity = density;
        tScriptCmd& t = run(" 28.32 r20\n 4.1 r10, r6\n 28.34 r20\n 0.0\n", {{20, reg(s, 10)}});
        EXPECT_EQ(reg(t, 10), kept) << density;
        // The rate is the density's share of the way from 1.0 to 1.3, held between 0 and 1: 1.13
        // gives 0.13 / 0.3, about 0.43.
        EXPECT_NEAR(freg(t, 6), std::clamp((density - 1.0f) / 0.3f, 0.0f, 1.0f), 1e-6) << density;
    }
    run(" 28.30 r20, #90.0\n 0.0\n", {{20, reg(s, 10)}});
    // The operand is in degrees and the basin keeps radians, so 90 becomes half of pi.
    EXPECT_NEAR(basin.mStirAngle, 1.5707963f, 1e-6f);
}

TEST_F(PaddyScriptTest, ACharacterPlacesTheBasinByItsOwnTurn) {
    tanbo().clearSoilworks();
    auto* selection = static_cast<cSoilworkSenbetsu*>(tanbo().addSoilwork(iSoilwork::TYPE_SENBETSU));
    tScriptCmd& s = run(" 28.28 $0.0, $0.0, $0.0\n 4.1 r10, r6\n 0.0\n");
    ASSERT_EQ(reg(s, 10), handle(selection->mpTask));
    tTanemomiSenbetsu& basin = *selection->mpTask;

    // Turned a quarter about Y, the offset's +Z lands on the character's +X.
    mHeroine.setPosition(Vx::Vec3(100.0f, 5.0f, -40.0f));
    mHeroine.mMatrix = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), 1.5707963f);
    run(" 28.35 r20, r21, $0.0, $2.0, $30.0\n 0.0\n", {{20, reg(s, 10)}, {21, handle(&mHeroine)}});
    // The offset (0, 2, 30) turns into (30, 2, 0). Added to the character's (100, 5, -40), it
    // gives (130, 7, -40).
    const Vx::Vec3 at = basin.mWorld.getTranslation();
    EXPECT_NEAR(at.x, 130.0f, 1e-3f);
    EXPECT_NEAR(at.y, 7.0f, 1e-3f);
    EXPECT_NEAR(at.z, -40.0f, 1e-3f);

    // A handle that is no character, or no basin, leaves the basin where it stood, and the
    // command's inline offset is still stepped over.
    tScriptCmd& t = run(" 28.35 r20, r21, $9.0, $9.0, $9.0\n 4.1 r11, #7\n 0.0\n",
                        {{20, reg(s, 10)}, {21, handle(&basin)}});
    EXPECT_EQ(reg(t, 11), 7u);
    // Had the offset of nines been applied, x would be 109, so 130 shows that the basin was not
    // moved.
    EXPECT_NEAR(basin.mWorld.getTranslation().x, 130.0f, 1e-3f);
    // Now the character is valid and the first handle is no basin, which must be refused as well.
    run(" 28.35 r20, r21, $9.0, $9.0, $9.0\n 0.0\n", {{20, handle(&mHeroine)}, {21, handle(&mHeroine)}});
    EXPECT_NEAR(basin.mWorld.getTranslation().x, 130.0f, 1e-3f);
}

TEST_F(PaddyScriptTest, TheTreadleSpeedsUpWhileSheTreadsAndSlowsWhenSheStops) {
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    run(" 28.50\n 0.0\n");
    cDakkokuAshibumi* treadle = threshing.getThresher();
    ASSERT_NE(treadle, nullptr);
    // The rates are set by hand to numbers exact in binary, so the speeds below can be followed
    // step by step.
    treadle->mAcceleration = 0.25f;
    treadle->mDeceleration = 0.5f;
    treadle->mMaxSpeed = 1.0f;
    treadle->mSpeed = 0.0f;
    // The second operand is the heroine's handle too, and the treadle still steps; further down a
    // 0 in its place stops it.
    const std::vector<std::pair<uint32_t, uint64_t>> both = {{20, handle(&mHeroine)},
                                                             {21, handle(&mHeroine)}};

    mHeroine.mWorkInput = 1;
    // Each run is one step of 0.25, so the fourth reaches 1.0 and the last two show that the speed
    // goes no higher.
    for (int i = 0; i < 6; ++i) run(" 28.54 r20, r21\n 0.0\n", both);
    EXPECT_FLOAT_EQ(treadle->mSpeed, 1.0f) << "held at the maximum";
    const float drum = treadle->mDrumAngle;
    mHeroine.mWorkInput = 0;
    run(" 28.54 r20, r21\n 0.0\n", both);
    // One step without input takes off the whole deceleration: 1.0 - 0.5.
    EXPECT_FLOAT_EQ(treadle->mSpeed, 0.5f);
    EXPECT_NE(treadle->mDrumAngle, drum) << "the drum turns at the speed it had";
    // The first of these steps brings 0.5 down to 0, and the other two would go negative if the
    // speed were not held there.
    for (int i = 0; i < 3; ++i) run(" 28.54 r20, r21\n 0.0\n", both);
    EXPECT_FLOAT_EQ(treadle->mSpeed, 0.0f) << "never below rest";

    // Without a live farm heroine, or without the machine, the treadle is not stepped.
    mHeroine.mWorkInput = 1;
    run(" 28.54 r20, r21\n 0.0\n", {{20, handle(treadle)}, {21, handle(&mHeroine)}});
    run(" 28.54 r20, r21\n 0.0\n", {{20, handle(&mHeroine)}, {21, 0}});
    EXPECT_FLOAT_EQ(treadle->mSpeed, 0.0f);
}

TEST_F(PaddyScriptTest, TreadleParametersComeFromTheImageInRadians) {
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    // The block is read in the order acceleration, deceleration, maximum, frames per unit,
    // minimum, and then a whole number. The jump past the image's end comes after the good block,
    // so the values checked below also show that it changed nothing.
    tScriptCmd& s = run(R"(
    28.50
    28.52 @block
    28.53
    4.1 r10, r6
    28.52 $0xFFFF0            ; past the image's end: only advances
    4.1 r11, #1
    0.0
block: .float 90.0, 180.0, 57.29578, 12.5, 45.0
    .word -7
)");
    const cDakkokuAshibumi* treadle = threshing.getThresher();
    ASSERT_NE(treadle, nullptr);
    EXPECT_NEAR(treadle->mAcceleration, 1.5707963f, 1e-6f);
    EXPECT_NEAR(treadle->mDeceleration, 3.1415927f, 1e-6f);
    EXPECT_NEAR(treadle->mMaxSpeed, 1.0f, 1e-5f);
    // This field is no angle and is taken as written, while the four around it are turned from
    // degrees into radians.
    EXPECT_FLOAT_EQ(treadle->mFramesPerUnit, 12.5f);
    EXPECT_NEAR(treadle->mMinSpeed, 0.7853982f, 1e-6f);
    // The 32-bit word keeps its sign when it is widened to the 64-bit register.
    EXPECT_EQ(static_cast<int64_t>(reg(s, 10)), -7);
    EXPECT_EQ(reg(s, 11), 1u);

    // Equal minimum and maximum give a rate of 0 at any speed; otherwise the share between them.
    threshing.getThresher()->mMinSpeed = 1.0f;
    threshing.getThresher()->mMaxSpeed = 1.0f;
    threshing.getThresher()->mSpeed = 3.0f;
    // With both limits at 1.0 the share would divide by zero, so the answer is 0 even at a speed
    // of 3.0.
    EXPECT_EQ(freg(run(" 28.56\n 0.0\n"), 6), 0.0);
    threshing.getThresher()->mMaxSpeed = 3.0f;
    threshing.getThresher()->mSpeed = 2.5f;
    // (2.5 - 1.0) / (3.0 - 1.0) = 0.75.
    EXPECT_NEAR(freg(run(" 28.56\n 0.0\n"), 6), 0.75, 1e-6);
    run(" 28.51\n 0.0\n");
    EXPECT_EQ(threshing.getThresher(), nullptr);
}

TEST_F(PaddyScriptTest, StaleAndForeignHandlesDoNothing) {
    // A step handle kept across a new year: the step is gone.
    tanbo().clearSoilworks();
    tanbo().addSoilwork(iSoilwork::TYPE_YOHA);
    // r11 to r14 start at 9, so the zeros expected in them must be written by the commands. After
    // 28.5 the handle in r10 names a step that no longer exists, and the commands that follow have
    // to notice this without reading through it.
    tScriptCmd& s = run(R"(
    28.8 #4
    4.1 r10, r6
    28.23 r10              ; not a player step
    4.1 r11, r6
    28.27 r10              ; not the tilling step
    4.1 r12, r6
    28.5 #0
    28.18 r10
    4.1 r13, r6
    28.19 r10, #3
    28.21 r10, #5
    28.22 r10
    4.1 r14, r6
    28.24 r10
    28.25 r10
    4.1 r15, #1
    0.0
)",
                        {{11, 9}, {12, 9}, {13, 9}, {14, 9}});
    EXPECT_NE(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), doubleBits(0.0));
    EXPECT_EQ(reg(s, 12), doubleBits(0.0));
    EXPECT_EQ(reg(s, 13), 0u);
    EXPECT_EQ(reg(s, 14), doubleBits(0.0));
    EXPECT_EQ(reg(s, 15), 1u);
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_YOHA), nullptr);

    // A character that is no longer in a team, freed since.
    auto gone = std::make_unique<BarePlayer<tYoruneFarm>>();
    // The character gets sickle hits, a carried bundle, the carry flag and a target rack, so that
    // the refusals below cannot come from her having nothing to act on.
    gone->mSickleHits.push_back({});
    gone->mCarriedBundle = 0;
    gone->setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    gone->mTargetRack = 0;
    mCharacters->getTeam(0).add(gone.get());
    const uint64_t goneHandle = handle(gone.get());
    // While she is in the team the command answers 1, which makes the 0 given for the same handle
    // later a result of her leaving.
    EXPECT_EQ(reg(run(" 28.83 r20\n 0.0\n", {{20, goneHandle}}), 3), 1u);
    // She is taken out of the team before she is freed, so that the team keeps no pointer to a
    // dead object.
    mCharacters->getTeam(0).erase(gone.get());
    gone.reset();
    // Her bundle index was 0, which would be valid in a list of two, so an unchanged size shows
    // that the handle itself was refused.
    soil().Inatabas.resize(2);
    tScriptCmd& c =
        run(" 28.83 r20\n 4.1 r10, r3\n 28.90 r20\n 4.1 r11, r3\n 28.91 r20\n 28.92 r20\n"
            " 4.1 r12, r3\n 28.93 r20\n 28.72 r20, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, \"Hand\"\n"
            " 4.1 r13, #1\n 0.0\n",
            {{20, goneHandle}, {10, 9}, {11, 9}, {12, 9}});
    EXPECT_EQ(reg(c, 10), 0u);
    EXPECT_EQ(reg(c, 11), 0u);
    EXPECT_EQ(reg(c, 12), 0u);
    EXPECT_EQ(reg(c, 13), 1u);
    EXPECT_EQ(soil().Inatabas.size(), 2u);

    // The live heroine's bundle index erases only inside the list.
    mHeroine.mCarriedBundle = 5;
    run(" 28.91 r20\n 0.0\n", {{20, handle(&mHeroine)}});
    EXPECT_EQ(soil().Inatabas.size(), 2u);
    // Index 1 is the last of the two bundles, so this time one is erased.
    mHeroine.mCarriedBundle = 1;
    EXPECT_EQ(reg(run(" 28.90 r20\n 28.91 r20\n 0.0\n", {{20, handle(&mHeroine)}}), 3), 1u);
    EXPECT_EQ(soil().Inatabas.size(), 1u);

    // Population kinds outside 0-11 give none.
    EXPECT_EQ(reg(run(" 28.95 #11\n 0.0\n"), 6), handle(soil().getLive(11)));
    // r6 and r3 start at 9, so both zeros are written by the command for kind 12, the first one
    // past the end.
    tScriptCmd& k = run(" 28.95 #12\n 0.0\n", {{6, 9}, {3, 9}});
    EXPECT_EQ(reg(k, 6), 0u);
    EXPECT_EQ(reg(k, 3), 0u);

    // A task that is not the seed-selection step's basin: made while no such step lives.
    tanbo().clearSoilworks();
    tScriptCmd& b =
        run(" 28.28 $0.0, $0.0, $0.0\n 4.1 r10, r6\n 28.31 r10\n 4.1 r11, r6\n 28.33 r10\n"
            " 4.1 r12, r6\n 28.30 r10, #45.0\n 0.0\n",
            {{11, 9}, {12, 9}});
    ASSERT_NE(reg(b, 10), 0u) << "the basin is made even without the step";
    EXPECT_EQ(reg(b, 11), 0u);
    EXPECT_EQ(reg(b, 12), 0u);
    // The basin is alive and its handle is right, yet the angle stays 0: the commands accept only
    // the basin that the living selection step holds.
    EXPECT_FLOAT_EQ(reinterpret_cast<tTanemomiSenbetsu*>(reg(b, 10))->mStirAngle, 0.0f);
}

TEST_F(PaddyScriptTest, CommandsPastTheTableAreUndefined) {
    // The develop switch is global to the program, so it is remembered here and put back at the
    // end for the tests that follow.
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = false;
    std::vector<int> numbers;
    // Samples the undefined range with 128, 159, 190, 221 and 252.
    for (int n = 128; n <= 255; n += 31) numbers.push_back(n);
    for (int n : numbers) {
        tScriptCmd& s = make("bad: 28." + std::to_string(n) + "\n 4.1 r10, #1\n 0.0\n");
        s.updateA();
        EXPECT_EQ(reg(s, 10), 0u) << n;
        // r4 holds the thread's place in the image. It still points at the command's own label, so
        // the instruction behind it did not run and r10 is still 0.
        EXPECT_EQ(reg(s, 4), handle(s.getImage() + mLabels.at("bad"))) << n << ": the thread waits on it";
    }
    // The loop uses EXPECT checks, which carry on after a failure, so this line is still reached.
    Vx::gAppSetup.mbDevelop = develop;
}

TEST_F(PaddyScriptTest, TheWeedsCountedAndTheOneSheReachesFor) {
    auto* konagi = dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_KONAGI));
    auto* kuroguwai = dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_KUROGUWAI));
    ASSERT_NE(konagi, nullptr);
    ASSERT_NE(kuroguwai, nullptr);
    // The plants of every weed kind are cleared first, so the total counted below is only the 3 +
    // 2 added here.
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind)
        dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(kind))->Plants.clear();
    konagi->Plants.resize(3);
    kuroguwai->Plants.resize(2);
    // Of three plants index 2 is the last and 3 is one too many. The rows after that try a kind
    // without plants and kinds on both sides of the valid range.
    const struct {
        int8_t mKind;
        int16_t mPlant;
        uint64_t mFlag;
    } cases[] = {
        {iSpecTanboLive::KIND_KONAGI, 2, 1},
        {iSpecTanboLive::KIND_KONAGI, 3, 0},
        {iSpecTanboLive::KIND_KUROGUWAI, 0, 1},
        {iSpecTanboLive::KIND_KAERU, 0, 0},  // no plants
        {-1, 0, 0},
        {12, 0, 0},
    };
    for (const auto& c : cases) {
        mHeroine.mTargetWeedKind = c.mKind;
        mHeroine.mTargetWeed = c.mPlant;
        tScriptCmd& s = run(" 28.81\n 4.1 r10, r6\n 28.78\n 0.0\n");
        // The total is the same in each row, because it does not depend on what she reaches for.
        EXPECT_EQ(reg(s, 10), 5u);
        EXPECT_EQ(reg(s, 3), c.mFlag) << int(c.mKind) << "/" << c.mPlant;
    }
}

TEST_F(PaddyScriptTest, TextWidgetsTakeTheHelpersNameAndThePolish) {
    Vx::sHud hud;
    Vx::sFont fonts;
    Vx::cHudGroup& group = *hud.createGroup(1).get();
    // Gives the widget its group and parent and hands it to the group and the scheduler. A widget
    // that skips this belongs to no HUD, and the test has to delete it itself.
    const auto add = [&](Vx::tHudBase* widget, Vx::tHudBase* parent) {
        widget->mpGroup = &group;
        widget->setParent(parent);
        group.addWidget(widget);
        Vx::sTask::get()->add(widget, 7);
        return widget;
    };
    Vx::tHudBase* frame = add(new Vx::tHudBase, nullptr);
    auto* text = static_cast<Vx::tHudFont*>(add(new Vx::tHudFont, frame));
    auto* bare = new Vx::tHudBase;  // in no group
    text->setText("Today ~Character~ helps");
    std::string expected = text->getText();
    iSoilwork::insertHelperName(expected);
    // If the helper's name did not change the text, the comparison below would pass without the
    // command doing anything.
    ASSERT_NE(expected, text->getText());

    // Through the widget that holds the text, then through a widget that is no HUD's.
    run(" 28.26 r20\n 28.26 r21\n 0.0\n", {{20, handle(frame)}, {21, handle(bare)}});
    EXPECT_EQ(text->getText(), expected);
    delete bare;

    // The polish only while the hulling step lives, into a text widget.
    tanbo().clearSoilworks();
    run(" 28.60 r20\n 0.0\n", {{20, handle(text)}});
    // Without a hulling step the command writes nothing, so the text is still the one with the
    // helper's name.
    EXPECT_EQ(text->getText(), expected);
    auto& hulling = step<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
    hulling.mPolish = 11.0f;
    run(" 28.60 r20\n 28.60 r21\n 0.0\n", {{20, handle(text)}, {21, handle(frame)}});
    // The frame passed as r21 is no text widget. Its command does nothing, although the frame is
    // the parent of the text.
    EXPECT_EQ(text->getText(), hulling.makePolishText());
}

// A rice year driven by group 28 alone between the test's frames: tilling and seed selection,
// planting by hand and in a grid, the harvest, hanging, threshing and hulling.
// A new game's calendar stands past the hour a jump to tilling aims at (an hour after the
// first sunrise of spring), so the jump lands on next spring, past this year's tilling
// deadline, and the step times out in the next frame: nothing is left to plough. Kept on the
// calendar (flag bit 0), the step lives until its deadline, a stroke in front of her ploughs,
// and the plough map goes into the save block and comes back from it.
TEST_F(PaddyScriptTest, AJumpToTillingOnANewGamesDayKeepsItsStepOnlyWithTheCalendarKept) {
    // Both halves of the test start from this same morning in year 1 and differ only in the flag
    // on the reset record.
    const auto newGameDay = [&] {
        setDate(1, 0, 0, 7.0f);
        tanbo().setDeadlines();
        tanbo().reset(true);
    };
    newGameDay();
    run(" 28.0 $1\n 28.6 r6\n 0.0\n");
    EXPECT_EQ(date().mDate.mYear, 2);
    frame();
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_TAOKOSHI), nullptr) << "timed out at once";

    newGameDay();
    // The bit is set on the record before 28.6 reads it, because the jump happens within that
    // command.
    run(R"(
    28.0 $1
    4.1 r10, r6
    28.2 r10, #1
    28.6 r10
    0.0
)");
    // The year has not moved, so this time the calendar was kept.
    EXPECT_EQ(date().mDate.mYear, 1);
    frame();
    const iSoilwork* tilling = tanbo().getSoilwork(iSoilwork::TYPE_TAOKOSHI);
    ASSERT_NE(tilling, nullptr);
    EXPECT_FALSE(tilling->mbTimeOut);
    tScriptCmd& stroke = run(R"(
    28.72 r20, $0.0, $0.0, $-60.0, $1.0, $1.0, $1.0, "Hand"
    28.8 #1
    28.27 r6
    4.1 r10, r6
    0.0
)",
                             {{20, handle(&mHeroine)}});
    EXPECT_GT(freg(stroke, 10), 0.0) << "the stroke ploughed";
    frame();
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_TAOKOSHI), nullptr);

    // The block takes the paddy's state, the reset wipes the living paddy, and applying the block
    // brings back both the plough map and the tilling step.
    cBackupSpecTanbo block;
    tanbo().capture(block);
    // Copied out first, because the reset below works on the same array that the comparison reads.
    const std::vector<uint8_t> plough(std::begin(soil().Plow), std::end(soil().Plow));
    tanbo().reset(true);
    tanbo().apply(block);
    EXPECT_TRUE(std::equal(plough.begin(), plough.end(), std::begin(soil().Plow)));
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_TAOKOSHI), nullptr);
}

TEST_F(PaddyScriptTest, AScriptedRiceYear) {
    Vx::sMouseWindows mouse;
    setFlag("FreePlay");
    setDate(2, 0, 0, 6.0f);
    tanbo().reset(true);
    // Remembered so that the end of the year can check for exactly one harvest more.
    const uint16_t harvests = tanbo().mHarvestCount;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) frame();
    };
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_SENBETSU), nullptr);
    // The year's deadlines stay off: the test moves the calendar itself.
    for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, -1.0f);

    // Seed selection at the basin.
    mHeroine.mAct = 2;
    {
        tScriptCmd& basin = run(R"(
    28.8 #2
    28.21 r6, #2
    28.28 $10.0, $0.0, $20.0
    4.1 r10, r6
    28.32 r10
    4.1 r11, r6
    0.0
)");
        EXPECT_NE(reg(basin, 10), 0u);
        // Nothing has been stirred into the new basin yet, so it keeps every seed of the source
        // count.
        EXPECT_EQ(reg(basin, 11), tanbo().mNaeSourceCount);
    }
    // Tilling.
    tScriptCmd& spring = run(R"(
    28.8 #1
    4.1 r10, r6
    28.8 #2
    4.1 r11, r6
    28.24 r10
    28.72 r20, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, "Hand"
    28.27 r10
    4.1 r13, r6
    28.73
    28.27 r10
    4.1 r14, r6
    28.19 r10, #3
    28.19 r11, #3
    28.7
    4.1 r15, r6
    0.0
)",
                             {{20, handle(&mHeroine)}});
    EXPECT_GT(freg(spring, 13), 0.0) << "the stroke ploughed";
    // 28.73 finishes what the single stroke began, taking the rate from above 0 to 1.0.
    EXPECT_EQ(freg(spring, 14), 1.0);
    EXPECT_EQ(reg(spring, 15), 1u);
    // The script only marks the two steps as finished. Their removal and the opening of the next
    // step are seen after a frame, which is why each stage of this test ends with one.
    frames(1);
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_SENBETSU), nullptr);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_IKUBYO), nullptr);

    // The seedlings leave the nursery for the inventory; planting opens.
    run(" 28.74\n 0.0\n");
    EXPECT_TRUE(soil().Inakabus.empty());
    // The test hands over the seedlings itself, as many as the source count.
    giveSeedlings(tanbo().mNaeSourceCount);
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_YOHA), nullptr);
    mHeroine.mAct = 3;
    // The hand is filled to 8 and one hill is planted. 4.10 then subtracts what was planted, and
    // 28.39 stores the 7 left as the new hand, since the planting command is followed by the
    // script doing this sum.
    tScriptCmd& planting = run(R"(
    28.41
    28.38
    4.1 r10, r6
    28.86
    4.1 r11, r6
    4.10 r12, r10, r11
    28.39 r12
    28.82
    4.1 r13, r6
    28.42
    4.1 r14, r6
    0.0
)");
    EXPECT_EQ(reg(planting, 10), 8u);
    EXPECT_EQ(reg(planting, 11), 1u);
    EXPECT_EQ(reg(planting, 13), soil().getStandingHillCount());
    EXPECT_EQ(reg(planting, 13), 1u);
    // The total is the inventory plus the 7 still in hand.
    EXPECT_EQ(reg(planting, 14), tanbo().countSeedlings() + 7u);
    // The rest is planted as a grid and the hand set to empty, after which the next frame opens
    // the growing step.
    run(" 28.88 #0, #0\n 28.39 #0\n 0.0\n");
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_IKUSEI), nullptr);

    // The summer passes; the crop ripens and the harvest opens.
    setDate(2, 2, 0, 9.0f);
    // No summer is simulated: the ripe phase and the drained paddy are set by hand for the harvest
    // to open.
    soil().getIneGrow().mPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
    tanbo().getWater()->mVolume = 0.0f;
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_SYUKAKU), nullptr);
    run(" 28.85\n 28.89\n 28.82\n 4.1 r10, r6\n 28.8 #6\n 28.19 r6, #3\n 0.0\n");
    EXPECT_EQ(soil().getStandingHillCount(), 0);
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_HASAGAKE), nullptr);

    // Hanging and drying.
    mHeroine.mAct = 6;
    // She must be marked as carrying before 28.94 is run, so that there is something to hang.
    mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    run(" 28.94\n 0.0\n");
    EXPECT_GT(hung(), 0u);
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_HASAHOSHI), nullptr);
    setDate(2, 2, 1, 9.0f);
    // The day that has passed dries nothing by itself here, so the dryness is set by hand before
    // the step is finished.
    soil().getIneGrow().mDryRate = 0.9f;
    run(" 28.8 #8\n 28.19 r6, #3\n 0.0\n");
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU), nullptr);

    // Threshing with the sticks: every bundle at once.
    mHeroine.mAct = 7;
    // 28.47 gives the number of bundles, 4.10 subtracts it from 0, and 28.49 applies that negative
    // change, so every bundle goes in one command.
    tScriptCmd& threshing = run(R"(
    28.8 #9
    28.21 r6, #6
    28.47
    4.1 r10, r6
    4.10 r11, #0, r10
    28.49 r11
    4.1 r12, r6
    28.47
    4.1 r13, r6
    0.0
)");
    EXPECT_GT(reg(threshing, 10), 0u);
    // The command returns the change it made, so a full removal gives the negative of the first
    // count.
    EXPECT_EQ(static_cast<int64_t>(reg(threshing, 12)), -static_cast<int64_t>(reg(threshing, 10)));
    EXPECT_EQ(reg(threshing, 13), 0u);
    frames(1);
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_MOMISURI), nullptr);

    // Hulling with the pestle until the rice is white, then the year's count.
    mHeroine.mAct = 8;
    // The loop runs within a single frame: 28.58 is one stroke, r11 counts it, 28.57 reads the
    // polish, and the jump goes back while the polish is below 11.0.
    tScriptCmd& hulling = run(R"(
    28.8 #10
    4.1 r10, r6
    28.21 r10, #9
    4.1 r11, #0
more: 28.58
    4.4 r11
    28.57
    5.2 r6, #11.0
    2.5 @more
    0.0
)");
    // The 46th stroke is the first to bring the polish to 11; after the 45th it was still short.
    EXPECT_EQ(reg(hulling, 11), 46u);
    frames(1);
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_MOMISURI), nullptr) << "the hulling is finished";
    // The season's result keeps the polish as a whole number, which is filled in once the hulling
    // is done.
    EXPECT_EQ(result().mMomisuri_SeimaiBuai, 11);
    // The answer of 28.15 is copied to r10 at once, because r6 is read again after the last
    // command, where it holds the year's count.
    tScriptCmd& count = run(" 28.15\n 4.1 r10, r6\n 28.14\n 28.13\n 0.0\n");
    EXPECT_GT(reg(count, 10), 0u);
    EXPECT_EQ(reg(count, 6), harvests + 1u);
    EXPECT_EQ(tanbo().mHarvestCount, harvests + 1);
}

}  // namespace
}  // namespace yoha::test
