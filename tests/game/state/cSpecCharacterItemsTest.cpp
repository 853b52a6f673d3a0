/*
 * Builds small databases of weapons, armour, enchants and skills and compares the figures a
 * character derives from them. Entries are registered first, owned items are made from them and
 * their enchant slots are filled. Equipping with a rebuild then turns these slots, together with
 * passive enchants and the food buff, into the active enchants that getEnchantLevel and the calc
 * methods use. The database owns entries and items while the tests hold plain pointers, and reset
 * clears slots, items and passive enchants between cases. Skill slots, unlock progress and the
 * lantern display are covered on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SpecTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "flow/GameParameters.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEnchantUnlock.h"
#include "items/iEquip.h"
#include "quest/iRTTicket.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "village/cSpecFood.h"

namespace yoha::test {
namespace {

// An enchant of the heroine's own, as a save brings it: its level value is the immediate
// value when the entry's only level value is 0.
struct PASSIVE_T {
    const char* mName;
    int32_t mLevel;
    // 0 counts for slot 0 and the whole character, 1 for the weapon in slot 1 alone.
    uint8_t mSubType = 0;
};

// One level of a slot: the value index it selects and the item parameter.
using LEVELS_T = std::vector<std::pair<uint8_t, int32_t>>;

class SpecCharacterItemsTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        // getGameParam hands out a reference to shared settings that one test overwrites, so a
        // copy is kept and put back in TearDown.
        mSavedParam = getGameParam();
    }
    void TearDown() override {
        getGameParam() = mSavedParam;
        SpecFixture::TearDown();
    }

    cSpecDb& db() { return *mSpec->getDb(); }
    cSpecCharacter& heroine() { return *mSpec->getCharacter(); }

    // Registers an enchant whose values are chosen by power. Value index n gives power 2 to the n,
    // so with 10, 20, 30 the powers 1, 2 and 4 select those values and higher powers stay at 30.
    void addEnchant(const std::string& name, std::vector<int32_t> values = {10, 20, 30}, uint8_t flags = 0) {
        auto entry = std::make_unique<cEnchantDatabase>(name, 0);
        entry->setLevelValues(values);
        entry->mEnchantFlags = flags;
        db().registDatabase(std::move(entry));
    }
    cWeaponDatabase* addWeapon(const std::string& code, uint16_t attack, uint8_t flags = 0,
                               uint8_t attribute = 0) {
        auto entry = std::make_unique<cWeaponDatabase>(code, 0);
        entry->mAttack = attack;
        entry->mFlags = flags;
        entry->mAttackAttribute = attribute;
        return static_cast<cWeaponDatabase*>(db().registDatabase(std::move(entry)));
    }
    cArmorDatabase* addArmor(const std::string& code) {
        return static_cast<cArmorDatabase*>(db().registDatabase(std::make_unique<cArmorDatabase>(code, 0)));
    }
    // Makes an item with a handle of its own and returns a plain pointer. The database owns the
    // item, so the pointer is valid only until clearItems, reset or removeItem destroys it.
    template <class T>
    T* own(const iDatabase* entry) {
        return static_cast<T*>(db().insertItem(std::make_unique<T>(entry, ++mHandle)));
    }
    // Fills a slot from scratch. The level is an index into the list, so level 1 with the pairs 0,
    // 0 and 1, 0 selects value index 1, which is 20 for the default values. The link to a shikon,
    // mhSendItem, is left as it was.
    static void setSlot(iItemDataEnchantDynamic& slot, const char* enchant, uint8_t level,
                        const LEVELS_T& levels) {
        slot.mKind = Vx::hashString(enchant);
        slot.mLevel = level;
        slot.mLevels.clear();
        for (const auto& [valueIndex, parameter] : levels) {
            slot.mLevels.emplace_back();
            slot.mLevels.back().mValueIndex = valueIndex;
            slot.mLevels.back().mItemParameter = parameter;
        }
    }
    // Replaces the passive enchants and rebuilds. A name not yet registered gets the single value
    // 0, which makes the entry take its level from the passive record; a name already registered
    // keeps its values.
    void givePassive(const std::vector<PASSIVE_T>& enchants) {
        heroine().mPassiveEnchants.clear();
        for (const PASSIVE_T& e : enchants) {
            if (!db().getDatabase(5, Vx::hashString(e.mName), true)) addEnchant(e.mName, {0});
            PASSIVE_ENCHANT_T passive;
            // The fields are the enchant's hash, power 1, the immediate value, source 5 and the
            // subtype. An item worn in slot 0 gives source 0 instead.
            passive.mEnchant = {Vx::hashString(e.mName), 1, e.mLevel, 5, e.mSubType};
            heroine().mPassiveEnchants.push_back(passive);
        }
        heroine().updatePassiveEnchants();
    }
    // Empties the slots and the inventory, and forgets the passive enchants.
    void reset() {
        // Slots are emptied before clearItems, so that no item is destroyed while still worn. The
        // rebuild at the end then covers both the slots and the passive list.
        for (uint8_t slot = 0; slot < cSpecCharacter::kEquipSlotCount; ++slot)
            heroine().unequipItem(slot, false);
        db().clearItems();
        heroine().mPassiveEnchants.clear();
        heroine().updatePassiveEnchants();
    }

    GAME_PARAM_T mSavedParam;
    uint32_t mHandle = 100;
};

TEST_F(SpecCharacterItemsTest, EquippedItemsBringTheirEnchantSlots) {
    addEnchant("HpBoostImd");
    // With indexed values the item parameter is added to the entry's value, 5 here. An own-slot
    // enchant counts only for the weapon slot that carries it.
    addEnchant("WpBoostImd", {5}, cEnchantDatabase::FLAG_INDEXED_VALUES);
    addEnchant("WeaponAttackImd", {7}, cEnchantDatabase::FLAG_OWN_SLOT);
    addEnchant("EnchantBoost_Weapon1H", {50});
    addEnchant("EnchantBoost_Weapon_Mikage", {0});
    const iDatabase* sword = addWeapon("Sword_1H", 10);
    const iDatabase* mikage = addWeapon("Mikage_1H", 10);
    const iDatabase* spear = addWeapon("Spear_2H", 10);
    const iDatabase* robe = addArmor("Robe");
    const iDatabase* shikonEntry = db().registDatabase(makeDatabaseEntry(5, "Shikon_HpBoostImd", 0));

    {
        SCOPED_TRACE("two slots of one item merge into power 16, the third level value");
        auto* item = own<cWeapon>(sword);
        // Value index 3 is power 8, and the same enchant in two slots of one item adds up to 16.
        setSlot(item->mSlots[0], "HpBoostImd", 0, {{3, 0}});
        setSlot(item->mSlots[1], "HpBoostImd", 0, {{3, 0}});
        heroine().equipItem(0, item, true);
        const auto records = heroine().collectEnchants();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].mPower, 16);
        EXPECT_EQ(records[0].mSource, 0);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);
        reset();
    }
    {
        SCOPED_TRACE("one enchant on two items: two records whose values add up");
        auto* weapon = own<cWeapon>(sword);
        auto* armor = own<cArmor>(robe);
        setSlot(weapon->mSlots[0], "HpBoostImd", 0, {{0, 0}});
        // Level 1 selects value index 1, worth 20. With the 10 of the weapon this makes 30, and
        // the base of 100 HP becomes 130.
        setSlot(armor->mSlots[3], "HpBoostImd", 1, {{0, 0}, {1, 0}});
        // No rebuild yet: the one of the next call picks up both items.
        heroine().equipItem(0, weapon, false);
        heroine().equipItem(2, armor, true);
        EXPECT_EQ(heroine().collectEnchants().size(), 2u);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);
        EXPECT_EQ(heroine().calcHpMax(), 130u);
        reset();
    }
    {
        SCOPED_TRACE("locked, empty, unknown and level-less slots bring nothing");
        auto* item = own<cWeapon>(sword);
        setSlot(item->mSlots[0], "HpBoostImd", iItemDataEnchantDynamic::kLocked, {{0, 0}});
        item->mSlots[1].mKind = 0;
        item->mSlots[1].mLevel = 0;
        setSlot(item->mSlots[2], "NoSuchEnchant", 0, {{0, 0}});
        setSlot(item->mSlots[3], "HpBoostImd", 0, {});
        heroine().equipItem(0, item, true);
        EXPECT_TRUE(heroine().collectEnchants().empty());
        reset();
    }
    {
        SCOPED_TRACE("indexed values add the level's item parameter; own-slot enchants keep their slot");
        auto* item = own<cWeapon>(spear);
        setSlot(item->mSlots[0], "WpBoostImd", 1, {{0, 3}, {0, 12}});
        setSlot(item->mSlots[1], "WeaponAttackImd", 0, {{0, 99}});
        heroine().equipItem(1, item, true);
        EXPECT_EQ(heroine().calcWpMax(), 67u);  // 50 + 5 + 12
        const auto records = heroine().collectEnchants();
        ASSERT_EQ(records.size(), 2u);
        // An own-slot enchant worn in slot 1 gets subtype 1, which is why the plain query for its
        // level gives 0 although its value is 7.
        EXPECT_EQ(records[1].mSubType, 1);
        EXPECT_EQ(records[1].mImmediateValue, 0);  // the entry takes no value from the item
        EXPECT_EQ(heroine().getEnchantLevel("WeaponAttackImd"), 0);
        reset();
    }
    {
        SCOPED_TRACE("a slot holding an owned shikon takes the shikon's enchant and level");
        auto* shikon = own<cItemEnchant>(shikonEntry);
        setSlot(shikon->mSend, "HpBoostImd", 0, {{2, 0}});
        auto* item = own<cWeapon>(sword);
        item->mSlots[0].mKind = 0;
        item->mSlots[0].mLevel = 0;
        // The link by handle makes the slot act with the shikon's enchant, so its own kind of 0
        // does not matter. Value index 2 is the third value, 30.
        item->mSlots[0].mhSendItem = shikon->getHandle();
        item->mSlots[1].mhSendItem = 9999;  // a shikon that is not owned: the slot itself
        // The unknown handle sends the lookup back to the slot itself, which is locked; hence a
        // single record.
        setSlot(item->mSlots[1], "HpBoostImd", iItemDataEnchantDynamic::kLocked, {{0, 0}});
        heroine().equipItem(0, item, true);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);
        EXPECT_EQ(heroine().collectEnchants().size(), 1u);
        reset();
    }
    {
        SCOPED_TRACE("a slot boost scales the records of its own slot only");
        auto* weapon = own<cWeapon>(sword);
        auto* armor = own<cArmor>(robe);
        setSlot(weapon->mSlots[0], "HpBoostImd", 0, {{0, 0}});
        // Sits on the weapon in slot 0, so only the weapon's 10 grows by 50 percent; the armour's
        // 10 in slot 2 stays.
        setSlot(weapon->mSlots[1], "EnchantBoost_Weapon1H", 0, {{0, 0}});
        setSlot(armor->mSlots[0], "HpBoostImd", 0, {{0, 0}});
        heroine().equipItem(0, weapon, false);
        heroine().equipItem(2, armor, true);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 25);  // 10 × 1.5 + 10
        reset();
    }
    {
        SCOPED_TRACE("the Mikage factor scales the Mikage weapon's own records");
        givePassive({{"EnchantBoost_Weapon_Mikage", 100}});
        auto* weapon = own<cWeapon>(mikage);
        setSlot(weapon->mSlots[0], "HpBoostImd", 0, {{0, 0}});
        auto* armor = own<cArmor>(robe);
        setSlot(armor->mSlots[0], "HpBoostImd", 0, {{0, 0}});
        heroine().equipItem(0, weapon, false);
        heroine().equipItem(2, armor, true);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);  // 10 × 2 + 10
        // Replacing the weapon drops its enchant, and the factor must not move to the armour: the
        // result is 10 and not 20.
        heroine().equipItem(0, own<cWeapon>(sword), true);
        EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 10);
        reset();
    }
}

TEST_F(SpecCharacterItemsTest, ParametersAddItemValuesHarvestAndMoney) {
    cWeaponDatabase* sword = addWeapon("Sword_1H", 10);
    // These parameters start at 15, so the totals are 15 + 5, 15 + 3 and 15 - 20, the last of them
    // cut to 0.
    sword->mParameters[0] = 5;
    sword->mParameters[4] = -20;
    cArmorDatabase* robe = addArmor("Robe");
    robe->mParameters[1] = 3;
    heroine().equipItem(0, own<cWeapon>(sword), false);
    heroine().equipItem(2, own<cArmor>(robe), true);
    EXPECT_EQ(heroine().calcParameter(0), 20);
    EXPECT_EQ(heroine().calcParameter(1), 18);
    EXPECT_EQ(heroine().calcParameter(4), 0);  // a negative total is 0
    reset();

    writeData(
        "Param/Game/XpTable.json",
        R"({"LevelData":[{"mParameter":"100","mNutorient":"100"},{"mParameter":"200","mNutorient":"200"}]})");
    cSpecTanbo::setupLevelTable();
    struct CASE_T {
        const char* mLabel;
        std::vector<PASSIVE_T> mEnchants;
        // Harvests count up to 1000 and add their share times the enchant's power: 500 at power 2
        // add 15 × 2 × 0.5 = 15, and 3000 add the same 30 as 1000 would.
        uint16_t mHarvests;
        float mIneLevel;
        // The low mark is half of what the rice level needs and the high mark three times that.
        // 175 and 245 lie midway between their marks, where lowering and raising cancel out. 20
        // percent of 15 is 3, giving 12 or 18 at the ends.
        int32_t mKohaku;
        uint16_t mStrength, mLuck;
    };
    // Rice level 0 needs 100: money up to 50 lowers Luck by M percent, from 300 raises it.
    // Rice level 0.45 needs 140 (tenths 14): the marks are 70 and 420.
    const std::vector<CASE_T> cases = {
        {"harvest power", {{"InasakuPower", 2}}, 500, 0.0f, 0, 30, 30},
        {"harvests capped at 1000", {{"InasakuPower", 2}}, 3000, 0.0f, 0, 45, 45},
        {"no harvest", {{"InasakuPower", 2}}, 0, 0.0f, 0, 15, 15},
        {"money at the low mark", {{"LuckMoney", 20}}, 0, 0.0f, 50, 15, 12},
        {"no money", {{"LuckMoney", 20}}, 0, 0.0f, 0, 15, 12},
        {"money between", {{"LuckMoney", 20}}, 0, 0.0f, 175, 15, 15},
        {"money at the high mark", {{"LuckMoney", 20}}, 0, 0.0f, 300, 15, 18},
        {"money beyond", {{"LuckMoney", 20}}, 0, 0.0f, 100000, 15, 18},
        {"richer rice, between", {{"LuckMoney", 20}}, 0, 0.45f, 245, 15, 15},
        {"richer rice, high mark", {{"LuckMoney", 20}}, 0, 0.45f, 420, 15, 18},
        {"negative money rule", {{"LuckMoney", -20}}, 0, 0.0f, 0, 15, 15},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mSpec->getTanbo()->mHarvestCount = c.mHarvests;
        // The rice level is the base crop's: rows 100 and 200, so a mean of 100 + 100 L.
        for (double& quality : mSpec->getTanbo()->StatusIne->Potential) quality = 100.0 + 100.0 * c.mIneLevel;
        db().mKohaku = c.mKohaku;
        givePassive(c.mEnchants);
        EXPECT_EQ(heroine().calcParameter(0), c.mStrength);
        EXPECT_EQ(heroine().calcParameter(4), c.mLuck);
    }
    // The table is static, so an empty one is loaded to keep these rows out of later tests.
    writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
    cSpecTanbo::setupLevelTable();
}

TEST_F(SpecCharacterItemsTest, LevelNutorientInterpolatesBetweenRows) {
    writeData("Param/Game/XpTable.json",
              R"({"LevelData":[{"mNutorient":"100"},{"mNutorient":"200"},{"mNutorient":"300"}]})");
    cSpecTanbo::setupLevelTable();
    // Row r stands for 10 × r tenths, counting from 1, so 15 lies halfway between 100 and 200.
    // Below 10 the first row holds and above 30 the last.
    const std::vector<std::pair<uint32_t, float>> cases = {{0, 100.0f},  {5, 100.0f},  {10, 100.0f},
                                                           {15, 150.0f}, {25, 250.0f}, {30, 300.0f},
                                                           {35, 300.0f}, {500, 300.0f}};
    for (const auto& [tenths, need] : cases)
        EXPECT_FLOAT_EQ(cSpecTanbo::getLevelNutorient(tenths), need) << tenths;
    writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
    cSpecTanbo::setupLevelTable();
    EXPECT_EQ(cSpecTanbo::getLevelNutorient(15), 0.0f);
}

TEST_F(SpecCharacterItemsTest, WeaponAttackRulesAndTheirLimits) {
    GAME_PARAM_EQUIP_T& equip = getGameParam().mEquip;
    // Limits and steps that the cases run into: Takebouki 30, upgraded 50; Oni 40, upgraded 60;
    // then the Bokusatsu step 10 and limit 5, and after them the upgraded step 0.
    equip = {30, 50, 40, 60, 10, 5, 0, 9};
    constexpr uint8_t kOni = cWeaponDatabase::FLAG_ONI;
    constexpr uint8_t kPlus = cWeaponDatabase::FLAG_PLUS;
    struct CASE_T {
        const char* mLabel;
        const char* mCode;  // null: the slot stays empty
        uint16_t mAttack;
        uint8_t mFlags;
        uint8_t mSlot;
        // Set on the item, not on the entry. Bokusatsu adds one per full step of 10, so 37 adds 3,
        // while 100 would add 10 but stops at the limit of 5.
        uint16_t mEnemyDestroy;
        // Percentages apply to the entry's attack and are added together: 50 and 20 percent of 100
        // give 170, not 180. Immediate values come on top unscaled, as in 100 + 50 + 7 = 157.
        std::vector<PASSIVE_T> mEnchants;
        // An Oni weapon with its enchant replaces the attack by Magic, 15 without a boost and 60
        // with one, up to the limit of 40 or, upgraded, 60. Slot 0 halves the result, so 40
        // becomes 20.
        uint16_t mExpected;
    };
    const std::vector<CASE_T> cases = {
        {"empty slot with an immediate value", nullptr, 0, 0, 0, 0, {{"WeaponAttackImd", 7}}, 0},
        {"plain", "Sword_1H", 100, 0, 0, 0, {}, 100},
        {"percentage and immediate value",
         "Sword_1H",
         100,
         0,
         0,
         0,
         {{"WeaponAttack", 50}, {"WeaponAttackImd", 7}},
         157},
        {"slot 1 takes its own records", "Spear_2H", 100, 0, 1, 0, {{"WeaponAttack", 50, 1}}, 150},
        {"slot 1 ignores the whole character's", "Spear_2H", 100, 0, 1, 0, {{"WeaponAttack", 50}}, 100},
        {"Mikage on the base attack",
         "Mikage_1H",
         100,
         0,
         0,
         0,
         {{"WeaponAttack", 50}, {"WeaponAttack_Mikage", 20}},
         170},
        {"Mikage on another weapon", "Sword_1H", 100, 0, 0, 0, {{"WeaponAttack_Mikage", 20}}, 100},
        {"Oni below its limit", "Club_2H", 100, kOni, 1, 0, {{"WeaponAttack_Oni", 1}}, 15},
        {"Oni at its limit",
         "Club_2H",
         100,
         kOni,
         1,
         0,
         {{"WeaponAttack_Oni", 1}, {"MagicBoostImd", 45}},
         40},
        {"Oni halved in slot 0",
         "Club_1H",
         100,
         kOni,
         0,
         0,
         {{"WeaponAttack_Oni", 1}, {"MagicBoostImd", 45}},
         20},
        {"upgraded Oni",
         "Club_2H",
         100,
         kOni | kPlus,
         1,
         0,
         {{"WeaponAttack_Oni", 1}, {"MagicBoostImd", 45}},
         60},
        {"Oni without the flag", "Club_2H", 100, 0, 1, 0, {{"WeaponAttack_Oni", 1}}, 100},
        {"Takebouki below its limit", "Takebouki_2H", 10, 0, 1, 0, {{"WeaponAttack_Takebouki", 100}}, 15},
        {"Takebouki at its limit", "Takebouki_2H", 10, 0, 1, 0, {{"WeaponAttack_Takebouki", 400}}, 30},
        {"upgraded Takebouki", "Takebouki2_2H", 10, kPlus, 1, 0, {{"WeaponAttack_Takebouki", 400}}, 50},
        {"Bokusatsu by steps", "Sword_1H", 100, 0, 0, 37, {{"WeaponAttack_Bokusatsu", 1}}, 103},
        {"Bokusatsu at its limit", "Sword_1H", 100, 0, 0, 100, {{"WeaponAttack_Bokusatsu", 1}}, 105},
        {"Bokusatsu with a step of 0", "Sword_1H", 100, kPlus, 0, 100, {{"WeaponAttack_Bokusatsu", 1}}, 100},
        {"never below 0", "Sword_1H", 10, 0, 0, 0, {{"WeaponAttackImd", -50}}, 0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        reset();
        if (c.mCode) {
            auto* weapon = own<cWeapon>(addWeapon(c.mCode, c.mAttack, c.mFlags));
            weapon->mEnemyDestroy = c.mEnemyDestroy;
            heroine().equipItem(c.mSlot, weapon, false);
        }
        // Rebuilds as well, which is why the equip call before it can leave that out.
        givePassive(c.mEnchants);
        EXPECT_EQ(heroine().calcWeaponAttack(c.mSlot), c.mExpected);
    }
    EXPECT_EQ(heroine().calcWeaponAttack(2), 0);
}

TEST_F(SpecCharacterItemsTest, AttackPicksItsParameterAndWeapon) {
    heroine().equipItem(0, own<cWeapon>(addWeapon("Sword_1H", 100, 0, 1)), false);
    heroine().equipItem(1, own<cWeapon>(addWeapon("Spear_2H", 51, 0, 7)), true);
    struct CASE_T {
        const char* mLabel;
        std::vector<PASSIVE_T> mEnchants;
        // Kind 3 uses Magic and kind 0 Strength, unless just one of ShintoPower and MuscleMagic is
        // active and forces its own. Choices 0 and 1 pick a weapon slot; 2 takes the mean of 100
        // and 51, and 75.5 + 15 is cut to 90.
        uint8_t mKind, mChoice;
        uint16_t mExpected;
    };
    // Strength 15; Magic 25 with the immediate value.
    const std::vector<CASE_T> cases = {
        {"strength", {{"MagicBoostImd", 10}}, 0, 0, 115},
        {"magic for kind 3", {{"MagicBoostImd", 10}}, 3, 0, 125},
        {"second weapon", {{"MagicBoostImd", 10}}, 0, 1, 66},
        {"mean of both weapons", {{"MagicBoostImd", 10}}, 0, 2, 90},
        {"ShintoPower makes it magic", {{"MagicBoostImd", 10}, {"ShintoPower", 1}}, 0, 0, 125},
        {"MuscleMagic makes it strength", {{"MagicBoostImd", 10}, {"MuscleMagic", 1}}, 3, 0, 115},
        {"both: the kind decides",
         {{"MagicBoostImd", 10}, {"ShintoPower", 1}, {"MuscleMagic", 1}},
         3,
         0,
         125},
        {"both: the kind decides, strength",
         {{"MagicBoostImd", 10}, {"ShintoPower", 1}, {"MuscleMagic", 1}},
         0,
         0,
         115},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        givePassive(c.mEnchants);
        EXPECT_EQ(heroine().calcAttack(c.mKind, c.mChoice), c.mExpected);
    }

    // The attribute: an override first, then the weapon of the slot asked for (below 5).
    givePassive({});
    EXPECT_EQ(heroine().calcAttributeResist(0), 1);
    EXPECT_EQ(heroine().calcAttributeResist(1), 4);  // attribute 7 is none of the five
    EXPECT_EQ(heroine().calcAttributeResist(2), 4);
    EXPECT_EQ(heroine().calcAttributeResist(255), 4);
    // Subtype 1 limits the override to slot 1, so slot 0 keeps its weapon's attribute 1.
    givePassive({{"AttributeOw_Magic", 1, 1}});
    EXPECT_EQ(heroine().calcAttributeResist(1), 3);
    EXPECT_EQ(heroine().calcAttributeResist(0), 1);
}

TEST_F(SpecCharacterItemsTest, EquipAttachesRebuildsOnceAndFollowsDeletedItems) {
    addEnchant("HpBoostImd");
    const iDatabase* sword = addWeapon("Sword_1H", 10);
    auto* first = own<cWeapon>(sword);
    auto* second = own<cWeapon>(sword);
    setSlot(first->mSlots[0], "HpBoostImd", 0, {{0, 0}});
    cSpecEvent& event = *mSpec->getEvent();
    // A rebuild sends one message of this kind, so the dispatch count tells how many have run.
    const auto rebuilds = [&] { return event.getDispatchCount(iRTTicketMessage::KIND_PLAYER_ENCHANT); };
    std::vector<std::string> calls;
    // Receives the slot and the item leaving it. The item must still exist at that moment, as its
    // handle is read here.
    heroine().mUnequipCallback = [&](uint8_t slot, cDbItem* item) {
        calls.push_back("unequip " + std::to_string(slot) + " " + std::to_string(item->getHandle()));
    };

    uint32_t before = rebuilds();
    heroine().equipItem(0, first, true);
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_EQ(first->getOwner(), &heroine());
    heroine().equipItem(0, first, true);  // already there: nothing
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_EQ(heroine().calcHpMax(), 110u);

    // The enchant of the first weapon allows 110 HP. The second brings none, so the rebuild takes
    // the maximum back to 100 and the current HP with it.
    heroine().mHp = 110.0f;
    heroine().equipItem(0, second, true);
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(second->getOwner(), &heroine());
    EXPECT_EQ(heroine().mHp, 100.0f);  // capped at the new maximum
    EXPECT_EQ(rebuilds(), before + 2);

    // Deleting a worn item empties its slot through the callback and rebuilds.
    heroine().equipItem(3, first, false);
    const uint32_t firstHandle = first->getHandle();
    const auto& items = db().getItems();
    const auto at =
        std::find_if(items.begin(), items.end(), [&](const cDbItem* item) { return item == first; });
    ASSERT_EQ(db().removeItem(static_cast<int32_t>(at - items.begin()), 0, false), 1);
    EXPECT_EQ(heroine().mEquipment[3], nullptr);
    EXPECT_EQ(rebuilds(), before + 3);
    // The first call came when the second sword replaced the first, the other from the deletion.
    // Equipping into an empty slot makes no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"unequip 0 " + std::to_string(firstHandle),
                                               "unequip 3 " + std::to_string(firstHandle)}));
    // The callback refers to the local list of calls, so it must be gone before that list is.
    heroine().mUnequipCallback = nullptr;
}

TEST_F(SpecCharacterItemsTest, SkillSlotsAttachReleaseAndForgetDeletedSkills) {
    const iDatabase* entry = db().registDatabase(makeDatabaseEntry(7, "Spin", 0));
    db().mSkills.push_back(std::make_unique<cSkillAttack>(entry, 1));
    db().mSkills.push_back(std::make_unique<cSkillAttack>(entry, 2));
    auto* spin = static_cast<cSkillAttack*>(db().mSkills[0].get());
    auto* other = static_cast<cSkillAttack*>(db().mSkills[1].get());
    heroine().setSkillSlot(4, spin);
    EXPECT_EQ(spin->getOwner(), &heroine());
    // Setting the same skill again must not release it in passing.
    heroine().setSkillSlot(4, spin);
    EXPECT_EQ(heroine().mSkillAttacks[4], spin);
    heroine().setSkillSlot(4, other);
    EXPECT_EQ(spin->getOwner(), nullptr);
    EXPECT_EQ(other->getOwner(), &heroine());
    heroine().setSkillSlot(8, spin);  // no such slot
    EXPECT_EQ(spin->getOwner(), nullptr);
    // Destroys the second skill while it sits in slot 4. The slot has to be cleared by this, or it
    // would keep a dangling pointer; the local pointer other must not be used afterwards.
    db().mSkills.pop_back();
    EXPECT_EQ(heroine().mSkillAttacks[4], nullptr);
}

TEST_F(SpecCharacterItemsTest, UnlockExperienceReachesTheNextLevelsFirstFourConditions) {
    const iDatabase* shikonEntry = db().registDatabase(makeDatabaseEntry(5, "Shikon", 0));
    auto* shikon = own<cItemEnchant>(shikonEntry);
    auto* weapon = own<cWeapon>(addWeapon("Sword_1H", 10));
    auto* armor = own<cArmor>(addArmor("Robe"));
    // The conditions live here, as a definition would hold them; the slots point at them.
    std::vector<std::unique_ptr<iEnchantUnlock>> conditions;
    // Adds item drop conditions from position 0 up and, if asked, one Kohaku condition after them.
    // The level gets plain pointers, so the vector has to stay alive while the slots are used; its
    // growth moves the unique_ptrs but not the conditions. setSlot comes first, since it clears
    // the levels.
    auto addConditions = [&](iItemDataEnchantDynamic::LEVEL_T& level, uint8_t xpCount, bool kohaku) {
        for (uint8_t i = 0; i < xpCount; ++i) {
            conditions.push_back(iEnchantUnlock::create(i, "Xp:ItemDrop/9"));
            level.addUnlock(conditions.back().get());
        }
        if (kohaku) {
            conditions.push_back(iEnchantUnlock::create(xpCount, "Kohaku/10"));
            level.addUnlock(conditions.back().get());
        }
    };
    // Weapon slot 0 is locked: its first level's conditions count.
    setSlot(weapon->mSlots[0], "A", iItemDataEnchantDynamic::kLocked, {{0, 0}, {0, 0}});
    addConditions(weapon->mSlots[0].mLevels[0], 1, true);
    addConditions(weapon->mSlots[0].mLevels[1], 1, false);
    // Weapon slot 1 at level 0: five conditions in level 1, only positions 0-3 count.
    setSlot(weapon->mSlots[1], "A", 0, {{0, 0}, {0, 0}});
    addConditions(weapon->mSlots[1].mLevels[1], 5, false);
    // Weapon slot 2 at its last level: nothing follows.
    setSlot(weapon->mSlots[2], "A", 1, {{0, 0}, {0, 0}});
    addConditions(weapon->mSlots[2].mLevels[1], 1, false);
    // Armour slot 0 holds the shikon, whose own level counts.
    setSlot(shikon->mSend, "A", iItemDataEnchantDynamic::kLocked, {{0, 0}});
    addConditions(shikon->mSend.mLevels[0], 1, false);
    // The linked shikon gets the experience instead. The armour's own slot carries the same kind
    // of condition to show that it stays at 0.
    armor->mSlots[0].mhSendItem = shikon->getHandle();
    setSlot(armor->mSlots[0], "A", iItemDataEnchantDynamic::kLocked, {{0, 0}});
    addConditions(armor->mSlots[0].mLevels[0], 1, false);

    // Unequipped items hear nothing.
    heroine().sendEnchantUnlockXp(cEUXpMsg_ItemDrop());
    EXPECT_EQ(weapon->mSlots[0].mProgress[0], 0u);

    heroine().equipItem(0, weapon, false);
    heroine().equipItem(2, armor, false);
    heroine().sendEnchantUnlockXp(cEUXpMsg_ItemDrop());
    heroine().sendEnchantUnlockXp(cEUXpMsg_ItemDrop());
    // Only the first level's condition counted: the second level's would have doubled it.
    EXPECT_EQ(weapon->mSlots[0].mProgress, (std::array<uint32_t, 4>{2, 0, 0, 0}));
    // The fifth condition has no counter and must not write past the four.
    EXPECT_EQ(weapon->mSlots[1].mProgress, (std::array<uint32_t, 4>{2, 2, 2, 2}));
    // Position 4 has no counter, so its text shows -1 in place of progress.
    EXPECT_EQ(weapon->mSlots[1].mLevels[1].mUnlocks[4]->getProgressText(weapon->mSlots[1]), "-1/9");
    EXPECT_EQ(weapon->mSlots[2].mProgress, (std::array<uint32_t, 4>{}));
    EXPECT_EQ(shikon->mSend.mProgress[0], 2u);
    EXPECT_EQ(armor->mSlots[0].mProgress[0], 0u);
}

TEST_F(SpecCharacterItemsTest, FoodBuffBringsValuesAndEnchants) {
    addEnchant("HpBoostImd");
    cFoodBuff& buff = mSpec->getFood()->mBuff;
    // The addition comes before the percentage: 20 × 1.5 = 30 for index 0 and 10 × 0.5 = 5 for
    // index 2.
    buff.mValueAdds[0] = 20;
    buff.mValueMuls[0] = 50;  // 30
    buff.mValueAdds[2] = 10;
    buff.mValueMuls[2] = -50;  // 5
    buff.mEnchants.push_back({Vx::hashString("HpBoostImd"), 2, 0, 255, 0});
    buff.mEnchants.push_back({Vx::hashString("NotAnEnchant"), 2, 0, 255, 0});
    heroine().updatePassiveEnchants();
    EXPECT_EQ(heroine().mFoodBonus[0], 30);
    EXPECT_EQ(heroine().mFoodBonus[2], 5);
    // Bonus 2 feeds parameter 0, giving 15 + 5, while bonus 0 feeds the maximum HP: 100 + 20 from
    // the enchant + 30.
    EXPECT_EQ(heroine().calcParameter(0), 20);
    EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 20);  // power 2: the second value
    EXPECT_EQ(heroine().calcHpMax(), 150u);
    ASSERT_EQ(heroine().mActiveEnchants.size(), 1u);

    // A buff's enchant and the same passive enchant of source 5 share one record.
    PASSIVE_ENCHANT_T passive;
    // The sources differ, 5 here and 255 in the buff, yet the powers are summed: 2 + 2 = 4 selects
    // 30, where separate records would give 20 + 20 = 40.
    passive.mEnchant = {Vx::hashString("HpBoostImd"), 2, 0, 5, 0};
    heroine().mPassiveEnchants.push_back(passive);
    heroine().updatePassiveEnchants();
    EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);  // power 4
}

// Records what the lantern HUD is told.
class HudWorld : public TestWorld {
public:
    // Formats one call per line as group, name, text and colour in eight hex digits. A null text
    // becomes a dash, because the string conversion needs a valid pointer.
    void setHudText(int32_t groupId, const char* name, const char* text, uint32_t color) override {
        char line[128];
        std::snprintf(line, sizeof(line), "%d %s %s %08X", groupId, name, text ? text : "-", color);
        mLines.push_back(line);
    }
    std::vector<std::string> mLines;
};

TEST_F(SpecCharacterItemsTest, LanternHudShowsFuelOilAndTheLitColour) {
    HudWorld world;
    // The pointer refers to a local object, so the fixture's world is put back before this one
    // goes out of scope.
    sSpec::setWorld(&world);
    auto oil = makeDatabaseEntry(1, "Seasoning_Abura", 0);
    const iDatabase* entry = db().registDatabase(std::move(oil));
    db().insertItem(std::make_unique<cDbItem>(entry, 1, 37));
    // Shown as 42%: the 42.6 is cut down, not rounded.
    heroine().mLanternFuel = 0.426f;
    heroine().mFlags = cSpecCharacter::FLAG_ILLUMINATE;
    heroine().refreshLanternHud(7);
    EXPECT_EQ(world.mLines,
              (std::vector<std::string>{"7 Aburadama_Icon - FFFFFFFF", "7 Abura_Icon - FFFFFFFF",
                                        "7 Illuminate_Fuel 42% FFFFFFFF", "7 Abura_Count 37 FFFFFFFF"}));
    world.mLines.clear();
    heroine().mFlags = 0;
    // A full lantern still shows grey here, because the colour follows the illuminate flag and not
    // the fuel.
    heroine().mLanternFuel = 1.0f;
    db().clearItems();
    heroine().refreshLanternHud(2);
    EXPECT_EQ(world.mLines,
              (std::vector<std::string>{"2 Aburadama_Icon - FF808080", "2 Abura_Icon - FF808080",
                                        "2 Illuminate_Fuel 100% FF808080", "2 Abura_Count 0 FF808080"}));
    sSpec::setWorld(&mWorld);
}

}  // namespace
}  // namespace yoha::test
