// Command group 27: villagers, pets, ducks, placement records and the animal statistic, driven
// through assembled scripts on the village fixture's schedules.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/village/VillageTestSupport.h"
#include "system/sAchieve.h"
#include "village/iNpcWork.h"

namespace yoha::test {
namespace {

// An errand that is open until finished.
class TestWork : public iNpcWork {
public:
    uint8_t getType() const override { return 1; }
};

// This fixture derives from the village's and not from ScriptCmdTest, so it registers the commands
// and owns its scripts itself. Tests read results out of registers and the village objects, not
// from the probe trace.
class VillagerScriptTest : public VillagersFixture {
protected:
    // Other suites in the same program may have done this already; the probe group is added only
    // while the table holds just the game's groups.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        VillagersFixture::SetUp();
        makeState();
    }
    void TearDown() override {
        // Scripts go first, while the statistics and the village that their commands work on still
        // exist.
        mScripts.clear();
        mAchieve.reset();
        VillagersFixture::TearDown();
    }
    // r20 carries a value that the script text cannot spell out, such as a record's address. The
    // returned reference stays good until TearDown, because the vector holds pointers and its
    // growth does not move the scripts.
    tScriptCmd& run(const std::string& body, uint64_t r20 = 0) {
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body + "\n 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "village.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[20] = r20;
        s.updateA();
        EXPECT_FALSE(s.hasFault()) << body;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // r6 starts at 77, so a command that leaves no result shows up as 77 and cannot pass for a
    // real 0. The answer is copied to r10 and read there.
    int64_t result(const std::string& command, uint64_t r20 = 0) {
        return static_cast<int64_t>(reg(run(" 4.1 r6, #77\n " + command + "\n 4.1 r10, r6", r20), 10));
    }
    // The same for commands that answer in r3.
    int64_t flag(const std::string& command, uint64_t r20 = 0) {
        return static_cast<int64_t>(reg(run(" 4.1 r3, #77\n " + command + "\n 4.1 r10, r3", r20), 10));
    }
    // Villagers 0-4 away except those in the mask, each with an open errand.
    void freeWorkers(uint32_t mask) {
        // Bit i of the mask keeps villager i here, so 0b10010 leaves 1 and 4. Each call hands out
        // new errands, which also undoes any state left on the earlier ones.
        for (uint8_t i = 0; i < 5; ++i) {
            cSpecNpcPeople& villager = npc().mPeoples[i];
            villager.mpCurrentRow = nullptr;
            villager.mNpcF = (mask >> i) & 1u ? 0u : 1u;
            villager.mpWork = std::make_unique<TestWork>();
        }
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::unique_ptr<Vx::sAchieve> mAchieve;
};

TEST_F(VillagerScriptTest, RestraintsTakeOneSlotPerNameAndWarnOnOverflow) {
    for (int i = 0; i < 8; ++i) run(" 27.27 #3, \"Hold" + std::to_string(i) + "\"");
    // The pet has eight slots and they are full now. A name that already holds one must not ask
    // for another, or this call would overflow.
    run(" 27.27 #3, \"Hold0\"");
    const cSpecNpcPet& pet = npc().mPets[3];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pet.mRestraints[i], Vx::hashString("Hold" + std::to_string(i)));
    // Warnings are counted from here, so the one expected below belongs to the ninth name.
    mark();
    run(" 27.27 #3, \"Hold8\"");
    EXPECT_EQ(countSinceMark("count overflow"), 1u);
    EXPECT_EQ(result("27.24 #3"), 3) << "held";
    EXPECT_EQ(result("27.29"), 1);
    for (int i = 0; i < 8; ++i) run(" 27.28 #3, \"Hold" + std::to_string(i) + "\"");
    // With all eight names lifted, the state set here is the one that 27.24 reports, where it gave
    // 3 before.
    run(" 27.25 #3, #1");
    EXPECT_EQ(result("27.24 #3"), 1);
    EXPECT_EQ(result("27.30"), 1);
}

TEST_F(VillagerScriptTest, WorkersAndSchedules) {
    freeWorkers(1u << 3);
    EXPECT_EQ(result("27.19"), 3) << "the only one, with no draw";
    freeWorkers(0);
    EXPECT_EQ(result("27.19"), -1);
    freeWorkers(0b10010);
    const int64_t picked = result("27.19");
    // Two villagers qualify and the choice is drawn at random, so either is right.
    EXPECT_TRUE(picked == 1 || picked == 4) << picked;
    EXPECT_EQ(result("27.16 #0"), 2) << "away";
    EXPECT_EQ(result("27.16 #1"), 1);
    npc().mPeoples[1].mpWork->mState = iNpcWork::STATE_FINISH;
    EXPECT_EQ(flag("27.18 #1"), 0) << "its errand is over";
    // 18 is 16 + 2, the mask for villagers 4 and 1. Their errands are taken away, and 27.16 then
    // gives 0.
    run(" 27.20 $18");
    EXPECT_EQ(npc().mPeoples[4].mpWork, nullptr);
    EXPECT_EQ(result("27.16 #4"), 0);

    // 14: no entry gives 1, else the comparison with the row's name.
    EXPECT_EQ(flag("27.14 #0, \"Home\""), 1);
    ASSERT_EQ(rowOf(6), "Home");
    // The sign follows the order of the texts: "Home" equals itself, comes before "Homf" because e
    // is less than f, and comes after its own beginning "Hom".
    EXPECT_EQ(flag("27.14 #6, \"Home\""), 0);
    EXPECT_EQ(flag("27.14 #6, \"Homf\""), -1);
    EXPECT_EQ(flag("27.14 #6, \"Hom\""), 1);
    EXPECT_EQ(scriptCmd_textAt(mScripts.back().get(), static_cast<uint64_t>(result("27.13 #6"))), "Home");
    EXPECT_EQ(result("27.13 #0"), 0);

    run(" 27.23 #7\n 27.23 #7");
    EXPECT_EQ(result("27.22 #7"), 2);
}

TEST_F(VillagerScriptTest, PlacementRecordsByName) {
    const int64_t first = result("27.33 \"Boar\", $5");
    ASSERT_EQ(npc().mPlacedAnimals.size(), 1u);
    // The reference stays usable because no second name is added while it is held.
    PLACED_ANIMAL_T& record = npc().mPlacedAnimals[0];
    EXPECT_EQ(first, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&record)));
    EXPECT_EQ(record.mFlag, 5);
    EXPECT_EQ(record.mAnmNo, -1);
    // The record's address from 27.33 serves as the handle in r20. Of 0x10007 the animation number
    // keeps 7, the part below bit 16.
    run(" 27.34 r20, $1.5, $2.0, $-3.0\n 27.35 r20, $90.0\n 27.36 r20, $0x10007", static_cast<uint64_t>(first));
    EXPECT_EQ(record.mPosition.x, 1.5f);
    EXPECT_EQ(record.mPosition.z, -3.0f);
    EXPECT_EQ(record.mAngle, 90.0f);
    EXPECT_EQ(record.mAnmNo, 7);
    EXPECT_EQ(result("27.33 \"Boar\", $0x109"), first) << "a known name keeps its record";
    // The variant keeps the low byte, so 0x109 becomes 9.
    EXPECT_EQ(record.mFlag, 9);
    EXPECT_EQ(record.mPosition.x, 1.5f) << "only the variant changes";
    EXPECT_EQ(npc().mPlacedAnimals.size(), 1u);
}

