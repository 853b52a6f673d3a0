/*
 * Checks what the pause menu's equipment, enchant, skill and item pages write into their widgets.
 * A test registers database entries, creates items from them, hangs the items on the heroine or in
 * the inventory, loads a small JSON layout and then calls either a HudScreen fill function or
 * sHud::callScreenCommand. The expectations read the widgets back by name, so the names in the
 * layouts and in the lookups must agree. Layouts are often filled several times in one test, which
 * also shows that a later fill replaces what an earlier one left. The skill experience table is
 * reached through static functions of iSkill, so the test that changes it has to put it back.
 */
#include "hud/HudScreenEquip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "hud/HudScreenCommands.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/sHud.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlock.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace yoha::test {
namespace {

// A condition whose answer the test sets.
class TestUnlock : public iEnchantUnlock {
public:
    TestUnlock(bool met, std::string text) : iEnchantUnlock(0), mbMet(met), mText(std::move(text)) {}
    uint8_t getKind() const override { return KIND_KOHAKU; }
    // The slot is ignored, so the answer is the same for whichever slot and level the condition
    // hangs on.
    bool isSatisfied(const iItemDataEnchantDynamic& slot) const override {
        (void)slot;
        return mbMet;
    }
    std::string getText() const override { return mText; }
    // Public and read again at each call, so a test can flip the answer through a raw pointer
    // after the condition's ownership has moved elsewhere.
    bool mbMet;
    std::string mText;
};

// Fixture with builders for the objects the pages read. weapon() and shikon() both go through
// entry(), which registers a database record, and own(), which creates an item of that record in
// the inventory. They return references to objects the database holds, so tests don't delete them.
class EquipScreenTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        residentTexts("Text/PauseMenu.csvtxt",
                      {{"Equip_Remove", "Remove"},
                       {"Skill_Command_Rizavodi", "Robe"},
                       {"Skill_Command_Back", "Back"},
                       {"Skill_Command_Forward", "Fwd"},
                       {"Skill_XpInfo_Slash_Power", "Power ~Value~"},
                       {"Skill_XpInfo_Slash_Range", "Range ~Value~"},
                       {"Item_Enchant_Level", "Level"},
                       {"Item_Enchant_Attach", "On ~Item~"},
                       {"Item_Enchant_NoAttach", "Loose"}});
    }

    // The heroine lets go of the items the test gave her before the inventory deletes them.
    void TearDown() override {
        // The heroine's arrays hold plain pointers. Clearing them here also covers a test that a
        // failed ASSERT ends early, before its own clean-up lines.
        heroine().mEquipment.fill(nullptr);
        heroine().mSkillAttacks.fill(nullptr);
        HudScreenFixture::TearDown();
    }

    cSpecDb& db() { return *mSpec->getDb(); }
    cSpecCharacter& heroine() { return *mSpec->getCharacter(0); }
    template <class Entry>
    Entry& entry(const std::string& code) {
        // The running row number gives entries registered later a higher number, which the item
        // list test relies on for its order.
        auto made = std::make_unique<Entry>(code, mRow++);
        // Slots name their enchant by this code, as in mKind = fire.mCode, so it has to be set
        // before a test copies it.
        made->mCode = Vx::hashString(code);
        for (std::string& name : made->mName) name = code;
        for (std::string& text : made->mComment) text = code + " text";
        // Ownership passes to the database. The cast back to Entry relies on registDatabase
        // returning the very object it was given.
        return *static_cast<Entry*>(db().registDatabase(std::move(made)));
    }
    // Creates an item of the given kind under a fresh handle and puts it in the inventory, which
    // then owns it. The kind must already be registered and filled in.
    cDbItem* own(const iDatabase& kind) { return db().insertItem(cDbItem::create(&kind, db().newHandle()), false); }
    // A weapon with base and extra slot counts.
    iEquip& weapon(const std::string& code, uint8_t base, uint8_t extra, uint16_t attack = 10) {
        // The slot counts and the attack are written to the entry before own() creates the item,
        // so the values are there for anything that creation reads.
        auto& kind = entry<cWeaponDatabase>(code);
        kind.mFixedSlotCount = base;
        kind.mFreeSlotCount = extra;
        kind.mAttack = attack;
        return *own(kind)->asEquip();
    }
    // Builds an enchant item with the given number of levels, each with the value 5. Its
    // definition names the entry's own code as its kind.
    cItemEnchant& shikon(const std::string& code, uint8_t levels) {
        auto& kind = entry<cEnchantDatabase>(code);
        for (std::string& text : kind.mComment) text = code + " gives ~Value~";
        std::vector<int32_t> values(levels, 5);
        kind.setLevelValues(std::span<const int32_t>(values));
        kind.mDefinition.mKind = kind.mCode;
        kind.mDefinition.mLevels.resize(levels);
        return *static_cast<cItemEnchant*>(own(kind));
    }

    // Slots receive these conditions as raw pointers through addUnlock, so something else must own
    // them. As a fixture member the list is destroyed only after TearDown, when the items that
    // point at the conditions have been let go.
    std::vector<std::unique_ptr<TestUnlock>> mUnlocks;
    // Starts at 0 for each test, because googletest builds a new fixture object per test.
    uint16_t mRow = 0;
};

