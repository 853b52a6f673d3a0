/*
 * Checks how villagers pick their schedule rows and what follows from being free or busy. A test
 * fills mSchedules first, because makeState builds the game state from them and the first rows are
 * chosen there. After that, changing an event flag that a row tests runs a new schedule update,
 * while npc().update() moves gathering works and ducks on according to the clock and flags in
 * date(). The free mask, one bit per villager, ties the parts together: rows read it and also
 * change it.
 */
#include "village/cSpecNpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VillageTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "village/cNpcWorkCollect.h"

namespace yoha::test {
namespace {

using VillagersTest = VillagersFixture;

// Yohamon goes out with Dudavi and Duvad only while both are free; Dudavi leaves when
// "V_Away" is set. The first pass still sees Dudavi free, so the passes must go on until
// the mask no longer changes.
TEST_F(VillagersTest, RowsSettleOnTheFinalFreeMaskAndFollowTheirFlags) {
    // Yohamon is villager 0, Dudavi 1 and Duvad 2. When both rows of a villager pass, the later
    // one is taken, so "Home" is what remains when the second row fails.
    mSchedules[0] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("Together", "Mori_1", "*All", "Dudavi\nDuvad")};
    mSchedules[1] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("Away", "Mori_1", "*All", "-", "-", "-", "V_Away")};
    mSchedules[2] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("Trip", "Mori_1", "*All", "-", "-", "-", "V_Trip")};
    makeState();
    EXPECT_EQ(rowOf(0), "Together");
    EXPECT_EQ(rowOf(1), "Home");
    EXPECT_EQ(rowOf(2), "Home");

    // A flag no row tests changes nothing; a tested one re-chooses.
    const uint32_t updates = npc().mScheduleUpdateCount;
    // "FreePlay" appears in no row above, so setting it must not cost an update.
    event().setFlagByName("FreePlay", true);
    EXPECT_EQ(npc().mScheduleUpdateCount, updates);
    event().setFlagByName("V_Away", true);
    // One flag change counts as one update, however many passes that update needs.
    EXPECT_EQ(npc().mScheduleUpdateCount, updates + 1);
    EXPECT_EQ(rowOf(1), "Away");
    // Pass one still sees Dudavi free and picks "Together", but "Away" then makes Dudavi busy.
    // Pass two sees the changed mask and sends Yohamon back to "Home".
    EXPECT_EQ(rowOf(0), "Home") << "Dudavi is busy in the final mask";
    EXPECT_EQ(rowOf(2), "Home");
    // Nine villagers make 0x1FF; with bit 1, Dudavi, cleared that is 0x1FD.
    EXPECT_EQ(freeMask(), 0x1FDu);
    EXPECT_GE(npc().mScheduleLastPasses, 2);

    event().setFlagByName("V_Away", false);
    // Dudavi falls back on a "Home" row that frees him, so here one update is enough, unlike for a
    // villager left without a row.
    EXPECT_EQ(rowOf(0), "Together");
    EXPECT_EQ(rowOf(1), "Home");
}

// A villager for whom no row passes keeps the freedom it had when the update began: Dud,
// busy on "Out", loses the row when "V_Other" goes, but Yohamon's row that needs Dud still
// fails in that update; the next update frees him.
TEST_F(VillagersTest, AVillagerWithoutARowKeepsItsBitForTheUpdate) {
    mSchedules[0] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("WithDud", "Home_Spring", "*All", "Dud")};
    // Villager 3 has this row only, so he is without a row whenever "V_Other" is off.
    mSchedules[3] = {scheduleRow("Out", "Mori_1", "*All", "-", "-", "-", "V_Other")};
    makeState();
    EXPECT_EQ(rowOf(0), "WithDud");
    EXPECT_EQ(rowOf(3), "-");

    event().setFlagByName("V_Other", true);
    EXPECT_EQ(rowOf(0), "Home");
    EXPECT_EQ(rowOf(3), "Out");
    event().setFlagByName("V_Other", false);
    EXPECT_EQ(rowOf(3), "-");
    // Dud himself is already free after the update; only the mask the rows were checked against
    // still had him busy.
    EXPECT_TRUE(npc().mPeoples[3].isFree());
    EXPECT_EQ(rowOf(0), "Home") << "Dud was still busy in this update's mask";
    // This update begins with Dud free, so the row that needs him passes without any flag being
    // changed.
    npc().updateSchedules();
    EXPECT_EQ(rowOf(0), "WithDud");
}

