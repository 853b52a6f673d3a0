/*
 * Checks cResourceCsvText, which turns a parsed CSV into texts found by code and language and into
 * groups of numbered names. tableOf() writes tables whose cells name their own code and language,
 * and analyzed() builds a table and runs analyze(), which has to come before any lookup.
 * ExtraTable shows how a derived table attaches its own objects during that step. The
 * ResourceTextTest cases run the same work from a file callback and look texts up by path, through
 * the file manager and the configured language.
 */
#include "file/cResourceCsvText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "file/cFileReadCb.h"
#include "file/cPath.h"
#include "file/iFileReadCb.h"
#include "system/Hash.h"
#include "system/cInitializerWindows.h"
#include "system/sConfig.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;
using Text = Vx::cResourceCsvText;

// The order after "Code" is that of the language indexes 0 to 5, so with this header language n is
// in column n + 1.
const char* const kAllLanguages = "Code,Japanese,English,ChineseT,ChineseS,Korean,Spanish";

// A table of one row per code: the code, then "<code>.<language index>" in each of the
// six language columns.
std::string tableOf(const std::vector<std::string>& codes, const std::string& header = kAllLanguages) {
    std::string text = header;
    for (const std::string& code : codes) {
        // The carriage return goes in front of each row, so the text does not end with one. For
        // "Title" the row is "Title,Title.0,Title.1" and so on up to "Title.5".
        text += "\r" + code;
        for (int i = 0; i < 6; ++i) text += "," + code + "." + std::to_string(i);
    }
    return text;
}

std::unique_ptr<Text> analyzed(const std::string& text) {
    auto table =
        std::make_unique<Text>(text.data(), static_cast<uint32_t>(text.size()), Vx::cPath("Text/t.csv"));
    // The text may be a temporary of the caller, so what analyze() keeps has to belong to the
    // table.
    table->analyze();
    return table;
}

std::vector<std::string> namesOf(const Text::GROUP_T* group) {
    std::vector<std::string> names;
    // A missing group gives an empty list, so a failed lookup shows up as a mismatch instead of a
    // null dereference.
    if (group) {
        for (const Text::ROW_TEXT_T* row : group->mRows) names.push_back(row->mName);
    }
    return names;
}

class cResourceCsvTextTest : public FileFixture {};

TEST_F(cResourceCsvTextTest, NumberedNamesFormGroupsInTableOrder) {
    const auto table =
        analyzed(tableOf({"Talk_2", "Solo", "Talk_a", "Menu_", "Talk_10", "Menu", "A_B_7", "_3"}));
    // A name is split at its last '_' and belongs to a group if only digits, or nothing, follow.
    // "A_B_7" goes to "A_B" and "_3" to the empty name, while "Talk_a" joins none. Order is that
    // of the table.
    EXPECT_EQ(namesOf(table->getGroup("Talk")), (std::vector<std::string>{"Talk_2", "Talk_10"}));
    EXPECT_EQ(namesOf(table->getGroup("Menu")), std::vector<std::string>{"Menu_"});  // "Menu" has no '_'
    EXPECT_EQ(namesOf(table->getGroup("A_B")), std::vector<std::string>{"A_B_7"});
    EXPECT_EQ(namesOf(table->getGroup("")), std::vector<std::string>{"_3"});
    EXPECT_EQ(table->getGroups().size(), 4u);

    struct Case {
        const char* mName;
        int32_t mIndexInGroup;
        int32_t mRow;
    };
    // The index in the group is a position, not the number in the name: "Talk_10" is the second of
    // its group and so has 1. Names without a group have -1.
    const Case cases[] = {
        {"Talk_2", 0, 0},  {"Solo", -1, 1}, {"Talk_a", -1, 2}, {"Menu_", 0, 3},
        {"Talk_10", 1, 4}, {"Menu", -1, 5}, {"A_B_7", 0, 6},
    };
    for (const Case& c : cases) {
        // at() throws on a missing code, which fails the test instead of adding an empty entry.
        const Text::ROW_TEXT_T& text = table->getTexts().at(c.mName);
        EXPECT_EQ(Text::getIndexInGroup(&text), c.mIndexInGroup) << c.mName;
        EXPECT_EQ(text.mRow, c.mRow) << c.mName;
        EXPECT_EQ(text.mName, c.mName);
        EXPECT_EQ(text.mpGroup == nullptr, c.mIndexInGroup < 0) << c.mName;
    }
    EXPECT_EQ(Text::getIndexInGroup(nullptr), -1);

    // Only texts and groups remain.
    EXPECT_TRUE(table->getRows().empty());
    EXPECT_TRUE(table->getHeader().empty());
}