// One row layout serves both the equipment and the enchant row tests. It has four enchant icons,
// the highest slot index the equipment test looks at being 3.
constexpr const char* kRowLayout = R"({"Hud": [
    {"Class": "Font", "mName": "Name"}, {"Class": "Texture", "mName": "Icon"},
    {"Class": "Font", "mName": "Value"}, {"Class": "Texture", "mName": "ValueBg"},
    {"Class": "Texture", "mName": "EnchantBase"}, {"Class": "Texture", "mName": "EnchantEx"},
    {"Class": "Texture", "mName": "Enchant0_Icon"}, {"Class": "Texture", "mName": "Enchant1_Icon"},
    {"Class": "Texture", "mName": "Enchant2_Icon"}, {"Class": "Texture", "mName": "Enchant3_Icon"},
    {"Class": "Texture", "mName": "Use"}]})";

TEST_F(EquipScreenTest, EquipmentRowsLayTheEnchantSlotsOut) {
    Vx::cHudGroup& row = *loadLayout("Param/Hud/Test/EquipRow.json", kRowLayout);
    iEquip& blade = weapon("Blade", 2, 1, 33);
    // Marks the two base slots and the one extra slot as present but unfilled. Index 3 is left
    // alone, since 2 + 1 slots end at index 2.
    for (uint8_t i = 0; i < 3; ++i) blade.mSlots[i].mKind = iItemDataEnchant::kEmpty;
    heroine().mEquipment[0] = &blade;
    HudScreen::fillEquipRow(row, 0, &blade, false);
    EXPECT_FLOAT_EQ(widget(row, "EnchantBase").mWidth, 74.0f);
    EXPECT_FLOAT_EQ(widget(row, "EnchantEx").mWidth, 56.0f);
    // Icons within a frame stand 24 apart (68 to 92, 125 to 149). The step from slot 1 to slot 2
    // is 33, because slot 2 is the first extra slot and lies in the next frame.
    const float xs[] = {68.0f, 92.0f, 125.0f, 149.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(widget(row, "Enchant" + std::to_string(i) + "_Icon").mPos[0].mCurrent, xs[i]) << i;
    EXPECT_TRUE(hidden(widget(row, "Enchant3_Icon"))) << "a slot that does not exist";
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(row, "Enchant0_Icon").mLayers[0].mTU.mCurrent, HudScreen::kEnchantIconEmptyU);
    EXPECT_EQ(widget<Vx::tHudFont>(row, "Value").getText(), "33");
    EXPECT_FALSE(hidden(widget(row, "Use"))) << "worn in that slot";
    // The same blade in slot 1, where the heroine doesn't wear it: the mark depends on the slot
    // asked for and not just on the item being worn somewhere.
    HudScreen::fillEquipRow(row, 1, &blade, false);
    EXPECT_TRUE(hidden(widget(row, "Use")));

    // The weapon still has the default attack of 10, so the empty value below comes from slot
    // number 3 and not from a missing attack.
    iEquip& plain = weapon("Plain", 0, 0);
    HudScreen::fillEquipRow(row, 3, &plain, false);
    EXPECT_TRUE(hidden(widget(row, "EnchantBase")));
    EXPECT_TRUE(hidden(widget(row, "EnchantEx")));
    EXPECT_EQ(widget<Vx::tHudFont>(row, "Value").getText(), "") << "armour slots show no value";
    EXPECT_TRUE(hidden(widget(row, "ValueBg")));

    HudScreen::fillEquipRow(row, 2, nullptr, false);
    EXPECT_EQ(widget<Vx::tHudFont>(row, "Name").getText(), "Remove");
    EXPECT_TRUE(hidden(widget(row, "Icon")));
    // With no item, the last argument picks between the "Remove" row (false) and a blank row
    // (true).
    HudScreen::fillEquipRow(row, 2, nullptr, true);
    EXPECT_EQ(widget<Vx::tHudFont>(row, "Name").getText(), "");

    // Only extra slots: the extra frame takes the base frame's margin.
    iEquip& free = weapon("Free", 0, 2);
    HudScreen::fillEquipRow(row, 0, &free, true);
    // Without base slots the base frame is 4 wide rather than 0, and the extra frame grows to 92
    // for its two slots.
    EXPECT_FLOAT_EQ(widget(row, "EnchantBase").mWidth, 4.0f);
    EXPECT_FLOAT_EQ(widget(row, "EnchantEx").mWidth, 92.0f);
}

