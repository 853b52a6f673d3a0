// The game parameters of "Param/Game/GameData.json" and the scenario preparation.
#include "flow/GameParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "file/GameReadCallbacks.h"
#include "game/state/SpecTestSupport.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// The parameters are one global object. Each test starts from a zeroed copy, so a value that was
// not read shows up as 0, and the earlier contents are put back afterwards.
class GameParametersTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        registerGameReadCallbacks(*mFile);
        mSaved = getGameParam();
        getGameParam() = GAME_PARAM_T{};
    }
    void TearDown() override {
        getGameParam() = mSaved;
        SpecFixture::TearDown();
    }
    GAME_PARAM_T mSaved;
};

// Every number is a quoted string and every section is an array holding one object, with "Luck"
// nesting two more such arrays. Within a section the values all differ, so a key read into the
// wrong field of that section is noticed.
constexpr const char* kFullFile = R"({
 "Damage":[{"mCriticalAttack":"1.5","mCriticalGuard":"0.75","mCrashL2_Damage":"1.25","mCrashL3_Damage":"1.75",
   "mChainCombo_MaxCount":"12","mTengu_NormalDamage":"0.5","mTengu_CrashDamage":"2.5",
   "mCriticalProb_Combo_MaxCount":"9"}],
 "Luck":[{"Critical":[{"mLuck_Min":"-50","mLuck_Max":"80","mPercent_Min":"1","mPercent_Center":"5","mPercent_Max":"30"}],
          "ItemDrop":[{"mLuck_Min":"-40","mLuck_Max":"60","mPercentMul_Min":"0.5","mPercentMul_Max":"3"}]}],
 "Equip":[{"mTakebouki_AttackLimit":"100","mTakebouki2_AttackLimit":"200","mOni_AttackLimit":"300",
   "mOni2_AttackLimit":"400","mBokusatsu_UpgradeStep":"5","mBokusatsu_PlusAttackLimit":"60",
   "mBokusatsu2_UpgradeStep":"7","mBokusatsu2_PlusAttackLimit":"80"}]
})";

TEST_F(GameParametersTest, EverySectionIsRead) {
    writeData(kGameDataPath, kFullFile);
    loadGameData();
    const GAME_PARAM_T& p = getGameParam();
    EXPECT_FLOAT_EQ(p.mDamage.mCriticalAttack, 1.5f);
    EXPECT_FLOAT_EQ(p.mDamage.mCriticalGuard, 0.75f);
    EXPECT_FLOAT_EQ(p.mDamage.mCrashL2_Damage, 1.25f);
    EXPECT_FLOAT_EQ(p.mDamage.mCrashL3_Damage, 1.75f);
    EXPECT_EQ(p.mDamage.mChainCombo_MaxCount, 12);
    EXPECT_FLOAT_EQ(p.mDamage.mTengu_NormalDamage, 0.5f);
    EXPECT_FLOAT_EQ(p.mDamage.mTengu_CrashDamage, 2.5f);
    EXPECT_FLOAT_EQ(p.mCritical.mLuck_Min, -50.0f);
    EXPECT_FLOAT_EQ(p.mCritical.mLuck_Max, 80.0f);
    EXPECT_FLOAT_EQ(p.mCritical.mPercent_Min, 1.0f);
    EXPECT_FLOAT_EQ(p.mCritical.mPercent_Center, 5.0f);
    EXPECT_FLOAT_EQ(p.mCritical.mPercent_Max, 30.0f);
    EXPECT_FLOAT_EQ(p.mItemDrop.mLuck_Min, -40.0f);
    EXPECT_FLOAT_EQ(p.mItemDrop.mPercentMul_Max, 3.0f);
    EXPECT_EQ(p.mEquip.mTakebouki_AttackLimit, 100);
    EXPECT_EQ(p.mEquip.mBokusatsu2_PlusAttackLimit, 80);
}

TEST_F(GameParametersTest, MissingFileOrKeysLeaveZero) {
    // With no file present the load does not throw and the zeroes from SetUp stay.
    loadGameData();
    EXPECT_EQ(getGameParam().mDamage.mCriticalAttack, 0.0f);
    EXPECT_EQ(getGameParam().mCritical.mPercent_Max, 0.0f);

    // "Critical" is absent and "ItemDrop" holds an empty object, so only mCriticalGuard changes,
    // to 2. Keys that are missing inside a section are treated like a missing section.
    writeData(kGameDataPath, R"({"Damage":[{"mCriticalGuard":"2"}],"Luck":[{"ItemDrop":[{}]}]})");
    // Drops any contents still held for this path, so that the next load sees the text just
    // written.
    mFile->releaseByPath(kGameDataPath);
    loadGameData();
    EXPECT_EQ(getGameParam().mDamage.mCriticalAttack, 0.0f);
    EXPECT_FLOAT_EQ(getGameParam().mDamage.mCriticalGuard, 2.0f);
    EXPECT_EQ(getGameParam().mCritical.mLuck_Max, 0.0f);
}

