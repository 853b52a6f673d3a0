// Natural resources with their zones, mining records and enemy generator breaks.
#include "state/cNaturalResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "file/cResourceCsvNaturalResource.h"
#include "game/file/GameTableSupport.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::SpecFixture;

// Field, Pond, Odd and Bare load from this text. The entry with an empty name, the one without a
// name, Flat, whose Areas is a string, and the bare number 3 do not. Odd is kept although one of
// its areas is dropped and another has a mode that is not known.
constexpr const char* kZones = R"({"Zones":[
    {"Name":"Field","mBgName":"Home","Areas":[{"Mode":"Rect","mCenter":"10,5,20","mAngle":"90","mSize":"1,100"}]},
    {"Name":"Pond","mBgName":"Home","Areas":[{"Mode":"Circle","mCenter":"-4,0,8","mSize":"3,0"}]},
    {"Name":"Odd","Areas":[{"Mode":"Square","mCenter":"1,2,3"},7,{"mSize":"2,2"}]},
    {"Name":"","Areas":[]},
    {"mBgName":"Home"},
    {"Name":"Flat","Areas":"none"},
    {"Name":"Bare"},
    3
]})";

// Supplies the zone file and the flag table. Tests that need only zones call setupStaticData
// themselves; those that need rows or game state go through setupWith.
class cNaturalResourceTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvNaturalResource());
        writeData("Param/Game/NaturalResourceZone.json", kZones);
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "499_Sub_Diveriv_Kachikugoya,bool,0,1,-",
                            "699_Repair_Kachiku,bool,0,1,-", "Home_Level,s32,0,0,-"}));
    }
    void TearDown() override {
        // Zones are held statically by the class and would otherwise reach the next test.
        cNaturalResource::clearStaticData();
        SpecFixture::TearDown();
    }

    // Sets the table up, then the game state (whose set-up spawns the first resources).
    void setupWith(const std::vector<std::vector<std::string>>& rows) {
        // The table has to be resident before setupStaticData reads it, and both steps must
        // precede setup, which already spawns from the rows.
        resident("Param/Game/NaturalResource.csvnr",
                 csvTable({"Name", "Season", "Zone", "Spawn", "Max", "Item", "Icon"}, rows));
        cNaturalResource::setupStaticData();
        makeSpec().setup();
        mEvent = mSpec->getEvent();
    }

    // Tallies resources by row name. Each listed resource must have a row, since mpRow is followed
    // without a test. A row without resources has no entry, and reading it with [] on the returned
    // map gives 0.
    std::map<std::string, int> countsByRow() const {
        std::map<std::string, int> counts;
        for (const auto& resource : mEvent->getNaturalResources()) ++counts[resource->mpRow->mName];
        return counts;
    }

    // Null until setupWith has run; it is borrowed from mSpec, not owned.
    cSpecEvent* mEvent = nullptr;
};

