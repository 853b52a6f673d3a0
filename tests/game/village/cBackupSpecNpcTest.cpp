/*
 * Checks that the villagers, the pets and the duck flag survive a save. Text is read into a block
 * with readJson() and reaches the live state through apply(); capture() goes the other way, and
 * writeJson() gives the text. The tests fix the layout, run a gathering errand through a full game
 * save, and feed the reader wrong shapes. Pointers to a dog or a place cannot be saved, so the
 * block holds an id and a hash, which apply() turns back into live objects.
 */
#include "village/cBackupSpecNpc.h"

#include <gtest/gtest.h>

#include <string>

#include "VillageTestSupport.h"
#include "village/cNpcWorkCollect.h"

namespace yoha::test {
namespace {

// Adds to the village state a way to load hand-written members and to look at a villager's errand.
class cBackupSpecNpcTest : public VillagersFixture {
protected:
    // Reads a "SpecNpc" object's members into a fresh block and applies it to the state.
    cBackupSpecNpc readAndApply(const std::string& members) {
        picojson::value root;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(picojson::parse(root, R"({"SpecNpc":[{)" + members + "}]}").empty()) << members;
        cBackupSpecNpc block;
        block.readJson(root.get<picojson::object>());
        // Acts on the current state, so a test that needs a clean start calls freshState() first.
        block.apply();
        return block;
    }
    const cNpcWorkCollect* workOf(uint8_t villager) {
        // Null both when the villager has no work and when the work is of another kind.
        return dynamic_cast<const cNpcWorkCollect*>(npc().mPeoples[villager].mpWork.get());
    }
};

// Fixes the exact text with one villager and one pet filled in, so that defaults and set values
// are both seen.
TEST_F(cBackupSpecNpcTest, BlockIsWrittenInItsLayout) {
    cBackupSpecNpc block;
    // The values follow the order of the written keys. 0x11 comes out as 17 and 0xDEADBEEF as
    // 3735928559, so hashes are decimal and unsigned, while the day may be negative.
    block.mPeoples[1] = {0x11, 42, 0, 1, 0xDEADBEEF, 3, 585.25f, -7, 16, 200};
    block.mPets[2].mState = 1;
    block.mPets[2].mPattern = 250;
    block.mPets[2].mRestraint = {7, 4294967295u};
    block.mAigamoFlag = 3;
    std::string text;
    block.writeJson(text, 1);

    auto people = [](const char* name, const std::string& values, bool last) {
        return std::string("\t\t\t{\n\t\t\t\t\"Name\"\t: \"") + name + "\",\n" + values +
               (last ? "\t\t\t}\n" : "\t\t\t},\n");
    };
    // Builds the ten value lines of a villager; the tenth has no comma because it closes the
    // object.
    auto peopleValues = [](const char* f, const char* seed, const char* type, const char* state,
                           const char* hash, const char* dog, const char* time, const char* day,
                           const char* section, const char* count) {
        std::string s;
        const char* keys[] = {
            "mNpcF",     "mSchedulePlaceSeed", "mWorkType",    "mWC_State",         "mWC_LandmarkHash",
            "mWC_DogId", "mWC_BeginTime",      "mWC_BeginDay", "mWC_UpdateSection", "mWC_GetCount"};
        const char* values[] = {f, seed, type, state, hash, dog, time, day, section, count};
        for (int i = 0; i < 10; ++i)
            s += std::string("\t\t\t\t\"") + keys[i] + "\"\t: \"" + values[i] + (i < 9 ? "\",\n" : "\"\n");
        return s;
    };
    // A villager without work is written with type 255, since 0 is the gathering work.
    const std::string idle = peopleValues("0", "0", "255", "0", "0", "0", "0", "0", "0", "0");
    std::string expected = "\t\"SpecNpc\":[{\n\t\t\"People\":[\n";
    for (uint8_t i = 0; i < 9; ++i) {
        expected +=
            people(cSpecNpc::kPeopleNames[i],
                   i == 1 ? peopleValues("17", "42", "0", "1", "3735928559", "3", "585.25", "-7", "16", "200")
                          : idle,
                   i == 8);
    }
    expected += "\t\t],\n\t\t\"Pet\":[\n";
    for (uint8_t i = 0; i < 10; ++i) {
        // The ten pets are five of each name, numbered from 0 again: index 2 is Inu2 and index 7
        // is Neko2.
        expected += std::string("\t\t\t{\n\t\t\t\t\"Name\"\t: \"") + (i < 5 ? "Inu" : "Neko") +
                    std::to_string(i % 5) + "\",\n";
        // The holds are one string with a space after each number, and the member is left out for
        // a pet that has none.
        if (i == 2) expected += "\t\t\t\t\"Restraint\"\t: \"7 4294967295 \",\n";
        expected += std::string("\t\t\t\t\"mState\"\t: \"") + (i == 2 ? "1" : "0") + "\",\n";
        expected += std::string("\t\t\t\t\"mPattern\"\t: \"") + (i == 2 ? "250" : "0") + "\"\n";
        expected += i == 9 ? "\t\t\t}\n" : "\t\t\t},\n";
    }
    expected += "\t\t],\n\t\t\"mAigamoFlag\"\t: \"3\"\n\t}],\n";
    EXPECT_EQ(text, expected);

    // The text reads back into the same block.
    picojson::value root;
    // The braces and the dummy member after the closing comma make the text a complete JSON
    // object.
    ASSERT_TRUE(picojson::parse(root, "{" + text + "\"_f\":0}").empty());
    cBackupSpecNpc read;
    read.readJson(root.get<picojson::object>());
    std::string again;
    read.writeJson(again, 1);
    EXPECT_EQ(again, text);
}

// The whole errand survives a save: a new game state on the village's schedules sends Duvad
// gathering with the fourth dog, saves and loads; the errand goes on and the flags still
// move the villagers.
TEST_F(cBackupSpecNpcTest, AGatheringWorkAndHeldPetsComeBackThroughAGameSave) {
    // Villager 1 gets a second row that needs the flag V_Away, so the row in use shows whether
    // flags still steer the schedules after the load.
    mSchedules[1] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("Away", "Mori_1", "*All", "-", "-", "-", "V_Away")};
    makeState();
    cSpecNpcPet& dog = npc().mPets[3];
    dog.mState = cSpecNpcPet::STATE_AWAY;
    // The clock is set before the work is made because the work takes its start from it. This date
    // counts as day 12, so 9:00 gives hour 24 * 12 + 9 = 297, which is checked after the load.
    date().mDate.set(1, 0, 0, 9.0f);
    npc().mPeoples[2].mpWork = std::make_unique<cNpcWorkCollect>(2, Vx::hashString("Field"), "Field", &dog);
    // 9:00 to 12:30 is 210 minutes; with sections of 60 minutes, three are complete, so the update
    // leaves the section at 3.
    date().mDate.set(1, 0, 0, 12.5f);
    npc().update();
    ASSERT_EQ(workOf(2)->mUpdateSection, 3);
    // Set after the update, so that the saved count is a known number and not what the gathering
    // gave.
    const_cast<cNpcWorkCollect*>(workOf(2))->mGetCount = 5;
    npc().mPeoples[6].mNpcF = 1;
    npc().mPeoples[7].mSchedulePlaceSeed = 77;
    npc().mPets[6].mState = cSpecNpcPet::STATE_PRESENT;
    npc().mPets[6].mPattern = 201;
    npc().mPets[6].registRestraint("Event_A");
    npc().mPets[6].registRestraint("Event_B");
    npc().mPets[6].releaseRestraint("Event_A");  // the hold left in the second slot
    npc().mAigamoFlag = 2;

