/*
 * Checks the database's core bookkeeping: finding entries by category and code, the sort key of an
 * entry, and ownership as stacks come and go. Registering hands an entry over and returns the
 * pointer that later lookups are compared with. Stacks refer to those registered entries, so an
 * entry has to be registered before a stack of it can be inserted and found.
 */
#include "items/cSpecDb.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;

class cSpecDbTest : public FileFixture {};

TEST_F(cSpecDbTest, LookupsByCategoryAndCode) {
    cSpecDb db;
    iDatabase* wood = db.registDatabase(makeDatabaseEntry(0, "Wood", 5));
    iDatabase* sword = db.registDatabase(makeDatabaseEntry(3, "Sword_1H", 1));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(db.getDatabase(0, Vx::hashString("Wood")), wood);
    EXPECT_EQ(db.getDatabase(3, "Sword_1H"), sword);
    // The third argument silences the failure log. The hash exists in category 0, which shows that
    // a lookup does not cross categories.
    EXPECT_EQ(db.getDatabase(1, Vx::hashString("Wood"), true), nullptr) << "another category";
    EXPECT_EQ(db.getDatabase(9, Vx::hashString("Wood")), nullptr);
    EXPECT_EQ(makeDatabaseEntry(9, "Bad", 0), nullptr);

    // The mark is taken before the quiet lookup, so the first log check covers that call alone and
    // the later one adds the two loud failures.
    mark();
    EXPECT_EQ(db.getDatabase(6, 0xABCu, true), nullptr);
    EXPECT_FALSE(contains(logSinceMark(), "cSpecDb::getDatabase")) << "quiet";
    EXPECT_EQ(db.getDatabase(6, 0xABCu), nullptr);
    EXPECT_EQ(db.getDatabase(8, "Nothing"), nullptr);
    const std::string lines = logSinceMark();
    // A lookup by hash can report just the number, while a lookup by text reports the code itself.
    EXPECT_TRUE(contains(lines, "cSpecDb::getDatabase: Failed Category:6(KeyItem) Hash:0xabc"));
    EXPECT_TRUE(contains(lines, "cSpecDb::getDatabase: Failed Category:8(SkillSoilwork) Code:Nothing"));

    // A later entry of the same code replaces the earlier one.
    iDatabase* again = db.registDatabase(makeDatabaseEntry(0, "Wood", 9));
    EXPECT_EQ(db.getDatabase(0, Vx::hashString("Wood")), again);
    EXPECT_EQ(again->mRow, 9);
}

TEST_F(cSpecDbTest, DisplayKeyAndStacking) {
    // The key packs category, sub-category and row as 8, 8 and 16 bits, so it orders by category
    // first. Category 3, sub-category 1 and row 300 (0x012C) give 0x0301012C. Of the categories
    // tried, 0, 1 and 6 stack.
    const struct {
        uint8_t mCategory;
        uint8_t mSubCategory;
        uint16_t mRow;
        uint32_t mKey;
        bool mbStackable;
    } cases[] = {{0, 2, 5, 0x00020005u, true},    {1, 3, 0, 0x01030000u, true},
                 {3, 1, 300, 0x0301012Cu, false}, {6, 255, 1, 0x06FF0001u, true},
                 {8, 0, 0, 0x08000000u, false},   {5, 0, 7, 0x05000007u, false}};
    for (const auto& c : cases) {
        std::unique_ptr<iDatabase> entry = makeDatabaseEntry(c.mCategory, "Code", c.mRow);
        ASSERT_NE(entry, nullptr);
        entry->mSubCategory = c.mSubCategory;
        EXPECT_EQ(entry->getCategory(), c.mCategory);
        EXPECT_EQ(entry->getDisplayKey(), c.mKey) << int(c.mCategory);
        EXPECT_EQ(entry->isStackable(), c.mbStackable) << int(c.mCategory);
    }
}

TEST_F(cSpecDbTest, OwnershipFollowsTheInventory) {
    cSpecDb db;
    iDatabase* wood = db.registDatabase(makeDatabaseEntry(0, "Wood", 0));
    iDatabase* key = db.registDatabase(makeDatabaseEntry(6, "Key", 0));
    const cItemData links[] = {{0, Vx::hashString("Wood"), 1}, {1, Vx::hashString("Fish"), 2}};
    key->setContainer(links, 2);
    ASSERT_EQ(key->getContainerCount(), 2);
    EXPECT_EQ(key->getContainer()[1].mCount, 2);

    EXPECT_EQ(db.findItemIndex(wood), -1);
    EXPECT_EQ(db.findItemIndex(nullptr), -1);
    // The key item goes in first on purpose: wood can reach index 0 only if insertion sorts.
    db.insertItem(std::make_unique<cDbItem>(key, 1));
    db.insertItem(std::make_unique<cDbItem>(wood, 2, 30));
    EXPECT_EQ(db.findItemIndex(wood), 0) << "materials sort before key items";
    EXPECT_TRUE(db.isOwned(wood));
    EXPECT_TRUE(db.isOwned(key));
    // A count of 0 takes the whole stack: all 30 are returned and the entry is no longer owned.
    EXPECT_EQ(db.removeItem(0, 0, false), 30);
    EXPECT_EQ(db.findItemIndex(wood), -1);
    EXPECT_FALSE(db.isOwned(wood));
}

}  // namespace
