/*
 * Tests game saves end to end through the save manager and its thread: a live state is captured
 * and queued, written to a slot file, read back, parsed and applied to another state. Saves, slot
 * reads, deletions and the search for the newest slot finish on that thread, so the tests call
 * drain before looking at their results. restartSave stands between writing and reading where the
 * result has to come from disk, and a slot has to be read before it can be loaded or exported. Due
 * times, the system file, other versions and damaged bodies are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "GameSaveTestSupport.h"
#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanbo.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "state/cBackupSpecPlayData.h"
#include "state/cGameData.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

// Adds to the shared save fixture a way to swap the live state, so that a load can be checked
// against one that still holds its defaults.
class GameSaveTest : public GameSaveFixture {
protected:
    // A fresh game state (the old one is gone first: there is one global instance).
    sSpec& freshSpec() {
        mSpec.reset();
        return makeSpec();
    }
};

// Each row changes one field of the live state away from its default, and checks it once
// the state has been saved, read back and applied to a fresh state.
struct FIELD_T {
    const char* block;
    // The key as the file spells it, which may differ from the member: mTravelComplete is stored
    // from mTravelPoints.
    const char* key;
    std::function<void(sSpec&)> set;
    // Has to fail on a default state, or the row would prove nothing; the test asserts that before
    // calling set.
    std::function<bool(const sSpec&)> check;
};

// A field added to a block is covered by adding a row here. Some values lie beyond the signed
// 32-bit limit of 2147483647, such as 0x80000001 and 4000000000, and 65535 is the largest 16-bit
// number. Floats are compared with ==, so the saved text of 0.35f has to carry enough digits to
// give back the same float.
const std::vector<FIELD_T>& fieldTable() {
    static const std::vector<FIELD_T> table = {
        {"SpecDate", "mYear", [](sSpec& s) { s.getDate()->mDate.mYear = 3; },
         [](const sSpec& s) { return s.getDate()->mDate.mYear == 3; }},
        {"SpecDate", "mMonth", [](sSpec& s) { s.getDate()->mDate.mMonth = 2; },
         [](const sSpec& s) { return s.getDate()->mDate.mMonth == 2; }},
        {"SpecDate", "mDay", [](sSpec& s) { s.getDate()->mDate.mDay = 1; },
         [](const sSpec& s) { return s.getDate()->mDate.mDay == 1; }},
        {"SpecDate", "mTime", [](sSpec& s) { s.getDate()->mDate.mTime = 13.25f; },
         [](const sSpec& s) { return s.getDate()->mDate.mTime == 13.25f; }},
        {"SpecDate", "mLimitTime", [](sSpec& s) { s.getDate()->mLimitTime = 1234.5f; },
         [](const sSpec& s) { return s.getDate()->mLimitTime == 1234.5f; }},
        {"SpecDate", "mPrayTotalDay", [](sSpec& s) { s.getDate()->mPrayTotalDay = 77; },
         [](const sSpec& s) { return s.getDate()->mPrayTotalDay == 77; }},
        {"SpecDate", "Percents1",
         [](sSpec& s) {
             // The row is named after Percents1 but also changes the report's year, so both are
             // proved together.
             s.getDate()->mWeatherReport.mYear = 4;
             s.getDate()->mWeatherReport.mPercents[1] = {0.35f, 0.1f};
         },
         [](const sSpec& s) {
             const WEATHER_REPORT_T& report = s.getDate()->mWeatherReport;
             return report.mYear == 4 && report.mPercents[1].mRain == 0.35f && report.mPercents[1].mCloud == 0.1f;
         }},
        {"SpecFood", "EatCookings", [](sSpec& s) { s.getFood()->mEatCookings = {0x80000001u}; },
         [](const sSpec& s) { return s.getFood()->mEatCookings.count(0x80000001u) == 1; }},
        {"SpecFood", "mHungry", [](sSpec& s) { s.getFood()->mHungry = 0.125f; },
         [](const sSpec& s) { return s.getFood()->mHungry == 0.125f; }},
        {"SpecFood", "mLastDinnerHour", [](sSpec& s) { s.getFood()->mLastDinnerHour = 19.5f; },
         [](const sSpec& s) { return s.getFood()->mLastDinnerHour == 19.5f; }},
        {"SpecCharacter", "Flag", [](sSpec& s) { s.getCharacter()->mFlags = 5; },
         [](const sSpec& s) { return s.getCharacter()->mFlags == 5; }},
        {"SpecCharacter", "Parameters", [](sSpec& s) { s.getCharacter()->mParameters = {20, 21, 22, 23, 24}; },
         [](const sSpec& s) { return s.getCharacter()->mParameters[4] == 24; }},
        {"SpecCharacter", "PassiveEnchants",
         [](sSpec& s) {
             PASSIVE_ENCHANT_T passive;
             passive.mCode = 9;
             passive.mEnchant.mPower = 4;
             s.getCharacter()->mPassiveEnchants = {passive};
         },
         [](const sSpec& s) {
             const auto& list = s.getCharacter()->mPassiveEnchants;
             return list.size() == 1 && list[0].mCode == 9 && list[0].mEnchant.mPower == 4;
         }},
        {"SpecEvent", "mEngawaDemoTableCount", [](sSpec& s) { s.getEvent()->setupEngawaDemoTable(4, 3, 17); },
         [](const sSpec& s) {
             // Size and cursor have to come back as 4 and 3, so the deck goes on from where it
             // stood.
             const auto& deck = s.getEvent()->mEngawaDemoDeck;
             return deck.getSize() == 4 && deck.getCursor() == 3;
         }},
        {"SpecEvent", "mTravelComplete", [](sSpec& s) { s.getEvent()->mTravelPoints = 65535; },
         [](const sSpec& s) { return s.getEvent()->mTravelPoints == 65535; }},
        {"SpecEvent", "mDaily_LastBegin", [](sSpec& s) { s.getEvent()->mDailyBegin = 96.5f; },
         [](const sSpec& s) { return s.getEvent()->mDailyBegin == 96.5f; }},
        {"SpecEvent", "EnemyGeneratorBreaks",
         [](sSpec& s) { s.getEvent()->mEnemyGeneratorBreaks = {{Vx::hashString("Cove"), 4, 1, 50.25f}}; },
         [](const sSpec& s) {
             const auto& list = s.getEvent()->mEnemyGeneratorBreaks;
             return list.size() == 1 && list[0].mObjectId == 4 && list[0].mTime == 50.25f;
         }},
        {"SpecEvent", "Minings", [](sSpec& s) { s.getEvent()->mMiningRecords = {{7, 0, 11, 12, 2}}; },
         [](const sSpec& s) {
             const auto& list = s.getEvent()->mMiningRecords;
             return list.size() == 1 && list[0].mDay == 7 && list[0].mIndex == 2;
         }},
        {"SpecTanbo", "mIneLevel", [](sSpec& s) { s.getTanbo()->mIneLevel = 2.75f; },
         [](const sSpec& s) { return s.getTanbo()->mIneLevel == 2.75f; }},
        {"SpecTanbo", "mHarvestCount", [](sSpec& s) { s.getTanbo()->mHarvestCount = 12; },
         [](const sSpec& s) { return s.getTanbo()->mHarvestCount == 12; }},
        {"SpecTanbo", "mNaeSourceCount", [](sSpec& s) { s.getTanbo()->mNaeSourceCount = 0; },
         [](const sSpec& s) { return s.getTanbo()->mNaeSourceCount == 0; }},
        {"SpecPlayData", "mBattleDiffic", [](sSpec& s) { s.getPlayData()->mBattleDiffic = 2; },
         [](const sSpec& s) { return s.getPlayData()->mBattleDiffic == 2; }},
        {"SpecPlayData", "mPlayTimeSec", [](sSpec& s) { s.getPlayData()->mPlayTimeSec = 4000000000u; },
         [](const sSpec& s) { return s.getPlayData()->mPlayTimeSec == 4000000000u; }},
        {"SpecPlayData", "mTradeMoney", [](sSpec& s) { s.getPlayData()->mTradeMoney = 123456; },
         [](const sSpec& s) { return s.getPlayData()->mTradeMoney == 123456; }},
        {"SpecPlayData", "mPray", [](sSpec& s) { s.getPlayData()->mPray = 0x81; },
         [](const sSpec& s) { return s.getPlayData()->mPray == 0x81; }},
        {"SpecPlayData", "mAmagaeshi_ReachFloor", 
         [](sSpec& s) {
             // The round is set before the floor because the expected reach floor combines both: 1
             // × 100 + 37 = 137.
             s.getPlayData()->mAmagaeshi.mAmagaeshi_Round = 1;
             s.getPlayData()->mAmagaeshi.setFloor(37);
         },
         [](const sSpec& s) {
             const cPD_Amagaeshi& tower = s.getPlayData()->mAmagaeshi;
             return tower.mAmagaeshi_Floor == 37 && tower.mAmagaeshi_Round == 1 && tower.mAmagaeshi_ReachFloor == 137;
         }},
        {"SpecPlayData", "Amagaeshi_LastClearTimes",
         [](sSpec& s) { s.getPlayData()->mAmagaeshi.mAmagaeshi_LastClearTimes[2] = 96.5f; },
         [](const sSpec& s) { return s.getPlayData()->mAmagaeshi.mAmagaeshi_LastClearTimes[2] == 96.5f; }},
        {"SpecPlayData", "mHanasaka_RewardWave",
         [](sSpec& s) {
             // Three values share this row. mCollecting is compared as a vector, so its order 9, 4
             // has to survive as well.
             s.getPlayData()->mHanasaka.mHanasaka_RewardWave = 25;
             s.getPlayData()->mHanasaka.mHanasaka_HighScore = 31337;
             s.getPlayData()->mCollecting = {9, 4};
         },
         [](const sSpec& s) {
             return s.getPlayData()->mHanasaka.mHanasaka_RewardWave == 25 &&
                    s.getPlayData()->mHanasaka.mHanasaka_HighScore == 31337 &&
                    s.getPlayData()->mCollecting == std::vector<uint32_t>{9, 4};
         }},
        {"SpecNpc", "mAigamoFlag", [](sSpec& s) { s.getNpc()->mAigamoFlag = 3; },
         [](const sSpec& s) { return s.getNpc()->mAigamoFlag == 3; }},
    };
    return table;
}

// Sets the whole table on one state, saves it, and checks twice: first the text of the parsed
// slot, then a fresh state after loading. A failure in the first check points at the file, one in
// the second alone at applying it.
TEST_F(GameSaveTest, GameStateComesBackBlockByBlock) {
    sSpec& spec = makeSpec();
    for (const FIELD_T& field : fieldTable()) {
        // Earlier rows are already set at this point, so this also catches a row whose check is
        // satisfied by another row's change.
        ASSERT_FALSE(field.check(spec)) << field.block << "." << field.key << " starts changed";
        field.set(spec);
    }
    mSave->saveGame(1, false, 0.0f);
    drain();
    ASSERT_TRUE(saveExists("game01"));
    EXPECT_EQ(mSave->getWriteInfo(1)->mStatus, Vx::sSave::STATUS_SUCCESS);
    EXPECT_EQ(mSave->getLastSlot(), 1);

    // The manager that wrote the slot is replaced, so the data below has to come from the file.
    restartSave();
    mSave->readGameSlots({1}, true);
    drain();
    cGameData* data = mSave->getGameData(1);
    ASSERT_NE(data, nullptr);
    const std::string body = data->toJson();
    for (const FIELD_T& field : fieldTable()) {
        // The key is searched from its block onwards and has to lie before the block's closing
        // line. A name that is not found gives npos, the largest size_t, so the less-than fails
        // for it too.
        const size_t block = body.find(std::string("\"") + field.block + "\":[{");
        const size_t key = body.find(std::string("\"") + field.key + "\"", block);
        // The block ends at its own closing line; nested objects close deeper.
        EXPECT_TRUE(block != std::string::npos && key < body.find("\n\t}]", block))
            << field.block << "." << field.key << " not in its block";
    }

    sSpec& fresh = freshSpec();
    // Applies the parsed slot to the one live state, which is the fresh one now that freshSpec has
    // replaced the old.
    EXPECT_TRUE(mSave->loadGame(1));
    EXPECT_EQ(mSave->getLastSlot(), 1);
    for (const FIELD_T& field : fieldTable()) {
        EXPECT_TRUE(field.check(fresh)) << field.block << "." << field.key;
    }
    // Slot 2 was not read, so there is nothing to apply.
    EXPECT_FALSE(mSave->loadGame(2));
}

// The entries, items and skills the database block would restore, with fixed handles: a
// weapon with one enchant slot, a hat, and two attack skills.
void stockInventory(sSpec& spec) {
    cSpecDb& db = *spec.getDb();
    // Level values are picked by index: the index 1 in the sword's slot below selects 20 out of
    // 10, 20, 30.
    auto enchant = std::make_unique<cEnchantDatabase>("HpBoostImd", 0);
    enchant->setLevelValues({10, 20, 30});
    db.registDatabase(std::move(enchant));
    auto boost = std::make_unique<cEnchantDatabase>("StrengthBoost", 0);
    boost->setLevelValues({25});
    db.registDatabase(std::move(boost));
    auto sword = std::make_unique<cWeaponDatabase>("Sword_1H", 0);
    sword->mAttack = 40;
    sword->mParameters[0] = 5;
    // The slot's definition: a restored weapon takes its kind and level from it.
    sword->mSlots[0].mKind = Vx::hashString("HpBoostImd");
    sword->mSlots[0].mLevels.resize(1);
    sword->mSlots[0].mLevels[0].mValueIndex = 1;
    sword->mFixedSlotCount = 1;
    // The raw pointer serves to fill in the slot; ownership passes on at insertItem. Handle 11,
    // like 12 for the hat, is the same on every call, so equipment saved from one state can be
    // found in another.
    auto* weapon = new cWeapon(db.registDatabase(std::move(sword)), 11);
    weapon->mSlots[0].mKind = Vx::hashString("HpBoostImd");
    weapon->mSlots[0].mLevel = 0;
    weapon->mSlots[0].mLevels.resize(1);
    weapon->mSlots[0].mLevels[0].mValueIndex = 1;
    db.insertItem(std::unique_ptr<cDbItem>(weapon));
    auto hat = std::make_unique<cArmorDatabase>("Hat", 0);
    hat->mParameters[1] = 4;
    db.insertItem(std::make_unique<cArmor>(db.registDatabase(std::move(hat)), 12));
    for (const char* name : {"Spin", "Dash"}) {
        // Both entries get the number 7, which the test later hands to findSkill together with the
        // hashed name.
        db.mSkills.push_back(std::make_unique<cSkillAttack>(db.registDatabase(makeDatabaseEntry(7, name, 0)), 0));
    }
}

// Derived values are worked out before saving and again after loading, so a lost item, enchant or
// parameter shows up as a different number.
TEST_F(GameSaveTest, EquipmentSkillsAndPassiveEnchantsComeBackWithTheSameValues) {
    sSpec& spec = makeSpec();
    stockInventory(spec);
    cSpecCharacter& heroine = *spec.getCharacter();
    heroine.equipItem(0, spec.getDb()->findItemByHandle(11), false);
    heroine.equipItem(3, spec.getDb()->findItemByHandle(12), false);
    heroine.setSkillSlot(1, static_cast<cSkillAttack*>(spec.getDb()->findSkill(7, Vx::hashString("Dash"))));
    heroine.setSkillSlot(6, static_cast<cSkillAttack*>(spec.getDb()->findSkill(7, Vx::hashString("Spin"))));
    PASSIVE_ENCHANT_T passive;
    passive.mEnchant = {Vx::hashString("StrengthBoost"), 1, 0, 5, 0};
    heroine.mPassiveEnchants = {passive};
    // Well above the maximum of 120, so after loading the health has to equal the maximum instead
    // of 500.
    heroine.mHp = 500.0f;
    // The list was assigned directly, so its effect is worked out before the values below are
    // read.
    heroine.updatePassiveEnchants();
    const uint32_t hpMax = heroine.calcHpMax();
    const uint16_t strength = heroine.calcParameter(0);
    const uint16_t vital = heroine.calcParameter(1);
    const uint16_t attack = heroine.calcAttack(0, 0);
    // Fits a base of 100 plus the 20 from the sword's enchant slot.
    EXPECT_EQ(hpMax, 120u);
    EXPECT_EQ(strength, 25u);  // (15 + 5) × 1.25
    // Fits the sword's attack of 40 plus the strength of 25.
    EXPECT_EQ(attack, 65u);
    mSave->saveGame(1, false, 0.0f);
    drain();

    restartSave();
    mSave->readGameSlots({1}, true);
    drain();
    sSpec& fresh = freshSpec();
    // The fresh state needs the same stock before the load, since the loaded equipment and skills
    // are expected to be the objects in its own database.
    stockInventory(fresh);
    ASSERT_TRUE(mSave->loadGame(1));
    const cSpecCharacter& loaded = *fresh.getCharacter();
    EXPECT_EQ(loaded.mEquipment[0], fresh.getDb()->findItemByHandle(11));
    EXPECT_EQ(loaded.mEquipment[3], fresh.getDb()->findItemByHandle(12));
    // Empty slots stay empty: the hat in slot 3 does not move up behind the sword in slot 0.
    EXPECT_EQ(loaded.mEquipment[1], nullptr);
    ASSERT_NE(loaded.mSkillAttacks[1], nullptr);
    EXPECT_EQ(loaded.mSkillAttacks[1]->getDatabase()->mCodeText, "Dash");
    EXPECT_EQ(loaded.mSkillAttacks[6]->getDatabase()->mCodeText, "Spin");
    EXPECT_EQ(loaded.mSkillAttacks[0], nullptr);
    EXPECT_EQ(loaded.calcHpMax(), hpMax);
    EXPECT_EQ(loaded.mHp, static_cast<float>(hpMax));
    EXPECT_EQ(loaded.calcParameter(0), strength);
    EXPECT_EQ(loaded.calcParameter(1), vital);
    EXPECT_EQ(loaded.calcAttack(0, 0), attack);
}

// The blocks keep their own copy of the state's defaults; a fresh state must capture to
// exactly the default blocks, or a missing member would load something a new game never has.
// The date block is the exception: a save without it starts at year 0, spring, day 0,
// 0 o'clock, not at a new calendar's date. So is the paddy block: the values a missing member
// of it leaves are those its format fixes (no steps, cold dry water, a crop of nothing, a
// result with no threshing tool), not a new paddy's. The villagers' place seeds are drawn at
// random by a new state, so they are compared as 0.
TEST_F(GameSaveTest, DefaultBlocksMatchAFreshGameState) {
    makeSpec();
    cGameData captured;
    captured.capture();
    const auto withoutDate = [](const std::string& body) {
        // Cuts from the date block up to the database block, which relies on that order in the
        // text. The closing quote in the search keeps SpecDate from matching SpecDatabase.
        const size_t begin = body.find("\t\"SpecDate\":[{");
        const size_t end = body.find("\t\"SpecDatabase\"");
        std::string rest = body.substr(0, begin) + body.substr(end);
        const size_t paddy = rest.find("\t\"SpecTanbo\":[{");
        // The paddy block is cut in the same way, up to SpecPlayData. A block placed between the
        // two would drop out of the comparison with it.
        rest.erase(paddy, rest.find("\t\"SpecPlayData\"") - paddy);
        // Replaces just the digits of the seeds, so the number of villagers and the text around
        // the seeds are still compared.
        return std::regex_replace(rest, std::regex("\"mSchedulePlaceSeed\"\\t: \"[0-9]+\""),
                                  "\"mSchedulePlaceSeed\"\t: \"0\"");
    };
    EXPECT_EQ(withoutDate(captured.toJson()), withoutDate(cGameData().toJson()));
}

// A game save queues the slot and the system file together, with the same due time and flags,
// while the configuration is written without waiting for that time.
TEST_F(GameSaveTest, AutosaveWaitsForItsDueTimeAndWritesTheConfigurationOnce) {
    makeSpec();
    const std::filesystem::path config = mDir / "YohaConfig.json";
    mTimer->mTotalTime = 100.0f;
    mSave->saveGame(0, true, 30.0f);
    for (Vx::sSave::WRITEINFO_T* record : {mSave->getWriteInfo(0), mSave->getSystemWriteInfo()}) {
        ASSERT_NE(record, nullptr);
        // The current time of 100 plus the delay of 30.
        EXPECT_EQ(record->mDueTime, 130.0f);
        EXPECT_EQ(record->mFlags, Vx::sSave::WRITE_COMPRESS | Vx::sSave::WRITE_INDICATOR);
        EXPECT_EQ(record->mpData, nullptr);  // the request holds the only copy of the bytes
    }
    EXPECT_EQ(mSave->getWriteInfo(0)->mFileName, "game00");
    EXPECT_EQ(mSave->getWriteInfo(0)->mVersion, 18u);
    EXPECT_EQ(mSave->getSystemWriteInfo()->mVersion, 5u);
    // The flag goes up when the save is queued: the slot file is not there yet, as the check below
    // shows.
    EXPECT_TRUE(mSave->isWritten());
    EXPECT_TRUE(mSave->isIndicatorWanted());
    EXPECT_FALSE(saveExists("game00")) << "written before its due time";
    EXPECT_TRUE(std::filesystem::exists(config));
    drain();
    EXPECT_TRUE(saveExists("game00"));
    EXPECT_TRUE(saveExists("system"));
    mSave->update();
    EXPECT_FALSE(mSave->isIndicatorWanted());

    // Deleted so that a second write would show by the file coming back.
    std::filesystem::remove(config);
    mSave->clearWritten();
    mSave->saveGame(0, true, 0.0f);
    // This save takes over the system record too: its flags end up without the indicator that the
    // save to slot 0 asked for.
    mSave->saveGame(3, false, 0.0f);
    Vx::sSave::WRITEINFO_T* slot3 = mSave->getWriteInfo(3);
    ASSERT_NE(slot3, nullptr);
    // Without a delay the due time is NaN. NaN compares unequal even to itself, so an equality
    // check could not test for it.
    EXPECT_TRUE(std::isnan(slot3->mDueTime));
    EXPECT_TRUE(std::isnan(mSave->getSystemWriteInfo()->mDueTime));
    EXPECT_EQ(slot3->mFlags, Vx::sSave::WRITE_COMPRESS);
    EXPECT_EQ(mSave->getSystemWriteInfo()->mFlags, Vx::sSave::WRITE_COMPRESS);
    EXPECT_TRUE(mSave->isWritten());
    drain();
    EXPECT_TRUE(saveExists("game03"));
    EXPECT_FALSE(std::filesystem::exists(config)) << "the configuration is written once a run";
    EXPECT_EQ(mSave->getLastSlot(), 3);
}

// Whether the system file could be read decides about first boot: after a successful read
// mbFirstBoot is false, and with the file missing it is true.
TEST_F(GameSaveTest, SystemFileIsReadAtStartAndItsAbsenceMeansFirstBoot) {
    mSave->saveSystemData(false, 0.0f);
    drain();
    ASSERT_TRUE(saveExists("system"));
    // Saving the system file alone does not count as using a slot.
    EXPECT_EQ(mSave->getLastSlot(), sSave::kNoSlot);

    restartSave();
    // Unlike the slot reads, this one finishes within the call, so its status is checked without
    // drain.
    mSave->readSystemData();
    ASSERT_NE(mSave->getReadInfo(sSave::INFO_SYSTEM, 0), nullptr);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_SYSTEM, 0)->mStatus, Vx::sSave::STATUS_SUCCESS);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_CONFIG, 0), nullptr);
    mSave->loadConfigAndSystemData();
    EXPECT_FALSE(mConfig->mbFirstBoot);

    std::filesystem::remove(savePath("system"));
    // Restarted again so that the record of the earlier, successful read cannot answer for the
    // missing file.
    restartSave();
    mSave->readSystemData();
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_SYSTEM, 0)->mStatus, Vx::sSave::STATUS_NO_FILE);
    mSave->loadConfigAndSystemData();
    EXPECT_TRUE(mConfig->mbFirstBoot);
}

TEST_F(GameSaveTest, SlotReadsRegisterTheirKeysAndParseOncePerRead) {
    makeSpec();
    // The 4 marks the first save of slot 1; the later save uses 9, which tells the two reads
    // apart.
    mSpec->getTanbo()->mHarvestCount = 4;
    mSave->saveGame(1, false, 0.0f);
    drain();
    // A slot written by another version of the game.
    mSave->readSystemData();
    {
        Vx::sSave::WRITEINFO_T old;
        const std::string body = "{}";
        // Points into body, which has to live until write has returned.
        old.mpData = body.data();
        old.mSize = 2;
        // One below the 18 that game saves carry, which is what makes the read below end in
        // STATUS_INVALID_VERSION.
        old.mVersion = 17;
        old.mFileName = "game02";
        old.mIdentifier = "yohagame";
        old.mFlags = Vx::sSave::WRITE_COMPRESS;
        ASSERT_TRUE(mSave->write(old));
    }

    // Slot 255 gets no record at all. Slot 0 has no file but still gets one, whose status says so.
    mSave->readGameSlots({0, 1, 2, 255}, true);
    drain();
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_SYSTEM, 0), nullptr) << "a reset drops every record";
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 255), nullptr);
    ASSERT_NE(mSave->getReadInfo(sSave::INFO_GAME, 0), nullptr);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 0)->mStatus, Vx::sSave::STATUS_NO_FILE);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 2)->mStatus, Vx::sSave::STATUS_INVALID_VERSION);
    // A record without usable contents gives no data, for a missing file as for another version.
    EXPECT_EQ(mSave->getGameData(0), nullptr);
    EXPECT_EQ(mSave->getGameData(2), nullptr);

    cGameData* first = mSave->getGameData(1);
    ASSERT_NE(first, nullptr);
    // The parsed data is kept: a second call returns the same object.
    EXPECT_EQ(mSave->getGameData(1), first);
    EXPECT_EQ(first->getTanbo().mHarvestCount, 4);

    mSpec->getTanbo()->mHarvestCount = 9;
    mSave->saveGameSlot(1, false, 0.0f);
    drain();
    // Passing false keeps the other records, so slot 2 still has its status. Slot 1 is read and
    // parsed anew, which gives 9 instead of the 4 parsed before.
    mSave->readGameSlots({1}, false);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 2)->mStatus, Vx::sSave::STATUS_INVALID_VERSION);
    drain();
    ASSERT_NE(mSave->getGameData(1), nullptr);
    EXPECT_EQ(mSave->getGameData(1)->getTanbo().mHarvestCount, 9);

    // Reading again while a read of the same records is pending never writes into freed
    // records; the newest read decides.
    mSave->readGameSlots({1}, true);
    mSave->readGameSlots({1}, true);
    drain();
    ASSERT_NE(mSave->getGameData(1), nullptr);
    EXPECT_EQ(mSave->getGameData(1)->getTanbo().mHarvestCount, 9);
}

TEST_F(GameSaveTest, DamagedSlotBodyLoadsAsDefaultBlocks) {
    // The bodies are an object cut short, an array as the root, and no text at all. The version
    // and identifier are the current ones, so the slot still yields data, made of default blocks.
    for (const std::string body : {"{\"SpecTanbo\":[{\"mHarvestCount\":\"4\"}", "[\"SpecTanbo\"]", ""}) {
        Vx::sSave::WRITEINFO_T damaged;
        damaged.mpData = body.data();
        damaged.mSize = static_cast<uint32_t>(body.size());
        damaged.mVersion = sSave::kGameVersion;
        damaged.mFileName = "game06";
        damaged.mIdentifier = sSave::kGameIdentifier;
        damaged.mFlags = Vx::sSave::WRITE_COMPRESS;
        ASSERT_TRUE(mSave->write(damaged));
        restartLogger();
        mSave->readGameSlots({6}, true);
        drain();
        cGameData* data = mSave->getGameData(6);
        ASSERT_NE(data, nullptr) << body;
        EXPECT_EQ(data->toJson(), cGameData().toJson()) << body;
        EXPECT_TRUE(contains(log(), "cGameData: Json parse error : ")) << body << "\n" << log();
        sSpec& spec = freshSpec();
        // The 3 has to give way to the default 0, so loading does overwrite the live state. The
        // first body names a count of 4, and a 4 after the load would mean that half-parsed values
        // had got through.
        spec.getTanbo()->mHarvestCount = 3;
        EXPECT_TRUE(mSave->loadGame(6));
        EXPECT_EQ(spec.getTanbo()->mHarvestCount, 0);
    }
}

TEST_F(GameSaveTest, DeleteAndFindNewestSlot) {
    makeSpec();
    mSave->saveGameSlot(4, false, 0.0f);
    drain();
    mSave->saveGameSlot(7, false, 0.0f);
    drain();
    // The two files are written so close together that their times might not differ, so slot 4 is
    // set back by an hour.
    std::filesystem::last_write_time(savePath("game04"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    mSave->findNewestSlot();
    // The search runs on the save thread as well; until it is done there is no newest slot.
    EXPECT_EQ(mSave->getNewestSlot(), sSave::kNoSlot);
    drain();
    EXPECT_EQ(mSave->getNewestSlot(), 7);

    mSave->deleteGameSlot(7);
    drain();
    ASSERT_NE(mSave->getDeleteInfo(7), nullptr);
    EXPECT_EQ(mSave->getDeleteInfo(7)->mStatus, Vx::sSave::STATUS_SUCCESS);
    EXPECT_FALSE(saveExists("game07"));
    // The deletion is followed by a new search, which now has to settle on slot 4, the older of
    // the two.
    mSave->findNewestSlot();
    drain();
    EXPECT_EQ(mSave->getNewestSlot(), 4);
}

TEST_F(GameSaveTest, ExportAndImportOfSlots) {
    makeSpec();
    mSpec->getPlayData()->mTradeMoney = 777;
    mSave->saveGameSlot(1, false, 0.0f);
    // Changed without waiting for the first save. Slot 1 must still hold 777, so the state has to
    // be captured when the save is requested, not when the thread writes it.
    mSpec->getPlayData()->mTradeMoney = 5;
    mSave->saveGameSlot(4, false, 0.0f);
    drain();
    EXPECT_FALSE(mSave->exportJson(1)) << "a slot that was not read has nothing to export";

    mSave->readGameSlots({1}, true);
    drain();
    ASSERT_TRUE(mSave->exportJson(1));
    const std::string exported = TempDir::read(savePath("game01.json"));
    EXPECT_EQ(exported, mSave->getGameData(1)->toJson());

    // Slot 2 gets the text of slot 1, so the import has to yield the same body under another
    // number.
    mDir.write("dataWin/Savedata/game02.json", exported);
    mSave->clearWritten();
    EXPECT_TRUE(mSave->importJson(2));
    EXPECT_TRUE(mSave->isWritten());
    // Both bits, 2 and 4, have to be set.
    EXPECT_EQ(mSave->getWriteInfo(2)->mFlags & 6, 6);
    drain();

    // Invalid JSON and a missing file queue nothing; slot 4 keeps its save.
    mDir.write("dataWin/Savedata/game04.json", "{\"SpecDate\":[{\"mYear\":\"3\"}");
    mark();
    // The text for slot 4 lacks its closing brackets, and slot 5 has no file to import. Both calls
    // fail before a write is queued, so slot 5 has no record and slot 4 still gives its 5 below.
    EXPECT_FALSE(mSave->importJson(4));
    EXPECT_FALSE(mSave->importJson(5));
    EXPECT_EQ(mSave->getWriteInfo(5), nullptr);
    EXPECT_FALSE(saveExists("game05"));
    EXPECT_FALSE(logSinceMark().empty());

    mSave->readGameSlots({2, 4}, true);
    drain();
    ASSERT_NE(mSave->getGameData(2), nullptr);
    EXPECT_EQ(mSave->getGameData(2)->getPlayData().mTradeMoney, 777u);
    EXPECT_EQ(mSave->getGameData(2)->toJson(), exported);
    ASSERT_NE(mSave->getGameData(4), nullptr);
    EXPECT_EQ(mSave->getGameData(4)->getPlayData().mTradeMoney, 5u);
}

}  // namespace
}  // namespace yoha::test
