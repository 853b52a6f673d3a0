/*
 * Feeds small hand-written tables to the readers that turn rows into database entries, then checks
 * the fields and the logged warnings, with malformed, blank and short cells among the input. Some
 * tests build a table in memory with table() and call a reader on one row; others pass it to
 * writeTable(), run setupDb() and fetch the finished entry by category and code. mark() sets the
 * point from which the log is searched, so it has to come before the call whose warning is
 * checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ItemDbTestSupport.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"

namespace {

using yoha::test::contains;
using yoha::tools::cCsvTableWriter;

class DatabaseReadersTest : public yoha::test::ItemDbFixture {
protected:
    // A table built from the writer's text, as the file manager builds it.
    std::unique_ptr<Vx::cResourceCsv> table(const cCsvTableWriter& writer) {
        const std::string text = writer.write();
        return std::make_unique<Vx::cResourceCsv>(text.data(), static_cast<uint32_t>(text.size()),
                                                  Vx::cPath("Param/Item/Test.csv"));
    }
    // The record points into csv, which therefore has to outlive it. The code is taken from cell
    // 0, so Code must be the first column, and at() throws for a row the table does not have.
    static iDatabase::CREATE_T record(uint8_t category, const Vx::cResourceCsv& csv, size_t row) {
        iDatabase::CREATE_T r;
        r.mCategory = category;
        r.mpTable = &csv;
        r.mpRow = &csv.getRows().at(row);
        r.mCode = r.mpRow->getCell(0);
        r.mRow = static_cast<uint16_t>(row);
        return r;
    }
};

// The fifteen cells after the code are three balances, ten values, the sustain number and the flag
// words. Part of the result comes from the code itself: a name starting with PanaceaPollution has
// to end in a known kind, or a warning is logged.
TEST_F(DatabaseReadersTest, ManureParameters) {
    std::vector<std::string> columns = {"Code", "Mnr_Ha"};
    for (int i = 1; i < 15; ++i) columns.push_back("M" + std::to_string(i));
    cCsvTableWriter writer(columns);
    writer.addCells({"Zero", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-"});
    writer.addCells(
        {"PanaceaPollution_Hp", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-"});
    writer.addCells({"PanaceaPollution_Foo", "1"});
    writer.addCells({"PanaceaPollution", "1"});
    writer.addCells({"Full", "100", "0x10", "3", "-100", "200", "0", "0", "0", "0", "0", "0", "0", "-9", "5",
                     "Conditioner\nAntibiotic"});
    const auto csv = table(writer);
    // The first two rows have the same cells and differ only in their code: Zero gets flag 0x01,
    // while PanaceaPollution_Hp gets a cure level and no flag. The two flag words of the last row
    // give 0x14, one bit each.
    const struct {
        size_t mRow;
        uint8_t mFlag;
        uint8_t mCureHp;
        bool mbPollutionWarning;
    } cases[] = {{0, 0x01, 0, false},
                 {1, 0x00, 1, false},
                 {2, 0x00, 0, true},
                 {3, 0x00, 0, true},
                 {4, 0x14, 0, false}};
    for (const auto& c : cases) {
        const Vx::cResourceCsv::ROW_T& row = csv->getRows().at(c.mRow);
        mark();
        cManureParameter manure;
        // The second argument is the column where the parameters begin, here the one after Code.
        manure.initialize(row, 1);
        EXPECT_EQ(manure.mFlag, c.mFlag) << c.mRow;
        EXPECT_EQ(manure.mCurePollutionLevel[0], c.mCureHp) << c.mRow;
        EXPECT_EQ(contains(logSinceMark(),
                           "cManureParameter::initialize: Pollution code error (" + row.getCell(0) + ")"),
                  c.mbPollutionWarning)
            << c.mRow;
    }
    cManureParameter full;
    full.initialize(csv->getRows().at(4), 1);
    EXPECT_EQ(full.mNutorientBalance[0], 100);
    EXPECT_EQ(full.mNutorientBalance[1], 0x10);
    EXPECT_EQ(full.mValue[0], -100);
    // 200 does not fit a signed 8-bit field and wraps to -56; it is neither clamped nor refused.
    EXPECT_EQ(full.mValue[1], static_cast<int8_t>(200)) << "kept in the field's width";
    EXPECT_EQ(full.mSustain, 5);
    EXPECT_EQ(full.mValue[9], -9);
    EXPECT_EQ(full.mNutorient, 0u);

    mark();
    cManureParameter untouched;
    // Row 0 holds 0 for this field and would also set flag 0x01, so a 3 and a flag of 0 afterwards
    // prove that nothing was read.
    untouched.mSustain = 3;
    untouched.initialize(csv->getRows().at(0), cManureParameter::kNoColumn);
    EXPECT_TRUE(contains(logSinceMark(), "cManureParameter::initialize: uCols not initialized"));
    EXPECT_EQ(untouched.mSustain, 3);
    EXPECT_EQ(untouched.mFlag, 0);
}

// Seven value cells are followed by one cell of enchantments, in which spaces and line breaks
// separate alike. A leading '*' sets the value's mark and is not part of the number, so "*20" is
// mark 1 and value 20.
TEST_F(DatabaseReadersTest, FoodBuffData) {
    cCsvTableWriter writer({"Code", "Hp", "Wp", "Str", "Vit", "Mag", "Luck", "Hungry", "Enchant"});
    writer.addCells({"A", "*20", "50", "-3", "0x10", "0", "0", "0", "Ench_A Ench_B/3\nEnch_C/9\nEnch_D/-1"});
    writer.addCells({"B", "1", "2", "3", "4", "5", "6", "7", "-"});
    writer.addCells({"C", "1", "2"});
    const auto csv = table(writer);
    const iDatabase* owner = db().registDatabase(makeDatabaseEntry(1, "Owner", 0));
    cSpecFoodBuffData a;
    a.initialize(owner, csv->getRows().at(0), 1);
    EXPECT_EQ(a.mpEntry, owner);
    EXPECT_EQ(a.mMarks[0], 1);
    EXPECT_EQ(a.mValues[0], 20);
    EXPECT_EQ(a.mMarks[1], 0);
    EXPECT_EQ(a.mValues[1], 50);
    EXPECT_EQ(a.mValues[2], -3);
    EXPECT_EQ(a.mValues[3], 16);
    ASSERT_EQ(a.mEnchants.size(), 4u);
    // The number after '/' is a level and becomes a power of two: none counts as level 0 and gives
    // 1, 3 gives 8. Both 9 and -1 end at 255.
    const uint8_t powers[] = {1, 8, 255, 255};
    const char* codes[] = {"Ench_A", "Ench_B", "Ench_C", "Ench_D"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.mEnchants[i].mCode, Vx::hashString(codes[i])) << i;
        EXPECT_EQ(a.mEnchants[i].mPower, powers[i]) << i;
        EXPECT_EQ(a.mEnchants[i].mSource, 255) << i;
        EXPECT_EQ(a.mEnchants[i].mImmediateValue, 0) << i;
    }
    cSpecFoodBuffData b;
    b.initialize(owner, csv->getRows().at(1), 1);
    EXPECT_TRUE(b.mEnchants.empty());
    EXPECT_EQ(b.mValues[6], 7);
    cSpecFoodBuffData c;
    c.initialize(owner, csv->getRows().at(2), 1);
    EXPECT_EQ(c.mValues[1], 2);
    EXPECT_EQ(c.mValues[2], 0) << "a short row reads as empty";
    mark();
    cSpecFoodBuffData none;
    none.initialize(owner, csv->getRows().at(0), cSpecFoodBuffData::kNoColumn);
    EXPECT_TRUE(contains(logSinceMark(), "cSpecFoodBuffData::initialize: uCols not initialized"));
    // The missing column is noticed before the owner is stored, so the object stays as it was
    // constructed.
    EXPECT_EQ(none.mpEntry, nullptr);
    // Level 7 is the last whose shift fits in eight bits, with 128. Level 8 would be 256 and is
    // capped at 255, like those above it.
    for (uint32_t level : {0u, 7u, 8u, 9u, 40u, 255u}) {
        EXPECT_EQ(cSpecFoodBuffData::powerOfLevel(level), level < 8 ? 1u << level : 255u) << level;
    }
}

// Each cell has one line per slot, so a definition is put together from the same line of several
// cells. A level is a value index with an optional parameter after ':', so "2:150" is index 2 and
// parameter 150.
TEST_F(DatabaseReadersTest, EnchantDefinitions) {
    cCsvTableWriter writer({"Code", "Enchant_Kind", "Enchant_NameJp", "Enchant_NameEn", "Enchant_Level0",
                            "Enchant_Unlock0", "Enchant_Level1", "Enchant_Unlock1", "Enchant_Level2",
                            "Enchant_Level3", "X"});
    writer.addCells({"Sword", "Fire\n-\nempty", "Hi\nNo\nEmpty", "-Skip", "2:150\n3\n0x1",
                     "Xp:EDName/3 Item:M:Wood\n-\n", "4\n5", "Xp:EatMenu/1", "", "9", "end"});
    writer.addCells({"Ench_Own", "Ignored", "", "", "1\n2", "", "3:-7"});
    const auto csv = table(writer);
    cWeaponDatabase weapon("Sword", 0);
    const std::vector<ENCHANT_DEF_T> defs =
        cItemDataEnchantDb::readDefinitions(weapon, record(3, *csv, 0), 5);
    ASSERT_EQ(defs.size(), 3u);
    // A kind line is hashed as a name unless it is one of two special words: '-' gives kNone and
    // "empty" gives kEmpty.
    EXPECT_EQ(defs[0].mKind, Vx::hashString("Fire"));
    EXPECT_EQ(defs[1].mKind, iItemDataEnchant::kNone);
    EXPECT_EQ(defs[2].mKind, iItemDataEnchant::kEmpty);
    EXPECT_EQ(defs[0].mNames[0], "Hi");
    EXPECT_EQ(defs[2].mNames[0], "Empty");
    EXPECT_EQ(defs[0].mNames[1], "-Skip");
    // The English name cell has a single line, so the slots after the first get an empty name.
    EXPECT_EQ(defs[1].mNames[1], "");
    // Level cell 2 is blank: the levels end at index 1, whatever follows.
    ASSERT_EQ(defs[0].mLevels.size(), 2u);
    EXPECT_EQ(defs[0].mLevels[0].mValueIndex, 2);
    EXPECT_EQ(defs[0].mLevels[0].mItemParameter, 150);
    // The unlock line is split at spaces but kept as text here. The tokens become condition
    // objects only in set().
    EXPECT_EQ(defs[0].mLevels[0].mUnlockTokens, (std::vector<std::string>{"Xp:EDName/3", "Item:M:Wood"}));
    EXPECT_EQ(defs[0].mLevels[1].mValueIndex, 4);
    EXPECT_EQ(defs[0].mLevels[1].mUnlockTokens, std::vector<std::string>{"Xp:EatMenu/1"});
    EXPECT_EQ(defs[1].mLevels[0].mValueIndex, 3);
    EXPECT_EQ(defs[1].mLevels[0].mItemParameter, 0);
    EXPECT_TRUE(defs[1].mLevels[0].mUnlockTokens.empty()) << "'-'";
    ASSERT_EQ(defs[2].mLevels.size(), 1u) << "level cell 1 has two lines";
    EXPECT_EQ(defs[2].mLevels[0].mValueIndex, 1);

    // set() turns a definition into the form an entry keeps and returns whether a shikon can be
    // put into the slot.
    cItemDataEnchantDbEquip slots[3];
    EXPECT_EQ(slots[0].set(defs[0]), 0);
    EXPECT_EQ(slots[1].set(defs[1]), 0);
    EXPECT_EQ(slots[2].set(defs[2]), 1) << "kind 0 is detachable";
    EXPECT_EQ(slots[0].mNames[1], "") << "names starting with '-' are not copied";
    EXPECT_EQ(slots[0].getLevelCount(), 2);
    ASSERT_EQ(slots[0].mLevels[0].mUnlocks.size(), 2u);
    EXPECT_EQ(slots[0].mLevels[0].mUnlocks[0]->getKind(), iEnchantUnlock::KIND_XP);
    EXPECT_EQ(slots[0].mLevels[0].mUnlocks[1]->getKind(), iEnchantUnlock::KIND_MATERIAL);

    // An Enchant entry's definitions take its own code hash; the kind line is ignored.
    cEnchantDatabase own("Ench_Own", 0);
    const std::vector<ENCHANT_DEF_T> ownDefs =
        cItemDataEnchantDb::readDefinitions(own, record(5, *csv, 1), 6);
    // With the kind line ignored, the level cells decide the count: "1\n2" makes two definitions,
    // and "3:-7" adds a second level to the first one only.
    ASSERT_EQ(ownDefs.size(), 2u);
    EXPECT_EQ(ownDefs[0].mKind, Vx::hashString("Ench_Own"));
    EXPECT_EQ(ownDefs[0].mLevels.size(), 2u);
    EXPECT_EQ(ownDefs[0].mLevels[1].mItemParameter, -7);
    EXPECT_EQ(ownDefs[1].mLevels.size(), 1u);
}

TEST_F(DatabaseReadersTest, EquipmentSlotCounts) {
    cCsvTableWriter writer(header({"Enchant_Kind", "Enchant_Level0", "SubCategory"}));
    writer.addRow({{"Code", "Hat"},
                   {"Enchant_Kind", "Fire\nempty\nempty"},
                   {"Enchant_Level0", "1\n1\n1"},
                   {"SubCategory", "Head"}});
    // The table has to be written before setupDb(), which reads it.
    writeTable(4, writer);
    setupDb();
    const auto* hat = entry<cArmorDatabase>(4, "Hat");
    ASSERT_NE(hat, nullptr);
    // Fire has a kind of its own and counts as fixed; the two "empty" lines count as free.
    EXPECT_EQ(hat->mFixedSlotCount, 1);
    EXPECT_EQ(hat->mFreeSlotCount, 2);
    EXPECT_EQ(hat->mSlots[1].mDetachable, 1);
    EXPECT_EQ(hat->mSlots[3].mKind, iItemDataEnchant::kNone) << "an unread slot";
}

// An action number is checked before its base is added: nothing a cell holds overflows, and
// what would not fit below kNoAction is no action, logged.
TEST(SkillActionNumberTest, NumbersOutOfRangeAreNoAction) {
    // Baseatk counts from 90, Spatk from 120 and Exatk from 170. So 65364 + 170 = 65534 is the
    // largest Exatk that fits, and one more would reach 65535. The long numbers lie at or beyond
    // the 64-bit limits, where adding a base first could overflow.
    const struct {
        const char* mCell;
        uint16_t mAnm;
    } cases[] = {{"Baseatk0", 90},
                 {"Exatk65364", 65534},
                 {"Exatk65365", cSkillAttackDatabase::kNoAction},
                 {"Baseatk9223372036854775807", cSkillAttackDatabase::kNoAction},
                 {"Spatk99999999999999999999", cSkillAttackDatabase::kNoAction},
                 {"Spatk-9223372036854775808", cSkillAttackDatabase::kNoAction},
                 {"Baseatk-1", cSkillAttackDatabase::kNoAction}};
    for (const auto& c : cases) EXPECT_EQ(cSkillAttackDatabase::readActionNumber(c.mCell), c.mAnm) << c.mCell;
}

// Four rows cover a full entry, an unknown style, a '-' style and an action name with no known
// base. Words a reader does not know give 255, or are skipped among the flags.
TEST_F(DatabaseReadersTest, AttackSkills) {
    std::vector<std::string> columns =
        header({"SubCategory", "AnmNo", "Wp", "Style", "XpShot", "XpHit", "XpKill", "SpatkAttr", "SpatkOnly",
                "SpatkFlag", "LearnStrength", "LearnLuck"});
    for (int l = 1; l <= 14; ++l) columns.push_back("Level" + std::to_string(l));
    cCsvTableWriter writer(columns);
    writer.addRow({{"Code", "Base"},
                   {"SubCategory", "Standard"},
                   {"AnmNo", "Baseatk3"},
                   {"Style", "Hp"},
                   {"XpShot", "1.5"},
                   {"XpHit", "2.4"},
                   {"XpKill", "0"},
                   {"SpatkAttr", "AIR"},
                   {"SpatkOnly", "ETCF"},
                   {"SpatkFlag", "CancelSuper\nRizavodi_IgnoreThrow\nBogus"},
                   {"Level1", "Power:5"},
                   {"Level2", "Power:8"},
                   {"Level3", "Speed:2"},
                   {"Level4", "broken"},
                   {"Level5", "-"},
                   {"Level14", "Power:0x10"}});
    writer.addRow({{"Code", "Sp"},
                   {"SubCategory", "Rizavodi"},
                   {"AnmNo", "Spatk08"},
                   {"Style", "Fast"},
                   {"SpatkFlag", "0"},
                   {"LearnLuck", "300"}});
    writer.addRow({{"Code", "Ex"},
                   {"SubCategory", "Other"},
                   {"AnmNo", "Exatk1"},
                   {"Style", "-"},
                   {"SpatkAttr", "air"}});
    // Any learning requirement keeps a skill from being known at the start: a strength of 1 is
    // enough here, and a luck of 300 in the row above.
    writer.addRow({{"Code", "Odd"}, {"AnmNo", "Jump2"}, {"LearnStrength", "1"}});
    writeTable(7, writer);
    // The warnings are logged while setupDb() reads the rows, so the mark has to come first.
    mark();
    setupDb();
    const struct {
        const char* mCode;
        uint8_t mSub;
        uint16_t mAnm;
        uint8_t mStyle;
        uint8_t mAttr;
        bool mbKnown;
    } cases[] = {{"Base", 0, 93, 3, 2, true},
                 {"Sp", 1, 128, 255, 255, false},
                 {"Ex", 255, 171, 255, 255, true},
                 {"Odd", 255, 0xFFFF, 255, 255, false}};
    for (const auto& c : cases) {
        const auto* skill = entry<cSkillAttackDatabase>(7, c.mCode);
        ASSERT_NE(skill, nullptr) << c.mCode;
        EXPECT_EQ(skill->mSubCategory, c.mSub) << c.mCode;
        EXPECT_EQ(skill->mAnmNo, c.mAnm) << c.mCode;
        EXPECT_EQ(skill->mStyle, c.mStyle) << c.mCode;
        EXPECT_EQ(skill->mSpatkAttr, c.mAttr) << c.mCode;
        EXPECT_EQ(skill->isKnownFromStart(), c.mbKnown) << c.mCode;
        EXPECT_EQ(skill->mReserved, 32) << c.mCode;
    }
    EXPECT_EQ(countSinceMark("cSkillAttackDatabase: Unknown Style (Sp:Fast)"), 1u);
    EXPECT_EQ(countSinceMark("Unknown Style"), 1u) << "'-' is no style, silently";
    EXPECT_EQ(countSinceMark("cSkillAttackDatabase: Level Data format error. (broken)"), 1u);
    const auto* base = entry<cSkillAttackDatabase>(7, "Base");
    // Fractions are rounded to the nearest whole number: 1.5 becomes 2 and so does 2.4.
    EXPECT_EQ(base->mXpShot, 2);
    EXPECT_EQ(base->mXpHit, 2);
    EXPECT_EQ(base->mXpKill, 0);
    EXPECT_EQ(base->mSpatkOnly, 5);
    // Known flag words set bits 1 and 13, and "Bogus" adds nothing.
    EXPECT_EQ(base->mSpatkFlags, (1u << 1) | (1u << 13));
    EXPECT_EQ(entry<cSkillAttackDatabase>(7, "Sp")->mSpatkFlags, 0u);
    EXPECT_EQ(base->mLevels[0].mName, "") << "record 0 stays empty";
    EXPECT_EQ(base->mLevels[1].mNameHash, Vx::hashString("Power"));
    EXPECT_EQ(base->mLevels[14].mValue, 16);
    EXPECT_EQ(base->mLevels[4].mName, "") << "a malformed cell leaves its record empty";
    // For each name the latest record up to the given level wins, in the order in which the names
    // first appear. Power comes from level 14 in the place it took at level 1, and Speed follows
    // from level 3.
    const auto collected = base->collectLevelData(14);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0], &base->mLevels[14]) << "the later level's record";
    EXPECT_EQ(collected[1], &base->mLevels[3]);
    EXPECT_EQ(base->collectLevelData(2).front(), &base->mLevels[2]);
}

// The table has no column for the step type: it is worked out from the code, 4 for Yoha_Ammo1, 9
// for Dakkoku_X and 255 for Mystery, which matches no step.
TEST_F(DatabaseReadersTest, SoilworkSkills) {
    cCsvTableWriter writer(header({"Group", "Tool", "Flag", "Values", "LearnXp"}));
    writer.addRow({{"Code", "Yoha_Ammo1"},
                   {"Group", "2"},
                   {"Tool", "Manga"},
                   {"Flag", "Passive"},
                   {"Values", "3,1.5,-7,0.25"},
                   {"LearnXp", "120"}});
    writer.addRow(
        {{"Code", "Mystery"}, {"Group", "-"}, {"Tool", "Hoe"}, {"Flag", "Active"}, {"LearnXp", "-"}});
    writer.addRow({{"Code", "Dakkoku_X"}, {"Tool", "-"}, {"LearnXp", "0"}});
    writeTable(8, writer);
    setupDb();
    const auto* ammo = entry<cSkillSoilworkDatabase>(8, "Yoha_Ammo1");
    const auto* mystery = entry<cSkillSoilworkDatabase>(8, "Mystery");
    const auto* dakkoku = entry<cSkillSoilworkDatabase>(8, "Dakkoku_X");
    ASSERT_TRUE(ammo && mystery && dakkoku);
    EXPECT_EQ(ammo->mStepType, 4);
    EXPECT_EQ(ammo->mSubCategory, 4);
    EXPECT_EQ(ammo->mGroup, 2);
    EXPECT_EQ(ammo->mTool, 1);
    EXPECT_EQ(ammo->mFlags, cSkillSoilworkDatabase::FLAG_PASSIVE);
    // One cell fills two lists: numbers with a decimal point go to the floats and the others to
    // the integers, each list keeping the order of the cell.
    EXPECT_EQ(ammo->mIntValues, (std::vector<int32_t>{3, -7}));
    EXPECT_EQ(ammo->mFloatValues, (std::vector<float>{1.5f, 0.25f}));
    EXPECT_EQ(ammo->mLearnXp, 120);
    EXPECT_FALSE(ammo->isKnownFromStart());
    EXPECT_EQ(mystery->mStepType, 255);
    EXPECT_EQ(mystery->mGroup, 255);
    EXPECT_EQ(mystery->mTool, 255);
    EXPECT_EQ(mystery->mFlags, 0);
    // '-' is stored as -1, which keeps it apart from a real cost of 0.
    EXPECT_EQ(mystery->mLearnXp, -1);
    EXPECT_EQ(dakkoku->mStepType, 9);
    EXPECT_EQ(dakkoku->mTool, 255);
    EXPECT_EQ(dakkoku->mLearnXp, 0);
}

TEST_F(DatabaseReadersTest, PendingIngredientTextsFollowTheirEntries) {
    cCsvTableWriter writer(header({"Source", "SourceMain"}));
    writer.addRow({{"Code", "Staple_A"}, {"Source", "Grain_Rice/2"}, {"SourceMain", "Grain"}});
    writer.addRow({{"Code", "Staple_B"}, {"Source", "-"}});
    const auto csv = table(writer);
    // The pending list is static and shared by all entries, so the test counts from what is
    // already there.
    const size_t before = cNeedFoodstuffList::getPendingCount();
    // Creating a category 2 entry registers its two ingredient texts under the address of its
    // mNeeds. They are resolved later, when the entries they name can be looked up.
    auto a = iDatabase::create(record(2, *csv, 0));
    auto b = iDatabase::create(record(2, *csv, 1));
    const auto* dish = dynamic_cast<const cCookingDatabase*>(a.get());
    ASSERT_NE(dish, nullptr);
    EXPECT_EQ(cNeedFoodstuffList::getPendingCount(), before + 2);
    EXPECT_EQ(cNeedFoodstuffList::getPendingTexts(&dish->mNeeds),
              (std::vector<std::string>{"Grain_Rice/2", "Grain"}));
    // An entry that goes before the analysis takes its registration with it.
    a.reset();
    // Only b is left. Had a's registration stayed, analyzePending() would write into a destroyed
    // entry; dish is no longer valid either.
    EXPECT_EQ(cNeedFoodstuffList::getPendingCount(), before + 1);
    cNeedFoodstuffList::analyzePending();
    // The analysis empties the whole list, so the count is 0 and not the earlier starting value.
    EXPECT_EQ(cNeedFoodstuffList::getPendingCount(), 0u);
}

}  // namespace