TEST_F(EquipScreenTest, TheInformationPageShowsTheSlotsEnchantBoxes) {
    residentTexts("Text/Game.csvtxt", {{"Status_Attack", "Attack"}, {"AttackAttribute_Strike", "Strike"}});
    Vx::cHudGroup& info = *loadLayout("Param/Hud/Pause/EquipInfo.json", R"({"Hud": [
        {"Class": "Font", "mName": "Title_Name"}, {"Class": "Font", "mName": "Title_Value"},
        {"Class": "Font", "mName": "Title_ValueName"}, {"Class": "Font", "mName": "Title_Attribute"},
        {"Class": "Font", "mName": "Comment"},
        {"Class": "Texture", "mName": "Enchant0_Window"}, {"Class": "Texture", "mName": "Enchant0_Icon"},
        {"Class": "Font", "mName": "Enchant0_Name"}, {"Class": "Font", "mName": "Enchant0_UnlockLevel"},
        {"Class": "Texture", "mName": "Enchant0_Unlockable"},
        {"Class": "Texture", "mName": "Enchant1_Window"}, {"Class": "Font", "mName": "Enchant1_Name"},
        {"Class": "Font", "mName": "Enchant1_UnlockLevel"}, {"Class": "Texture", "mName": "Enchant1_Icon"},
        {"Class": "Texture", "mName": "Enchant1_Unlockable"}, {"Class": "Font", "mName": "Enchant1_Comment"},
        {"Class": "Texture", "mName": "Enchant2_Window"}]})");
    auto& club = entry<cWeaponDatabase>("Club");
    club.mAttack = 20;
    club.mAttackAttribute = 1;
    auto& fire = entry<cEnchantDatabase>("Fire");
    // Three values give the enchant three levels, which is why three stars are expected further
    // down.
    fire.setLevelValues({1, 2, 3});
    iEquip& item = *own(club)->asEquip();
    // Slot 0 locked, slot 1 at level 1 of 3 whose next level is met, slot 2 missing.
    for (uint8_t k : {0, 1}) {
        item.mSlots[k].mKind = fire.mCode;
        // The level list must be sized before a condition can be added to index 2 below.
        item.mSlots[k].mLevels.resize(3);
    }
    item.mSlots[0].mLevel = iItemDataEnchantDynamic::kLocked;
    item.mSlots[1].mLevel = 1;
    mUnlocks.push_back(std::make_unique<TestUnlock>(true, "Pay"));
    // This condition sits on the item's slot and stays met for the whole test. A second one goes
    // on the weapon entry's slot definition, and that is the one the test later switches off.
    item.mSlots[1].mLevels[2].addUnlock(mUnlocks.back().get());
    item.mSlots[2].mKind = iItemDataEnchant::kNone;
    cItemDataEnchantDbEquip& definition = club.mSlots[1];
    definition.mLevels.resize(3);
    auto unlock = std::make_unique<TestUnlock>(true, "Pay");
    // The raw pointer is taken before the move, because the definition owns the condition
    // afterwards and the unique_ptr is empty.
    TestUnlock* met = unlock.get();
    definition.mLevels[2].mUnlocks.push_back(std::move(unlock));
    heroine().mEquipment[1] = &item;

    EXPECT_EQ(sHud::callScreenCommand(info, 1, 0, 0), 0);
    // The page leaves the shown item in its guide cursor. The unlock detail test sets the same
    // cursor by hand to stand for an open information page.
    EXPECT_EQ(info.getGuideCursor(), &item);
    // The expected number is asked from the heroine, not written as 20, so this checks that the
    // page shows her calculated attack without fixing the formula.
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Value").getText(),
              std::to_string(heroine().calcWeaponAttack(1)));
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_ValueName").getText(), "Attack");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Attribute").getText(), "Strike");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Comment").getText(), "Club text");

    // A locked slot hides which enchant it holds: the name is masked in dark grey, the level text
    // is empty and the unlockable mark stays off, although the slot's kind is set.
    auto& locked = widget<Vx::tHudFont>(info, "Enchant0_Name");
    EXPECT_EQ(locked.getText(), "????");
    EXPECT_EQ(locked.mColor[0].mCurrent.value, 0xff404040u);
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Enchant0_UnlockLevel").getText(), "");
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(info, "Enchant0_Icon").mLayers[0].mTU.mCurrent, 0.6484375f);
    EXPECT_TRUE(hidden(widget(info, "Enchant0_Unlockable")));

    // Levels count from 0, so level 1 of 3 shows 1 + 1 = 2 full stars and 3 - 2 = 1 star of the
    // other kind.
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Enchant1_UnlockLevel").getText(),
              "~EnchantStar~~EnchantStar~~EnchantStarB~");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Enchant1_Name").getText(), "Fire");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Enchant1_Name").mColor[0].mCurrent.value, 0xff8a4600u);
    EXPECT_FALSE(hidden(widget(info, "Enchant1_Unlockable")));
    // Only the entry's condition changes here. The slot's own condition still answers true, yet
    // the mark must go once the page is filled again.
    met->mbMet = false;
    sHud::callScreenCommand(info, 1, 0, 0);
    EXPECT_TRUE(hidden(widget(info, "Enchant1_Unlockable"))) << "the next level's condition is not met";
    EXPECT_TRUE(hidden(widget(info, "Enchant2_Window"))) << "code -1 hides the box";

    // Armour pages empty the weapon lines; nothing shown hides every box.
    sHud::callScreenCommand(info, 3, 0, 0);
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Value").getText(), "");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Attribute").getText(), "");
    EXPECT_TRUE(hidden(widget(info, "Enchant1_Window")));
}