    saveAndLoad();
    // Looked up again, because the load runs on a new game state and the earlier work and dog are
    // gone with the old one.
    const cNpcWorkCollect* work = workOf(2);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->mState, iNpcWork::STATE_ACTIVE);
    EXPECT_EQ(work->mPlaceHash, Vx::hashString("Field"));
    EXPECT_EQ(work->mPlaceName, "Field");
    EXPECT_EQ(work->mpDog, &npc().mPets[3]);
    EXPECT_EQ(npc().mPets[3].mState, cSpecNpcPet::STATE_AWAY) << "the dog is still away";
    EXPECT_FLOAT_EQ(work->mBeginTime, 24.0f * 12 + 9.0f);
    EXPECT_EQ(work->mBeginDay, 12);
    EXPECT_EQ(work->mUpdateSection, 3);
    EXPECT_EQ(work->mGetCount, 5);
    EXPECT_EQ(npc().mPeoples[6].mNpcF, 1u);
    EXPECT_EQ(npc().mPeoples[7].mSchedulePlaceSeed, 77);
    EXPECT_EQ(npc().mPets[6].mPattern, 201);
    // Event_B was in the second slot before the save and is in the first now: the empty slot is
    // not written, so the holds close up on reading.
    EXPECT_EQ(npc().mPets[6].mRestraints[0], Vx::hashString("Event_B"));
    EXPECT_EQ(npc().mPets[6].mRestraints[1], 0u);
    EXPECT_EQ(npc().mPets[6].getReportedState(), 3);
    EXPECT_EQ(npc().mAigamoFlag, 2);
    EXPECT_EQ(rowOf(1), "Home") << "the schedules were chosen after the load";
    // Gathering alone does not make a villager count as busy.
    EXPECT_TRUE(npc().mPeoples[2].isFree());