TEST_F(GameParametersTest, AWrongShapeThrowsAfterTheSectionsBeforeIt) {
    // "Damage" comes first; "Luck" holding an object instead of an array is the fault.
    writeData(
        kGameDataPath,
        R"({"Damage":[{"mCriticalAttack":"3"}],"Luck":{"Critical":[]},"Equip":[{"mOni_AttackLimit":"9"}]})");
    EXPECT_THROW(loadGameData(), std::runtime_error);
    EXPECT_FLOAT_EQ(getGameParam().mDamage.mCriticalAttack, 3.0f);
    // "Equip" stands after the faulty "Luck" in the text and is still loaded, so the order of the
    // text does not decide what is kept when the load throws.
    EXPECT_EQ(getGameParam().mEquip.mOni_AttackLimit, 9);
    EXPECT_EQ(getGameParam().mCritical.mLuck_Max, 0.0f);
    EXPECT_EQ(mFile->getHandle(Vx::cPath(kGameDataPath)), -1);  // released all the same
}

// The scenario preparation over a game state with a level table and hand-made entries.
class ScenarioItemsTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        registerGameReadCallbacks(*mFile);
        // The level table is shared by all game states, so it is copied before setLevels()
        // replaces it. The game state is made last, on the new table.
        mSavedLevels = cSpecTanbo::getLevelTable();
        setLevels({150, 300, 20000});
        makeSpec();
    }
    void TearDown() override {
        // The saved table is put back the same way it was replaced, as a file that
        // setupLevelTable() reads. This has to come before the base TearDown, since it still needs
        // the file manager.
        std::string json = R"({"LevelData":[)";
        for (size_t i = 0; i < mSavedLevels.size(); ++i)
            json += std::string(i ? "," : "") + R"({"mParameter":")" +
                    std::to_string(mSavedLevels[i].mParameter) + R"(","mEnemyAttack":")" +
                    std::to_string(mSavedLevels[i].mEnemyAttack) + R"(","mNutorient":")" +
                    std::to_string(mSavedLevels[i].mNutorient) + "\"}";
        json += "]}";
        mFile->releaseByPath("Param/Game/XpTable.json");
        writeData("Param/Game/XpTable.json", json);
        cSpecTanbo::setupLevelTable();
        SpecFixture::TearDown();
    }
    // Each number becomes the mParameter of one row, in order, and the other two columns are fixed
    // at 1. The old file is released before the rewrite so that the table is built from the new
    // text.
    void setLevels(const std::vector<int>& parameters) {
        std::string json = R"({"LevelData":[)";
        for (size_t i = 0; i < parameters.size(); ++i)
            json += std::string(i ? "," : "") + R"({"mParameter":")" + std::to_string(parameters[i]) +
                    R"(","mEnemyAttack":"1","mNutorient":"1"})";
        json += "]}";
        mFile->releaseByPath("Param/Game/XpTable.json");
        writeData("Param/Game/XpTable.json", json);
        cSpecTanbo::setupLevelTable();
    }
    cSpecDb& db() { return *mSpec->getDb(); }
    // The kind goes into both mTwoHanded and mSubCategory: 0 ends up in equipment slot 0 and 1 in
    // slot 1. The database owns the entry, and the returned pointer is what the tests compare
    // against.
    const iDatabase* weapon(const std::string& code, uint16_t appear, uint8_t kind, uint16_t row) {
        auto entry = std::make_unique<cWeaponDatabase>(code, row);
        entry->mAppear = appear;
        entry->mTwoHanded = kind;
        entry->mSubCategory = kind;
        return db().registDatabase(std::move(entry));
    }
    const iDatabase* armor(const std::string& code, uint16_t appear, uint8_t kind) {
        auto entry = std::make_unique<cArmorDatabase>(code, 0);
        entry->mAppear = appear;
        entry->mSubCategory = kind;
        return db().registDatabase(std::move(entry));
    }
    cSkillAttack* skill(const std::string& code, bool learned) {
        auto entry = std::make_unique<cSkillAttackDatabase>(code, 0);
        // Set high in every entry, so that within these tests a skill counts as learned only
        // through the learned argument.
        for (uint16_t& learn : entry->mLearn) learn = 60000;
        const iDatabase* registered = db().registDatabase(std::move(entry));
        // The id is worked out before the push, so the first skill gets 1000 and the second 1001.
        db().mSkills.push_back(
            std::make_unique<cSkillAttack>(registered, 1000 + static_cast<uint32_t>(db().mSkills.size())));
        auto* s = static_cast<cSkillAttack*>(db().mSkills.back().get());
        // Level 0 already counts as learned. Otherwise the level stays as the constructor left it.
        if (learned) s->mLevel = 0;
        return s;
    }
    std::vector<cSpecDb::REQUIREMENT_ITEM_T> mSavedUnused;
    std::vector<cSpecTanbo::LEVEL_T> mSavedLevels;
};