// Compares an enchant given to a worn weapon with one given to a weapon that merely lies in the
// inventory. The Use mark shows in both cases, but it pulses from white towards an orange only for
// the worn one and is a steady dark grey for the other.
TEST_F(EquipScreenTest, AnEnchantGivenToAnItemMarksUse) {
    Vx::cHudGroup& row = *loadLayout("Param/Hud/Test/EnchantRow.json", kRowLayout);
    cItemEnchant& gem = shikon("Gem", 3);
    iEquip& worn = weapon("Worn", 0, 1);
    iEquip& spare = weapon("Spare", 0, 1);
    heroine().mEquipment[0] = &worn;
    const struct {
        iEquip* target;
        bool flashing;
        uint32_t colour;
    } cases[] = {{&worn, true, 0xffffffffu}, {&spare, false, 0xff505050u}};
    for (const auto& c : cases) {
        // The link is a handle kept on the enchant's side. The weapon's slots are not touched, so
        // the row must find the target and whether it is worn from this handle alone.
        gem.mSend.mhEquipItem = c.target->getHandle();
        HudScreen::fillEnchantRow(row, 0, &gem, false);
        const Vx::tHudBase& use = widget(row, "Use");
        EXPECT_FALSE(hidden(use));
        EXPECT_EQ(use.mColor[0].mCurrent.value, c.colour);
        EXPECT_EQ(use.mColor[0].isActive(), c.flashing);
        if (c.flashing) {
            EXPECT_EQ(use.mColor[0].mEnd.value, 0xffffc500u);
        }
        EXPECT_EQ(row.getGuideCursor(), &gem);
        EXPECT_EQ(widget<Vx::tHudFont>(row, "Name").getText(), "Gem");
    }
    // With no handle the enchant belongs to no item, so the mark left by the previous fill has to
    // disappear.
    gem.mSend.mhEquipItem = cDbItem::kNoHandle;
    HudScreen::fillEnchantRow(row, 0, &gem, false);
    EXPECT_TRUE(hidden(widget(row, "Use")));
    // A null enchant gives a "Remove" row as null equipment does, but this one keeps its icon and
    // switches it to the open-slot picture.
    HudScreen::fillEnchantRow(row, 0, nullptr, false);
    EXPECT_EQ(widget<Vx::tHudFont>(row, "Name").getText(), "Remove");
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(row, "Icon").mLayers[0].mTU.mCurrent, HudScreen::kEnchantIconOpenU);
}

