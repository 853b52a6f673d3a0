/*
 * Exercises the ways items are gathered: committing a finished trip, timed mining at a stage,
 * rolling a place's yields, and a villager's gathering work. The fixture writes tables and resets
 * state before each test, which then adds its own places to the stage manager. Places hold lists
 * of items with chances; rolls turn them into records, and these wait in the database until a
 * commit or receive moves them to the inventory. Chances of 1000 make most expectations exact,
 * while the reduced chances are checked by bounds or a tolerance over many rolls.
 */
#include <gtest/gtest.h>

#include "DatabaseBackupTestSupport.h"
#include "flow/cCollectPlaceData.h"
#include "items/cMaterialDatabase.h"
#include "state/cSpecEvent.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

// The inventory fixture with the gathering sound, the oil seasoning and collecting places
// added to the stage manager.
class GatheringTest : public DatabaseBackupFixture {
protected:
    void SetUp() override {
        DatabaseBackupFixture::SetUp();
        // The hook is copied before it is replaced, since the new lambda calls the old one;
        // calling mMoreRows from inside it would recurse without end.
        auto more = mMoreRows;
        mMoreRows = [more](uint8_t category, tools::cCsvTableWriter& table) {
            more(category, table);
            if (category == 1) table.addRow(named("Seasoning_Syokubutsuyu", {{"Life", "0"}}));
        };
        // The tables are written only once the extra row is hooked in, and the state is made fresh
        // after that; the Stone entry changed below is looked up last.
        writeTables();
        freshState();
        startAudio(cSpecDb::kCollectSound);
        // The assignment replaces all of Stone's flags instead of adding one, so Stone counts as a
        // mineral while Wood and Bone keep their table flags.
        const_cast<cMaterialDatabase*>(entry<cMaterialDatabase>(0, "Stone"))->mFlags =
            cMaterialDatabase::FLAG_MINE;
        mSpec->getEvent()->mDispatchHook = [this](const iRTTicketMessage& message) {
            // The kind is checked before the cast because the hook sees messages of other kinds
            // too; those are left out of mTickets.
            if (message.getKind() != iRTTicketMessage::KIND_BG_GIMMICK) return;
            const auto& gimmick = static_cast<const cRTTicketBgGimmick::cMessage&>(message);
            mTickets.push_back("gimmick " + std::to_string(gimmick.mType) + " " +
                               std::to_string(gimmick.mAmount));
        };
    }

    cCollectPlaceData& addPlace(const std::string& name, std::vector<cCollectPlaceData::ITEM_T> items,
                                uint8_t mode = 0) {
        auto place = std::make_unique<cCollectPlaceData>();
        place->mName = name;
        place->mHash = Vx::hashString(name);
        // Only the given mode's list is filled, so a roll in another mode finds nothing.
        place->mItems[mode] = std::move(items);
        // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
        // object where it is, so callers can still adjust the place's values afterwards.
        cCollectPlaceData& stored = *place;
        mBg->addCollectPlace(std::move(place));
        return stored;
    }
    static cCollectPlaceData::ITEM_T item(uint8_t category, const char* code, uint16_t chance) {
        // The chance is in thousandths: 1000 is certain before any collector factor, 125 is 12.5
        // %.
        return {category, static_cast<int32_t>(Vx::hashString(code)), chance};
    }
    // Writes each record as category:code x count in list order, with 1 for Wood, 2 for Stone and
    // 0 for anything else. Seven Wood of category 0 read "0:1x7".
    static std::string results(const std::vector<cItemData>& records) {
        std::string text;
        for (const cItemData& record : records) {
            text += (text.empty() ? "" : " ") + std::to_string(record.mCategory) + ":" +
                    std::to_string(record.mCode == Vx::hashString("Wood")    ? 1
                                   : record.mCode == Vx::hashString("Stone") ? 2
                                                                             : 0) +
                    "x" + std::to_string(record.mCount);
        }
        return text;
    }
};