TEST_F(cResourceCsvTextTest, MissingGroupsWarnWithTheirName) {
    const auto table = analyzed(tableOf({"Talk_1"}));
    mark();
    // Groups are found by the part before the number, so the full name of a row is not a group.
    // The result is null plus a warning.
    EXPECT_EQ(table->getGroup("Talk_1"), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "cResourceCsvText::getGroup: Not Found Talk_1")) << logSinceMark();
    mark();
    EXPECT_NE(table->getGroup("Talk"), nullptr);
    EXPECT_EQ(logSinceMark(), "");
}

TEST_F(cResourceCsvTextTest, LanguageColumnsByHeaderName) {
    struct Case {
        const char* mName;
        std::string mHeader;
        std::string mRow;
        std::vector<std::string> mTexts;  // languages 0 to 5
    };
    // A language whose name is not in the header reads column 1, whatever that column holds. With
    // the header "Code,english,English ,Japanese" only Japanese matches, so the other five
    // languages give "a". If column 1 is absent too, or the row is too short, the text is empty.
    const Case cases[] = {
        {"all six", kAllLanguages, "T,jp,en,ct,cs,kr,sp", {"jp", "en", "ct", "cs", "kr", "sp"}},
        {"no Korean column reads column 1",
         "Code,Japanese,English,ChineseT,ChineseS,Spanish",
         "T,jp,en,ct,cs,sp",
         {"jp", "en", "ct", "cs", "jp", "sp"}},
        {"any order",
         "Code,Spanish,English,Korean,Japanese,ChineseS,ChineseT",
         "T,sp,en,kr,jp,cs,ct",
         {"jp", "en", "ct", "cs", "kr", "sp"}},
        {"names compare exactly",
         "Code,english,English ,Japanese",
         "T,a,b,c",
         {"c", "a", "a", "a", "a", "a"}},
        {"short row reads empty texts", kAllLanguages, "T,jp,en", {"jp", "en", "", "", "", ""}},
        {"code only", "Code", "T", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const auto table = analyzed(c.mHeader + "\r" + c.mRow);
        for (uint8_t language = 0; language < 6; ++language) {
            EXPECT_EQ(table->findText("T", language), c.mTexts[language]) << c.mName << " " << int(language);
        }
    }
}

TEST_F(cResourceCsvTextTest, LookupsOfMissingCodesAndOddLanguages) {
    // The code "Title" occurs in rows 0, 2 and 3. In the last row the empty cells between commas
    // are stored as single spaces, which is why its English text is " " and not empty.
    const auto table = analyzed(tableOf({"Title", "Title_1", "Title"}) + "\r" + "Title,again,,,,,");
    mark();
    EXPECT_EQ(table->findText("Nothing", 0), "");
    EXPECT_EQ(logSinceMark(), "");                          // a missing code says nothing
    EXPECT_EQ(table->findText("Title_1", 3), "Title_1.3");  // ChineseS
    // A repeated code takes the last row's texts.
    EXPECT_EQ(table->findText("Title", 0), "again");
    EXPECT_EQ(table->findText("Title", 1), " ");
    EXPECT_EQ(table->getTexts().at("Title").mRow, 3);
    // Languages past the table read English.
    EXPECT_EQ(table->findText("Title_1", 6), "Title_1.1");
    EXPECT_EQ(table->findText("Title_1", 0xFF), "Title_1.1");
}

TEST_F(cResourceCsvTextTest, RepeatedCodeStaysOnceInItsGroup) {
    const auto table = analyzed(tableOf({"Talk_1", "Talk_2", "Talk_1", "Talk_3"}));
    // A repeated code replaces the text but not its place in the group: Talk_1 stays first
    // although its row is now 2. The group order therefore need not follow mRow.
    EXPECT_EQ(namesOf(table->getGroup("Talk")), (std::vector<std::string>{"Talk_1", "Talk_2", "Talk_3"}));
    EXPECT_EQ(table->findText("Talk_1", 0), "Talk_1.0");
    EXPECT_EQ(table->getTexts().at("Talk_1").mRow, 2);
}

TEST_F(cResourceCsvTextTest, TablesWithoutHeaderOrRowsKeepThemselves) {
    const auto headerOnly = analyzed(kAllLanguages);
    EXPECT_TRUE(headerOnly->getTexts().empty());
    // With no rows to analyse the header is left in place, whereas a table that was analysed gives
    // up both its header and its rows.
    EXPECT_EQ(headerOnly->getHeader().size(), 7u);  // nothing to analyse: the base stays

    const auto commas = analyzed(std::string(kAllLanguages) + "\r,\rA,x");
    EXPECT_EQ(commas->getTexts().size(), 1u);  // the row without cells has no code
    EXPECT_EQ(commas->findText("A", 0), "x");
}

// A derived table's extra data: made for every stored row and every group while the
// rows are still there, owned by the texts and groups.
class ExtraTable : public Text {
public:
    // Counts its living instances through a reference to the test's counter, so the test can see
    // when the table frees them.
    struct Extra : Vx::Object {
        Extra(std::string what, int& alive) : mWhat(std::move(what)), mAlive(alive) { ++mAlive; }
        ~Extra() override { --mAlive; }
        std::string mWhat;
        int& mAlive;
    };

    // The counter is held by reference and must outlive the table, since each Extra lowers it when
    // destroyed.
    ExtraTable(const std::string& text, int& alive)
        : Text(text.data(), static_cast<uint32_t>(text.size()), Vx::cPath("Text/x.csv")), mAlive(alive) {}

protected:
    std::unique_ptr<Vx::Object> analyzeRowExData(const ROW_T& row) override {
        // Returning null is allowed and leaves the text without extra data; the cell "-" asks for
        // that here.
        if (row.getCell(2) == "-") return nullptr;
        return std::make_unique<Extra>(row.getCell(2), mAlive);
    }
    std::unique_ptr<Vx::Object> analyzeGroupExData(const GROUP_T& group) override {
        // The stored row of every text is still readable here.
        std::string what;
        // mRow is the index into the stored rows. This works only while analyze() has not yet
        // cleared them, so the group hook must run before that.
        for (const ROW_TEXT_T* text : group.mRows)
            what += mRows.at(static_cast<size_t>(text->mRow)).getCell(3);
        return std::make_unique<Extra>(what, mAlive);
    }

private:
    int& mAlive;
};

TEST_F(cResourceCsvTextTest, DerivedTablesAttachExtraData) {
    // Declared outside the block so that it can still be read after the table and its extras are
    // gone.
    int alive = 0;
    {
        ExtraTable table("Code,Japanese,Voice,Tag\rTalk_1,a,v1,t1\rTalk_2,b,-,t2\rSolo,c,v3,t3", alive);
        // Called on the finished object. From the base constructor the virtual hooks would not
        // reach the overrides of this class.
        table.analyze();
        const auto extraOf = [](const Vx::Object* object) {
            const auto* extra = dynamic_cast<const ExtraTable::Extra*>(object);
            return extra ? extra->mWhat : std::string("<none>");
        };
        EXPECT_EQ(extraOf(table.getTexts().at("Talk_1").mpExtra.get()), "v1");
        EXPECT_EQ(extraOf(table.getTexts().at("Talk_2").mpExtra.get()), "<none>");
        EXPECT_EQ(extraOf(table.getTexts().at("Solo").mpExtra.get()), "v3");
        EXPECT_EQ(extraOf(table.getGroup("Talk")->mpExtra.get()), "t1t2");
        // Two rows and one group have an extra: v1, v3 and t1t2. Talk_2 returned null, and Solo
        // belongs to no group.
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

// What a game callback for text tables does: build, analyse, store, release.
class TextTableCb : public Vx::iFileReadCb {
public:
    // The hash is computed at compile time and compared with the file's kind. The test with
    // Upper.TXTCSV relies on both spellings of the extension giving the same kind.
    static constexpr uint32_t kKind = Vx::hashStringConst("txtcsv");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    // The table is built straight from the entry's buffer, so the buffer may be released only
    // after the table has been parsed and analysed.
    void build(Vx::cFileContents& entry) const override {
        auto* table = new Text(reinterpret_cast<const char*>(entry.getBuffer()),
                               static_cast<uint32_t>(entry.getSize()), entry.getPath());
        table->analyze();
        entry.setResource(table);
        entry.releaseBuffer();
    }
};

class ResourceTextTest : public FileFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines below use the file manager and the
        // data folder. The callback is added before any file is read.
        FileFixture::SetUp();
        mFile->addReadCallback(new TextTableCb);
        // Three files with similar text but different extensions: one for the callback above, one
        // that becomes a plain table and one that gets no resource.
        writeData("Text/Menu.txtcsv", tableOf({"Title", "Talk_1"}));
        writeData("Text/Plain.csv", tableOf({"Title"}));
        writeData("Text/Raw.bin", tableOf({"Title"}));
    }
    void TearDown() override {
        // The configuration goes before the base fixture takes down what it set up earlier.
        mConfig.reset();
        FileFixture::TearDown();
    }
    void makeConfig() {
        // Has to exist before the configuration is constructed on the next line, which takes it
        // over.
        new Vx::iInitializer();  // the start-up facts, owned by the configuration
        mConfig = std::make_unique<Vx::sConfig>();
    }

    // Stays empty until makeConfig(), so that a test can first check the lookups without a
    // configuration.
    std::unique_ptr<Vx::sConfig> mConfig;
};

TEST_F(ResourceTextTest, TextsByPathThroughTheFileManager) {
    // Loaded on the loader threads, with the extension in another case.
    writeData("Text/Upper.TXTCSV", tableOf({"Name"}));
    mFile->read("Text/Menu.txtcsv");
    mFile->read("Text/Upper.TXTCSV");
    // Both reads return before loading is done; the lookups below need the tables to be built.
    mFile->waitIdle();

    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Title", 3), "Title.3");
    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Talk_1", 5), "Talk_1.5");
    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Upper.TXTCSV", "Name", 0), "Name.0");

    // The current language is the text variant's column; without a configuration the
    // variant's default (English) holds.
    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Title"), "Title.1");
    makeConfig();
    struct Case {
        uint8_t mVariant;
        const char* mText;
    };
    // Variants 0 and 1 select language 0 and the other listed values language 1, including 200,
    // which is outside the known range.
    const Case cases[] = {{0, "Title.0"}, {1, "Title.0"}, {2, "Title.1"},  {3, "Title.1"},
                          {4, "Title.1"}, {5, "Title.1"}, {200, "Title.1"}};
    for (const Case& c : cases) {
        // The variant is changed between lookups without reloading the file, so it has to be read
        // at each call.
        mConfig->mTextVariant = c.mVariant;
        EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Title", 0xFF), c.mText)
            << int(c.mVariant);
    }

    mark();
    // A code missing from a loaded table gives an empty text without a warning, unlike a missing
    // file or table below.
    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Nothing", 0), "");
    EXPECT_EQ(logSinceMark(), "");
}

TEST_F(ResourceTextTest, MissingFilesAndTablesWarn) {
    mFile->read("Text/Plain.csv", sync());
    mFile->read("Text/Raw.bin", sync());
    struct Case {
        const char* mPath;
        const char* mLine;
    };
    // The lookup fails in one of two steps, each with its own message: the path matches no loaded
    // file, or the file's resource is not a text table. The message repeats the path as given,
    // with its double slash.
    const Case cases[] = {
        {"Text/None.txtcsv", "cResourceCsv::getResourceText: ファイル取得失敗 Text/None.txtcsv"},
        {"Text//Menu.txtcsv", "cResourceCsv::getResourceText: ファイル取得失敗 Text//Menu.txtcsv"},
        // A plain table and a file without a resource are not text tables.
        {"Text/Plain.csv", "cResourceCsv::getResourceText: CSV取得失敗 Text/Plain.csv"},
        {"Text/Raw.bin", "cResourceCsv::getResourceText: CSV取得失敗 Text/Raw.bin"},
    };
    for (const Case& c : cases) {
        mark();
        EXPECT_EQ(Vx::cResourceCsv::getResourceText(c.mPath, "Title", 0), "") << c.mPath;
        EXPECT_TRUE(contains(logSinceMark(), c.mLine)) << c.mPath << "\n" << logSinceMark();
    }

    // With the manager gone the lookup must take the same way out as for an unknown file, with an
    // empty text and a warning.
    mFile.reset();  // no file manager at all
    mark();
    EXPECT_EQ(Vx::cResourceCsv::getResourceText("Text/Menu.txtcsv", "Title", 0), "");
    EXPECT_TRUE(contains(logSinceMark(), "ファイル取得失敗 Text/Menu.txtcsv"));
}

TEST_F(ResourceTextTest, PlainCsvFilesBecomeTables) {
    writeData("Param/Shop.CSV", "Item,Price_X,Price_Y\rApple,1,2\r\n");
    const int32_t handle = mFile->read("Param/Shop.CSV");
    mFile->waitIdle();
    const Vx::cFileContents* entry = mFile->findByHandle(handle);
    ASSERT_NE(entry, nullptr);
    // The raw bytes are released once the table exists, so from here on the file is readable only
    // through its resource.
    EXPECT_EQ(entry->getBuffer(), nullptr);
    const auto* csv = entry->getResource<Vx::cResourceCsv>();
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->getHeader(), (std::vector<std::string>{"Item", "Price_X", "Price_Y"}));
    // The line feed after the last carriage return counts as a row of its own with the single cell
    // "\n", so a file with one data line yields two rows.
    ASSERT_EQ(csv->getRows().size(), 2u);
    EXPECT_EQ(csv->getRows()[0].mCells, (std::vector<std::string>{"Apple", "1", "2"}));
    EXPECT_EQ(csv->getRows()[1].mCells, std::vector<std::string>{"\n"});
}

}  // namespace