TEST_F(EquipScreenTest, TheUnlockDetailListsTheNextLevelsConditions) {
    Vx::cHudGroup& info = *loadLayout("Param/Hud/Pause/EquipInfo.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Anchor"}]})");
    Vx::cHudGroup& detail = *loadLayout("Param/Hud/Pause/EquipEnchantDetail.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Frame"}, {"Class": "Texture", "mName": "Unlocked"},
        {"Class": "Texture", "mName": "0_CheckBox"}, {"Class": "Font", "mName": "0_Name"},
        {"Class": "Texture", "mName": "0_Icon"},
        {"Class": "Texture", "mName": "1_CheckBox"}, {"Class": "Font", "mName": "1_Name"},
        {"Class": "Texture", "mName": "1_Icon"}, {"Class": "Texture", "mName": "2_CheckBox"}]})");
    // The command below is handed only the detail group, while the item hangs on the information
    // page's cursor. Parenting the detail's first widget to the page's anchor is the tie this test
    // sets up between them.
    detail.getHud(0)->setParent(info.findHudByName("Anchor"));
    auto& fire = entry<cEnchantDatabase>("Fire");
    iEquip& item = *own(entry<cWeaponDatabase>("Axe"))->asEquip();
    info.setGuideCursor(&item);
    cItemDataEnchantReceive& slot = item.mSlots[0];
    slot.mKind = fire.mCode;
    // At level 0 the next level is index 1, so the conditions are added to mLevels[1], which
    // exists because the list is sized to 2 first.
    slot.mLevel = 0;
    slot.mLevels.resize(2);
    for (bool met : {true, false}) {
        mUnlocks.push_back(std::make_unique<TestUnlock>(met, met ? "Done" : "Todo"));
        slot.mLevels[1].addUnlock(mUnlocks.back().get());
    }
    EXPECT_EQ(sHud::callScreenCommand(detail, 0, 0, 0), 0);
    EXPECT_FALSE(hidden(widget(detail, "0_CheckBox")));
    EXPECT_FALSE(hidden(widget(detail, "1_Name")));
    EXPECT_TRUE(hidden(widget(detail, "2_CheckBox")));
    EXPECT_TRUE(hidden(widget(detail, "Unlocked")));
    EXPECT_EQ(widget<Vx::tHudFont>(detail, "0_Name").getText(), "Done");
    // Met conditions have a green name and a full white icon, unmet ones a red name and a grey
    // icon.
    EXPECT_EQ(widget(detail, "0_Name").mColor[0].mCurrent.value, 0xff008b00u);
    EXPECT_EQ(widget(detail, "1_Name").mColor[0].mCurrent.value, 0xff8b0000u);
    EXPECT_EQ(widget(detail, "0_Icon").mColor[0].mCurrent.value, 0xffffffffu);
    EXPECT_EQ(widget(detail, "1_Icon").mColor[0].mCurrent.value, 0xff808080u);
    EXPECT_EQ(widget<Vx::tHudTexture>(detail, "0_CheckBox").mLayers[0].mIds[0],
              static_cast<uint32_t>(mHud->getCheckBoxTexture(true)));
    EXPECT_EQ(widget<Vx::tHudTexture>(detail, "1_CheckBox").mLayers[0].mIds[0],
              static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    EXPECT_FLOAT_EQ(widget(detail, "0_Name").mAlpha.mCurrent, 1.0f);

    // At its last level the slot is fully unlocked and has no conditions left.
    slot.mLevel = 1;
    sHud::callScreenCommand(detail, 0, 0, 0);
    EXPECT_TRUE(hidden(widget(detail, "0_Name"))) << "no level after the last";
    EXPECT_FALSE(hidden(widget(detail, "Unlocked")));
    // A selector id that names no enchant selector shows nothing.
    sHud::callScreenCommand(detail, -1, 12345, 0);
    EXPECT_TRUE(hidden(widget(detail, "Unlocked")));
}