TEST_F(GatheringTest, CommitAddsTheRecordsAndEndsTheTrip) {
    db().mCollectingDay = 12;
    db().mCollectingMember = 0x12;
    add(0, "Wood", 2, cSpecDb::ADD_NO_SORT);
    add(0, "Bone", 1, cSpecDb::ADD_NO_SORT);
    // An empty list only ends the trip: the inventory stays as it was.
    db().commitCollectingItems();
    EXPECT_EQ(db().mCollectingDay, -1);
    EXPECT_EQ(db().mCollectingMember, 0);
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:2", "Bone:1"}));

    db().mCollectingDay = 12;
    db().mCollectingMember = 0x01;
    // Covers three cases at once: Stone is new and goes to the end, Missing has no table entry and
    // is dropped, and Wood joins its stack, 2 + 4 = 6.
    db().mCollectingItems = {
        {0, Vx::hashString("Stone"), 3}, {1, Vx::hashString("Missing"), 1}, {0, Vx::hashString("Wood"), 4}};
    // Cleared so that the check below sees only lines made by the commit, not by the earlier adds.
    mWorld.mGetItems.clear();
    db().commitCollectingItems();
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:6", "Bone:1", "Stone:3"}));
    EXPECT_TRUE(db().mCollectingItems.empty());
    EXPECT_EQ(db().mCollectingDay, -1);
    EXPECT_EQ(db().mCollectingMember, 0);
    EXPECT_TRUE(mWorld.mGetItems.empty()) << "no got-item lines";
}

TEST_F(GatheringTest, MiningRollsRevealsAndReceives) {
    setStage("Cove");
    cCollectPlaceData& cove = addPlace("Cove", {item(0, "Wood", 1000), item(0, "Stone", 1000)});
    cove.mValue2 = 1;
    db().TimepassMining_MakeCollecting();
    EXPECT_EQ(results(db().mTimepassMiningResults), "0:1x1 0:2x1");
    EXPECT_EQ(mSpec->getPlayData()->mCollecting, std::vector<uint32_t>{Vx::hashString("Cove")});

    // Two units: the first shows at 1/3, the second at 2/3; a repeat shows nothing more.
    const Vx::Vec3 at(10.0f, 0.0f, 0.0f);
    const struct {
        // Sounds are a running total, not a count per step. The step at exactly 1/3 already
        // reveals, so the threshold is inclusive.
        float progress;
        size_t sounds;
    } steps[] = {{0.3f, 0}, {1.0f / 3.0f, 1}, {1.0f / 3.0f, 1}, {0.6f, 1}, {2.0f / 3.0f, 2}, {1.0f, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.progress);
        db().TimepassMining_Reveal(step.progress, at);
        EXPECT_EQ(played().size(), step.sounds);
        passFrames();
    }
    EXPECT_FLOAT_EQ(db().mTimepassMiningProgress, cSpecDb::kRevealLimit);

    // A progress that is no number counts as 0: the first unit shows again.
    db().mTimepassMiningProgress = std::nanf("");
    // From 0 to 0.5 only the 1/3 mark is crossed, so one sound joins the two already played.
    db().TimepassMining_Reveal(0.5f, at);
    EXPECT_EQ(played().size(), 3u);

    // Receive: the items, the stage's time first, the gimmick message.
    for (int i = 0; i < 4; ++i)
        db().mTimeMining[static_cast<size_t>(i)] = {static_cast<uint32_t>(100 + i), static_cast<float>(i)};
    setToday(20);
    db().TimepassMining_Receive();
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:1", "Stone:1"}));
    EXPECT_TRUE(db().mTimepassMiningResults.empty());
    EXPECT_EQ(db().mTimeMining[0].mBgHash, Vx::hashString("Cove"));
    // The time is in hours: day 20 at 12 o'clock gives 20 * 24 + 12 = 492.
    EXPECT_FLOAT_EQ(db().mTimeMining[0].mTime, 20.0f * 24.0f + 12.0f);
    // The list has four places. Cove goes in front and 100, 101 and 102 each move down one, which
    // pushes out 103.
    EXPECT_EQ(db().mTimeMining[1].mBgHash, 100u);
    EXPECT_EQ(db().mTimeMining[3].mBgHash, 102u) << "the oldest time is dropped";
    EXPECT_EQ(mTickets, std::vector<std::string>{"gimmick 0 1"});

    // Again at a listed stage: only its time changes.
    setToday(21);
    db().TimepassMining_Receive();
    EXPECT_EQ(db().mTimeMining[0].mBgHash, Vx::hashString("Cove"));
    EXPECT_FLOAT_EQ(db().mTimeMining[0].mTime, 21.0f * 24.0f + 12.0f);
    EXPECT_EQ(db().mTimeMining[1].mBgHash, 100u);

    // A stage without collect data keeps the results.
    db().mTimepassMiningResults = {{0, Vx::hashString("Wood"), 2}};
    setStage("Hill");
    mark();
    db().TimepassMining_MakeCollecting();
    EXPECT_EQ(countSinceMark("cSpecDb::TimepassMining_MakeCollecting: CollectData not found (Hill)"), 1u)
        << logSinceMark();
    EXPECT_EQ(results(db().mTimepassMiningResults), "0:1x2");
}

