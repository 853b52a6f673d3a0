/*
 * Checks how item entries are read from tables and referred to in text. Tables are written first,
 * then set up into one map per category keyed by code hash, and the tests look entries up there.
 * Rows whose code contains a "*" are templates: they are expanded against the plain entries of the
 * named sub-categories into generated entries that keep a pointer to their source. Other tests
 * cover the two text forms for an item and its count, and the choice of icon texture.
 */
#include "items/iDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ItemDbTestSupport.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::contains;
using yoha::tools::cCsvTableWriter;

class ItemDatabaseTest : public yoha::test::ItemDbFixture {};

TEST_F(ItemDatabaseTest, ItemCodesPrintAndParse) {
    writeTable(0, cCsvTableWriter(header({"SubCategory"})).addRow({{"Code", "Wood"}}));
    writeTable(1, cCsvTableWriter(header({})).addRow({{"Code", "Meat_Boar"}}));
    setupDb();
    const iDatabase* wood = db().getDatabase(0, "Wood");
    ASSERT_NE(wood, nullptr);
    // The text form starts with a letter for the category, M for 0 and F for 1, and the count is a
    // third part that can be left out.
    EXPECT_EQ(wood->getItemCode(), "M:Wood");
    EXPECT_EQ(wood->getItemCode(12), "M:Wood:12");

    // A missing count parses as 0 and a 0x prefix is read as hexadecimal, so "0x10" gives 16. A
    // missing code, an unknown letter and an unknown code each give a null entry with count 0.
    const struct {
        const char* mText;
        const char* mCode;  // null: no entry
        uint32_t mCount;
    } cases[] = {{"M:Wood", "Wood", 0},   {"F:Meat_Boar:0x10", "Meat_Boar", 16},
                 {"M:Wood:7", "Wood", 7}, {"M", nullptr, 0},
                 {"x:Wood", nullptr, 0},  {"M:Nothing", nullptr, 0},
                 {"", nullptr, 0}};
    for (const auto& c : cases) {
        const auto [entry, count] = iDatabase::parseItemCode(c.mText);
        if (c.mCode) {
            ASSERT_NE(entry, nullptr) << c.mText;
            EXPECT_EQ(entry->mCodeText, c.mCode) << c.mText;
        } else {
            EXPECT_EQ(entry, nullptr) << c.mText;
        }
        EXPECT_EQ(count, c.mCount) << c.mText;
    }
    iDatabase::CREATE_T record;
    record.mCategory = 9;
    record.mCode = "Bad";
    EXPECT_EQ(iDatabase::create(record), nullptr);
}

// This form puts the count after a slash and needs no entry to exist: the test writes no tables,
// and the code is just hashed.
TEST_F(ItemDatabaseTest, ItemReferencesAreAnalyzed) {
    // The last slash splits off the count, so "Sword/2/5" is code "Sword/2" with count 5. A
    // missing count means 1. The count keeps 8 bits: 0x101 is 257 and ends up as 1. An unknown
    // letter such as x gives category 255, yet its code is still hashed.
    const struct {
        const char* mText;
        uint8_t mCategory;
        const char* mCode;
        uint8_t mCount;
        bool mbLogged;
    } cases[] = {{"M:Wood", 0, "Wood", 1, false},         {"F:Grain_Genmai/3", 1, "Grain_Genmai", 3, false},
                 {"W:Sword/2/5", 3, "Sword/2", 5, false}, {"K:Key/0x101", 6, "Key", 1, false},
                 {"a:Spatk01", 7, "Spatk01", 1, true},    {"x:Foo", 255, "Foo", 1, true}};
    for (const auto& c : cases) {
        // A new log per case keeps an earlier case's message from matching.
        restartLogger();
        cItemData data;
        data.analyze(c.mText);
        EXPECT_EQ(data.mCategory, c.mCategory) << c.mText;
        EXPECT_EQ(data.mCode, Vx::hashString(c.mCode)) << c.mText;
        EXPECT_EQ(data.mCount, c.mCount) << c.mText;
        EXPECT_EQ(
            contains(log(), "cItemData::analyze: Category Unknown (" + std::string(1, c.mText[0]) + ")"),
            c.mbLogged)
            << c.mText;
    }
}