    // Setting the flag chooses the rows again at once; no update() is needed before the check.
    event().setFlagByName("V_Away", true);
    EXPECT_EQ(rowOf(1), "Away");
    EXPECT_EQ(rowOf(2), "Home");
    // Ending the work sends the dog home, which shows that the loaded work is tied to the live pet
    // and not to a copy.
    npc().mPeoples[2].endWork();
    EXPECT_EQ(npc().mPets[3].mState, cSpecNpcPet::STATE_PRESENT);
}

// The schedules must be run by apply itself, once, because the loaded values decide who is free.
TEST_F(cBackupSpecNpcTest, ApplyRunsTheSchedules) {
    makeState();
    const uint32_t updates = npc().mScheduleUpdateCount;
    cBackupSpecNpc block;
    block.mPeoples[0].mNpcF = 1;
    block.apply();
    EXPECT_EQ(npc().mScheduleUpdateCount, updates + 1);
    // Nine villagers give the bits 0x1FF; villager 0 has mNpcF set and is not free, which leaves
    // 0x1FE.
    EXPECT_EQ(freeMask(), 0x1FEu);
}

// The first loop checks what is logged for each wrong shape; the reads after it check what was
// kept.
TEST_F(cBackupSpecNpcTest, ReadingSkipsWrongShapesAndKeepsWorks) {
    makeState();
    const struct {
        const char* mWhat;
        std::string mMembers;
        const char* mLog;  // a line the read must log, or ""
    } cases[] = {
        {"people that are no list", R"("People":{"mNpcF":"1"},"mAigamoFlag":"0x2")", "People is not"},
        {"a villager that is no object",
         R"("People":[5,{"mSchedulePlaceSeed":"0x10","mNpcF":[1]}],"mAigamoFlag":{"a":1})",
         "People[0] is not an object"},
        {"restraints with a bad piece", R"("Pet":[{"Restraint":"12 x 0x10 -1 99999999999 7 "}])",
         "Restraint piece is not a number (x)"},
        {"restraints of the wrong type", R"("Pet":[{"Restraint":[12],"mState":"1"}])",
         "Restraint is not a value"},
        {"more than eight holds", R"("Pet":[{"Restraint":"1 2 3 4 5 6 7 8 9 "}])", ""},
        {"too many villagers", R"("People":[{},{},{},{},{},{},{},{},{},{"mNpcF":"1"}])",
         "People past the 9th"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A fresh state keeps one case's values out of the next, and the restarted logger makes
        // sure the expected line is still written.
        freshState();
        restartLogger();
        readAndApply(c.mMembers);
        const std::string lines = logSinceMark();
        if (*c.mLog) {
            EXPECT_NE(lines.find(c.mLog), std::string::npos) << lines;
        }
    }
    // What each read kept.
    freshState();
    // The entry that is no object is skipped but keeps its place, so the second entry still
    // belongs to villager 1. "0x10" is read as 16, and the list given for mNpcF leaves it at 0.
    readAndApply(R"("People":[5,{"mSchedulePlaceSeed":"0x10","mNpcF":[1]}],"mAigamoFlag":{"a":1})");
    EXPECT_EQ(npc().mPeoples[1].mSchedulePlaceSeed, 16);
    EXPECT_EQ(npc().mPeoples[1].mNpcF, 0u);
    freshState();
    readAndApply(R"("People":{"mNpcF":"1"},"mAigamoFlag":"0x2")");
    EXPECT_EQ(npc().mAigamoFlag, 2) << "a hexadecimal value";
    freshState();
    // The pieces x, -1 and 99999999999 are dropped, the last for exceeding 32 bits. 12, 16 and 7
    // then fill the first three slots without gaps.
    readAndApply(R"("Pet":[{"Restraint":"12 x 0x10 -1 99999999999 7 "}])");
    EXPECT_EQ(npc().mPets[0].mRestraints[0], 12u);
    EXPECT_EQ(npc().mPets[0].mRestraints[1], 16u);
    EXPECT_EQ(npc().mPets[0].mRestraints[2], 7u);
    EXPECT_EQ(npc().mPets[0].mRestraints[3], 0u);
    freshState();
    // One member of the wrong type does not stop the rest of the pet from being read.
    readAndApply(R"("Pet":[{"Restraint":[12],"mState":"1"}])");
    EXPECT_EQ(npc().mPets[0].mState, 1);
    EXPECT_FALSE(npc().mPets[0].isRestrained());
    freshState();
    readAndApply(R"("Pet":[{"Restraint":"1 2 3 4 5 6 7 8 9 "}])");
    EXPECT_EQ(npc().mPets[0].mRestraints[7], 8u) << "the first eight";
}

TEST_F(cBackupSpecNpcTest, WorksWithoutTheirDogOrPlaceStillLoad) {
    makeState();
    mark();
    // Entries go to villagers by position: the first names an unknown dog, the second a known one
    // with work state 1, the third a work type that is not restored.
    readAndApply(R"("People":[{"mWorkType":"0","mWC_DogId":"5","mWC_LandmarkHash":"1234"},)"
                 R"({"mWorkType":"0","mWC_DogId":"2","mWC_LandmarkHash":"1234","mWC_State":"1"},)"
                 R"({"mWorkType":"7"}])");
    ASSERT_NE(workOf(0), nullptr);
    EXPECT_EQ(workOf(0)->mpDog, nullptr) << "dog id 5 names no dog";
    EXPECT_NE(logSinceMark().find("cBackupSpecNpc::apply: no dog 5 (Yohamon)"), std::string::npos);
    EXPECT_EQ(npc().mPeoples[2].mpWork, nullptr) << "only gathering works are saved";

    // The unknown place is kept and reported every frame while the work is active.
    EXPECT_EQ(workOf(0)->mPlaceHash, 1234u);
    // With no place known for the hash, its hexadecimal form serves as the name: 1234 is 0x4D2.
    EXPECT_EQ(workOf(0)->mPlaceName, "0x000004D2");
    mark();
    npc().update();
    npc().update();
    // Two updates with one active work give 2 lines. Villager 1 has the same unknown place but
    // state 1; were it also to report, there would be 4.
    EXPECT_EQ(countSinceMark("cNpcWorkCollect::update: CollectData not found (0x000004D2)"), 2u)
        << "the reporting work stays quiet";
    ASSERT_NE(workOf(0), nullptr);
    EXPECT_EQ(workOf(0)->mUpdateSection, 0);

    // Saved again, the work keeps its place.
    cBackupSpecNpc block;
    // Takes the live state back into a block. The unknown place keeps its hash, but dog id 5 was
    // not resolved, so it is saved as 0, meaning no dog.
    block.capture();
    EXPECT_EQ(block.mPeoples[0].mWorkType, 0);
    EXPECT_EQ(block.mPeoples[0].mWC_LandmarkHash, 1234u);
    EXPECT_EQ(block.mPeoples[0].mWC_DogId, 0);
    EXPECT_EQ(block.mPeoples[1].mWC_DogId, 2);
    EXPECT_EQ(block.mPeoples[2].mWorkType, 255);
}

}  // namespace
}  // namespace yoha::test