TEST_F(GatheringTest, CollectRollsEachYieldWithTheCollectorsFactors) {
    // Two hits of one item make one record of count 2.
    cCollectPlaceData& twice = addPlace("Twice", {item(0, "Wood", 1000), item(0, "Wood", 1000)}, 2);
    std::vector<cItemData> got;
    twice.collect(got, 2, 0);
    EXPECT_EQ(results(got), "0:1x2");
    got.clear();
    twice.collect(got, 1, 0);
    EXPECT_TRUE(got.empty()) << "another mode's list is empty";

    // Collector 2 raises minerals by 1.3 and lowers the rest to 0.7: a mineral of 77 % is
    // always found, a food of 100 % not always; collector 1 the other way round.
    cCollectPlaceData& mixed = addPlace("Mixed", {item(0, "Stone", 770), item(1, "Meat_Boar", 1000)});
    for (uint8_t collector : {uint8_t{2}, uint8_t{1}}) {
        SCOPED_TRACE(int(collector));
        int stones = 0;
        int meats = 0;
        constexpr int kTrips = 60;
        for (int trip = 0; trip < kTrips; ++trip) {
            // Emptied before each trip so that a count is not added to the totals twice.
            got.clear();
            mixed.collect(got, 0, collector);
            for (const cItemData& record : got) (record.mCategory == 0 ? stones : meats) += record.mCount;
        }
        EXPECT_EQ(collector == 2 ? stones : meats, kTrips);
        // All 60 trips hitting at 70 %, or none at all, is so unlikely that these bounds hold in
        // practice despite the random draws.
        EXPECT_LT(collector == 2 ? meats : stones, kTrips);
        EXPECT_GT(collector == 2 ? meats : stones, 0);
    }

    // A chance of 125 (12.5 %) hits about one draw in eight.
    cCollectPlaceData& rare = addPlace("Rare", {item(0, "Bone", 125)});
    int hits = 0;
    constexpr int kRounds = 4000;
    for (int i = 0; i < kRounds; ++i) {
        got.clear();
        rare.collect(got, 0, 0);
        hits += got.empty() ? 0 : 1;
    }
    // About 500 hits are expected; the tolerance accepts roughly 420 to 580, nearly four standard
    // deviations each way.
    EXPECT_NEAR(static_cast<double>(hits) / kRounds, 0.125, 0.02);

    // The oil is found only while the oil ball is owned.
    cCollectPlaceData& oil = addPlace("Oil", {item(1, "Seasoning_Syokubutsuyu", 1000)});
    got.clear();
    oil.collect(got, 0, 0);
    EXPECT_TRUE(got.empty());
    add(6, "Aburadama", 1);
    oil.collect(got, 0, 0);
    EXPECT_EQ(got.size(), 1u);
    // The single entry is the oil ball itself.
    EXPECT_EQ(db().getItemSize(), 1u) << "collect adds nothing to the inventory";
}