// Writes an experience table into the skills' tables.
void setXpTable(const uint32_t (&values)[iSkill::TABLES_T::kXpCount]) {
    picojson::array xp;
    for (uint32_t value : values) xp.emplace_back(static_cast<double>(value));
    picojson::object root;
    root["Skill_XpTable"] = picojson::value(xp);
    iSkill::readTables(picojson::value(root), "test");
}

TEST_F(EquipScreenTest, SkillPagesShowLevelExperienceAndCommands) {
    // Must be a copy, not a reference, because the table is overwritten below and written back
    // from here at the end.
    const iSkill::TABLES_T kept = iSkill::getTables();
    iSkill::TABLES_T tables;
    // Entry i is i * 100 experience, so the step from level 2 to level 3 runs from 200 to 300.
    for (uint8_t i = 0; i < iSkill::TABLES_T::kXpCount; ++i) tables.mXpTable[i] = i * 100u;
    // Makes the step from level 5 to level 6 zero wide (500 to 500), the case in which a plain
    // fraction would divide by zero.
    tables.mXpTable[6] = tables.mXpTable[5];
    setXpTable(tables.mXpTable);
    Vx::cHudGroup& info = *loadLayout("Param/Hud/Pause/SkillInfo.json", R"({"Hud": [
        {"Class": "Font", "mName": "Title_Name"}, {"Class": "Font", "mName": "Level_Value"},
        {"Class": "GaugeRect", "mName": "Xp_Gauge"}, {"Class": "Font", "mName": "Xp_Value"},
        {"Class": "VScroll", "mName": "Xp_Info"}, {"Class": "Texture", "mName": "InnerWindow"}]})");
    auto& kind = entry<cSkillAttackDatabase>("Slash");
    // The record name and the entry code together pick the text: "Slash" and "Power" lead to
    // Skill_XpInfo_Slash_Power, whose ~Value~ becomes 3.
    kind.mLevels[1].mName = "Power";
    kind.mLevels[1].mValue = 3;
    kind.mLevels[2].mName = "Range";
    kind.mLevels[2].mValue = 7;
    // This skill lives on the stack and not in the inventory, so the heroine's pointers to it must
    // be cleared before the test returns.
    cSkillAttack skill(&kind, 99);
    // With a maximum of 1 the gauge's current value can be read directly as a fraction.
    widget<Vx::iHudGauge>(info, "Xp_Gauge").mValue.mMax = 1.0f;
    heroine().mSkillAttacks[0] = &skill;

    const struct {
        int8_t level;
        uint32_t xp;
        float gauge;
        const char* value;
    } cases[] = {{14, 1500, 1.0f, "1500/-"}, {5, 500, 0.0f, "500/500"}, {2, 250, 0.5f, "250/300"}};
    for (const auto& c : cases) {
        skill.mLevel = c.level;
        skill.mXp = c.xp;
        sHud::callScreenCommand(info, 0, 0, 0);
        // Levels are stored from 0 and shown from 1.
        EXPECT_EQ(widget<Vx::tHudFont>(info, "Level_Value").getText(), std::to_string(c.level + 1));
        EXPECT_FLOAT_EQ(widget<Vx::iHudGauge>(info, "Xp_Gauge").mValue.mNow, c.gauge) << int(c.level);
        EXPECT_EQ(widget<Vx::tHudFont>(info, "Xp_Value").getText(), c.value);
    }
    EXPECT_EQ(info.getGuideCursor(), &skill);
    EXPECT_FLOAT_EQ(widget(info, "InnerWindow").mScale[0].mCurrent, 1.0f);
    // The experience lines: one per distinct record of the levels reached.
    const auto& lines = widget<Vx::tHudVScroll>(info, "Xp_Info").getRows();
    // The last case left the skill at level 2, so the records of levels 1 and 2 are both reached.
    // The check stops the test before a shorter list is indexed.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]->mText, "~Leader~Power 3");
    EXPECT_EQ(lines[1]->mText, "~Leader~Range 7");

    Vx::cHudGroup& plane = *loadLayout("Param/Hud/Pause/SkillPlane.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Bg"}, {"Class": "Font", "mName": "Name"},
        {"Class": "Font", "mName": "Command"}]})");
    // Registered before the command runs, so that the plane's picture resolves to an id. The
    // picture for plane 1 is left out on purpose and gives id 0.
    texture("Hud/Action/PauseMenu/Skill_Plane_Rizavodi.zktex");
    heroine().mSkillAttacks[5] = &skill;
    sHud::callScreenCommand(plane, 5, 0, 0);
    EXPECT_EQ(widget<Vx::tHudFont>(plane, "Command").getText(), "Robe Back");
    EXPECT_EQ(widget<Vx::tHudTexture>(plane, "Bg").mLayers[0].mIds[0],
              Vx::sTexture::nameToId("Hud/Action/PauseMenu/Skill_Plane_Rizavodi.zktex"));
    // Plane 1 shows buttons instead of words: left with the skill button, and the right-hand
    // variant in brackets.
    sHud::callScreenCommand(plane, 1, 0, 0);
    EXPECT_EQ(widget<Vx::tHudFont>(plane, "Command").getText(),
              "~CommandLeft~~SkillButton~ (~CommandRight~~SkillButton~)");
    EXPECT_EQ(widget<Vx::tHudTexture>(plane, "Bg").mLayers[0].mIds[0], 0u) << "not registered";
    // Done here and not left to TearDown, which runs only after the local skill has been
    // destroyed.
    heroine().mSkillAttacks[0] = nullptr;
    heroine().mSkillAttacks[5] = nullptr;
    setXpTable(kept.mXpTable);
}

