/*
 * Checks how the item database turns its contents into menu rows, and how it rates whether an
 * entry is owned or can be made. The menu test stocks the inventory, the granary and the skill
 * list, then fills a fresh menu for each query and compares its rows as plain strings. The stock
 * is shared by the whole test, so a mark set on a table entry affects later queries until it is
 * reset. The availability test compares the carried stacks with equipment recipes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/quest/QuestHudSupport.h"
#include "items/iEquipDatabase.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

using yoha::test::QuestHudFixture;

class InventoryMenuTest : public QuestHudFixture {
protected:
    // The cast gives null when the creator makes something other than a menu; fill() reports that
    // as a failure and returns no rows.
    Vx::tHudMenu* makeMenu() {
        Vx::cHudCreatorGroup creator(Vx::hashString("Menu"), mFrameworkHud->createGroup(3).get(), 7);
        return dynamic_cast<Vx::tHudMenu*>(creator.create());
    }
    // Each row as "text" or "text xcount", in order.
    static std::vector<std::string> rows(const Vx::tHudMenu& menu) {
        std::vector<std::string> out;
        for (const auto& row : menu.getRows()) {
            std::string line;
            // Columns are joined in order and other column kinds add nothing. A text column
            // "J-Wood" and a number column 5 give "J-Wood x5", while a skill row without a number
            // column stays "J-Slash".
            for (const auto& column : row->mColumns) {
                if (dynamic_cast<const Vx::cHudMenuColumnStr*>(column.get())) {
                    line += yoha::test::columnText(*column);
                } else if (auto* count = dynamic_cast<const Vx::cHudMenuColumnI*>(column.get())) {
                    line += " x" + std::to_string(count->mValue.mNow);
                }
            }
            out.push_back(line);
        }
        return out;
    }
    template <class S>
    S* skill(uint8_t category, const std::string& code, bool learned) {
        iDatabase* made = entry(category, code);
        mDb->mSkills.push_back(std::make_unique<S>(made, mDb->newHandle()));
        auto* held = static_cast<S*>(mDb->mSkills.back().get());
        // Level 0 already counts as learned. With learned false the level is left as constructed,
        // so a caller that needs an unlearned skill sets kNotLearned itself.
        if (learned) held->mLevel = 0;
        return held;
    }
    std::vector<std::string> fill(uint8_t category, uint8_t key = 0xFF, uint32_t flags = 0) {
        Vx::tHudMenu* menu = makeMenu();
        EXPECT_NE(menu, nullptr);
        // EXPECT_NE does not stop the function, so this return keeps a null menu from being
        // dereferenced below.
        if (!menu) return {};
        mDb->fillMenuList(*menu, category, key, flags);
        return rows(*menu);
    }
};

TEST_F(InventoryMenuTest, ListsByCategoryKeyAndFlags) {
    carry(mWood, 5);
    carry(mStone, 2);
    carry(mStew, 1);
    store(mFish, 3);
    mStone->mSubCategory = 1;
    // The raw pointer is kept so that the main food can be set before insertItem() takes over
    // ownership.
    auto* food = new cItemMainFood(mFish, mDb->newHandle(), 4);
    food->mpMainFood = mWood;
    // Both name slots get the marker, so the expected text does not depend on which one the menu
    // reads. The inventory stack has a main food and shows "Fish of J-Wood"; the granary stack is
    // given none here and keeps the marker.
    mFish->mName[0] = "Fish of ~SourceMain~";
    mFish->mName[1] = "Fish of ~SourceMain~";
    mDb->insertItem(std::unique_ptr<cDbItem>(food));
    skill<cSkillAttack>(7, "Slash", true);
    skill<cSkillAttack>(7, "Thrust", false)->mLevel = iSkill::kNotLearned;
    auto* plant = skill<cSkillSoilwork>(8, "Plant", true);
    // For soilwork skills the key is compared with the step type, not the sub-category: key 4
    // finds this skill and key 5 gives the none row.
    static_cast<cSkillSoilworkDatabase*>(const_cast<iDatabase*>(plant->getDatabase()))->mStepType = 4;

    // Key 0xFF applies no key filter. An empty result still yields a single "----" row, and
    // MENU_NONE_ROW_FIRST does not add a second one.
    const struct {
        const char* what;
        uint8_t category;
        uint8_t key;
        uint32_t flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"materials with counts", 0, 0xFF, 0, {"J-Wood x5", "J-Stone x2"}},
        {"a sub-category", 0, 1, 0, {"J-Stone x2"}},
        {"the none row first", 0, 1, cSpecDb::MENU_NONE_ROW_FIRST, {"----", "J-Stone x2"}},
        {"no match gives one none row", 4, 0xFF, 0, {"----"}},
        {"no match with the none row first", 4, 0xFF, cSpecDb::MENU_NONE_ROW_FIRST, {"----"}},
        {"food with its main food", 1, 0xFF, 0, {"Fish of J-Wood x4"}},
        {"dishes stack", 2, 0xFF, 0, {"J-Stew x1"}},
        {"learned attack skills only", 7, 0xFF, 0, {"J-Slash"}},
        {"soilwork skills by step", 8, 4, 0, {"J-Plant"}},
        {"soilwork skills of another step", 8, 5, 0, {"----"}},
        {"the granary", cSpecDb::kGranaryMenu, 0xFF, 0, {"Fish of ~SourceMain~ x3"}},
        {"between the lists", 9, 0xFF, 0, {"----"}},
        {"last before the granary", 49, 0xFF, cSpecDb::MENU_NONE_ROW_FIRST, {"----"}},
        {"past the granary", 51, 0xFF, 0, {"----"}},
        {"far outside the lists (mend)", 255, 0xFF, 0, {"----"}},
    };
    for (const auto& c : cases) EXPECT_EQ(fill(c.category, c.key, c.flags), c.expected) << c.what;

    // Hidden materials and foods (their tables' mark) are left out only when asked, in the
    // inventory and in the granary.
    static_cast<cMaterialDatabase*>(mWood)->mMenuHidden = 1;
    static_cast<cFoodDatabase*>(mFish)->mMenuHidden = 1;
    EXPECT_EQ(fill(0, 0xFF, 0), (std::vector<std::string>{"J-Wood x5", "J-Stone x2"}));
    EXPECT_EQ(fill(0, 0xFF, cSpecDb::MENU_SKIP_HIDDEN), (std::vector<std::string>{"J-Stone x2"}));
    EXPECT_EQ(fill(1, 0xFF, cSpecDb::MENU_SKIP_HIDDEN), (std::vector<std::string>{"----"}));
    EXPECT_EQ(fill(cSpecDb::kGranaryMenu, 0xFF, cSpecDb::MENU_SKIP_HIDDEN),
              (std::vector<std::string>{"----"}));
    EXPECT_EQ(fill(2, 0xFF, cSpecDb::MENU_SKIP_HIDDEN), (std::vector<std::string>{"J-Stew x1"}));
    static_cast<cMaterialDatabase*>(mWood)->mMenuHidden = 0;
    static_cast<cFoodDatabase*>(mFish)->mMenuHidden = 0;

    // Each row holds its object.
    Vx::tHudMenu* menu = makeMenu();
    // Key 1 matches just the stone stack, so row 0 is known to be its row.
    mDb->fillMenuList(*menu, 0, 1, 0);
    ASSERT_EQ(menu->getRows().size(), 1u);
    // The row stores the object's address as a 64-bit integer, hence the step through uintptr_t
    // before the pointer cast.
    const auto* held =
        reinterpret_cast<const cDbItem*>(static_cast<uintptr_t>(menu->getRows()[0]->mUserValue64[0]));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getDatabase(), mStone);
    EXPECT_EQ(held->getCount(), 2);
}

TEST_F(InventoryMenuTest, AvailabilityOfOwnedAndCraftableEntries) {
    auto* sword = static_cast<iEquipDatabase*>(entry(3, "Sword"));
    auto* bare = static_cast<iEquipDatabase*>(entry(3, "Bare"));
    auto* axe = static_cast<iEquipDatabase*>(entry(3, "Axe"));
    // The sword needs 3 wood and 1 is carried, which makes it short. The axe needs 1 stone and 1
    // is carried.
    sword->mMaterials.push_back({0, mWood->mCode, 3});
    axe->mMaterials.push_back({0, mStone->mCode, 1});
    carry(mWood, 1);
    carry(mStone, 1);
    // The only stone stack now belongs to a character, so the axe's material is present but in use
    // and the result is AVAILABLE_WORN.
    mDb->getItem(mDb->findItemIndex(mStone))->setOwner(mSpec->getCharacter(0));

    EXPECT_EQ(mDb->getItemAvailability(nullptr), cSpecDb::AVAILABLE_NO_ENTRY);
    EXPECT_EQ(mDb->getItemAvailability(mWood), cSpecDb::AVAILABLE_OWNED);
    EXPECT_EQ(mDb->getItemAvailability(sword), cSpecDb::AVAILABLE_SHORT);
    EXPECT_EQ(mDb->getItemAvailability(axe), cSpecDb::AVAILABLE_WORN);
    EXPECT_EQ(mDb->getItemAvailability(bare), cSpecDb::AVAILABLE_NONE);
    EXPECT_EQ(mDb->getItemAvailability(mFish), cSpecDb::AVAILABLE_NONE) << "not owned, nothing to make";
    // The optional list gets one entry for the sword's single material, although the 1 wood
    // carried does not cover the 3 needed.
    std::vector<cItemData> owned;
    mDb->getItemAvailability(sword, &owned);
    EXPECT_EQ(owned.size(), 1u);
}

}  // namespace