TEST_F(ItemDatabaseTest, SetupBuildsTheMapsAndExpandsTemplates) {
    writeTable(0, cCsvTableWriter(header({"SubCategory"}))
                      .addRow({{"Code", "Wood"}, {"SubCategory", "Material"}, {"Price", "5"}})
                      .addRow({{"Code", "Wood"}, {"SubCategory", "Material"}, {"Price", "0x20"}})
                      .addRow({{"Code", "Stone"}, {"SubCategory", "Material"}}));
    // The P_ template sits in row 0, above the meat and seafood it draws on, so this table works
    // only if expansion waits until the plain rows are in.
    writeTable(1, cCsvTableWriter(header({"Source"}))
                      .addRow({{"Code", "P_*Meat|Seafood"},
                               {"NameJp", "~Auto~ Jerky ~Auto~"},
                               {"NameEn", "Dried"},
                               {"CommentEn", "Made of ~Auto~."},
                               {"Icon", "Ico_~Code"},
                               {"Source", "*Auto/2"}})
                      .addRow({{"Code", "Meat_Boar"},
                               {"NameJp", "Boar"},
                               {"NameEn", "Boar meat"},
                               {"CommentEn", "Tough."},
                               {"Icon", "Ico_~Code"}})
                      .addRow({{"Code", "Seafood_Eel"}, {"NameJp", "Eel"}, {"NameEn", "Eel"}})
                      .addRow({{"Code", "Grain_Rice"}, {"NameJp", "Rice"}})
                      .addRow({{"Code", "S_*Meat|Bogus"}, {"NameJp", "~Auto~ stew"}}));
    // An Enchant template produces no entry, so this category ends up with Might alone.
    writeTable(5, cCsvTableWriter(header({})).addRow({{"Code", "E_*Meat"}}).addRow({{"Code", "Might"}}));
    // The log is marked before setup because the template and missing-table messages checked below
    // are written during it.
    mark();
    setupDb();
    const std::string lines = logSinceMark();

    // Keyed by code hash; the later of two rows of one code stays.
    ASSERT_EQ(db().getDatabases(0).size(), 2u);
    const iDatabase* wood = db().getDatabase(0, Vx::hashString("Wood"));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->mRow, 1);
    EXPECT_EQ(wood->mPrice, 0x20);

    // Templates expand after the plain rows: one entry per meat and seafood, none per grain.
    const iDatabase* jerky = db().getDatabase(1, "P_Meat_Boar");
    const iDatabase* eel = db().getDatabase(1, "P_Seafood_Eel");
    ASSERT_NE(jerky, nullptr);
    ASSERT_NE(eel, nullptr);
    // The lookup is quiet because a miss is the expected result.
    EXPECT_EQ(db().getDatabase(1, Vx::hashString("P_Grain_Rice"), true), nullptr);
    EXPECT_EQ(jerky->mpSource, db().getDatabase(1, "Meat_Boar"));
    EXPECT_EQ(jerky->mRow, 0) << "the template's row";
    EXPECT_EQ(jerky->mName[0], "Boar Jerky ~Auto~") << "only the first marker";
    EXPECT_EQ(jerky->mName[1], "Dried");
    EXPECT_EQ(jerky->mComment[1], "Made of Boar meat.") << "the source's name, not its comment";
    // The ~Code marker stands for the finished code of the generated entry, not for the template's
    // code or the source's.
    EXPECT_EQ(jerky->mIconName, "Ico_P_Meat_Boar");
    const auto* food = dynamic_cast<const cFoodDatabase*>(jerky);
    ASSERT_NE(food, nullptr);
    // In the source column "*Auto" becomes the source's code and the rest is kept, so "*Auto/2"
    // turns into "Meat_Boar/2".
    EXPECT_EQ(food->mSourceText, "Meat_Boar/2");
    // Three plain rows plus P_Meat_Boar, P_Seafood_Eel and S_Meat_Boar.
    EXPECT_EQ(db().getDatabases(1).size(), 3u + 3u);
    EXPECT_NE(db().getDatabase(1, Vx::hashString("S_Meat_Boar"), true), nullptr);
    // The unknown sub-category is reported once and skipped; the Meat half of the same template
    // still expands, as the line above shows.
    EXPECT_EQ(countSinceMark("iDatabase::createAutoGenerate: Sub category error (S_*Meat|Bogus, Bogus)"), 1u);
    EXPECT_FALSE(contains(lines, "E_*Meat")) << "Enchant templates are silent";
    EXPECT_EQ(db().getDatabases(5).size(), 1u);

    // The food lists by sub-category (a generated code's prefix names none).
    ASSERT_EQ(db().getFoodList(0).size(), 1u);
    EXPECT_EQ(db().getFoodList(0)[0]->mCodeText, "Meat_Boar");
    EXPECT_EQ(db().getFoodList(4).size(), 1u);
    EXPECT_TRUE(db().getFoodList(8).empty());

    // Missing tables are reported and leave their category empty.
    for (uint8_t category : {2, 3, 4, 6, 7, 8}) {
        EXPECT_TRUE(contains(
            lines, std::string("cSpecDb::setup: Database create failed. ") + cSpecDb::kTablePaths[category]))
            << int(category);
        EXPECT_TRUE(db().getDatabases(category).empty());
    }
    EXPECT_TRUE(contains(lines, "Database setup ... ")) << lines;
    EXPECT_TRUE(contains(lines, " sec"));
}