TEST_F(EquipScreenTest, TheItemListPairsItemsAndDescribesEnchants) {
    Vx::cHudGroup& page = *loadLayout("Param/Hud/Pause/ItemMain.json", R"({"Hud": [
        {"Class": "Menu", "mName": "Menu", "Rows": "3"}, {"Class": "Font", "mName": "Comment"}]})");
    auto& menu = widget<Vx::tHudMenu>(page, "Menu");
    // With an empty inventory the page still makes one row, with dashes in both name cells. A row
    // holds two items, their names in cells 1 and 4.
    sHud::callScreenCommand(page, 0, 0, 0);
    ASSERT_EQ(menu.getRows().size(), 1u);
    EXPECT_EQ(cellText(*menu.getRows()[0], 1), "----");
    EXPECT_EQ(cellText(*menu.getRows()[0], 4), "----");

    // Five items at two per row need three rows: Wood and Stone, Clay and Reed, then Moss with an
    // empty right half.
    for (const char* code : {"Wood", "Stone", "Clay", "Reed", "Moss"}) own(entry<cMaterialDatabase>(code));
    sHud::callScreenCommand(page, 0, 0, 0);
    ASSERT_EQ(menu.getRows().size(), 3u);
    EXPECT_EQ(cellText(*menu.getRows()[0], 1), "Wood") << "by entry number";
    EXPECT_EQ(cellText(*menu.getRows()[2], 1), "Moss");
    EXPECT_EQ(cellText(*menu.getRows()[2], 4), "----");
    EXPECT_EQ(cellColor(*menu.getRows()[0], 1), 0xff000000u);

    // Tab 1 adds the granary's foods that the inventory does not list.
    auto& rice = entry<cFoodDatabase>("Rice");
    auto& bean = entry<cFoodDatabase>("Bean");
    // Rice is both in the inventory and in the granary, Bean only in the granary. One row of Rice
    // and Bean therefore shows that Rice is not listed twice.
    own(rice);
    for (const iDatabase* food : {static_cast<const iDatabase*>(&rice), static_cast<const iDatabase*>(&bean)}) {
        auto stack = std::make_unique<cReserveFood>(food, db().newHandle());
        stack->setCount(2);
        db().insertGranary(std::move(stack));
    }
    sHud::callScreenCommand(page, 1, 0, 0);
    ASSERT_EQ(menu.getRows().size(), 1u);
    EXPECT_EQ(cellText(*menu.getRows()[0], 1), "Rice");
    EXPECT_EQ(cellText(*menu.getRows()[0], 4), "Bean");

    // An attached shikon: its icon and the line naming its item.
    cItemEnchant& gem = shikon("Gem", 2);
    iEquip& axe = weapon("Axe", 0, 1);
    gem.mSend.mhEquipItem = axe.getHandle();
    // Level 0 of 2 is one full star and one of the other kind, as the comment text checked below
    // spells out.
    gem.mSend.mLevel = 0;
    sHud::callScreenCommand(page, 5, 0, 0);
    ASSERT_EQ(menu.getRows().size(), 1u);
    // Cells are held through a base type, so the cast also checks that the first column is a
    // picture. Both ASSERTs must pass before its first image is read.
    const auto* icon = dynamic_cast<const Vx::cHudMenuColumnTexture*>(menu.getRows()[0]->mColumns[0].get());
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->mImages.empty());
    EXPECT_EQ(icon->mImages[0].mTextureId, Vx::sTexture::nameToId("Hud/Icon/Enchant/EnchantAttached.zktex"));
    const std::string comment = widget<Vx::tHudFont>(page, "Comment").getText();
    // Searched for as a part, since the comment holds the level line and the attachment line in
    // one text.
    EXPECT_NE(comment.find("~Leader~On Axe"), std::string::npos) << comment;
    EXPECT_NE(comment.find("Level ~EnchantStar~~EnchantStarB~"), std::string::npos) << comment;
}

}  // namespace
}  // namespace yoha::test