TEST_F(ScenarioItemsTest, IndexTwentyUsesTheLastCodeAndRowAndQualitiesAreCapped) {
    // 899 and 900 sit on either side of the last code's limit, so the first weapon is handed out
    // and the second is not.
    const iDatabase* late = weapon("Late_1H", 899, 0, 1);
    const iDatabase* never = weapon("Never_1H", 900, 0, 2);
    const iDatabase* helmet = armor("Kabuto", 500, 1);
    mSpec->prepareScenarioItems(20);
    EXPECT_TRUE(db().isOwned(late));
    EXPECT_FALSE(db().isOwned(never));
    EXPECT_TRUE(db().isOwned(helmet));
    // Row 20 is past the table: its last row, 20000, capped at 9999 in every quality.
    const cSpecTanboIne& crop = *mSpec->getTanbo()->StatusIne;
    for (uint8_t q = 0; q < cSpecTanboIne::QUALITY_COUNT; ++q)
        EXPECT_DOUBLE_EQ(crop.Potential[q], 9999.0) << int(q);

    setLevels({150, 300, 20000});
    mSpec->prepareScenarioItems(1);
    // The first quality is raised by a tiny factor, 300 to 300.003, which puts it just above the
    // others. The cap comes after the factor, as row 20000 gave exactly 9999 for this quality too.
    EXPECT_DOUBLE_EQ(crop.Potential[0], 300.0 * 1.00001);
    EXPECT_DOUBLE_EQ(crop.Potential[1], 300.0);
}

TEST_F(ScenarioItemsTest, AnOwnedWeaponIsNotAddedAgainButIsEquipped) {
    const iDatabase* sword = weapon("Sword_1H", 0, 0, 1);
    const iDatabase* later = weapon("Later_1H", 201, 0, 2);
    const iDatabase* axe = weapon("Axe_2H", 0, 1, 3);
    db().insertItem(std::make_unique<cDbItem>(sword, 1));
    db().mKohaku = 5000;
    // At index 0 the sword is already owned and stays a single item, the axe is added, and the
    // weapon appearing at 201 is left out. Each kind then fills its own slot, including the sword
    // that was owned before.
    mSpec->prepareScenarioItems(0);
    EXPECT_EQ(db().getItemCount(sword), 1u);
    EXPECT_FALSE(db().isOwned(later));
    cSpecCharacter& heroine = *mSpec->getCharacter();
    ASSERT_NE(heroine.mEquipment[0], nullptr);
    EXPECT_EQ(heroine.mEquipment[0]->getDatabase(), sword);
    ASSERT_NE(heroine.mEquipment[1], nullptr);
    EXPECT_EQ(heroine.mEquipment[1]->getDatabase(), axe);
    EXPECT_EQ(db().mKohaku.load(), 5000);  // never lowered

    // One index on, the later sword of the same kind is the one worn.
    mSpec->prepareScenarioItems(1);
    // Index 1 reaches the weapon appearing at 201, and it replaces the sword although the slot was
    // not empty.
    EXPECT_EQ(heroine.mEquipment[0]->getDatabase(), later);
}

TEST_F(ScenarioItemsTest, EmptySkillSlotsAreFilledInOrderWithLearnedSkills) {
    cSkillAttack* first = skill("Arataokoshi", true);
    skill("Dounukiuchi", true);
    skill("Takanamigaeshi", false);
    cSkillAttack* sharin = skill("Sharindan", true);
    cSkillAttack* kept = skill("Kept", true);
    cSpecCharacter& heroine = *mSpec->getCharacter();
    // Slot 1 is taken before the preparation, which is the slot "Dounukiuchi" would have filled.
    heroine.setSkillSlot(1, kept);
    mSpec->prepareScenarioItems(0);
    EXPECT_EQ(heroine.mSkillAttacks[0], first);
    EXPECT_EQ(heroine.mSkillAttacks[1], kept);
    // Each skill has its own slot. The unlearned third one leaves slot 2 empty, so "Sharindan"
    // stays in slot 3, and the displaced "Dounukiuchi" is not moved into the gap.
    EXPECT_EQ(heroine.mSkillAttacks[2], nullptr);
    EXPECT_EQ(heroine.mSkillAttacks[3], sharin);
    EXPECT_EQ(first->getOwner(), &heroine);
}

TEST_F(ScenarioItemsTest, RequirementItemsComeWithRiceGoodEnough) {
    const iDatabase* met = db().registDatabase(makeDatabaseEntry(0, "Met", 0));
    const iDatabase* short_ = db().registDatabase(makeDatabaseEntry(0, "Short", 1));
    const iDatabase* none = db().registDatabase(makeDatabaseEntry(0, "None", 2));
    cSpecDb::REQUIREMENT_ITEM_T a{met};
    // With every quality at 300 or just above, needs of 250 and exactly 300 are both met, so
    // equality is enough. The 301 in the next entry fails by one. The last entry sets no
    // requirement at all and is not handed out.
    a.mRequirements[0] = 250;
    a.mRequirements[5] = 300;
    cSpecDb::REQUIREMENT_ITEM_T b{short_};
    b.mRequirements[2] = 301;
    cSpecDb::REQUIREMENT_ITEM_T c{none};
    db().mRequirementList = {a, b, c};
    mSpec->prepareScenarioItems(1);  // every quality 300
    EXPECT_TRUE(db().isOwned(met));
    EXPECT_FALSE(db().isOwned(short_));
    EXPECT_FALSE(db().isOwned(none));
}

}  // namespace
}  // namespace yoha::test