// A row that needs its own villager free and makes it busy never settles: the eighth pass
// ends the update.
TEST_F(VillagersTest, UnsettledRowsStopAfterEightPasses) {
    // The "-" in the place of the flags leaves out "Idle", and that is what makes Yohamon busy on
    // "Self".
    mSchedules[0] = {scheduleRow("Home", "Home_Spring", "*All"),
                     scheduleRow("Self", "Mori_1", "*All", "Yohamon", "-")};
    makeState();
    // Pass one picks "Self" and clears his bit, pass two fails "Self" and sets the bit again, and
    // so on. The limit is even, so the update ends on "Home"; an odd limit would end on "Self".
    EXPECT_EQ(npc().mScheduleLastPasses, 8);
    EXPECT_EQ(rowOf(0), "Home") << "odd passes choose Self, even ones Home";
}

TEST_F(VillagersTest, CheckQuestMembersNamesTheWholeMaskForAQuest) {
    makeState();
    // A nonzero mNpcF makes a villager busy without any change to his row.
    npc().mPeoples[3].mNpcF = 1;  // Dud is held
    // An empty mask asks for nobody and passes although Dud is held.
    EXPECT_TRUE(npc().checkQuestMembers(0, Vx::hashString("Q")));
    EXPECT_TRUE(npc().checkQuestMembers(0x1, Vx::hashString("Q")));
    EXPECT_TRUE(mWorld.mMsgLog.empty());

    // 0x9 is bits 0 and 3, Yohamon and Dud. One busy member is enough to fail the check, with or
    // without a quest.
    EXPECT_FALSE(npc().checkQuestMembers(0x9, 0));
    EXPECT_TRUE(mWorld.mMsgLog.empty()) << "no quest, no message";

    // No quest table names the hash: the quest's name is empty.
    EXPECT_FALSE(npc().checkQuestMembers(0x9, Vx::hashString("Q")));
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    // The text opens with the empty quest name, followed by every villager of the mask: Yohamon is
    // listed although only Dud is busy.
    EXPECT_EQ(mWorld.mMsgLog[0].mText, ": ~Yohamon~~Dud~ busy");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, 0xFFFF4040u);

    // A gathering villager is free.
    npc().mPeoples[3].mNpcF = 0;
    npc().mPeoples[3].mpWork = std::make_unique<cNpcWorkCollect>(3, Vx::hashString("Field"), "Field");
    EXPECT_TRUE(npc().checkQuestMembers(0x9, Vx::hashString("Q")));
}

TEST_F(VillagersTest, SchedulePlaceByWorkRowAndStage) {
    mSchedules[1] = {scheduleRow("Home", "Home_Spring", "*All")};
    mSchedules[2] = {scheduleRow("Icon", "Mori_1", "*All", "-", "Idle\nWorldMapIcon")};
    mSchedules[3] = {scheduleRow("NoIcon", "Mori_1", "*All")};
    mSchedules[4] = {scheduleRow("Lost", "Nowhere", "*All", "-", "Idle\nWorldMapIcon")};
    // Without "Idle" this row makes its villager busy, the one difference from the "Icon" row of
    // villager 2.
    mSchedules[5] = {scheduleRow("Busy", "Mori_1", "*All", "-", "WorldMapIcon")};
    makeState();
    // Villagers 1 and 5 get the same work, so their different places come from the rows: an idle
    // row lets the work's landmark through, a busy one shows its own.
    npc().mPeoples[1].mpWork = std::make_unique<cNpcWorkCollect>(1, Vx::hashString("Field"), "Field");
    npc().mPeoples[5].mpWork = std::make_unique<cNpcWorkCollect>(5, Vx::hashString("Field"), "Field");
    const struct {
        uint8_t mVillager;
        const char* mWhat;
        const char* mPlace;  // landmark code, "-" for none
    } cases[] = {
        {0, "a home row without the icon flag", "Home"},
        {1, "gathering while idle", "Field"},
        {2, "a world-map row", "Mori"},
        {3, "another stage without the flag", "-"},
        {4, "a stage the database lacks", "-"},
        {5, "gathering, but the row is busy", "Mori"},
    };
    for (const auto& c : cases) {
        const auto* place = npc().mPeoples[c.mVillager].getSchedulePlace();
        // The place is null when there is none to show, which the table writes as "-".
        EXPECT_EQ(place ? place->mCode : "-", c.mPlace) << c.mWhat;
    }
}

