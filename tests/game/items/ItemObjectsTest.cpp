/*
 * Checks the objects made from item entries: which class the factory picks, how counts are stored,
 * how equipment slots start, how dish names are filled in and how a shikon and its slot stay
 * linked. Objects come from cDbItem::create or a constructor when they stand alone, and from add
 * when the test needs them in the inventory. Links between a shikon and its equipment are kept as
 * handles on both ends, so a change at one end has to reach the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "InventoryTestSupport.h"
#include "items/cSkillAttack.h"

namespace yoha::test {
namespace {

class ItemObjectsTest : public InventoryFixture {
protected:
    void SetUp() override {
        InventoryFixture::SetUp();
        // Comes after the base SetUp because setStage needs the stage manager created there.
        setStage("Field");
    }
    // removeItem takes a position in the inventory, not a pointer. Positions can shift after a
    // removal, so look one up right before using it. An item that is not in the list gives -1.
    int32_t indexOf(const cDbItem* item) {
        const auto& items = db().getItems();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Both sides of a placement, as the shikon commands make it.
    static void place(cItemEnchant& shikon, iEquip& equip, uint8_t slot) {
        // The slot stores the shikon's handle, and the shikon stores the equipment's handle and
        // slot number. Ties to earlier partners are cut inside these two calls, so callers do not
        // clear the old slot first.
        equip.mSlots[slot].setSendItem(shikon.getHandle());
        shikon.mSend.setPlacement(equip.getHandle(), slot);
    }
};

TEST_F(ItemObjectsTest, FactoryMakesTheObjectOfTheCategory) {
    const struct {
        uint8_t mCategory;
        const char* mCode;
        // Comparing typeid demands the exact class. A dynamic_cast would also accept a derived one
        // and miss a wrong choice for categories 0 and 6, which use plain cDbItem.
        bool (*mIs)(const cDbItem*);
    } cases[] = {
        {0, "Wood", [](const cDbItem* i) { return typeid(*i) == typeid(cDbItem); }},
        {1, "Meat_Boar", [](const cDbItem* i) { return typeid(*i) == typeid(cItemMainFood); }},
        {2, "Staple_Preserve", [](const cDbItem* i) { return typeid(*i) == typeid(cItemMainFood); }},
        {3, "Sword_1H", [](const cDbItem* i) { return typeid(*i) == typeid(cWeapon); }},
        {4, "Robe", [](const cDbItem* i) { return typeid(*i) == typeid(cArmor); }},
        {5, "Shikon_A", [](const cDbItem* i) { return typeid(*i) == typeid(cItemEnchant); }},
        {6, "Aburadama", [](const cDbItem* i) { return typeid(*i) == typeid(cDbItem); }},
        {7, "Spin", [](const cDbItem* i) { return typeid(*i) == typeid(cSkillAttack); }},
        {8, "Taokoshi_A", [](const cDbItem* i) { return typeid(*i) == typeid(cSkillSoilwork); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCode);
        // An object from the factory belongs to no character, starts with a count of 1 and takes
        // the given handle unchanged.
        std::unique_ptr<cDbItem> item = cDbItem::create(find(c.mCategory, c.mCode), 42);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(c.mIs(item.get()));
        EXPECT_EQ(item->getHandle(), 42u);
        EXPECT_EQ(item->getCount(), 1);
        EXPECT_EQ(item->getOwner(), nullptr);
    }
    EXPECT_EQ(cDbItem::create(nullptr, 1), nullptr);
    // Skills: learned from the start when the entry needs nothing.
    auto spin = cDbItem::create(find(7, "Spin"), 1);
    auto dash = cDbItem::create(find(7, "Dash"), 2);
    // A soilwork skill starts at -1 as well, although its row fills in nothing but a group.
    auto soil = cDbItem::create(find(8, "Taokoshi_A"), 3);
    EXPECT_EQ(static_cast<iSkill*>(spin.get())->mLevel, 0);
    EXPECT_EQ(static_cast<iSkill*>(dash.get())->mLevel, -1);
    EXPECT_EQ(static_cast<iSkill*>(soil.get())->mLevel, -1);
    auto* attack = static_cast<cSkillAttack*>(dash.get());
    // Learning moves the level from -1 to 0. Progress is then set by hand so that resetLearned has
    // something to clear.
    attack->learn(false);
    attack->mXp = 50;
    attack->mSettingLevel = 3;
    EXPECT_EQ(attack->mLevel, 0);
    attack->resetLearned();
    EXPECT_EQ(attack->mLevel, -1);
    EXPECT_EQ(attack->mXp, 0u);
    EXPECT_EQ(attack->mSettingLevel, 0);
}

TEST_F(ItemObjectsTest, CountsAreCappedNotFloored) {
    const struct {
        int32_t mSet;
        int32_t mStored;
    } cases[] = {{1500, 999}, {1000, 999}, {999, 999}, {0, 0}, {-3, -3}};
    // The same object goes through all the cases, so setting 0 or -3 must leave it in the
    // inventory. Only the upper limit of 999 is applied, and setCount returns what it stored.
    cDbItem* wood = add(0, "Wood", 1);
    for (const auto& c : cases) {
        EXPECT_EQ(wood->setCount(c.mSet), c.mStored) << c.mSet;
        EXPECT_EQ(wood->getCount(), c.mStored);
    }
}

TEST_F(ItemObjectsTest, EquipmentSlotsFollowTheirDefinitions) {
    auto* sword = static_cast<cWeapon*>(add(3, "Sword_1H", 1));
    const auto* entry = static_cast<const iEquipDatabase*>(sword->getDatabase());
    // The word "empty" in the kind cell loads as 0, and other names load as their hash.
    const uint32_t kinds[4] = {Vx::hashString("Fire"), 0, Vx::hashString("Ice"), 0};
    for (uint8_t i = 0; i < iEquip::kSlotCount; ++i) {
        SCOPED_TRACE(int(i));
        const cItemDataEnchantReceive& slot = sword->mSlots[i];
        EXPECT_EQ(slot.mKind, kinds[i]);
        EXPECT_EQ(slot.mLevel, i == 2 ? 0 : 255) << "only slot 2's first level needs nothing";
        EXPECT_EQ(slot.mhOwnerItem, sword->getHandle());
        EXPECT_EQ(slot.mOwnerSlot, i);
        EXPECT_EQ(slot.mhSendItem, cDbItem::kNoHandle);
        EXPECT_EQ(slot.getOwnerItem(), sword);
        EXPECT_EQ(slot.getDefinition(), &entry->mSlots[i]);
        // isSend tells the two ends of a link apart: 0 for an equipment slot, 1 for a shikon.
        EXPECT_EQ(slot.isSend(), 0);
        EXPECT_EQ(slot.getLevelCount(), 1);
    }
    EXPECT_EQ(sword->mEnemyDestroy, 0);
    // A slot whose entry has no definition stays locked with no enchantment.
    auto* club = static_cast<cWeapon*>(add(3, "Club_1H", 1));
    EXPECT_EQ(club->mSlots[0].mKind, iItemDataEnchant::kNone);
    EXPECT_EQ(club->mSlots[0].mLevel, 255);
    EXPECT_EQ(club->mSlots[0].getLevelCount(), 0);
}

TEST_F(ItemObjectsTest, DeletingAWornItemEmptiesItsSlot) {
    auto* sword = add(3, "Sword_1H", 1);
    auto* robe = add(4, "Robe", 1);
    heroine().equipItem(0, sword, true);
    heroine().equipItem(2, robe, true);
    std::vector<std::string> calls;
    // The callback holds a reference to the local list, so it is removed again at the end of the
    // test, before the heroine is destroyed in TearDown.
    heroine().mUnequipCallback = [&](uint8_t slot, cDbItem* item) {
        calls.push_back(std::to_string(slot) + " " + item->getDatabase()->mCodeText);
    };
    const cSpecEvent& event = *mSpec->getEvent();
    // Taken after both items are worn, so the comparison below sees only the rebuild caused by the
    // removal.
    const uint32_t rebuilds = event.getDispatchCount(iRTTicketMessage::KIND_PLAYER_ENCHANT);
    EXPECT_EQ(db().removeItem(indexOf(sword), 0, false), 1);
    EXPECT_EQ(heroine().mEquipment[0], nullptr);
    EXPECT_EQ(heroine().mEquipment[2], robe);
    EXPECT_EQ(calls, std::vector<std::string>{"0 Sword_1H"});
    EXPECT_EQ(event.getDispatchCount(iRTTicketMessage::KIND_PLAYER_ENCHANT), rebuilds + 1) << "rebuilt";
    // Clearing the inventory takes the rest off.
    db().clearItems();
    EXPECT_EQ(heroine().mEquipment[2], nullptr);
    heroine().mUnequipCallback = nullptr;
}

TEST_F(ItemObjectsTest, DishNamesTakeTheMainFood) {
    auto dish = makeDatabaseEntry(2, "Staple_Gohan", 9);
    // The marker appears twice because only the first one is replaced. Without a main food it
    // becomes "?".
    for (std::string& name : dish->mName) name = "~SourceMain~ Gohan ~SourceMain~";
    cItemMainFood gohan(db().registDatabase(std::move(dish)), 1);
    EXPECT_EQ(gohan.makeName(), "? Gohan ~SourceMain~");
    gohan.mpMainFood = find(1, "Grain_Koshihikari");
    EXPECT_EQ(gohan.makeName(), "Grain_Koshihikari Gohan ~SourceMain~");
    cItemMainFood plain(find(2, "Staple_Preserve"), 2);
    EXPECT_EQ(plain.makeName(), "Staple_Preserve");
}

TEST_F(ItemObjectsTest, ShikonPlacementKeepsBothSidesInStep) {
    // Two adds of the same code give two separate swords, so the shikon can move between them.
    auto* a = static_cast<cWeapon*>(add(3, "Sword_1H", 1));
    auto* b = static_cast<cWeapon*>(add(3, "Sword_1H", 1));
    auto* shikon = static_cast<cItemEnchant*>(add(5, "Shikon_A", 1));
    auto* other = static_cast<cItemEnchant*>(add(5, "Shikon_A", 1));
    EXPECT_EQ(shikon->mSend.mKind, shikon->getDatabase()->mCode);
    EXPECT_EQ(shikon->mSend.mhOwnerItem, shikon->getHandle());
    EXPECT_EQ(shikon->mSend.mhEquipItem, cDbItem::kNoHandle);
    EXPECT_EQ(shikon->mSend.getLevelCount(), 2);
    EXPECT_EQ(shikon->mSend.getDefinition(),
              &static_cast<const cEnchantDatabase*>(shikon->getDatabase())->mDefinition);
    EXPECT_EQ(shikon->mSend.isSend(), 1);

    place(*shikon, *a, 1);
    EXPECT_EQ(a->mSlots[1].mhSendItem, shikon->getHandle());
    EXPECT_EQ(&a->mSlots[1].getSource(), &shikon->mSend) << "the shikon holds the progress";
    shikon->mSend.mLevel = 1;
    // The slot follows the shikon once it is placed: it reports level index 1 of 2, although the
    // slot's own definition has a single level.
    EXPECT_EQ(a->mSlots[1].getValueIndex(), 1);
    EXPECT_EQ(a->mSlots[1].getLevelCount(), 2);

    // Placing into the same slot again is the delicate case: the old position is also the new one,
    // so clearing what was left must not wipe the fresh link.
    const struct {
        const char* mWhat;
        cWeapon* mTo;
        uint8_t mSlot;
    } moves[] = {{"to another equipment", b, 0}, {"to the same slot again", b, 0}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.mWhat);
        place(*shikon, *m.mTo, m.mSlot);
        EXPECT_EQ(shikon->mSend.mhEquipItem, b->getHandle());
        EXPECT_EQ(shikon->mSend.mEquipSlot, 0);
        EXPECT_EQ(b->mSlots[0].mhSendItem, shikon->getHandle()) << "kept";
        EXPECT_EQ(a->mSlots[1].mhSendItem, cDbItem::kNoHandle) << "the slot it left is empty";
        EXPECT_EQ(a->mSlots[1].mKind, iItemDataEnchant::kEmpty);
    }

    // Another shikon takes the slot: the first one is no longer placed.
    place(*other, *b, 0);
    EXPECT_EQ(shikon->mSend.mhEquipItem, cDbItem::kNoHandle);
    EXPECT_EQ(b->mSlots[0].mhSendItem, other->getHandle());

    // Clearing an equipment slot unplaces its shikon.
    place(*shikon, *a, 3);
    // A reset differs from losing a shikon: the kind becomes kNone and the slot is locked again,
    // whereas a slot its shikon has left gets kEmpty.
    a->mSlots[3].reset();
    EXPECT_EQ(shikon->mSend.mhEquipItem, cDbItem::kNoHandle);
    EXPECT_EQ(a->mSlots[3].mLevel, 255);
    EXPECT_EQ(a->mSlots[3].mKind, iItemDataEnchant::kNone);

    // Deleting a placed shikon empties its slot.
    EXPECT_EQ(db().removeItem(indexOf(other), 0, false), 1);
    EXPECT_EQ(b->mSlots[0].mhSendItem, cDbItem::kNoHandle);
    // This slot was defined as Fire, but it does not return to that kind when its shikon goes.
    EXPECT_EQ(b->mSlots[0].mKind, iItemDataEnchant::kEmpty);
    // With no shikon placed, the slot is its own source.
    EXPECT_EQ(&b->mSlots[0].getSource(), &b->mSlots[0]);
}

}  // namespace
}  // namespace yoha::test