TEST_F(cNaturalResourceTest, ZonesLoadAndBadOnesAreSkipped) {
    mark();
    cNaturalResource::setupStaticData();
    EXPECT_EQ(cNaturalResource::getZoneCount(), 4u);  // Field, Pond, Odd, Bare
    const cNaturalResource::_ZONE_DATA_T* field = cNaturalResource::findZone(Vx::hashString("Field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mBgName, "Home");
    EXPECT_EQ(field->mBgNameHash, Vx::hashString("Home"));
    ASSERT_EQ(field->mAreas.size(), 1u);
    EXPECT_EQ(field->mAreas[0].mMode, cNaturalResource::MODE_RECT);
    EXPECT_FLOAT_EQ(field->mAreas[0].mAngle, 90.0f * 0.017453292f);
    EXPECT_EQ(field->mAreas[0].mSize.y, 100.0f);
    EXPECT_EQ(cNaturalResource::findZone(Vx::hashString("Pond"))->mAreas[0].mMode,
              cNaturalResource::MODE_CIRCLE);

    const cNaturalResource::_ZONE_DATA_T* odd = cNaturalResource::findZone(Vx::hashString("Odd"));
    ASSERT_EQ(odd->mAreas.size(), 2u) << "the area that is not an object is skipped";
    EXPECT_EQ(odd->mAreas[0].mMode, cNaturalResource::MODE_RECT) << "a bad mode reads as a rectangle";
    EXPECT_EQ(odd->mAreas[1].mSize.x, 2.0f);
    EXPECT_EQ(cNaturalResource::findZone(Vx::hashString("Flat")), nullptr);

    const std::string log = logSinceMark();
    for (const char* line :
         {"cNaturalResource::_ZONE_DATA_T: Mode error (Square)",
          "cNaturalResource::setupStaticData: Unknown Name", "an area of Odd is not an object",
          "Areas is not an array (Flat)", "a zone is not an object",
          "Resource Not Found Param/Game/NaturalResource.csvnr"}) {
        EXPECT_TRUE(contains(log, line)) << line;
    }

    // A file of the wrong shape loads nothing and ends nothing.
    cNaturalResource::clearStaticData();
    writeData("Param/Game/NaturalResourceZone.json", R"(["Zones"])");
    cNaturalResource::setupStaticData();
    EXPECT_EQ(cNaturalResource::getZoneCount(), 0u);
}

TEST_F(cNaturalResourceTest, PointsLieInTheirAreas) {
    cNaturalResource::setupStaticData();
    const cNaturalResource::_ZONE_DATA_T* field = cNaturalResource::findZone(Vx::hashString("Field"));
    const cNaturalResource::_ZONE_DATA_T* pond = cNaturalResource::findZone(Vx::hashString("Pond"));
    cNaturalResource::_ZONE_DATA_T flat = *field;
    flat.mAreas[0].mAngle = 0.0f;

    // Half extents in world x and z: at 90 degrees size.y runs along x and size.x along z.
    struct Case {
        const char* what;
        const cNaturalResource::_ZONE_DATA_T* zone;
        float halfX;
        float halfZ;
    };
    // Field has its centre at 10, 5, 20 and the size 1,100. At 90 degrees x may lie from -90 to
    // 110 and z from 19 to 21; at 0 degrees x from 9 to 11 and z from -80 to 120.
    for (const Case& c : {Case{"90 degrees", field, 100.0f, 1.0f}, Case{"0 degrees", &flat, 1.0f, 100.0f}}) {
        float spreadX = 0.0f;
        float spreadZ = 0.0f;
        // Positions are drawn at random. The upper bounds must hold for each draw, whereas the
        // check for more than 50 needs many draws to be practically certain.
        for (int i = 0; i < 300; ++i) {
            const cNaturalResource resource(nullptr, c.zone);
            EXPECT_EQ(resource.mPosition.y, 5.0f);
            spreadX = std::max(spreadX, std::fabs(resource.mPosition.x - 10.0f));
            spreadZ = std::max(spreadZ, std::fabs(resource.mPosition.z - 20.0f));
        }
        EXPECT_LE(spreadX, c.halfX + 1e-3f) << c.what;
        EXPECT_LE(spreadZ, c.halfZ + 1e-3f) << c.what;
        EXPECT_GT(std::max(spreadX, spreadZ), 50.0f) << c.what << ": the long side is used";
    }

    float farthest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        const cNaturalResource resource(nullptr, pond);
        // Distance from the centre -4, 0, 8. The first component of the size, 3, acts as the
        // radius.
        const float r = std::hypot(resource.mPosition.x + 4.0f, resource.mPosition.z - 8.0f);
        EXPECT_LE(r, 3.0f + 1e-4f);
        EXPECT_EQ(resource.mPosition.y, 0.0f);
        farthest = std::max(farthest, r);
    }
    EXPECT_GT(farthest, 2.0f);

    // No area: the origin. An unknown mode: no point at all.
    const cNaturalResource::_ZONE_DATA_T* bare = cNaturalResource::findZone(Vx::hashString("Bare"));
    EXPECT_EQ(cNaturalResource(nullptr, bare).mPosition.x, 0.0f);
    cNaturalResource::_ZONE_DATA_T strange = flat;
    strange.mAreas[0].mMode = 7;
    EXPECT_TRUE(std::isnan(cNaturalResource(nullptr, &strange).mPosition.z));
}

TEST_F(cNaturalResourceTest, HandlesCountOnAndSavedOnesDrawNothing) {
    // The counter holds the last handle given out, so 41 makes 42 the next one. Setting it makes
    // the test independent of resources created earlier.
    cNaturalResource::setHandleCounter(41);
    const cNaturalResource first(nullptr, nullptr);
    const cNaturalResource second(nullptr, nullptr);
    EXPECT_EQ(first.mHandle, 42u);
    EXPECT_EQ(second.mHandle, 43u);
    // Restoring a resource passes its stored handle, 7, and must not advance the counter, which
    // stays at 43.
    const cNaturalResource saved(7, nullptr, nullptr, 200, Vx::Vec3{1, 2, 3});
    EXPECT_EQ(saved.mHandle, 7u);
    EXPECT_EQ(saved.mObjectIndex, 200);
    EXPECT_EQ(cNaturalResource::getHandleCounter(), 43u);
}

TEST_F(cNaturalResourceTest, SpawningFollowsTheRows) {
    // Season has one letter per season, with a dash where the resource is absent. Zone may list
    // several names on separate lines, and Spawn is a range from least to most. Full draws 5 at a
    // time against a maximum of 3; Nozone and Lost have zones that cannot be resolved.
    setupWith({{"Herb", "SS--", "Field\nPond", "1~2", "3", "M:Herb", "-"},
               {"Never", "SSAW", "Field", "0~0", "5", "-", "-"},
               {"Full", "SSAW", "Pond", "5~5", "3", "-", "-"},
               {"Nozone", "SSAW", " ", "1~1", "2", "-", "-"},
               {"Lost", "SSAW", "Nowhere", "1~1", "1", "-", "-"}});
    EXPECT_TRUE(contains(log(), "cSpecEvent::updateNaturalResource: Zone none (Nozone)"));
    EXPECT_TRUE(contains(log(), "cSpecEvent::updateNaturalResource: Zone not found (Lost)"));
    std::map<std::string, int> counts = countsByRow();
    EXPECT_EQ(counts["Never"], 0);
    EXPECT_EQ(counts["Full"], 3);
    EXPECT_GE(counts["Herb"], 1);
    EXPECT_LE(counts["Herb"], 2);
    for (const auto& resource : mEvent->getNaturalResources()) {
        if (resource->mpRow->mName == "Full") {
            EXPECT_EQ(resource->mpZone->mName, "Pond");
        }
    }

    // Day after day the maxima hold, whatever is drawn.
    for (int day = 0; day < 5; ++day) mEvent->updateNaturalResource();
    // At one herb or more per pass, the pass inside setup and these five would reach at least 6
    // without a limit, so exactly 3 proves the cap.
    counts = countsByRow();
    EXPECT_EQ(counts["Full"], 3);
    EXPECT_EQ(counts["Herb"], 3);
    EXPECT_EQ(counts["Never"], 0);

    // Autumn: the spring-and-summer herbs leave in one pass; the others stay in their order.
    std::vector<uint32_t> fullHandles;
    for (const auto& resource : mEvent->getNaturalResources()) {
        if (resource->mpRow->mName == "Full") fullHandles.push_back(resource->mHandle);
    }
    // The arguments are year, season, day and hour. Season 2 is the third letter of the Season
    // column, a dash for Herb.
    mSpec->getDate()->mDate.set(1, 2, 0, 8.0f);
    mEvent->updateNaturalResource();
    std::vector<uint32_t> after;
    for (const auto& resource : mEvent->getNaturalResources()) after.push_back(resource->mHandle);
    EXPECT_EQ(after, fullHandles);
}

TEST_F(cNaturalResourceTest, EggsFollowTheShedAndTheDucks) {
    // The range 2~2 makes each draw exactly 2 eggs, so the number of draws can be read off the
    // count.
    setupWith({{"KamoTamago", "SSAW", "Field", "2~2", "10", "F:Egg", "-"}});
    struct Case {
        const char* what;
        bool freePlay;
        uint8_t aigamo;
        int spawned;
    };
    const Case cases[] = {
        {"shed closed", false, 0x1, 0},
        {"ducks not renewed", true, 0x3, 0},
        {"door open: one draw", true, 0x1, 2},
        {"both bits clear: two draws", true, 0x0, 4},
    };
    for (const Case& c : cases) {
        mEvent->getNaturalResources().clear();
        mEvent->setFlagByName("FreePlay", c.freePlay);
        mSpec->getNpc()->mAigamoFlag = c.aigamo;
        mEvent->updateNaturalResource();
        EXPECT_EQ(static_cast<int>(mEvent->getNaturalResources().size()), c.spawned) << c.what;
    }
    // Still capped by the maximum count.
    for (int i = 0; i < 5; ++i) mEvent->updateNaturalResource();
    // The last case left 4 eggs and its flags, so the count goes to 8 and then to 10, where a full
    // draw of 4 no longer fits.
    EXPECT_EQ(mEvent->getNaturalResources().size(), 10u);
}

TEST_F(cNaturalResourceTest, TheShedOpensWithTheStory) {
    setupWith({});
    struct Case {
        bool freePlay;
        bool sub;
        int32_t homeLevel;
        bool repaired;
        bool open;
    };
    // FreePlay opens the shed by itself. Without it the sub flag is needed, and at Home_Level 1
    // the repair flag as well; at levels 0 and 2 the sub flag is enough.
    const Case cases[] = {
        {false, false, 0, false, false}, {true, false, 1, false, true}, {false, true, 0, false, true},
        {false, true, 1, false, false},  {false, true, 1, true, true},  {false, true, 2, false, true},
    };
    for (const Case& c : cases) {
        mEvent->setFlagByName("FreePlay", c.freePlay);
        mEvent->setFlagByName("499_Sub_Diveriv_Kachikugoya", c.sub);
        mEvent->setIntByName("Home_Level", c.homeLevel);
        mEvent->setFlagByName("699_Repair_Kachiku", c.repaired);
        EXPECT_EQ(cSpecNpc::isKachikugoyaOpen(), c.open) << c.freePlay << c.sub << c.homeLevel << c.repaired;
    }
}

TEST_F(cNaturalResourceTest, MiningRecordsComeBackAfterTheirDays) {
    setupWith({});
    cSpecDb* db = mSpec->getDb();
    db->registDatabase(std::make_unique<cMaterialDatabase>("Ore", 0))->mRespawn = 3;
    cSpecDate* date = mSpec->getDate();
    // Leaves the day unset, because addMiningRecord stamps the current one.
    const auto record = [](uint8_t category, const char* item, uint8_t index) {
        cSpecEvent::MINING_RECORD_T r;
        r.mCategory = category;
        r.mItemHash = Vx::hashString(item);
        r.mStageHash = Vx::hashString("Mine");
        r.mIndex = index;
        return r;
    };
    date->mDate.set(0, 3, 1, 9.0f);  // day index 10
    mEvent->addMiningRecord(record(0, "Ore", 0));
    mEvent->addMiningRecord(record(0, "Ore", 1));
    mEvent->addMiningRecord(record(0, "Gone", 0));
    date->mDate.set(0, 3, 2, 9.0f);  // 11: the second source is mined again
    // The same category, item, stage and index refresh the existing record to day 11 instead of
    // adding a fourth.
    mEvent->addMiningRecord(record(0, "Ore", 1));
    ASSERT_EQ(mEvent->mMiningRecords.size(), 3u);
    EXPECT_EQ(mEvent->mMiningRecords[0].mDay, 10u);
    EXPECT_EQ(mEvent->mMiningRecords[1].mDay, 11u);

    // Day 12: only the record of a vanished item goes; 13: the first; 14: the refreshed one.
    const std::pair<int, size_t> days[] = {{12, 2}, {13, 1}, {14, 0}};
    for (const auto& [day, left] : days) {
        // Splits a day index into its parts, with 12 days a year and 3 a season: 13 gives year 1,
        // season 0, day 1.
        date->mDate.set(static_cast<uint16_t>(day / 12), static_cast<int8_t>(day % 12 / 3),
                        static_cast<int8_t>(day % 3), 6.0f);
        ASSERT_EQ(date->getDayIndex(), day);
        // A record goes once its day plus the respawn time is reached: 10 + 3 = 13 and 11 + 3 =
        // 14. Gone has no database entry to give a time, so it leaves at the first day change.
        mEvent->updateDayChange();
        EXPECT_EQ(mEvent->mMiningRecords.size(), left) << "day " << day;
    }
}

TEST_F(cNaturalResourceTest, GeneratorBreaksLastAYearAndFollowTheTowerRound) {
    setupWith({});
    const uint32_t tower = Vx::hashString("Amagaeshi_31_Battle");
    const uint32_t field = Vx::hashString("Field_01");
    // The round becomes the sub id for the tower stages named with 31 and 91; the one with 32 and
    // the field get 0.
    mSpec->getPlayData()->mAmagaeshi.mAmagaeshi_Round = 2;
    EXPECT_EQ(mEvent->getEnemyGeneratorSubId(tower), 2);
    EXPECT_EQ(mEvent->getEnemyGeneratorSubId(Vx::hashString("Amagaeshi_91_Battle")), 2);
    EXPECT_EQ(mEvent->getEnemyGeneratorSubId(Vx::hashString("Amagaeshi_32_Battle")), 0);
    EXPECT_EQ(mEvent->getEnemyGeneratorSubId(field), 0);

    // A break holds its stage, a number within it, a sub id and the hour of breaking. Both tower
    // entries share stage and number, so round 2 has to select the second.
    mEvent->mEnemyGeneratorBreaks = {{tower, 5, 1, 100.0f}, {tower, 5, 2, 100.0f}, {field, 5, 0, 100.0f}};
    EXPECT_EQ(mEvent->findEnemyGeneratorBreak(tower, 5), &mEvent->mEnemyGeneratorBreaks[1]);
    EXPECT_EQ(mEvent->findEnemyGeneratorBreak(field, 5), &mEvent->mEnemyGeneratorBreaks[2]);
    EXPECT_EQ(mEvent->findEnemyGeneratorBreak(field, 6), nullptr);

    // Broken at hour 100: kept at hour 387, gone at the first day change at 388 or later.
    cSpecDate* date = mSpec->getDate();
    date->mDate.set(1, 1, 1, 3.0f);  // (12 + 3 + 1) × 24 + 3 = 387
    ASSERT_EQ(date->getGameHours(), 387.0);
    mEvent->updateDayChange();
    EXPECT_EQ(mEvent->mEnemyGeneratorBreaks.size(), 3u);
    // A year of 12 days has 288 hours, so 100 + 288 = 388 is the first hour at which the breaks
    // go.
    date->mDate.set(1, 1, 1, 4.0f);
    mEvent->updateDayChange();
    EXPECT_TRUE(mEvent->mEnemyGeneratorBreaks.empty());
}

}  // namespace