TEST_F(VillagersTest, GatheringTakesTheDogAlongAndReportsBySection) {
    makeState();
    cSpecNpcPet& dog = npc().mPets[3];
    dog.mState = cSpecNpcPet::STATE_AWAY;  // as the world map sends it
    cSpecNpcPeople& worker = npc().mPeoples[2];
    date().mDate.set(1, 0, 1, 9.0f);
    worker.mpWork = std::make_unique<cNpcWorkCollect>(2, Vx::hashString("Field"), "Field", &dog);
    // This reference points into worker.mpWork, so it is used only before endWork.
    auto& work = static_cast<cNpcWorkCollect&>(*worker.mpWork);

    date().mDate.set(1, 0, 1, 16.0f);
    npc().update();
    // At 16.0 the work is still active in section 7, and at 16.5 it reports with the section
    // unchanged: the report does not wait for a new section.
    EXPECT_EQ(work.mUpdateSection, 7);
    EXPECT_EQ(work.mState, iNpcWork::STATE_ACTIVE);
    std::string text;
    work.debugPrint(text);
    EXPECT_EQ(text, "  Collect (Active) -> Field  Section:7\n");
    date().mDate.set(1, 0, 1, 16.5f);
    npc().update();
    EXPECT_EQ(work.mState, iNpcWork::STATE_REPORT);
    text.clear();
    work.debugPrint(text);
    EXPECT_EQ(text, "  Collect (Report) -> Field  Section:7\n");

    // Reaching the report does not release the dog; that takes endWork.
    EXPECT_EQ(dog.mState, cSpecNpcPet::STATE_AWAY);
    worker.endWork();
    EXPECT_EQ(dog.mState, cSpecNpcPet::STATE_PRESENT) << "the dog comes home with the work";

    // A game state deleted with a work out leaves nothing dangling.
    npc().mPeoples[4].mpWork = std::make_unique<cNpcWorkCollect>(4, 0, "", &npc().mPets[0]);
    // The work points to a pet of the same game state, and here both are destroyed together while
    // the work is still running.
    mSpec.reset();
}

