/*
 * Follows the conditions for raising an enchantment slot, from their text token to the price paid.
 * iEnchantUnlock::create() makes a condition from a token, and its position in the cell picks the
 * counter it uses in mProgress. Deeds sent through the heroine add to those counters,
 * canUnlockEnchantSlot() tests the next level, and unlockEnchantSlot() pays and raises without
 * testing again. When a shikon sits in a slot, its own data in mSend takes the place of the
 * slot's. Materials, kohaku and workshop counts are read from the game state instead of from
 * counters.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "file/GameReadCallbacks.h"
#include "game/character/CharacterTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "graphics/sTexture.h"
#include "items/cEnchantDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/iEnchantUnlock.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecPlayData.h"

namespace {

using yoha::test::InventoryFixture;
namespace T = yoha::tools;

// The inventory fixture with enchanted equipment, shikons, enchant entries with comments,
// the text tables the conditions read and two enemy kinds:
// - "Blade_1H": slot 0 "Fire" with three levels (needs 'Xp:EDName:Boar/3 Kohaku/500', then
//   'Item:M:Wood/2 Xp:Mining/2', then 'Shop:Kaji/1 Xp:Mining/5'), slots 1 and 2 free, slot 3
//   fixed without an enchantment; "Axe_2H": slot 0 fixed, slot 1 free.
// - "Shikon_S": levels 0 (nothing needed) and 1 ('Xp:ItemDrop/2').
// - "Boar" (BeastFoot4, colour 2 also Fly) and "Crow" (Fly).
class EnchantUnlockTest : public InventoryFixture {
protected:
    // The extra rows are set before the base SetUp(), so that they are there when the tables are
    // made. The text tables, the enemy files and sCharacter follow on top of it.
    void SetUp() override {
        mMoreRows = [](uint8_t category, T::cCsvTableWriter& table) {
            if (category == 3) {
                // Line n of each cell belongs to slot n. A level cell gives the value index and,
                // after ':', a parameter, so "1:7" is index 1 with parameter 7. The unlock cell of
                // the same number lists what is needed to reach that level.
                table.addRow(named("Blade_1H", {{"Enchant_Kind", "Fire\nempty\nempty\n-"},
                                                {"Enchant_Level0", "0\n0\n0\n0"},
                                                {"Enchant_Unlock0", "Xp:EDName:Boar/3 Kohaku/500\n-\n-\n-"},
                                                {"Enchant_Level1", "1:7\n-\n-\n-"},
                                                {"Enchant_Unlock1", "Item:M:Wood/2 Xp:Mining/2\n-\n-\n-"},
                                                {"Enchant_Level2", "2\n-\n-\n-"},
                                                {"Enchant_Unlock2", "Shop:Kaji/1 Xp:Mining/5\n-\n-\n-"}}));
                table.addRow(named("Axe_2H", {{"Enchant_Kind", "Fire\nempty"}, {"Enchant_Level0", "0\n0"}}));
            }
            if (category == 5) {
                const std::string comment = "Up ~Value~ x~ValueRate+1~ /~Value/10~ p~ItemParameter~";
                table.addRow(named("Fire", {{"Value1", "25"},
                                            {"Value2", "30"},
                                            {"Value3", "40"},
                                            {"CommentJp", comment},
                                            {"CommentEn", comment}}));
                // Level 0 has no condition and is open from the start, so only the raise to level
                // 1 has to be earned.
                table.addRow(named("Shikon_S", {{"Enchant_Level0", "0"},
                                                {"Enchant_Level1", "1"},
                                                {"Enchant_Unlock1", "Xp:ItemDrop/2"}}));
                for (const char* code : {"Boost_Spin", "Boost_Taokoshi_A", "Boost_Nothing", "Plain"}) {
                    table.addRow(
                        named(code, {{"CommentJp", "~SkillName~ up"}, {"CommentEn", "~SkillName~ up"}}));
                }
            }
        };
        InventoryFixture::SetUp();
        // Added before the first .csvtxt table is made resident, so that its reader is registered
        // by then.
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        // Both languages get the same text, so the expected strings do not depend on the language
        // in use.
        auto rows = [](std::vector<std::pair<std::string, std::string>> texts) {
            std::vector<std::vector<std::string>> out;
            for (const auto& [key, text] : texts) out.push_back({key, text, text});
            return out;
        };
        resident("Text/PauseMenu.csvtxt",
                 yoha::test::csvTable(header,
                                      rows({{"Equip_Enchant_Unlock_EnemyDestroy", "Defeat enemies"},
                                            {"Equip_Enchant_Unlock_Value_EDName", "Defeat ~Name~"},
                                            {"Equip_Enchant_Unlock_Value_EDGenus", "Defeat ~Genus~"},
                                            {"Equip_Enchant_Unlock_Value_ItemGet", "Get ~Name~"},
                                            {"Equip_Enchant_Unlock_Value_ItemDrop", "Drops"},
                                            {"Equip_Enchant_Unlock_Value_Mining", "Mine"},
                                            {"Equip_Enchant_Unlock_Value_PlantCollection", "Pick"},
                                            {"Equip_Enchant_Unlock_Value_SkillAttack_Hit", "Hit ~Name~"},
                                            {"Equip_Enchant_Unlock_Value_SkillAttack_Finish", "End ~Name~"},
                                            {"Equip_Enchant_Unlock_Value_EatMenu", "Eat"},
                                            {"Equip_Enchant_Unlock_Value_ItemUse", "Use ~Name~"},
                                            {"Equip_Enchant_Unlock_Kaji", "Smith"},
                                            {"Equip_Enchant_Unlock_Hataori", "Weave"},
                                            {"Equip_Enchant_Unlock_Trade", "Trade"}})));
        resident("Text/Game.csvtxt",
                 yoha::test::csvTable(header, rows({{"Kohaku", "Amber"}, {"Genus_Fly", "flyers"}})));
        resident("Text/CharacterName.csvtxt", yoha::test::csvTable(header, rows({{"Boar", "Wild boar"}})));

        auto write = [this](const std::string& path, const std::string& bytes) { writeData(path, bytes); };
        T::CharacterFileDesc boar;
        // The first genus line has no colour and holds for every Boar; the second adds Fly for
        // colour 2 only.
        boar.mGenus = {{{"Value", "BeastFoot4"}}, {{"Color", "2"}, {"Value", "Fly"}}};
        T::CharacterFileDesc crow;
        crow.mGenus = {{{"Value", "Fly"}}};
        // Each writeCharacter() call writes that enemy's file and returns its entry for the list,
        // so both files exist once the list is written.
        yoha::test::writeCharacterList(write, {yoha::test::writeCharacter(write, "Enemy", "Boar", boar),
                                               yoha::test::writeCharacter(write, "Enemy", "Crow", crow)});
        write(sCharacter::kParamPath, T::writeCharacterParam({}));
        mCharacters = std::make_unique<sCharacter>();
        // Reads the list and the parameter file, so it has to follow the writes above.
        mCharacters->setupDatabase();
        mBoar = mCharacters->findDatabase(Vx::hashString("Boar"));
        mCrow = mCharacters->findDatabase(Vx::hashString("Crow"));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use both
        // enemies without checking them.
        ASSERT_NE(mBoar, nullptr);
        ASSERT_NE(mCrow, nullptr);
    }
    void TearDown() override {
        // Made last in SetUp(), so it goes before the base fixture takes down what it was built
        // on.
        mCharacters.reset();
        InventoryFixture::TearDown();
    }

    // The cast holds for category 3 only, and the code has to be in the weapon table. The item is
    // added but not worn.
    iEquip* equip(const char* code) { return static_cast<iEquip*>(add(3, code, 1)); }
    cItemEnchant* shikon(const char* code = "Shikon_S") {
        return static_cast<cItemEnchant*>(add(5, code, 1));
    }
    const cEnchantDatabase* enchantEntry(const char* code) {
        return dynamic_cast<const cEnchantDatabase*>(find(5, code));
    }
    // The deed goes to the heroine and not to an item, so the tests equip the weapon before they
    // call this.
    void defeat(const cChrDatabase* enemy, uint8_t color = 0) {
        heroine().sendEnchantUnlockXp(cEUXpMsg_EnemyDestroy(enemy, color));
    }

    std::unique_ptr<sCharacter> mCharacters;
    // Both entries belong to mCharacters and are not valid after it is reset.
    const cChrDatabase* mBoar = nullptr;
    const cChrDatabase* mCrow = nullptr;
};

// A condition in one line: its kind and fields, codes by name where the test knows them.
std::string describe(const iEnchantUnlock* unlock) {
    if (!unlock) return "none";
    // A hash cannot be turned back into its name, so it is compared with the hashes of the names
    // used in the tokens. Any other code prints as a number.
    auto code = [](uint32_t hash) -> std::string {
        for (const char* name : {"Boar", "Grain_Rice", "Spatk01", "Wood", ""}) {
            if (Vx::hashString(name) == hash) return std::string("#") + name;
        }
        return std::to_string(hash);
    };
    switch (unlock->getKind()) {
        case iEnchantUnlock::KIND_XP: {
            const auto& xp = static_cast<const cEnchantUnlockXp&>(*unlock);
            std::string text = "Xp ";
            const iEUV* v = xp.mpValue.get();
            // An unknown mode leaves the condition without a value object, but its required count
            // is still printed.
            if (!v) {
                text += "none";
            } else if (auto* name = dynamic_cast<const cEUV_EnemyDestroy_Name*>(v)) {
                // A name hash of 0 stands for any enemy, as "Xp:EDName/10" has no name.
                text += "EDName " + (name->mNameHash ? code(name->mNameHash) : std::string("0"));
            } else if (auto* genus = dynamic_cast<const cEUV_EnemyDestroy_Genus*>(v)) {
                text += "EDGenus " + std::to_string(genus->mGenus);
            } else if (auto* get = dynamic_cast<const cEUV_ItemGet*>(v)) {
                text += "ItemGet " + std::to_string(get->mCategory) + " " + code(get->mCode);
            } else if (auto* skill = dynamic_cast<const cEUV_SkillAttack*>(v)) {
                text += "SkillAttack " + std::to_string(skill->mSubType) + " " + code(skill->mCode);
            } else {
                // Modes without a parameter have nothing more to show than their number.
                text += "mode " + std::to_string(v->getMode());
            }
            return text + " /" + std::to_string(xp.mRequired);
        }
        case iEnchantUnlock::KIND_MATERIAL: {
            const cItemData& m = static_cast<const cEnchantUnlockMaterial&>(*unlock).mMaterial;
            return "Item " + std::to_string(m.mCategory) + " " + code(m.mCode) + " " +
                   std::to_string(m.mCount);
        }
        case iEnchantUnlock::KIND_KOHAKU:
            return "Kohaku " + std::to_string(static_cast<const cEnchantUnlockKohaku&>(*unlock).mAmount);
        // The remaining kind is the workshop one. A new kind needs its own case, or it would be
        // cast to the wrong class here.
        default: {
            const auto& shop = static_cast<const cEnchantUnlockShop&>(*unlock);
            return "Shop " + std::to_string(shop.mShop) + " " + std::to_string(shop.mCount);
        }
    }
}

TEST_F(EnchantUnlockTest, TokensMakeTheirConditions) {
    // A malformed token still makes a condition, with a default in the bad field and a logged
    // warning. Only an unknown kind such as "Gold/5" makes none at all.
    const struct {
        const char* token;
        const char* expected;
        const char* warning;  // empty: none expected
    } cases[] = {
        {"Xp:EDName:Boar/30", "Xp EDName #Boar /30", ""},
        {"Xp:EDName/10", "Xp EDName 0 /10", ""},
        {"Xp:EDGenus:Fly/50", "Xp EDGenus 2 /50", ""},
        {"Xp:EDGenus:Bird/5", "Xp EDGenus 0 /5", "cEUV_EnemyDestroy_Genus: Code error (EDGenus:Bird)"},
        {"Xp:ItemGet:F:Grain_Rice/20", "Xp ItemGet 1 #Grain_Rice /20", ""},
        {"Xp:ItemGet:a:Spatk01/1", "Xp ItemGet 0 #Spatk01 /1",
         "cEUV_ItemGet: Code error (ItemGet:a:Spatk01)"},
        {"Xp:SkillAttack-Finish:Spatk01/10", "Xp SkillAttack 1 #Spatk01 /10", ""},
        {"Xp:SkillAttack:Spatk01/1", "Xp SkillAttack 0 #Spatk01 /1",
         "cEUV_SkillAttack: SubType error (SkillAttack:Spatk01)"},
        {"Xp:EatMenu/5", "Xp mode 7 /5", ""},
        {"Xp:Gather/5", "Xp none /5", "cEnchantUnlockXp: Mode error (Xp:Gather/5)"},
        {"Xp:Mining", "Xp mode 4 /0", "cEnchantUnlockXp: Value error (Xp:Mining)"},
        {"Item:M:Wood/3", "Item 0 #Wood 3", ""},
        {"Kohaku/500", "Kohaku 500", ""},
        {"Kohaku/-300", "Kohaku -300", ""},
        {"Kohaku", "Kohaku 0", "cEnchantUnlockKohaku: Code Error (Kohaku)"},
        {"Shop:Kaji/2", "Shop 0 2", ""},
        {"Shop:Forge/2", "Shop 255 2", "cEnchantUnlockShop: Shop Error (Shop:Forge/2)"},
        {"Shop:Kaji", "Shop 0 0", "cEnchantUnlockShop: Code Error (Shop:Kaji)"},
        {"Gold/5", "none", "iEnchantUnlock::create: Unknown kind (Gold/5)"},
        // Fixed offsets past the token's end read nothing.
        {"Xp", "Xp none /0", "cEnchantUnlockXp: Mode error (Xp)"},
        {"Xp:ItemGet:F", "Xp ItemGet 1 # /0", "cEnchantUnlockXp: Value error (Xp:ItemGet:F)"},
        {"Item", "Item 255 # 1", "cItemData::analyze: Category Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        mark();
        // The 2 is the token's position in its cell and comes back as mIndex.
        const std::unique_ptr<iEnchantUnlock> unlock = iEnchantUnlock::create(2, c.token);
        EXPECT_EQ(describe(unlock.get()), c.expected);
        if (unlock) {
            EXPECT_EQ(unlock->mIndex, 2);
        }
        // A good token has to leave the log entirely empty, which works because each case sets its
        // own mark.
        if (*c.warning)
            EXPECT_EQ(countSinceMark(c.warning), 1u) << logSinceMark();
        else
            EXPECT_EQ(logSinceMark(), "");
    }

    // In a definition a token that makes nothing is left out; the others keep their
    // positions in the cell.
    ENCHANT_DEF_T definition;
    definition.mKind = Vx::hashString("Fire");
    definition.mLevels.push_back({0, 0, {"Gold/5", "Kohaku/9", "Xp:EatMenu/1"}});
    cItemDataEnchantDb slot;
    slot.set(definition);
    ASSERT_EQ(slot.mLevels[0].mUnlocks.size(), 2u);
    // The index selects the counter in mProgress. If "Kohaku/9" moved up to 0 in place of the
    // dropped token, "Xp:EatMenu/1" would count in another place than its cell position.
    EXPECT_EQ(slot.mLevels[0].mUnlocks[0]->mIndex, 1);
    EXPECT_EQ(slot.mLevels[0].mUnlocks[1]->mIndex, 2);
}

TEST_F(EnchantUnlockTest, DeedsCountByTheirValuesRules) {
    // The game treats entries as constant. The test casts that away to give the materials the
    // flags that Mining and PlantCollection look for, one each.
    auto* stone = const_cast<cMaterialDatabase*>(dynamic_cast<const cMaterialDatabase*>(find(0, "Stone")));
    auto* wood = const_cast<cMaterialDatabase*>(dynamic_cast<const cMaterialDatabase*>(find(0, "Wood")));
    stone->mFlags = cMaterialDatabase::FLAG_MINE;
    wood->mFlags = cMaterialDatabase::FLAG_HERB;
    cDbItem* stoneItem = add(0, "Stone", 1);
    cDbItem* woodItem = add(0, "Wood", 1);
    cDbItem* rice = add(1, "Grain_Rice", 1);
    const cDbItem* spin = db().findSkill(7, Vx::hashString("Spin"));
    const cDbItem* dash = db().findSkill(7, Vx::hashString("Dash"));
    ASSERT_NE(spin, nullptr);

    const cEUXpMsg_EnemyDestroy boar(mBoar, 0), boarFly(mBoar, 0x12), crow(mCrow, 0);
    // The second argument is the number of pieces received at once.
    const cEUXpMsg_ItemGet rice12(rice, 12), rice9(rice, 9), wood5(woodItem, 5);
    const cEUXpMsg_ItemDrop drop;
    const cEUXpMsg_MaterialSource mined(stoneItem), picked(woodItem);
    const cEUXpMsg_SkillAttack spinHit(0, spin), spinEnd(1, spin), dashHit(0, dash);
    // Carries an amount of 3, so one meal can count for more than one.
    const cEUXpMsg_EatMenu ate(3);
    const struct {
        const char* token;
        std::vector<const iEnchantUnlockXpMessage*> messages;
        uint32_t progress;
    } cases[] = {
        {"Xp:EDName:Boar/3", {&boar, &crow, &boar}, 2},
        {"Xp:EDName/3", {&boar, &crow, &drop}, 2},
        {"Xp:EDGenus:BeastFoot4/3", {&boar, &crow}, 1},
        {"Xp:EDGenus:Fly/3", {&boar, &boarFly, &crow}, 2},  // colour 0x12's low nibble adds Fly
        {"Xp:ItemGet:F:Grain_Rice/20", {&rice12, &rice9, &wood5}, 21},
        {"Xp:ItemDrop/2", {&drop, &boar, &drop}, 2},
        {"Xp:Mining/2", {&mined, &picked, &drop}, 1},
        {"Xp:PlantCollection/2", {&mined, &picked}, 1},
        {"Xp:SkillAttack-Hit:Spin/2", {&spinHit, &spinEnd, &dashHit}, 1},
        {"Xp:SkillAttack-Finish:Spin/2", {&spinHit, &spinEnd}, 1},
        {"Xp:EatMenu/5", {&ate, &drop, &ate}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const std::unique_ptr<iEnchantUnlock> unlock = iEnchantUnlock::create(1, c.token);
        const auto& xp = static_cast<const cEnchantUnlockXp&>(*unlock);
        cItemDataEnchantSend slot;
        // The value is applied directly, without a heroine or worn equipment, so only the counting
        // rule itself is under test.
        for (const iEnchantUnlockXpMessage* message : c.messages) xp.mpValue->apply(*unlock, slot, *message);
        // The conditions were created at position 1, so counter 1 moves and the other three must
        // stay at 0.
        EXPECT_EQ(slot.mProgress, (std::array<uint32_t, 4>{0, c.progress, 0, 0}));
    }
    // 12 + 9 meets 20.
    const std::unique_ptr<iEnchantUnlock> rice20 = iEnchantUnlock::create(0, "Xp:ItemGet:F:Grain_Rice/20");
    cItemDataEnchantSend slot;
    // One short of the 20 fails, and passing it by one is still enough.
    slot.mProgress[0] = 19;
    EXPECT_FALSE(rice20->isSatisfied(slot));
    slot.mProgress[0] = 21;
    EXPECT_TRUE(rice20->isSatisfied(slot));
    EXPECT_EQ(rice20->getProgressText(slot), "21/20");
}

TEST_F(EnchantUnlockTest, DeliveredDeedsReachTheShikonInASlot) {
    iEquip* blade = equip("Blade_1H");
    cItemEnchant* s = shikon();
    // The shikon is placed before the weapon is worn, so the deed has to find it through the worn
    // weapon's slot.
    blade->setEnchant(1, s);
    heroine().equipItem(0, blade, true);
    // Shikon_S sits at level 0; its level 1 counts drops, in the shikon's own data.
    heroine().sendEnchantUnlockXp(cEUXpMsg_ItemDrop());
    // The drop counts once, in the shikon. The slot's own counter stays at 0 because the slot
    // hands its data over to the shikon it holds.
    EXPECT_EQ(s->mSend.mProgress[0], 1u);
    EXPECT_EQ(blade->mSlots[1].mProgress[0], 0u);
    // Slot 0 (locked) counts boars only.
    defeat(mBoar);
    defeat(mCrow);
    // Slot 0 is still locked, so its next level is 0, and that level's first condition names Boar.
    // The crow leaves the counter at 1.
    EXPECT_EQ(blade->mSlots[0].mProgress[0], 1u);
}

// A placement is kept on both sides as handles: the slot names the shikon, the shikon names the
// equipment and the slot number. Each move here has to update the two together.
TEST_F(EnchantUnlockTest, ShikonsMoveBetweenSlotsAndLeaveThemEmpty) {
    iEquip* a = equip("Blade_1H");
    iEquip* b = equip("Axe_2H");
    cItemEnchant* s = shikon();
    const uint32_t shikonCode = Vx::hashString("Shikon_S");

    a->setEnchant(1, s);
    EXPECT_EQ(a->mSlots[1].mhSendItem, s->getHandle());
    EXPECT_EQ(a->mSlots[1].mKind, shikonCode);
    EXPECT_EQ(s->mSend.mhEquipItem, a->getHandle());
    EXPECT_EQ(s->mSend.mEquipSlot, 1);
    // getSource() returns the data that counts for the slot: the shikon's when one is linked,
    // otherwise the slot itself.
    EXPECT_EQ(&a->mSlots[1].getSource(), &s->mSend);

    // Placing it elsewhere takes it out of its old slot first, so a shikon is never in two weapons
    // at once.
    b->setEnchant(1, s);
    EXPECT_EQ(a->mSlots[1].mhSendItem, cDbItem::kNoHandle);
    EXPECT_EQ(a->mSlots[1].mKind, iItemDataEnchant::kEmpty);
    EXPECT_EQ(s->mSend.mhEquipItem, b->getHandle());
    b->setEnchant(1, s);
    EXPECT_EQ(b->mSlots[1].mhSendItem, s->getHandle()) << "placed again into its own slot, it stays";
    EXPECT_EQ(s->mSend.mhEquipItem, b->getHandle());

    // A fixed slot takes nothing.
    mark();
    // Slot 0 of the axe is fixed, so the call logs and leaves the slot's kind alone. The shikon
    // stays in slot 1, as the next step shows.
    b->setEnchant(0, s);
    EXPECT_EQ(countSinceMark("iEquip::setEnchant: Can't detach (Axe_2H,0)"), 1u);
    EXPECT_EQ(b->mSlots[0].mKind, Vx::hashString("Fire"));

    // Taking it out empties its slot.
    iEquip::detachEnchant(*s);
    EXPECT_EQ(s->mSend.mhEquipItem, cDbItem::kNoHandle);
    EXPECT_EQ(b->mSlots[1].mhSendItem, cDbItem::kNoHandle);
    EXPECT_EQ(b->mSlots[1].mKind, iItemDataEnchant::kEmpty);

    // A slot naming a shikon that is gone answers as unlinked.
    b->setEnchant(1, s);
    // Removing the item destroys the shikon, so s must not be used after this. The slot's handle
    // then finds nothing, and getSource() falls back to the slot.
    db().removeItemByDatabase(find(5, "Shikon_S"), 1, false);
    EXPECT_EQ(&b->mSlots[1].getSource(), &b->mSlots[1]);
    // So does one whose equipment is gone.
    cItemDataEnchantReceive orphan;
    // No item has this handle. Without an owner there is no entry to take a definition from, so
    // both lookups give null.
    orphan.mhOwnerItem = 9999;
    EXPECT_EQ(orphan.getOwnerItem(), nullptr);
    EXPECT_EQ(orphan.getDefinition(), nullptr);
}

TEST_F(EnchantUnlockTest, WornShikonsChangeTheWearersEnchants) {
    iEquip* a = equip("Blade_1H");
    cItemEnchant* s = shikon();
    // The weapon is worn before the shikon goes in, so the list can only change if setEnchant()
    // itself brings it up to date.
    heroine().equipItem(0, a, true);
    const auto hasShikon = [&] {
        for (const ACTIVE_ENCHANT_T& active : heroine().mActiveEnchants) {
            // An active record may have no entry, hence the check before its code is read.
            if (active.mpEntry && active.mpEntry->mCodeText == "Shikon_S") return true;
        }
        return false;
    };
    EXPECT_FALSE(hasShikon());
    a->setEnchant(2, s);
    EXPECT_TRUE(hasShikon());
    // Passing null takes out whatever the slot holds.
    a->setEnchant(2, nullptr);
    EXPECT_FALSE(hasShikon());
}

// Takes one slot through its three levels, supplying each price exactly so that the tests just
// before and after it can be told apart.
TEST_F(EnchantUnlockTest, LevelsAreTestedPaidAndRaised) {
    iEquip* blade = equip("Blade_1H");
    cItemDataEnchantReceive& fire = blade->mSlots[0];
    const auto* entry = static_cast<const iEquipDatabase*>(find(3, "Blade_1H"));
    ASSERT_NE(entry, nullptr);
    const cItemDataEnchantDb& definition = entry->mSlots[0];
    ASSERT_EQ(fire.mLevel, iItemDataEnchantDynamic::kLocked) << "its first level needs something";
    EXPECT_EQ(blade->mSlots[1].mLevel, 0) << "a level without conditions is open";
    // The slot points at the definition's conditions; there is no copy per item.
    EXPECT_EQ(fire.mLevels[0].mUnlocks[0], definition.mLevels[0].mUnlocks[0].get());

    // Level 0: three boars and 500 kohaku.
    fire.mProgress = {3, 0, 0, 0};
    // 499 is one too few, and the single kohaku added next reaches the 500 exactly.
    db().addKohaku(499, false);
    EXPECT_FALSE(blade->canUnlockEnchantSlot(0));
    db().addKohaku(1, false);
    EXPECT_TRUE(cItemDataEnchantDb::checkNextLevel(&definition, fire));
    EXPECT_TRUE(blade->canUnlockEnchantSlot(0));
    // Emptied so that the list compared below holds only what this raise reports.
    mWorld.mStatistics.clear();
    blade->unlockEnchantSlot(0);
    EXPECT_EQ(fire.mLevel, 0);
    // All 500 kohaku are paid by the raise and not by the test before it.
    EXPECT_EQ(db().getKohaku(), 0);
    // Counters 0 and 1 change kind (EDName to Material, Kohaku to Mining): reset.
    EXPECT_EQ(fire.mProgress, (std::array<uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(mSpec->getPlayData()->mEnchantUnlockCount, 1);
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_EnchantUnlock=1"});

    // Level 1: two wood and two minings. Mining at position 1 then Mining again keeps its
    // counter; the material at position 0 becomes a workshop count: reset.
    add(0, "Wood", 3);
    // The 9 belongs to no condition, since position 0 is now a material. It is there to show that
    // a raise clears it, while the 2 minings carry on.
    fire.mProgress = {9, 2, 0, 0};
    EXPECT_TRUE(blade->canUnlockEnchantSlot(0));
    blade->unlockEnchantSlot(0);
    EXPECT_EQ(fire.mLevel, 1);
    EXPECT_EQ(db().getItemCount(find(0, "Wood")), 1u) << "two handed in";
    EXPECT_EQ(fire.mProgress, (std::array<uint32_t, 4>{0, 2, 0, 0}));
    // Level 1 was written as "1:7", so its value index is 1.
    EXPECT_EQ(blade->mSlots[0].getValueIndex(), 1);

    // Level 2, the last: then no more.
    fire.mProgress = {0, 5, 0, 0};
    EXPECT_FALSE(blade->canUnlockEnchantSlot(0)) << "no smithing yet";
    mSpec->getPlayData()->mKajiCount = 1;
    EXPECT_TRUE(blade->canUnlockEnchantSlot(0));
    blade->unlockEnchantSlot(0);
    EXPECT_EQ(fire.mLevel, 2);
    EXPECT_FALSE(blade->canUnlockEnchantSlot(0));
    EXPECT_FALSE(cItemDataEnchantDb::checkNextLevel(&definition, fire));
    // Called with no level left: the level stays at 2, but the counter still rises, so three real
    // raises and this one make 4.
    blade->unlockEnchantSlot(0);
    EXPECT_EQ(fire.mLevel, 2) << "the last level stays";
    EXPECT_EQ(mSpec->getPlayData()->mEnchantUnlockCount, 4) << "the raise does not test; its callers do";

    // What keeps a counter across a level change.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"Xp:Mining/1", "Xp:Mining/9", true},
        {"Xp:Mining/1", "Xp:PlantCollection/1", false},
        {"Xp:EDName:Boar/1", "Xp:EDName/1", false},
        {"Xp:Gather/1", "Xp:Nothing/2", true},
        {"Xp:Gather/1", "Xp:Mining/1", false},
        {"Shop:Kaji/1", "Shop:Hataori/1", false},
        {"Kohaku/1", "Kohaku/2", true},
        {"Item:M:Wood/1", "Item:M:Stone/1", true},
    };
    // Two conditions are the same when kind, mode and named target match; the amount is not
    // compared, nor is the material. Two unknown modes also match each other, since neither has a
    // value object.
    for (const auto& p : pairs) {
        EXPECT_EQ(iEnchantUnlock::create(0, p.a)->isSame(*iEnchantUnlock::create(0, p.b)), p.same)
            << p.a << " " << p.b;
    }

    // A shikon in the slot: its own levels are tested and raised.
    cItemEnchant* s = shikon();
    blade->setEnchant(1, s);
    // Kept to show later that the raise went to the shikon and not to the slot.
    const uint8_t ownLevel = blade->mSlots[1].mLevel;
    EXPECT_FALSE(blade->canUnlockEnchantSlot(1));
    // Level 1 of Shikon_S needs two drops, and they are counted in the shikon. The slot still
    // answers for it when asked by number.
    s->mSend.mProgress[0] = 2;
    EXPECT_TRUE(blade->canUnlockEnchantSlot(1));
    blade->unlockEnchantSlot(1);
    EXPECT_EQ(s->mSend.mLevel, 1);
    EXPECT_EQ(blade->mSlots[1].mLevel, ownLevel) << "the slot's own level is untouched";
}

// Each kind is first tested against a fixed stock and then made to pay from it. The slot keeps its
// zero counters, as none of these kinds uses them.
TEST_F(EnchantUnlockTest, SatisfiedAndPaidPerKind) {
    cItemDataEnchantSend slot;
    add(0, "Wood", 2);
    db().addKohaku(400, false);
    mSpec->getPlayData()->mKajiCount = 2;
    mSpec->getPlayData()->mHataoriCount = 1;
    mSpec->getPlayData()->mTradeCount = 0;
    // The stock is two wood, 400 kohaku, two smithings, one weaving and no trade. As unsigned,
    // -300 becomes 4294966996 and can't be met. A missing workshop count reads as 0, which any
    // count meets, while an unknown workshop is never satisfied.
    const struct {
        const char* token;
        bool satisfied;
    } cases[] = {
        {"Item:M:Wood/2", true}, {"Item:M:Wood/3", false},  {"Item:M:Missing/1", false},
        {"Kohaku/400", true},    {"Kohaku/401", false},     {"Kohaku/-300", false},  // compared unsigned
        {"Shop:Kaji/2", true},   {"Shop:Hataori/2", false}, {"Shop:Trade/0", true},
        {"Shop:Forge/2", false}, {"Shop:Kaji", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(iEnchantUnlock::create(0, c.token)->isSatisfied(slot), c.satisfied);
    }
    // Paying: materials handed in; kohaku paid, a negative amount gained with its message.
    iEnchantUnlock::create(0, "Item:M:Wood/2")->consume();
    EXPECT_EQ(db().getItemCount(find(0, "Wood")), 0u);
    iEnchantUnlock::create(0, "Kohaku/100")->consume();
    EXPECT_EQ(db().getKohaku(), 300);
    // Emptied so that only the message of the gain below is seen.
    mTickets.clear();
    iEnchantUnlock::create(0, "Kohaku/-300")->consume();
    // 300 are left after the payment, and taking away -300 makes 600.
    EXPECT_EQ(db().getKohaku(), 600);
    EXPECT_EQ(mTickets, std::vector<std::string>{"kohaku 300"});
    // The condition is built directly to reach the limit: the negated value is 2147483648, one
    // more than a 32-bit signed number holds.
    cEnchantUnlockKohaku(0, INT32_MIN).consume();
    EXPECT_EQ(db().getKohaku(), cSpecDb::kKohakuMax) << "the negation is clamped, not overflowed";
}

// A saved level is checked against the levels the current tables have, because the tables may
// offer fewer than when the game was saved. The counters are taken over unchanged.
TEST_F(EnchantUnlockTest, SavedSlotsAreRestoredAndClamped) {
    iEquip* a = equip("Blade_1H");
    cItemEnchant* s = shikon();
    // Fire has levels 0 to 2, so a saved 7 comes back as 2 with a warning. 255 means locked and is
    // not treated as too high.
    const struct {
        uint8_t saved;
        uint8_t restored;
        const char* warning;
    } cases[] = {
        {7, 2, "iItemDataEnchantDynamic::readBackup: Unlock Level overflow Fire 7/2"},
        {1, 1, ""},
        {255, 255, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.saved));
        cBackupSpecDatabase_EnchantReceive record;
        record.mUnlockLevel = c.saved;
        record.mUnlockXp = {1, 2, 3, 4};
        record.mDbHash = Vx::hashString("Fire");
        record.mhOwnerItem = a->getHandle();
        record.mOwnerSlot = 0;
        // No shikon is linked, so only the slot's own data is restored here.
        record.mhSendItem = cDbItem::kNoHandle;
        mark();
        a->mSlots[0].readBackup(record);
        EXPECT_EQ(a->mSlots[0].mLevel, c.restored);
        EXPECT_EQ(a->mSlots[0].mProgress, (std::array<uint32_t, 4>{1, 2, 3, 4}));
        if (*c.warning) {
            EXPECT_EQ(countSinceMark(c.warning), 1u) << logSinceMark();
        }
    }
    // A definition without levels restores as locked.
    cBackupSpecDatabase_EnchantReceive empty;
    empty.mUnlockLevel = 0;
    empty.mDbHash = iItemDataEnchant::kEmpty;
    empty.mhOwnerItem = a->getHandle();
    empty.mOwnerSlot = 3;
    mark();
    // The levels are removed by hand to get a slot whose last level index is -1, which is the
    // number the warning shows.
    a->mSlots[3].mLevels.clear();
    a->mSlots[3].readBackup(empty);
    EXPECT_EQ(a->mSlots[3].mLevel, iItemDataEnchantDynamic::kLocked);
    // An empty slot has no enchantment name to report, so the warning names the weapon instead.
    EXPECT_EQ(countSinceMark("Unlock Level overflow Blade_1H 0/-1"), 1u) << logSinceMark();

    // The links go through the placement rule: both sides agree afterwards.
    cBackupSpecDatabase_EnchantSend send;
    send.mUnlockLevel = 1;
    send.mhOwnerItem = s->getHandle();
    send.mhEquipItem = a->getHandle();
    send.mEquipSlot = 2;
    // The shikon's side is restored first, while the slot does not name it yet. The link is
    // complete only after the slot's record is read as well.
    s->mSend.readBackup(send);
    cBackupSpecDatabase_EnchantReceive receive;
    // The slot is saved as locked and the shikon at level 1, so the check below shows that each
    // keeps the level of its own record.
    receive.mUnlockLevel = 255;
    receive.mDbHash = Vx::hashString("Shikon_S");
    receive.mhOwnerItem = a->getHandle();
    receive.mOwnerSlot = 2;
    receive.mhSendItem = s->getHandle();
    a->mSlots[2].readBackup(receive);
    EXPECT_EQ(s->mSend.mLevel, 1);
    EXPECT_EQ(&a->mSlots[2].getSource(), &s->mSend);
    EXPECT_EQ(s->mSend.mhEquipItem, a->getHandle());
}

// The arguments after the slot are the level, which selects the parameter, the zero-based value
// index, and whether the numbers are hidden.
TEST_F(EnchantUnlockTest, CommentsFillTheirCodes) {
    const cEnchantDatabase* fire = enchantEntry("Fire");
    const cItemDataEnchantDb& slot = static_cast<const iEquipDatabase*>(find(3, "Blade_1H"))->mSlots[0];
    // Value1 is 25: the rate is 1 + 25/100 = 1.25 and a tenth is 2.5. Level 0 has no parameter and
    // prints 0, while level 1 below prints its 7.
    EXPECT_EQ(fire->makeComment(&slot, 0, 0, false), "Up 25 x1.25 /2.5 p0");
    EXPECT_EQ(fire->makeComment(&slot, 1, 1, false), "Up 30 x1.3 /3 p7");
    EXPECT_EQ(fire->makeComment(&slot, 1, 1, true), "Up ??? x??? /??? p???");
    // Level 255 is locked, which hides the numbers just as the flag does.
    EXPECT_EQ(fire->makeComment(&slot, 255, 1, false), "Up ??? x??? /??? p???");
    mark();
    // Level 3 is past the last one, 2, so the call logs and returns the text with its codes
    // unfilled.
    EXPECT_EQ(fire->makeComment(&slot, 3, 0, false),
              "Up ~Value~ x~ValueRate+1~ /~Value/10~ p~ItemParameter~");
    EXPECT_EQ(countSinceMark("cEnchantDatabase::makeComment: Unlock Level overflow Fire 3/2"), 1u)
        << logSinceMark();
    EXPECT_EQ(fire->makeComment(&slot, 0, 8, false), "Up 0 x1 /0 p0") << "eight values, no ninth";

    // The skill's name is what follows the first '_' of the code. "Boost_Taokoshi_A" therefore
    // gives "Taokoshi_A", and soilwork skills are found as well as attack skills. When no skill
    // has that name, the code in the text is left as it is.
    EXPECT_EQ(enchantEntry("Boost_Spin")->makeComment(&slot, 0, 0, false), "Spin up");
    EXPECT_EQ(enchantEntry("Boost_Taokoshi_A")->makeComment(&slot, 0, 0, false), "Taokoshi_A up");
    EXPECT_EQ(enchantEntry("Boost_Nothing")->makeComment(&slot, 0, 0, false), "~SkillName~ up");
    EXPECT_EQ(enchantEntry("Plain")->makeComment(&slot, 0, 0, false), "~SkillName~ up")
        << "no '_' in the code";
}

// Records are merged when both the code and the source agree. The fields used here are the code,
// the power, the immediate value and the source, in that order.
TEST_F(EnchantUnlockTest, EffectListsMergeAndSortByItemOrder) {
    const uint32_t fire = Vx::hashString("Fire"), shikonA = Vx::hashString("Shikon_A"), unknown = 77;
    std::vector<ENCHANT_VALUE_T> list;
    ENCHANT_VALUE_T::mergeList(list, {{fire, 200, 1, 5, 0}, {unknown, 1, 0, 5, 0}});
    EXPECT_EQ(list.size(), 2u) << "an empty list takes a copy";
    // Fire from source 5 adds up to 200 + 100 = 300 and is capped at 255, and its immediate values
    // give 1 + 2 = 3. The unknown code is merged by the same rule, 1 + 2 = 3.
    ENCHANT_VALUE_T::mergeList(
        list, {{unknown, 2, 0, 5, 0}, {fire, 100, 2, 5, 0}, {fire, 1, 0, 4, 0}, {shikonA, 4, 0, 5, 0}});
    ASSERT_EQ(list.size(), 4u);
    // Shikon_A's row comes first, then Fire's records, the unknown code last.
    EXPECT_EQ(list[0].mCode, shikonA);
    EXPECT_EQ(list[1].mCode, fire);
    EXPECT_EQ(list[1].mPower, 255);
    EXPECT_EQ(list[1].mImmediateValue, 3);
    EXPECT_EQ(list[2].mCode, fire);
    // The two Fire records keep the order in which they were added, source 5 before source 4.
    EXPECT_EQ(list[2].mSource, 4) << "another source is appended";
    EXPECT_EQ(list[3].mCode, unknown);
    EXPECT_EQ(list[3].mPower, 3);
}

TEST_F(EnchantUnlockTest, TextsAndIcons) {
    cItemDataEnchantSend slot;
    // Only the Xp conditions show this 4, even past a requirement of 1. The other kinds count the
    // empty stock and show 0.
    slot.mProgress = {4, 0, 0, 0};
    // The icon used wherever a condition has no picture of its own, or names an item that does not
    // exist.
    const uint32_t leader = Vx::sTexture::nameToId("Hud/Icon/Leader.zktex");
    const struct {
        const char* token;
        const char* text;
        const char* progress;
        uint32_t icon;  // 0: the entry's icon, checked below
    } cases[] = {
        {"Xp:EDName:Boar/5", "Defeat Wild boar", "4/5", leader},
        {"Xp:EDName/5", "Defeat enemies", "4/5", leader},
        {"Xp:EDGenus:Fly/5", "Defeat flyers", "4/5", leader},
        {"Xp:ItemGet:M:Wood/5", "Get Wood", "4/5", 0},
        {"Xp:ItemGet:M:Missing/5", "Get *Error*", "4/5", leader},
        {"Xp:ItemDrop/1", "Drops", "4/1", leader},
        {"Xp:Mining/1", "Mine", "4/1", leader},
        {"Xp:PlantCollection/1", "Pick", "4/1", leader},
        {"Xp:SkillAttack-Hit:Spin/1", "Hit Spin", "4/1", leader},
        {"Xp:SkillAttack-Finish:Nope/1", "End *Error*", "4/1", leader},
        {"Xp:EatMenu/1", "Eat", "4/1", leader},
        {"Xp:Gather/1", "", "4/1", leader},
        {"Item:M:Wood/2", "Use Wood", "0/2", 0},
        {"Item:M:Missing/2", "Use *error*", "0/2", leader},
        {"Kohaku/50", "Amber", "0/50", Vx::sTexture::nameToId("Hud/Icon/Kohaku.zktex")},
        {"Shop:Kaji/1", "Smith", "0/1", leader},
        {"Shop:Hataori/1", "Weave", "0/1", leader},
        {"Shop:Trade/1", "Trade", "0/1", leader},
        {"Shop:Forge/1", "", "0/1", leader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const std::unique_ptr<iEnchantUnlock> unlock = iEnchantUnlock::create(0, c.token);
        EXPECT_EQ(unlock->getText(), c.text);
        EXPECT_EQ(unlock->getProgressText(slot), c.progress);
        // The item's icon is only known once the tables are loaded, so a 0 in the case stands for
        // Wood's.
        EXPECT_EQ(unlock->getIcon(), c.icon ? c.icon : find(0, "Wood")->getIconTexture());
    }
}

// The whole path in one go: deeds reach the worn weapon, the price is paid, and the enchantment
// becomes active on the heroine.
TEST_F(EnchantUnlockTest, ThreeBoarsAndAmberUnlockTheBladesFire) {
    iEquip* blade = equip("Blade_1H");
    heroine().equipItem(0, blade, true);
    const auto fireLevel = [&] { return heroine().getEnchantLevel(Vx::hashString("Fire")); };
    const auto fireActive = [&] {
        for (const ACTIVE_ENCHANT_T& active : heroine().mActiveEnchants) {
            if (active.mpEntry && active.mpEntry->mCodeText == "Fire") return true;
        }
        return false;
    };
    // The weapon is worn, but its Fire slot is still locked and gives nothing.
    EXPECT_FALSE(fireActive());
    db().addKohaku(800, false);
    for (int i = 0; i < 3; ++i) defeat(mBoar);
    defeat(mCrow);
    // Three boars count and the crow does not, as the condition names Boar.
    EXPECT_EQ(blade->mSlots[0].mProgress[0], 3u);
    ASSERT_TRUE(blade->canUnlockEnchantSlot(0));
    blade->unlockEnchantSlot(0);
    // 500 of the 800 kohaku are paid.
    EXPECT_EQ(db().getKohaku(), 300);
    // Nothing is equipped again after the raise, so unlockEnchantSlot() has to bring the wearer's
    // list up to date itself.
    EXPECT_TRUE(fireActive());
    EXPECT_GE(fireLevel(), 0);
}

}  // namespace
