/*
 * Checks how the tables of item categories 0 to 6 become database entries. Each test but the last
 * builds rows with cCsvTableWriter, writes them with writeTable, calls setupDb and compares the
 * fields of the entries it finds by code. Tests that expect warnings call mark before setupDb, so
 * that countSinceMark sees only messages from that load. The last test loads no table and follows
 * file handles through releaseFiles instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemDbTestSupport.h"
#include "file/cPath.h"

namespace {

using yoha::test::contains;
using yoha::tools::cCsvTableWriter;

class ItemTablesTest : public yoha::test::ItemDbFixture {};

// Columns that fill a material's mManure: Mnr_Ha goes to mNutorientBalance[0] and V0 to mValue[0].
// They are appended to the common header, since cells are matched by column name.
const std::vector<std::string> kManure = {"Mnr_Ha", "Mnr_P", "Mnr_K", "V0", "V1", "V2",      "V3",  "V4",
                                          "V5",     "V6",    "V7",    "V8", "V9", "Sustain", "Kind"};

TEST_F(ItemTablesTest, Materials) {
    std::vector<std::string> columns = header({"SubCategory", "Respawn", "Flag"});
    columns.insert(columns.end(), kManure.begin(), kManure.end());
    cCsvTableWriter table(columns);
    table.addRow({{"Code", "Herb"},
                  {"SubCategory", "Material"},
                  {"Respawn", "7"},
                  {"Flag", "Herb\nManure"},
                  {"Mnr_Ha", "30"},
                  {"V0", "-5"},
                  {"Sustain", "2"},
                  {"Kind", "Tonic\nBogus"}});
    table.addRow(
        {{"Code", "Ore"}, {"SubCategory", "Rock"}, {"Flag", "Mine"}, {"Mnr_Ha", "0"}, {"Kind", "-"}});
    table.addRow({{"Code", "Dye"}, {"SubCategory", "Soilwork"}, {"Flag", "-Mine"}});
    writeTable(0, table);
    setupDb();
    const auto* herb = entry<cMaterialDatabase>(0, "Herb");
    const auto* ore = entry<cMaterialDatabase>(0, "Ore");
    const auto* dye = entry<cMaterialDatabase>(0, "Dye");
    ASSERT_TRUE(herb && ore && dye);
    EXPECT_EQ(herb->mSubCategory, 2);
    EXPECT_EQ(herb->mRespawn, 7);
    // A flag cell holds one name per line, and each known name sets a bit: 0x09 is 0x08 | 0x01 for
    // the two lines.
    EXPECT_EQ(herb->mFlags, 0x09);
    EXPECT_TRUE(herb->isPlantCollection());
    EXPECT_FALSE(herb->isMining());
    EXPECT_EQ(herb->mManure.mNutorientBalance[0], 30);
    EXPECT_EQ(herb->mManure.mValue[0], -5);
    EXPECT_EQ(herb->mManure.mSustain, 2);
    // Bogus is not a known kind and sets no bit, so only the one for Tonic remains.
    EXPECT_EQ(herb->mManure.mFlag, 1u << 3);
    // Rock is not a known sub-category. 255 stands for unknown, because 0 is a real one, as Dye
    // shows below.
    EXPECT_EQ(ore->mSubCategory, 255);
    EXPECT_TRUE(ore->isMining());
    EXPECT_EQ(ore->mRespawn, 0);
    EXPECT_EQ(ore->mManure.mFlag, cManureParameter::FLAG_EMPTY) << "all 0 and '-'";
    // A leading '-' cancels the cell even with a valid name behind it, so "-Mine" does not set the
    // bit that "Mine" gives Ore.
    EXPECT_EQ(dye->mFlags, 0) << "'-' means none";
    EXPECT_EQ(herb->mMenuHidden + ore->mMenuHidden + dye->mMenuHidden, 0) << "no Hidden column";
    EXPECT_EQ(dye->mSubCategory, 0);
}

// The menus' hidden mark of materials and foods: any non-zero number in "Hidden" sets it. The
// Materials and Foods tables have no such column, as older data has none.
TEST_F(ItemTablesTest, HiddenMarkOfMaterialsAndFoods) {
    // 256 is the telling case: its low byte is 0, so narrowing the number before testing it would
    // lose the mark. Hexadecimal text such as 0x10 is read as a number too.
    const struct {
        const char* mCode;
        const char* mCell;
        uint8_t mHidden;
    } cases[] = {{"A", "1", 1}, {"B", "0", 0},    {"C", "", 0},
                 {"D", "-", 0}, {"E", "0x10", 1}, {"F", "256", 1}};
    // Both categories get identical rows, so one list of cases can check both.
    for (const uint8_t category : {0, 1}) {
        cCsvTableWriter with(header({"Hidden"}));
        for (const auto& c : cases) with.addRow({{"Code", c.mCode}, {"Hidden", c.mCell}});
        writeTable(category, with);
    }
    setupDb();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mCode << " '" << c.mCell << "'");
        const auto* material = entry<cMaterialDatabase>(0, c.mCode);
        const auto* food = entry<cFoodDatabase>(1, c.mCode);
        ASSERT_TRUE(material && food);
        EXPECT_EQ(material->mMenuHidden, c.mHidden);
        EXPECT_EQ(food->mMenuHidden, c.mHidden);
        EXPECT_EQ(cSpecDb::isMenuHidden(*material), c.mHidden != 0);
        EXPECT_EQ(cSpecDb::isMenuHidden(*food), c.mHidden != 0);
    }
}

TEST_F(ItemTablesTest, Foods) {
    cCsvTableWriter table(header({"Life", "FoodFlag", "Source", "LostGenerate"}));
    table.addRow({{"Code", "Meat_Boar"}, {"Life", "5"}, {"FoodFlag", "Kunsei\nBird"}, {"LostGenerate", "-"}});
    // Three lines compete for two places. The first two are kept, and the third is dropped with a
    // warning that gives 3/2.
    table.addRow({{"Code", "Boar"}, {"LostGenerate", "M:Bone\nF:Meat_Boar/2\nM:Hide"}});
    table.addRow({{"Code", "Drink"}, {"Source", "*Auto&Grain"}, {"LostGenerate", "M:Bone"}});
    // The blank cells are written out on purpose, with filled cells after them, to show that a
    // blank is read as nothing and the rest of the row still loads.
    table.addRow(
        {{"Code", "Vegetable_Leek"}, {"Container", ""}, {"LostGenerate", ""}, {"Price", "3"}, {"Life", "1"}});
    writeTable(1, table);
    mark();
    setupDb();
    const auto* boar = entry<cFoodDatabase>(1, "Meat_Boar");
    const auto* bare = entry<cFoodDatabase>(1, "Boar");
    const auto* drink = entry<cFoodDatabase>(1, "Drink");
    const auto* leek = entry<cFoodDatabase>(1, "Vegetable_Leek");
    ASSERT_TRUE(boar && bare && drink && leek);
    // A food has no SubCategory column. The part of the code before '_' decides, so "Meat_Boar"
    // gives the sub-category of Meat, which is 0.
    EXPECT_EQ(boar->mSubCategory, 0);
    EXPECT_EQ(bare->mSubCategory, 255) << "no '_', not a sub-category name";
    EXPECT_EQ(drink->mSubCategory, 10) << "the whole code names one";
    EXPECT_EQ(boar->mLife, 5);
    // 0x82 is 0x80 | 0x02, one bit for each of the two flag lines.
    EXPECT_EQ(boar->mFoodFlags, 0x82);
    EXPECT_EQ(boar->mMenuHidden + leek->mMenuHidden, 0) << "no Hidden column";
    EXPECT_TRUE(leek->isPlantCollection());
    EXPECT_FALSE(boar->isPlantCollection());

    // Here '-' does not mean nothing: it stands for one BadFood. Only a blank cell leaves the list
    // empty, as Leek shows. No material table was written, so the code's hash is stored without
    // such an entry having been loaded.
    EXPECT_EQ(boar->mLostGenerate[0].mCode, Vx::hashString("BadFood"));
    EXPECT_EQ(boar->mLostGenerate[0].mCount, 1);
    EXPECT_EQ(boar->mLostGenerate[1].mCategory, 255) << "the second stays empty";
    EXPECT_EQ(bare->mLostGenerate[1].mCode, Vx::hashString("Meat_Boar"));
    EXPECT_EQ(bare->mLostGenerate[1].mCount, 2);
    // The warning quotes the cell as it was written, so the expected text contains the line
    // breaks.
    EXPECT_EQ(
        countSinceMark("cFoodDatabase: Lost generate count over. (Boar, M:Bone\nF:Meat_Boar/2\nM:Hide, 3/2)"),
        1u);
    EXPECT_EQ(leek->mLostGenerate[0].mCategory, 255) << "a blank cell gives nothing";
    EXPECT_EQ(leek->getContainerCount(), 0) << "a blank container is empty";
    EXPECT_EQ(leek->mPrice, 3);
    // Blank cells must be skipped before they are parsed as references, or they would be logged as
    // having no known category.
    EXPECT_FALSE(contains(logSinceMark(), "Category Unknown"));

    // A plain row with "*Auto" keeps its text, with a warning.
    EXPECT_EQ(drink->mSourceText, "*Auto&Grain");
    EXPECT_EQ(countSinceMark("cFoodDatabase: *Auto without source entry (Drink, *Auto&Grain)"), 1u);
}

TEST_F(ItemTablesTest, Containers) {
    std::string many;
    // Counts run from 1 to 9 and repeat, so an entry can be recognised by its count. The line
    // break at the end adds no entry: the warning below speaks of 300.
    for (int i = 0; i < 300; ++i) many += "M:Wood/" + std::to_string(i % 9 + 1) + "\n";
    cCsvTableWriter table(header({}));
    table.addRow({{"Code", "Box"}, {"Container", "M:Wood/2\nF:Fish"}});
    table.addRow({{"Code", "None"}, {"Container", "-"}});
    table.addRow({{"Code", "Crate"}, {"Container", many}});
    writeTable(6, table);
    mark();
    setupDb();
    const iDatabase* box = db().getDatabase(6, "Box");
    // Neither Wood nor Fish is defined in this test, yet both lines are counted.
    ASSERT_EQ(box->getContainerCount(), 2);
    EXPECT_EQ(box->getContainer()[0].mCount, 2);
    EXPECT_EQ(box->getContainer()[1].mCategory, 1);
    EXPECT_EQ(db().getDatabase(6, "None")->getContainerCount(), 0);
    const iDatabase* crate = db().getDatabase(6, "Crate");
    // The list stops at 255 entries and the last 45 lines are dropped.
    EXPECT_EQ(crate->getContainerCount(), 255);
    // Since 254 = 28 * 9 + 2, the last entry kept has a count of 3, which shows that the front of
    // the list survived in order.
    EXPECT_EQ(crate->getContainer()[254].mCount, 254 % 9 + 1);
    EXPECT_EQ(countSinceMark("iDatabase: Container count over. (Crate, 300/255)"), 1u);
}

TEST_F(ItemTablesTest, Cookings) {
    std::vector<std::string> columns = header(
        {"CookingFlag", "SeasonBuff", "Model", "MeshGroup", "EatType",     "BuffHpMax",       "B1", "B2",
         "B3",          "B4",         "B5",    "B6",        "BuffEnchant", "SeasonBuffHpMax", "S1", "S2",
         "S3",          "S4",         "S5",    "S6",        "SEnchant",    "Like_coodefcbal", "D0", "D1",
         "D2",          "D3",         "D4",    "D5"});
    // The loader recognises this column by the hash of its heading. If the two did not match, the
    // like values checked below would not be found.
    ASSERT_EQ(Vx::hashString("Like_coodefcbal"), cCookingDatabase::kLikeColumnHash);
    cCsvTableWriter table(columns);
    table.addRow({{"Code", "Soup_Miso"},
                  {"CookingFlag", "Holland"},
                  {"SeasonBuff", "Fall"},
                  {"Model", "Owan"},
                  {"MeshGroup", "3"},
                  {"EatType", "Soup"},
                  {"BuffHpMax", "*20"},
                  {"B2", "50"},
                  {"SeasonBuffHpMax", "7"},
                  {"Like_coodefcbal", "4"},
                  {"D0", "-2"},
                  {"D5", "9"}});
    table.addRow(
        {{"Code", "Staple_Rice"}, {"SeasonBuff", "Winter"}, {"Model", "Bowl"}, {"SeasonBuffHpMax", "8"}});
    table.addRow({{"Code", "Staple_Plain"}, {"SeasonBuff", "-"}, {"SeasonBuffHpMax", "8"}});
    writeTable(2, table);
    mark();
    setupDb();
    const auto* miso = entry<cCookingDatabase>(2, "Soup_Miso");
    const auto* rice = entry<cCookingDatabase>(2, "Staple_Rice");
    const auto* plain = entry<cCookingDatabase>(2, "Staple_Plain");
    ASSERT_TRUE(miso && rice && plain);
    EXPECT_EQ(miso->mSubCategory, 1);
    EXPECT_EQ(miso->mCookingFlags, 0x02);
    // An unknown season name gives 255 and a warning, but it does not stop the rest of the row
    // from being read.
    EXPECT_EQ(miso->mSeason, 255);
    EXPECT_EQ(countSinceMark("cCookingDatabase: Season error (Soup_Miso,Fall)"), 1u);
    EXPECT_EQ(miso->mSeasonBuff.mValues[0], 7) << "read after a season error";
    // A leading '*' sets the mark and is not part of the number: "*20" gives mark 1 and value 20.
    EXPECT_EQ(miso->mBuff.mMarks[0], 1);
    EXPECT_EQ(miso->mBuff.mValues[0], 20);
    // BuffHpMax takes index 0, so column B2 lands at index 2.
    EXPECT_EQ(miso->mBuff.mValues[2], 50);
    EXPECT_EQ(miso->mTableware, 2);
    EXPECT_EQ(miso->mMeshGroup, 3);
    EXPECT_EQ(miso->mEatType, 1);
    EXPECT_EQ(miso->mLikeBase, 4);
    // The cast reads the stored byte as signed: -2 is held as 254.
    EXPECT_EQ(static_cast<int8_t>(miso->mLikes[0]), -2);
    EXPECT_EQ(miso->mLikes[5], 9);
    EXPECT_EQ(rice->mSeason, 3);
    EXPECT_EQ(rice->mSeasonBuff.mValues[0], 8);
    // Bowl is not a known model name, so the tableware is 255, whereas Owan above gives 2.
    EXPECT_EQ(rice->mTableware, 255);
    EXPECT_EQ(plain->mSeasonBuff.mValues[0], 0) << "'-': no season buff";
    EXPECT_EQ(plain->mSeasonBuff.mpEntry, nullptr);
    // The dishes by sub-category, in item order.
    ASSERT_EQ(db().getCookingList(0).size(), 2u);
    // Both Staple dishes are in sub-category 0, and the soup is in 1. The list must be sorted by
    // order key for callers that walk it in item order.
    EXPECT_LT(db().getCookingList(0)[0]->getOrderKey(), db().getCookingList(0)[1]->getOrderKey());
}

TEST_F(ItemTablesTest, Enchants) {
    std::vector<std::string> columns =
        header({"Place", "NeedHp", "NeedEat", "NeedLuck", "NeedMagic", "Flag"});
    for (int v = 1; v <= 8; ++v) columns.push_back("Value" + std::to_string(v));
    cCsvTableWriter table(columns);
    // A negative value ends the levels: Value3 is -1, so two levels count, although Value4 is
    // filled.
    table.addRow({{"Code", "Two"},
                  {"Value1", "10"},
                  {"Value2", "20"},
                  {"Value3", "-1"},
                  {"Value4", "40"},
                  {"Place", "Weapon"},
                  {"NeedEat", "150"},
                  {"NeedHp", "50"},
                  {"NeedLuck", "5000"},
                  {"NeedMagic", "-"},
                  {"Flag", "ValueFromItem"}});
    std::map<std::string, std::string> eight = {{"Code", "Eight"}, {"Place", "Armor"}};
    for (int v = 1; v <= 8; ++v) eight["Value" + std::to_string(v)] = std::to_string(v);
    table.addRow(eight);
    table.addRow({{"Code", "Head"}, {"Place", "Head"}, {"Value1", "-5"}});
    // For Place, '-' means everywhere and a blank cell means nowhere, so the two must not be
    // treated alike.
    table.addRow({{"Code", "All"}, {"Place", "-"}});
    table.addRow({{"Code", "Nowhere"}, {"Place", ""}});
    table.addRow({{"Code", "Both"}, {"Place", "Face\nWeapon1H\nBogus"}});
    writeTable(5, table);
    setupDb();
    // Places are bit masks. Weapon is 0x03 and Armor 0x1C, and together they make the 0x1F of '-'.
    // Both has 0x10 for Face and 0x01 for Weapon1H, and Bogus adds nothing. Blank value cells do
    // not end the levels, so All still has 8, while Head, with -5 as its first value, has 0.
    const struct {
        const char* mCode;
        uint8_t mLevels;
        uint32_t mPlace;
    } cases[] = {{"Two", 2, 0x03}, {"Eight", 8, 0x1C}, {"Head", 0, 0x08},
                 {"All", 8, 0x1F}, {"Nowhere", 8, 0},  {"Both", 8, 0x11}};
    for (const auto& c : cases) {
        const auto* enchant = entry<cEnchantDatabase>(5, c.mCode);
        ASSERT_NE(enchant, nullptr) << c.mCode;
        EXPECT_EQ(enchant->mLevelCount, c.mLevels) << c.mCode;
        EXPECT_EQ(enchant->mPlace, c.mPlace) << c.mCode;
    }
    const auto* two = entry<cEnchantDatabase>(5, "Two");
    EXPECT_EQ(two->mValues[3], 40) << "values past the level count are kept";
    EXPECT_EQ(two->getLevelValues().size(), 2u);
    // Needs are stored on a common scale from 0 to 9999, whatever range the cell's own numbers
    // have. Input outside that range is clamped to an end, and -1 is kept for no need.
    EXPECT_EQ(two->mNeeds[3], 5049) << "Eat";
    EXPECT_EQ(two->mNeeds[0], 0) << "Hp below its range";
    EXPECT_EQ(two->mNeeds[4], 9999) << "Luck above its range";
    EXPECT_EQ(two->mNeeds[5], -1) << "Magic '-'";
    EXPECT_EQ(two->mEnchantFlags, cEnchantDatabase::FLAG_VALUE_FROM_ITEM);
    EXPECT_EQ(two->mDefinition.mKind, iItemDataEnchant::kNone) << "no definition columns";
}

TEST_F(ItemTablesTest, WeaponsAndCraftedInto) {
    cCsvTableWriter table(header({"Attack", "AttackAttribute", "HitEffect", "Flag", "Material", "Asset",
                                  "Appear", "Strength", "Luck", "Enchant_Kind", "Enchant_Level0"}));
    table.addRow({{"Code", "Sword_1H"},
                  {"Attack", "0x30"},
                  {"AttackAttribute", "Stab"},
                  {"HitEffect", "Slash"},
                  {"Flag", "Plus"},
                  {"Asset", "Blade~Code"},
                  {"Strength", "-3"},
                  {"Luck", "7"},
                  {"Appear", "-"},
                  {"Material", "M:Ore/3\nEX:Saiken\nEX:Shiny"}});
    // The code differs from the one above only in the case of its last letter. The two must stay
    // separate entries, and only the capital form counts as one-handed.
    table.addRow({{"Code", "Sword_1h"},
                  {"AttackAttribute", "Cut"},
                  {"HitEffect", "Poke"},
                  {"Appear", "12"},
                  {"Material", "W:Sword_1H\nM:Ore"}});
    table.addRow({{"Code", "Ax"},
                  {"AttackAttribute", "None"},
                  {"HitEffect", "Strike"},
                  {"Enchant_Kind", "A\nB\nC\nD\nE"},
                  {"Enchant_Level0", "1\n2\n3\n4\n5"}});
    writeTable(3, table);
    mark();
    setupDb();
    const auto* sword = entry<cWeaponDatabase>(3, "Sword_1H");
    const auto* lower = entry<cWeaponDatabase>(3, "Sword_1h");
    const auto* ax = entry<cWeaponDatabase>(3, "Ax");
    ASSERT_TRUE(sword && lower && ax);
    EXPECT_EQ(sword->mTwoHanded, 0);
    EXPECT_EQ(sword->mSubCategory, 0);
    EXPECT_EQ(lower->mTwoHanded, 1) << "'_1h' is two-handed";
    EXPECT_EQ(ax->mTwoHanded, 1) << "too short for '_1H'";
    // The number cells accept hexadecimal, so this is 48.
    EXPECT_EQ(sword->mAttack, 0x30);
    EXPECT_EQ(sword->mAttackAttribute, 2);
    EXPECT_EQ(sword->mHitEffect, 1);
    EXPECT_EQ(sword->mFlags, 0x02);
    EXPECT_EQ(sword->mParameters[0], -3);
    EXPECT_EQ(sword->mParameters[4], 7);
    EXPECT_EQ(sword->mAppear, 0xFFFF) << "'-' keeps the default";
    EXPECT_EQ(lower->mAppear, 12);
    EXPECT_EQ(ax->mAppear, 0) << "a missing column reads 0";
    // EX:Saiken becomes a flag, while the unknown EX:Shiny only causes the warning checked below.
    // Neither takes up a place among the materials.
    EXPECT_EQ(sword->mExFlags, iEquipDatabase::EX_FLAG_SAIKEN);
    ASSERT_EQ(sword->mMaterials.size(), 1u) << "EX lines are no materials";
    EXPECT_EQ(sword->mMaterials[0].mCount, 3);
    EXPECT_EQ(countSinceMark("iEquipDatabase: Material ExFlag Unknown (Sword_1H:EX:Shiny)"), 1u);
    EXPECT_EQ(countSinceMark("cWeaponDatabase: Unknown Attack Attribute (Sword_1h : Cut)"), 1u);
    EXPECT_EQ(countSinceMark("cWeaponDatabase: Unknown Hit Effect (Sword_1h : Poke)"), 1u);
    // An unknown attribute falls back to 0, which differs from the 4 that the word None gives.
    EXPECT_EQ(lower->mAttackAttribute, 0);
    EXPECT_EQ(ax->mAttackAttribute, 4);
    // ~Code is replaced by the entry's own code, and the hash, model path and archive name are all
    // built from the expanded text.
    EXPECT_EQ(sword->mAssetName, "BladeSword_1H");
    EXPECT_EQ(sword->mAssetHash, Vx::hashString("BladeSword_1H"));
    EXPECT_EQ(sword->mModelPath, "Model/Object/Weapon/BladeSword_1H/BladeSword_1H.zkmdl");
    EXPECT_EQ(sword->mArchivePaths, std::vector<std::string>{"Weapon_BladeSword_1H.arc"});
    // The link runs from ingredient to product: the second weapon needs W:Sword_1H, so the first
    // one points to it. It can be set only once both entries are known.
    EXPECT_EQ(sword->mpCraftedInto, lower) << "the entry whose materials list it";
    EXPECT_EQ(lower->mpCraftedInto, nullptr);
    // Five enchant lines: the first four are kept.
    EXPECT_EQ(countSinceMark("iEquipDatabase: Enchant count over. (Ax, 5/4)"), 1u);
    // The fourth line is D, so E is the one dropped.
    EXPECT_EQ(ax->mSlots[3].mKind, Vx::hashString("D"));
    EXPECT_EQ(ax->mFixedSlotCount, 4);
}

TEST_F(ItemTablesTest, ArmourPaths) {
    cCsvTableWriter table(header({"SubCategory", "Asset"}));
    table.addRow({{"Code", "Robe"}, {"SubCategory", "Body"}, {"Asset", "Robe"}});
    table.addRow({{"Code", "Hat"}, {"SubCategory", "Head"}, {"Asset", "~Code_A"}});
    // Feet is not a known sub-category, although the row does name an asset.
    table.addRow({{"Code", "Odd"}, {"SubCategory", "Feet"}, {"Asset", "Odd"}});
    writeTable(4, table);
    mark();
    setupDb();
    const auto* robe = entry<cArmorDatabase>(4, "Robe");
    const auto* hat = entry<cArmorDatabase>(4, "Hat");
    const auto* odd = entry<cArmorDatabase>(4, "Odd");
    ASSERT_TRUE(robe && hat && odd);
    // Body armour is described by a set of textures and gets no model, while head armour below
    // gets a model and no textures.
    ASSERT_NE(robe->mpBodyTextures, nullptr);
    EXPECT_TRUE(robe->mModelPath.empty());
    // The first index is the number after the asset name and the second picks the texture type, so
    // [1][2] below is Robe1_Specular.
    EXPECT_EQ(robe->mpBodyTextures->mPaths[0][0], "Model/Object/Armor/Body/Robe/Robe0_Diffuse.zktex");
    EXPECT_EQ(robe->mpBodyTextures->mPaths[1][2], "Model/Object/Armor/Body/Robe/Robe1_Specular.zktex");
    EXPECT_EQ(robe->mArchivePaths, std::vector<std::string>{"Armor_Body_Robe.arc"});
    EXPECT_EQ(hat->mpBodyTextures, nullptr);
    // Only ~Code is replaced and the text after it stays, so "~Code_A" becomes Hat_A. It needs no
    // closing ~, unlike the markers in dish names.
    EXPECT_EQ(hat->mModelPath, "Model/Object/Armor/Head/Hat_A/Hat_A.zkmdl");
    EXPECT_EQ(hat->mSubCategory, 1);
    EXPECT_EQ(odd->mSubCategory, 255);
    // The folder depends on the sub-category, so without a known one no model path or archive is
    // made.
    EXPECT_TRUE(odd->mModelPath.empty());
    EXPECT_TRUE(odd->mArchivePaths.empty());
    EXPECT_EQ(countSinceMark("cArmorDatabase: Unknown SubCategory (Odd : Feet)"), 1u);
}

TEST_F(ItemTablesTest, KeyItems) {
    cCsvTableWriter table(header({"SubCategory", "Group"}));
    table.addRow({{"Code", "Seal"}, {"SubCategory", "Nousho"}, {"Group", "Seals"}, {"Container", "K:Other"}});
    table.addRow({{"Code", "Note"}, {"SubCategory", "Letter"}, {"Group", "-"}});
    writeTable(6, table);
    setupDb();
    const auto* seal = entry<cKeyItemDatabase>(6, "Seal");
    const auto* note = entry<cKeyItemDatabase>(6, "Note");
    ASSERT_TRUE(seal && note);
    EXPECT_EQ(seal->mSubCategory, 2);
    EXPECT_EQ(seal->mGroup, Vx::hashString("Seals"));
    EXPECT_EQ(seal->getContainerCount(), 1) << "the entries a key item stands for";
    // Letter is not a known sub-category.
    EXPECT_EQ(note->mSubCategory, 255);
    // A '-' gives group 0 and not the hash of the dash, so 0 can be read as no group.
    EXPECT_EQ(note->mGroup, 0u);
    EXPECT_TRUE(seal->isStackable());
}

TEST_F(ItemTablesTest, ReleaseFilesWaitsAndKeepsHeldHandles) {
    writeData("Weapon_A.bin", "more bytes");
    writeData("Weapon_B.bin", "bytes");
    // Built directly, since only its list of loaded files matters here.
    cWeaponDatabase weapon("Sword", 0);
    // A synchronous read returns with the file loaded. Reading the same path again returns the
    // same handle and adds a reference, so this file needs two releases.
    const int32_t held = mFile->read(Vx::cPath("Weapon_B.bin"), sync());
    ASSERT_GE(held, 0);
    ASSERT_EQ(mFile->read(Vx::cPath("Weapon_B.bin"), sync()), held) << "a second reference";
    Vx::sFile::READ_PARAM_T async;
    // With default parameters the read may still be outstanding when releaseFiles is called, which
    // therefore has to wait before it lets the handle go.
    const int32_t pending = mFile->read(Vx::cPath("Weapon_A.bin"), async);
    // The doubly referenced handle is listed once, so one call gives back only one of its
    // references.
    weapon.mLoadedFiles = {held, pending};
    weapon.releaseFiles();
    EXPECT_TRUE(mFile->isIdle()) << "waited for the outstanding read";
    EXPECT_EQ(weapon.mLoadedFiles, std::vector<int32_t>{held}) << "its release left a reference";
    // The second call gives back the last reference, and only then does the handle leave the list.
    // A caller has to repeat the call until the list is empty.
    weapon.releaseFiles();
    EXPECT_TRUE(weapon.mLoadedFiles.empty());
}

}  // namespace