// With the shed open from the second year on, a busy Diveriv leaves bit 0x2 set and the door
// reset, with no message. When he is free the ducks spawn and bit 0x2 is cleared, its earlier
// value deciding between "New ducks" and "Ducks changed". Bit 0x1 stays as it was.
TEST_F(VillagersTest, DucksAreRenewedAtANewYear) {
    const struct {
        const char* mWhat;
        uint16_t mYear;
        bool mbShedOpen;
        bool mbDiverivBusy;
        uint8_t mFlagsBefore;
        uint8_t mFlagsAfter;
        const char* mMessage;  // "" for none
        uint32_t mSpawns;
        uint32_t mDoorResets;
    } cases[] = {
        {"Diveriv on a quest", 2, true, true, 0x1, 0x3, "", 0, 1},
        {"Diveriv free, ducks missing", 2, true, false, 0x3, 0x1, "New ducks", 1, 0},
        {"Diveriv free", 2, true, false, 0x0, 0x0, "Ducks changed", 1, 0},
        {"the first year", 1, true, true, 0x0, 0x0, "", 0, 0},
        {"the shed closed", 3, false, true, 0x0, 0x0, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        makeState();
        tBgHomeOut& village = showVillage();
        event().setFlagByName("FreePlay", c.mbShedOpen);
        npc().mPeoples[4].mNpcF = c.mbDiverivBusy ? 1 : 0;
        npc().mAigamoFlag = c.mFlagsBefore;
        // mWorld belongs to the fixture and outlives makeState, so messages of the case before
        // must be removed.
        mWorld.mMsgLog.clear();
        date().mDate.set(c.mYear, 0, 0, 6.0f);
        // The test sets the flag itself, since update() reads it to learn that the year has
        // turned.
        date().mFlags |= cSpecDate::FLAG_NEW_YEAR;
        npc().update();
        EXPECT_EQ(npc().mAigamoFlag, c.mFlagsAfter);
        if (*c.mMessage) {
            ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
            EXPECT_EQ(mWorld.mMsgLog[0].mText, c.mMessage);
            EXPECT_EQ(mWorld.mMsgLog[0].mColour, 0xFF40FF40u);
        } else {
            EXPECT_TRUE(mWorld.mMsgLog.empty());
        }
        EXPECT_EQ(village.mSpawnDucksCount, c.mSpawns);
        EXPECT_EQ(village.mResetAigamoDoorCount, c.mDoorResets);
        // Only the frame of the new year renews.
        date().mFlags &= ~cSpecDate::FLAG_NEW_YEAR;
        npc().update();
        // Comparing the sum is enough: a repeated spawn or door reset would raise it.
        EXPECT_EQ(village.mSpawnDucksCount + village.mResetAigamoDoorCount, c.mSpawns + c.mDoorResets);
    }
}

// In step 5 the ducks come in only when the day/night change and the night coincide. A night that
// had already begun leaves them out, while any other step brings them in by day too.
TEST_F(VillagersTest, DucksComeInAtNightfallAndOutsideTheGrowingStep) {
    const struct {
        const char* mWhat;
        bool mbChanged;
        bool mbNight;
        uint8_t mSoilwork;
        uint8_t mWant;
    } cases[] = {
        {"growing by day", false, false, 5, 1},         {"growing, night already", false, true, 5, 1},
        {"growing, turning to day", true, false, 5, 1}, {"growing, nightfall", true, true, 5, 0},
        {"another step", false, false, 4, 0},
    };
    makeState();
    for (const auto& c : cases) {
        npc().mDucksOut.store(1);
        mSpec->getTanbo()->mCurrentSoilwork = c.mSoilwork;
        date().mSunDirection = Vx::Vec3{0.0f, c.mbNight ? -1.0f : 1.0f, 0.0f};
        // The flag is set or cleared outright, so nothing carries over from the case before.
        date().mFlags = c.mbChanged ? (date().mFlags | cSpecDate::FLAG_DAYNIGHT_CHANGED)
                                    : (date().mFlags & ~cSpecDate::FLAG_DAYNIGHT_CHANGED);
        npc().update();
        EXPECT_EQ(npc().mDucksOut.load(), c.mWant) << c.mWhat;
    }
    // Ducks that are in stay in.
    npc().mDucksOut.store(0);
    npc().update();
    EXPECT_EQ(npc().mDucksOut.load(), 0);
}

TEST_F(VillagersTest, ShedsOpenWithTheStory) {
    makeState();
    EXPECT_FALSE(cSpecNpc::isUshiOpen());
    event().setIntByName("699_Sub_Diveriv_Ushi", 1);
    EXPECT_TRUE(cSpecNpc::isUshiOpen());
    // Each condition is taken back before the next is set, which shows that any one of the three
    // opens the shed by itself.
    event().setIntByName("699_Sub_Diveriv_Ushi", 0);
    event().setFlagByName("699_Sub_Diveriv_Ushi_End", true);
    EXPECT_TRUE(cSpecNpc::isUshiOpen());
    event().setFlagByName("699_Sub_Diveriv_Ushi_End", false);
    event().setFlagByName("FreePlay", true);
    EXPECT_TRUE(cSpecNpc::isUshiOpen());
}

}  // namespace
}  // namespace yoha::test
