// Command group 24 run through assembled scripts on the fixture inventory: item references,
// adding and removing, crafting, enchant slots, granted enchants, skills, the lamp and the
// collected items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"

namespace yoha::test {
namespace {

// Nonzero on purpose: a test that expects 0 in r3 or r6 then passes only if the command wrote that
// 0 itself.
constexpr uint64_t kUnset = 0x5A5A5A5Au;

class ItemScriptTest : public InventoryFixture {
protected:
    void SetUp() override {
        InventoryFixture::SetUp();
        setStage("Field");
    }
    void TearDown() override {
        // The scripts go before the base fixture takes its own state down, the reverse of the
        // order in which they came to exist.
        mScripts.clear();
        InventoryFixture::TearDown();
    }

    // Runs "at: line" once through the group; registers r3 and r6 start as kUnset.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        // The label "end" sits right behind the command under test, so its offset tells how many
        // bytes the command has to consume.
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mLabels = result.mLabels;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "items.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        // Applied after the two markers, so a caller may also preset r3 or r6.
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        // The command moves ip past its operands. The check below compares it with the "end"
        // label, which catches a command that reads one operand too many or too few even when its
        // result is right.
        scriptCmd_items(&s, record, ip, 24);
        EXPECT_EQ(ip, s.getImage() + mLabels.at("end")) << line;
        return s;
    }
    // Reads record 1, the same one that run() fills and hands to the command.
    static uint64_t r(const tScriptCmd& s, uint32_t n) { return s.getRecord(1)[n]; }
    // Scripts hold objects as plain 64-bit numbers, so a handle is the object's address, and it
    // can outlive the object.
    static uint64_t h(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    int64_t count(uint8_t category, const std::string& code) { return db().getItemCount(find(category, code)); }

    // Each script is held by pointer, so a reference returned by run() stays valid when later runs
    // make the vector grow.
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
};

TEST_F(ItemScriptTest, ItemReferencesAddFindCountAndRemove) {
    // Added by number and by letter; the same entry either way.
    const uint64_t wood = r(run("24.8 $0, $3, $0, \"Wood\""), 6);
    // Fatal, because the comparisons below would prove nothing if the handle were 0.
    ASSERT_NE(wood, 0u);
    EXPECT_EQ(r(run("24.0 $0, \"Wood\""), 6), wood);
    EXPECT_EQ(r(run("24.0 $0x4D, \"Wood\""), 3), wood) << "letter M";
    EXPECT_EQ(r(run("24.1 $0, \"Wood\""), 6), 3u);
    EXPECT_EQ(r(run("24.7 r11", {{11, wood}}), 6), 3u);
    EXPECT_EQ(r(run("24.2 r11", {{11, wood}}), 6), h(find(0, "Wood")));

    run("24.9 #0, #2, #0, \"Wood\"");
    // Command 11 names the item by its database entry in a register, where 8 and 9 take a category
    // and a code. The Wood count is then 3 + 2 = 5.
    run("24.11 r11, #1, #0", {{11, h(find(0, "Stone"))}});
    EXPECT_EQ(count(0, "Wood"), 5);
    EXPECT_EQ(count(0, "Stone"), 1);

    run("24.12 $0, $2, \"Wood\"");
    EXPECT_EQ(count(0, "Wood"), 3);
    // An unknown code: nothing found, nothing added.
    EXPECT_EQ(r(run("24.0 $0, \"Nothing\""), 6), 0u);
    EXPECT_EQ(r(run("24.8 $0, $3, $0, \"Nothing\""), 6), 0u);

    // Food also counts the granary.
    setStage("Home");
    // Food added at Home lands in the granary and food added in the Field in the inventory, so the
    // count of 3 below is 2 + 1.
    add(1, "Meat_Boar", 2);
    setStage("Field");
    add(1, "Meat_Boar", 1);
    EXPECT_EQ(r(run("24.1 $1, \"Meat_Boar\""), 6), 3u);
}

TEST_F(ItemScriptTest, IndexOfARemovedItemIsMinusOne) {
    cDbItem* stone = add(0, "Stone", 1);
    const uint64_t handle = h(stone);
    // The registers are unsigned, so the index is cast to a signed number before it is compared;
    // -1 is stored with all 64 bits set.
    EXPECT_EQ(static_cast<int64_t>(r(run("24.3 r11", {{11, handle}}), 6)), 0);
    // From here on the stone pointer must not be followed. The test passes on just the number
    // saved in handle.
    db().removeItem(0, 0, false);
    EXPECT_EQ(static_cast<int64_t>(r(run("24.3 r11", {{11, handle}}), 6)), -1);
    EXPECT_EQ(static_cast<int64_t>(r(run("24.3 r11", {{11, 0}}), 6)), -1);
    // Other commands on the stale handle give 0 and read nothing.
    EXPECT_EQ(r(run("24.7 r11", {{11, handle}}), 6), 0u);
    EXPECT_EQ(r(run("24.2 r11", {{11, handle}}), 3), 0u);
}

TEST_F(ItemScriptTest, RemovingFoodEmptiesInventoryFoodAndGranary) {
    setStage("Home");
    add(1, "Meat_Deer", 2);
    setStage("Field");
    add(1, "Meat_Boar", 2);
    add(0, "Wood", 1);
    // Makes sure there is something to empty; without it the last check could pass on a granary
    // that never held food.
    ASSERT_FALSE(db().getGranary().empty());
    run("24.13");
    // Wood is category 0 and survives, so command 13 goes by category and does not clear the whole
    // inventory.
    EXPECT_EQ(inventory(), std::vector<std::string>{"Wood:1"});
    EXPECT_TRUE(db().getGranary().empty());
}

TEST_F(ItemScriptTest, CraftStateAndCrafting) {
    const uint64_t craft = h(find(3, "Craft_1H"));
    // Command 17 reports a state without making anything: 2 for missing materials, 0 when the item
    // can be made, and 4 for a null handle further down.
    EXPECT_EQ(r(run("24.17 r11", {{11, craft}}), 6), 2u) << "materials short";
    add(0, "Wood", 4);
    add(1, "Meat_Boar", 2);
    add(4, "Robe", 1);
    EXPECT_EQ(r(run("24.17 r11", {{11, craft}}), 6), 0u);
    // Making the item uses up the materials: Wood goes from 4 to 1, Meat_Boar from 2 to 0 and Robe
    // from 1 to 0. Command 18 gives 0 for success, 1 for an item already owned and 2 for an entry
    // without a recipe.
    EXPECT_EQ(r(run("24.18 r11", {{11, craft}}), 6), 0u);
    EXPECT_EQ(count(3, "Craft_1H"), 1);
    EXPECT_EQ(count(0, "Wood"), 1);
    EXPECT_EQ(count(1, "Meat_Boar"), 0);
    EXPECT_EQ(count(4, "Robe"), 0);
    // Owned now: nothing more is made.
    EXPECT_EQ(r(run("24.18 r11", {{11, craft}}), 6), 1u);
    EXPECT_EQ(count(3, "Craft_1H"), 1);
    EXPECT_EQ(r(run("24.17 r11", {{11, 0}}), 6), 4u);
    // A food has no recipe and is never made from nothing.
    EXPECT_EQ(r(run("24.18 r11", {{11, h(find(1, "Meat_Deer"))}}), 6), 2u);
    EXPECT_EQ(count(1, "Meat_Deer"), 0);
}

TEST_F(ItemScriptTest, EntryFieldsAndExactCodeComparison) {
    const uint64_t robe = h(find(4, "Robe"));
    EXPECT_EQ(r(run("24.24 r11", {{11, robe}}), 6), 4u);
    EXPECT_EQ(r(run("24.26 r11", {{11, robe}}), 6), Vx::hashString("Robe"));
    EXPECT_EQ(r(run("24.27 r11, \"Robe\"", {{11, robe}}), 3), 1u);
    EXPECT_EQ(r(run("24.27 r11, \"Rob\"", {{11, robe}}), 3), 0u) << "a prefix";
    EXPECT_EQ(r(run("24.27 r11, \"Robes\"", {{11, robe}}), 3), 0u);
    // A handle that is no entry.
    int local = 0;
    // The address is nonzero and readable but belongs to no entry, so a null check alone would not
    // give the expected 0.
    EXPECT_EQ(r(run("24.24 r11", {{11, h(&local)}}), 6), 0u);
}

TEST_F(ItemScriptTest, SetEnchantOnAFixedSlotOnlyWarns) {
    cDbItem* sword = add(3, "Sword_1H", 1);
    cDbItem* shikon = add(5, "Shikon_A", 1);
    auto* equip = sword->asEquip();
    const uint32_t before = equip->mSlots[0].mKind;
    // Starts a fresh count of log lines, so that a warning from earlier steps is not counted
    // below.
    mark();
    run("24.34 r11, #0, r12", {{11, h(sword)}, {12, h(shikon)}});
    EXPECT_EQ(countSinceMark("iEquip::setEnchant: Can't detach (Sword_1H,0)"), 1u);
    EXPECT_EQ(equip->mSlots[0].mKind, before);
    // Slot 1 is a free slot: the shikon goes in, and 35 takes it out again.
    EXPECT_EQ(r(run("24.33 r11, #1", {{11, h(sword)}}), 3), 1u);
    run("24.34 r11, #1, r12", {{11, h(sword)}, {12, h(shikon)}});
    EXPECT_EQ(equip->mSlots[1].mKind, Vx::hashString("Shikon_A"));
    // Command 35 gets just the shikon and has to find the equipment that holds it. The second call
    // gives 0 because the first already emptied the slot.
    EXPECT_EQ(r(run("24.35 r11", {{11, h(shikon)}}), 3), 1u);
    EXPECT_EQ(r(run("24.35 r11", {{11, h(shikon)}}), 3), 0u) << "no longer set";
}

TEST_F(ItemScriptTest, GrantEnchantAppendsOncePerKey) {
    const size_t before = heroine().mPassiveEnchants.size();
    const uint64_t first = r(run("24.52 #0, #3, \"Key\", \"Shikon_A\""), 6);
    ASSERT_NE(first, 0u);
    ASSERT_EQ(heroine().mPassiveEnchants.size(), before + 1);
    const PASSIVE_ENCHANT_T& record = heroine().mPassiveEnchants.back();
    EXPECT_EQ(record.mCode, Vx::hashString("Key"));
    EXPECT_EQ(record.mEnchant.mCode, Vx::hashString("Shikon_A"));
    EXPECT_EQ(record.mEnchant.mPower, 8);
    // The same key again returns the handle of the existing record and appends nothing, even
    // though the second operand differs.
    EXPECT_EQ(r(run("24.52 #0, #1, \"Key\", \"Shikon_A\""), 6), first);
    EXPECT_EQ(heroine().mPassiveEnchants.size(), before + 1);
    // An enchant that does not exist grants nothing.
    EXPECT_EQ(r(run("24.52 #0, #1, \"Other\", \"Missing\""), 6), 0u);
    // 53 and 54 write the record while it lives.
    run("24.53 r11, #5", {{11, first}});
    // Command 53 replaces the power and does not add to it: 8 becomes 5, not 13.
    EXPECT_EQ(heroine().mPassiveEnchants.back().mEnchant.mPower, 5);
}

TEST_F(ItemScriptTest, SkillLevelStepFollowsTheExperienceTable) {
    writeData(iSkill::kTablePath,
              R"({"Skill_XpTable":[0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400]})");
    // The tables are read from the file just written, so this call has to come after writeData.
    iSkill::setupTables();
    auto* spin = dynamic_cast<cSkillAttack*>(db().findSkill(7, Vx::hashString("Spin")));
    ASSERT_NE(spin, nullptr);
    // A state between two thresholds: 350 lies above the 300 of level 3 and below the 400 of level
    // 4.
    spin->mLevel = 3;
    spin->mXp = 350;
    // The step is clamped to the table and the experience is set to the threshold of the new
    // level. From 3, a step of -20 stops at level 0 with 0 points; +2 gives level 2 with 200
    // points; +40 stops at 14, the last of the fifteen entries.
    run("24.61 r11, #-20", {{11, h(spin)}});
    EXPECT_EQ(spin->mLevel, 0);
    EXPECT_EQ(spin->mXp, 0u);
    run("24.61 r11, #2", {{11, h(spin)}});
    EXPECT_EQ(spin->mLevel, 2);
    EXPECT_EQ(spin->mXp, 200u);
    run("24.61 r11, #40", {{11, h(spin)}});
    EXPECT_EQ(spin->mLevel, 14);
    EXPECT_EQ(r(run("24.56 r11", {{11, h(spin)}}), 6), 14u);
    EXPECT_EQ(r(run("24.55 $7, \"Spin\""), 6), h(spin));
}

TEST_F(ItemScriptTest, LampNeedsFuelOrOil) {
    heroine().mLanternFuel = 0.0f;
    EXPECT_EQ(r(run("24.49 #0"), 3), 0u);
    add(1, "Seasoning_Abura", 1);
    EXPECT_EQ(r(run("24.49 #0"), 3), 1u);
    // Takes the oil away again, so that the last check rests on the fuel alone.
    db().removeItemByDatabase(find(1, "Seasoning_Abura"), 1, false);
    heroine().mLanternFuel = 0.5f;
    EXPECT_EQ(r(run("24.49 #0"), 3), 1u);
}

TEST_F(ItemScriptTest, CollectedAndMinedItemsAreReceived) {
    db().mCollectingItems.push_back({0, Vx::hashString("Wood"), 2});
    db().mCollectingDay = 7;
    db().mCollectingMember = 3;
    // Command 19 tells whether collected items are waiting. Command 20 hands them over and resets
    // the day to -1 and the member to 0, so asking again gives 0.
    EXPECT_EQ(r(run("24.19"), 3), 1u);
    run("24.20");
    EXPECT_EQ(r(run("24.19"), 3), 0u);
    EXPECT_EQ(count(0, "Wood"), 2);
    EXPECT_EQ(db().mCollectingDay, -1);
    EXPECT_EQ(db().mCollectingMember, 0);

    db().mTimepassMiningResults.push_back({0, Vx::hashString("Stone"), 3});
    run("24.23");
    EXPECT_EQ(count(0, "Stone"), 3);
    EXPECT_TRUE(db().mTimepassMiningResults.empty());

    // No collecting place for the stage: the warning, nothing rolled.
    mark();
    run("24.21");
    EXPECT_EQ(countSinceMark("cSpecDb::TimepassMining_MakeCollecting: CollectData not found (Field)"), 1u);
    EXPECT_TRUE(db().mTimepassMiningResults.empty());
}

// Character numbers, slots and handles outside what the game state holds: 0 and no change.
TEST_F(ItemScriptTest, OutOfRangeNumbersAndStaleHandlesDoNothing) {
    cDbItem* sword = add(3, "Sword_1H", 1);
    cDbItem* gone = add(0, "Stone", 1);
    // Saved before the removal, since the pointer itself may not be used afterwards.
    const uint64_t stale = h(gone);
    db().removeItem(db().findItemIndex(find(0, "Stone")), 0, false);
    // A value with some bits set and some clear, so a flag command that wrongly accepts its
    // character number would show up whether it sets or clears bits.
    heroine().mFlags = 0x5;
    const struct {
        const char* line;
        // Passed in r11; the lines that do not name r11 leave it at 0.
        uint64_t a;
        // The register that must be 0 after the run; 0 here means that no result is checked, just
        // the unchanged state after the loop.
        uint32_t reg;  // 3 or 6
    } cases[] = {
        {"24.14 r11, #1, #0", h(sword), 0},   // character 1 does not exist
        {"24.14 r11, #0, #5", h(sword), 0},   // slot 5
        {"24.14 r11, #0, #-1", h(sword), 0},
        {"24.14 r11, #0, #0", stale, 0},      // a removed item
        {"24.15 #-1, #0", 0, 0},
        {"24.15 #0, #9", 0, 0},
        {"24.37 #2, #0xFF", 0, 3},
        {"24.38 #-3, #0xFF", 0, 0},
        {"24.41 #0, #5", 0, 6},
        {"24.42 #0, #-1", 0, 6},
        {"24.43 #0, #5", 0, 6},
        {"24.43 #7, #0", 0, 6},
        {"24.63 #0, #8", 0, 6},
        {"24.31 r11, #4", h(sword), 3},
        {"24.30 r11, #-1", h(sword), 3},
        {"24.33 r11, #4", h(sword), 3},
        {"24.34 r11, #4, #0", h(sword), 0},
        {"24.34 r11, #1, r11", h(sword), 0},  // the equipment is no shikon
        {"24.29 r11", stale, 6},
        {"24.5 r11", stale, 6},
        {"24.64 r11, #0, #0", stale, 0},
        {"24.47 #3, \"Fire\"", 0, 6},
        {"24.51 #1", 0, 6},
    };
    for (const auto& c : cases) {
        const tScriptCmd& s = run(c.line, {{11, c.a}});
        if (c.reg != 0) EXPECT_EQ(r(s, c.reg), 0u) << c.line;
    }
    EXPECT_EQ(heroine().mFlags, 0x5);
    for (cDbItem* worn : heroine().mEquipment) EXPECT_EQ(worn, nullptr);
    auto* equip = sword->asEquip();
    // Slot 1 is the free slot, so this shows that the sword was not accepted as a shikon.
    EXPECT_EQ(equip->mSlots[1].mKind, iItemDataEnchant::kEmpty);
}

}  // namespace
}  // namespace yoha::test