TEST_F(VillagerScriptTest, DucksFlagsAndPlace) {
    // 6 sets bits 2 and 4, then 27.9 clears bit 4, which leaves 2.
    run(" 27.8 #6\n 27.9 #4");
    EXPECT_EQ(npc().mAigamoFlag, 2);
    EXPECT_EQ(flag("27.7 #2"), 1);
    EXPECT_EQ(flag("27.7 #4"), 0);
    event().setFlagByName("FreePlay", true);
    EXPECT_EQ(flag("27.5"), 0) << "the keeper's ducks are gone";
    // Bit 2 was what made 27.5 answer 0; with it cleared the answer turns to 1.
    run(" 27.9 #2");
    EXPECT_EQ(flag("27.5"), 1);
    run(" 27.11 #0x101");
    EXPECT_EQ(result("27.10"), 1);
}

TEST_F(VillagerScriptTest, RefreshRunsEveryStep) {
    const uint32_t schedules = npc().mScheduleUpdateCount;
    run(" 27.0");
    EXPECT_EQ(npc().mScheduleUpdateCount, schedules + 1);
    for (const cSpecNpcPeople& villager : npc().mPeoples) EXPECT_EQ(villager.mDeployCount, 1u);
    for (const cSpecNpcPet& pet : npc().mPets) EXPECT_EQ(pet.mDeployCount, 1u);
}