TEST_F(GatheringTest, VillagersWorkGathersBySectionsAndReports) {
    // One section lasts 60 minutes, and the certain chance gives one Wood for each section.
    addPlace("Field", {item(0, "Wood", 1000)}).mValue1 = 60;
    cSpecNpc& npc = *mSpec->getNpc();
    // Spring: the place's mode 0 list.
    const auto at = [&](float hour) { mSpec->getDate()->mDate.set(0, 0, 1, hour); };
    // The clock is set before the work is created, as the section counts below run from 9:00.
    at(9.0f);
    db().mCollectingDay = 4;
    // Each villager's index is its bit: 0x06 stands for villagers 1 and 2.
    db().mCollectingMember = 0x06;
    cSpecNpcPeople& worker = npc.mPeoples[1];
    worker.mpWork = std::make_unique<cNpcWorkCollect>(1, Vx::hashString("Field"), "Field");
    EXPECT_TRUE(worker.isFree()) << "gathering leaves a villager free";
    auto& work = static_cast<cNpcWorkCollect&>(*worker.mpWork);

    at(16.0f);
    npc.update();
    // From 9:00 to 16:00 is 420 minutes, so 420 / 60 = 7 sections. At 16:30 the half section is
    // not counted, but the work turns to reporting.
    EXPECT_EQ(work.mUpdateSection, 7);
    EXPECT_EQ(results(db().mCollectingItems), "0:1x7");
    EXPECT_EQ(work.mGetCount, 1) << "one record was added";
    EXPECT_EQ(work.mState, iNpcWork::STATE_ACTIVE);
    at(16.5f);
    npc.update();
    EXPECT_EQ(work.mState, iNpcWork::STATE_REPORT);
    EXPECT_EQ(work.mUpdateSection, 7);

    // A long trip stops at 960 minutes' worth; finishing with items keeps the member bit.
    work.mState = iNpcWork::STATE_ACTIVE;
    mSpec->getDate()->mDate.set(0, 0, 2, 10.0f);
    npc.update();
    // 25 hours have passed, which would be 25 sections; the cap allows 960 / 60 = 16.
    EXPECT_EQ(work.mUpdateSection, 16);
    EXPECT_EQ(work.mState, iNpcWork::STATE_REPORT) << "a new day";
    // This destroys the work, so the reference taken from mpWork must not be used from here on.
    worker.endWork();
    EXPECT_EQ(worker.mpWork, nullptr);
    EXPECT_EQ(db().mCollectingMember, 0x06);

    // Works that gathered nothing clear their bits; the last one ends the collecting day.
    const auto idle = [&](uint8_t villager) {
        // No place has the hash 1234, so the update logs the miss and the work ends without items.
        npc.mPeoples[villager].mpWork = std::make_unique<cNpcWorkCollect>(villager, 1234, "Nowhere");
        mark();
        npc.update();
        EXPECT_EQ(countSinceMark("cNpcWorkCollect::update: CollectData not found (Nowhere)"), 1u);
        npc.mPeoples[villager].endWork();
    };
    idle(2);
    EXPECT_EQ(db().mCollectingMember, 0x02);
    EXPECT_EQ(db().mCollectingDay, 4);
    // Villager 1 kept its bit after the successful trip; this empty one clears it, and with no
    // bits left the day goes back to -1.
    idle(1);
    EXPECT_EQ(db().mCollectingMember, 0);
    EXPECT_EQ(db().mCollectingDay, -1);
}

}  // namespace
}  // namespace yoha::test