TEST_F(ItemDatabaseTest, TemplateWarnings) {
    // With no entries to draw on, even a well-formed template creates nothing, so the cases differ
    // only in what they log.
    const DatabaseMap none;
    // A code made of separators alone, as in "X_*||", counts as naming no sub-category. Category 5
    // returns without a message even though its code is a template.
    const struct {
        uint8_t mCategory;
        const char* mCode;
        const char* mWarning;  // null: silent
    } cases[] = {{1, "Plain", "iDatabase::createAutoGenerate: * none (Plain)"},
                 {1, "X_*", "iDatabase::createAutoGenerate: Sub category none (X_*)"},
                 {1, "X_*||", "iDatabase::createAutoGenerate: Sub category none (X_*||)"},
                 {5, "E_*Meat", nullptr},
                 {6, "K_*None", "iDatabase::createAutoGenerate: Sub category error (K_*None, None)"}};
    for (const auto& c : cases) {
        mark();
        iDatabase::CREATE_T record;
        record.mCategory = c.mCategory;
        record.mCode = c.mCode;
        EXPECT_TRUE(iDatabase::createAutoGenerate(record, none).empty()) << c.mCode;
        if (c.mWarning) {
            EXPECT_TRUE(contains(logSinceMark(), c.mWarning)) << c.mCode;
        } else {
            EXPECT_EQ(logSinceMark(), "") << c.mCode;
        }
    }
}

TEST_F(ItemDatabaseTest, ReplacedEntriesStayOwned) {
    // A template expanded from an entry that a later row of the same code replaces keeps a
    // valid source pointer.
    iDatabase* first = db().registDatabase(makeDatabaseEntry(1, "Meat_Boar", 0));
    first->mName[0] = "Boar";
    db().registDatabase(makeDatabaseEntry(1, "Meat_Boar", 3));
    EXPECT_EQ(first->mName[0], "Boar") << "still alive";
    EXPECT_EQ(db().getDatabase(1, "Meat_Boar")->mRow, 3);
}

TEST_F(ItemDatabaseTest, IconsAndVariants) {
    writeTable(1, cCsvTableWriter(header({}))
                      .addRow({{"Code", "Meat_Boar"}, {"Icon", "Ico_~Code"}})
                      .addRow({{"Code", "Grain_Rice"}})
                      .addRow({{"Code", "Grain_Mochi"}})
                      .addRow({{"Code", "Plain"}, {"Icon", "Ico_Plain"}}));
    auto textures = std::make_unique<Vx::sTexture>();
    setupDb();
    const iDatabase* boar = db().getDatabase(1, "Meat_Boar");
    ASSERT_NE(boar, nullptr);
    EXPECT_EQ(boar->getIconPath(), "Hud/Icon/Food/Ico_Meat_Boar.zktex");
    // The texture id comes from the path alone; no texture of that name has been created at this
    // point.
    EXPECT_EQ(boar->mIconTexture, Vx::sTexture::nameToId("Hud/Icon/Food/Ico_Meat_Boar.zktex"));
    // An entry without an icon name keeps id 0.
    EXPECT_EQ(db().getDatabase(1, "Grain_Rice")->mIconTexture, 0u) << "no icon";

    // A variant texture named after the other entry's code past its first '_'.
    ::tools::TEXTURE_DESC_T desc;
    desc.width = 2;
    desc.height = 2;
    // The image has 2 x 2 pixels, and the 16 bytes of data work out at 4 bytes per pixel.
    const std::vector<uint8_t> image = ::tools::packTextureImage(desc, {std::vector<uint8_t>(16, 0x7F)});
    // The name is the boar's icon name, an underscore and the part of "Grain_Rice" after its first
    // underscore, which gives "Ico_Meat_Boar_Rice".
    Vx::cFileContents entry(Vx::cPath("Hud/Icon/Food/Ico_Meat_Boar_Rice.zktex"), 1, 1, image.size());
    // The copy below writes into this buffer, so the test stops here if it could not be created.
    ASSERT_TRUE(entry.createBuffer());
    std::memcpy(entry.getBuffer(), image.data(), image.size());
    auto* variant = new Vx::cTexture(entry);
    EXPECT_EQ(boar->getIconTexture(db().getDatabase(1, "Grain_Rice")), variant->getId());
    // "Grain_Mochi" asks for a Mochi variant that does not exist, so the boar's own icon is
    // returned, as it is for a null other entry.
    EXPECT_EQ(boar->getIconTexture(db().getDatabase(1, "Grain_Mochi")), boar->mIconTexture)
        << "not registered";
    EXPECT_EQ(boar->getIconTexture(nullptr), boar->mIconTexture);
    // An other entry whose code has no '_' gives its whole code.
    EXPECT_EQ(boar->getIconTexture(db().getDatabase(1, "Plain")), boar->mIconTexture);
    // The test owns the variant and deletes it while the texture manager created above is still
    // alive; that one goes at the end of the scope.
    delete variant;
}

}  // namespace