TEST_F(VillagerScriptTest, AnimalStatisticRisesAndFallsOnlyWhereAllowed) {
    resident(Vx::sAchieve::kStatPath, achieveStatTable({"Stat_Animal,0,0,12,-"}));
    resident(Vx::sAchieve::kDataPath, achieveDataTable({}));
    mAchieve = std::make_unique<Vx::sAchieve>();
    mAchieve->loadTables();
    Vx::iAchieveStat* stat = findStat(*mAchieve, "Stat_Animal");
    ASSERT_NE(stat, nullptr);
    // All pets start from state 0, so the count is made up of what the next two lines add: one pet
    // by its state and one by its restraint.
    for (cSpecNpcPet& pet : npc().mPets) pet.mState = 0;
    npc().mPets[0].mState = 1;
    npc().mPets[7].registRestraint("Event");
    run(" 27.32");
    EXPECT_EQ(stat->getInt(), 2);
    npc().mPets[0].mState = 0;
    run(" 27.32");
    EXPECT_EQ(stat->getInt(), 2) << "a statistic that only rises";
    // The count has been 1 since the first pet's state was cleared. The statistic follows it down
    // once this flag is set.
    stat->mFlags |= Vx::iAchieveStat::FLAG_ARROW_DECREASE;
    run(" 27.32");
    EXPECT_EQ(stat->getInt(), 1);
    event().setFlagByName("FreePlay", true);  // both sheds open
    run(" 27.32");
    // The two sheds add 2 to the one pet that still counts.
    EXPECT_EQ(stat->getInt(), 3);
}

// Indices and handles out of range consume their operands and leave 0.
TEST_F(VillagerScriptTest, RefusedIndicesAndHandles) {
    const char* bodies[] = {"27.13 #9",           "27.16 #-1",        "27.22 #9",  "27.21 #9",
                            "27.24 #10",          "27.26 #-1",        "27.31 #2, #3",
                            "27.37 r20",          "27.14 #9, \"Home\"", "27.17 #9, \"Home\"",
                            "27.34 r20, $1.0, $2.0, $3.0"};
    // One real record exists, so 0x1234 in r20 is refused for matching none and not because the
    // list is empty. The last check shows that this record was left alone.
    result("27.33 \"Boar\", $1");
    for (const char* body : bodies) {
        tScriptCmd& s = run(" 4.1 r6, #0\n 4.1 r3, #0\n " + std::string(body) + "\n 4.1 r10, r6\n 4.1 r11, r3\n 4.1 r12, #1",
                            0x1234);
        // The 1 is set by the command behind the refused one. It arrives only if the refused
        // command stepped over its operands, text included, and the script went on.
        EXPECT_EQ(reg(s, 12), 1u) << body;
        EXPECT_EQ(reg(s, 10), 0u) << body;
        EXPECT_EQ(reg(s, 11), 0u) << body;
    }
    // These give no result to look at; run() checks that they cause no fault.
    run(" 27.25 #10, #1\n 27.23 #9\n 27.27 #-1, \"X\"");
    EXPECT_EQ(npc().mPlacedAnimals[0].mPosition.x, 0.0f);
}

// The ducks' place is exchanged as a whole while the villagers' update resets it.
TEST_F(VillagerScriptTest, DuckPlaceAgainstTheVillagersUpdate) {
    // The flag has to be set before join(), since the other thread loops until it sees it.
    std::atomic<bool> done{false};
    std::thread updater([&] {
        while (!done.load()) npc().update();
    });
    for (int i = 0; i < 200; ++i) run(" 27.11 #1\n 27.10");
    done.store(true);
    updater.join();
    // Updates may still come after the last 27.11, so both the reset value 0 and the stored 1 are
    // right, and nothing else is.
    const uint8_t place = npc().mDucksOut.load();
    EXPECT_TRUE(place == 0 || place == 1);
}

}  // namespace
}  // namespace yoha::test
