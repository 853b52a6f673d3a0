/*
 * Checks the CSV dialect of cResourceCsv and the typed access to its cells. parse() sets the
 * development flag, copies the text into mBuffer and builds the table; rowsOf() turns the result
 * into plain rows that can be compared. The tables of cases cover splitting, escapes, early ends
 * and the column count check, which also reports to the log and the screen. The later tests read
 * cells by hashed column name, combine suffixed columns into vectors and colours, and parse
 * colours from one cell.
 */
#include "file/cResourceCsv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "file/cPath.h"
#include "graphics/sPrint.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;

using Cells = std::vector<std::string>;
// A comparable copy of a parsed row. The index is the row's place in the source, not in the
// result: when row 0 is dropped for its column count, the first remaining row still has index 1.
struct Row {
    int32_t mIndex;
    Cells mCells;
    bool operator==(const Row&) const = default;
};

// The development flag switches the column count check on; it is put back afterwards.
class DevelopFlag {
public:
    // The old value is saved in the initializer list, which runs before the body overwrites the
    // global flag.
    explicit DevelopFlag(bool on) : mPrevious(Vx::gAppSetup.mbDevelop) { Vx::gAppSetup.mbDevelop = on; }
    ~DevelopFlag() { Vx::gAppSetup.mbDevelop = mPrevious; }

private:
    bool mPrevious;
};

class cResourceCsvTest : public FileFixture {
protected:
    // Parses the bytes from a buffer of exactly their size, so that a read past the
    // data is caught by the address sanitizer.
    std::unique_ptr<Vx::cResourceCsv> parse(const std::string& bytes, bool develop = false) {
        // Lives until the return value is built, so the flag covers the whole parse and is back to
        // its old value when the caller gets the table.
        DevelopFlag flag(develop);
        mBuffer.assign(bytes.begin(), bytes.end());
        // Empty text is passed as a null pointer with size 0, so the parser must look at the size
        // before it reads a byte.
        return std::make_unique<Vx::cResourceCsv>(mBuffer.empty() ? nullptr : mBuffer.data(),
                                                  static_cast<uint32_t>(mBuffer.size()),
                                                  Vx::cPath("Param/t.csv"));
    }
    static std::vector<Row> rowsOf(const Vx::cResourceCsv& csv) {
        std::vector<Row> rows;
        for (const auto& row : csv.getRows()) rows.push_back({row.mIndex, row.mCells});
        return rows;
    }

    // Holds the bytes of the latest parse; the next call to parse() replaces them.
    std::vector<char> mBuffer;
};

TEST_F(cResourceCsvTest, DialectOfTheConvertedTables) {
    struct Case {
        const char* mName;
        std::string mText;
        bool mbDevelop;
        Cells mHeader;
        std::vector<Row> mRows;
        const char* mLog;  // a line the parse must write, or null for none
    };
    // The explicit length keeps the NUL inside the string and the row after it. Built from the
    // literal alone, the string would end at that NUL and the case would prove nothing.
    const std::string nul("a,b\r1,2\0\r3,4", 13);
    // Rows end at a carriage return only, so a line feed becomes part of a cell. An empty cell
    // between others is stored as one space, while an empty first or last cell is dropped and
    // shifts or shortens the row. In rows, \1 stands for a comma inside a cell. In the logged
    // pairs, the first number is the row index and the second the text of the row's first cell:
    // (1:3) is row 1, which starts with "3".
    const Case cases[] = {
        {"empty middle cell", "a,b,c\r1,,3", false, {"a", "b", "c"}, {{0, {"1", " ", "3"}}}, nullptr},
        {"two empty middle cells",
         "a,b,c,d\r1,,,4",
         false,
         {"a", "b", "c", "d"},
         {{0, {"1", " ", " ", "4"}}},
         nullptr},
        {"empty header cell", "a,,b\r1,2,3", false, {"a", " ", "b"}, {{0, {"1", "2", "3"}}}, nullptr},
        {"trailing comma kept short",
         "a,b,c\r1,2,\r4,5,6",
         false,
         {"a", "b", "c"},
         {{0, {"1", "2"}}, {1, {"4", "5", "6"}}},
         nullptr},
        {"trailing comma in development",
         "a,b,c\r1,2,\r4,5,6",
         true,
         {"a", "b", "c"},
         {{1, {"4", "5", "6"}}},
         "cResourceCsv: \"Param/t.csv\" (0:1) : Column count error, "},
        {"extra cell in development",
         "a,b\r1,2\r3,4,5\r6,7",
         true,
         {"a", "b"},
         {{0, {"1", "2"}}, {2, {"6", "7"}}},
         "cResourceCsv: \"Param/t.csv\" (1:3) : Column count error, "},
        {"leading comma loses the cell", "a,b,c\r,2,3", false, {"a", "b", "c"}, {{0, {"2", "3"}}}, nullptr},
        {"row of commas has no cells", "a,b\r,\r1,2", false, {"a", "b"}, {{0, {}}, {1, {"1", "2"}}}, nullptr},
        {"row of commas in development",
         "a,b\r,\r1,2",
         true,
         {"a", "b"},
         {{1, {"1", "2"}}},
         "cResourceCsv: \"Param/t.csv\" (0) : Column count error, "},
        {"escaped comma", "a,b\rx\\1y,\\1\\1", false, {"a", "b"}, {{0, {"x,y", ",,"}}}, nullptr},
        {"escape only in rows", "a\\1b\rz", false, {"a\\1b"}, {{0, {"z"}}}, nullptr},
        {"backslash without 1 stays", "a\r\\2\\", false, {"a"}, {{0, {"\\2\\"}}}, nullptr},
        {"empty row ends the table", "a,b\r1,2\r\r3,4", false, {"a", "b"}, {{0, {"1", "2"}}}, nullptr},
        {"no carriage return", "a,b\n1,2", false, {"a", "b\n1", "2"}, {}, nullptr},
        {"header only, ended", "a,b\r", false, {"a", "b"}, {}, nullptr},
        {"line feeds after carriage returns",
         "a,b\r\n1,2\r\n",
         false,
         {"a", "b"},
         {{0, {"\n1", "2"}}, {1, {"\n"}}},
         nullptr},
        {"NUL ends the text", nul, false, {"a", "b"}, {{0, {"1", "2"}}}, nullptr},
        {"last row without carriage return",
         "a,b\r1,2\r3,4",
         false,
         {"a", "b"},
         {{0, {"1", "2"}}, {1, {"3", "4"}}},
         nullptr},
        {"empty header", "\r1,2", false, {}, {}, "cResourceCsv: ヘッダ行が取れない"},
        {"empty file", "", false, {}, {}, "cResourceCsv: ヘッダ行が取れない"},
        {"NUL header", std::string("\0a\rb", 4), false, {}, {}, "cResourceCsv: ヘッダ行が取れない"},
    };
    for (const Case& c : cases) {
        // The logger limits how many errors it writes, so each case starts with a fresh one;
        // otherwise later cases would miss their expected line.
        restartLogger();
        mark();
        const auto csv = parse(c.mText, c.mbDevelop);
        EXPECT_EQ(csv->getHeader(), c.mHeader) << c.mName;
        EXPECT_EQ(rowsOf(*csv), c.mRows) << c.mName;
        const std::string log = logSinceMark();
        if (c.mLog) {
            EXPECT_TRUE(contains(log, c.mLog)) << c.mName << "\n" << log;
        } else {
            // Cases without an expected line demand a silent parse, so a row kept short outside
            // development must not warn either.
            EXPECT_EQ(log, "") << c.mName;
        }
    }
}

TEST_F(cResourceCsvTest, ColumnCountErrorsAreErrorLines) {
    // Four rows have one cell under a header of two and are dropped; only the row with index 4 has
    // the right count.
    const auto csv = parse("a,b\r1\r2\r3\r4\r5,6", true);
    // The extra parentheses keep the commas inside the braces from being taken as further macro
    // arguments.
    EXPECT_EQ(rowsOf(*csv), (std::vector<Row>{{4, {"5", "6"}}}));
    // The error level writes only the first three of a run; each line carries the
    // report's own newline.
    const std::string log = this->log();
    EXPECT_TRUE(contains(log, "(0:1) : Column count error, \n\n")) << log;
    EXPECT_TRUE(contains(log, "(2:3) : Column count error, ")) << log;
    EXPECT_FALSE(contains(log, "(3:4)")) << log;
    // The counter goes on after the logger stops writing: four errors are counted although three
    // lines appear.
    EXPECT_EQ(mLogger->getErrorCount(), 4u);
}

TEST_F(cResourceCsvTest, AShortRowIsAlsoReportedOnScreen) {
    // Created before the parse so that it is there to receive the report.
    Vx::sPrint print;
    // The returned table is dropped at once; the report has to stand without it.
    parse("a,b\r1,2\r3", true);
    const auto reports = print.getReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(contains(reports[0].mText, "(1:3) : Column count error, ")) << reports[0].mText;
    EXPECT_EQ(reports[0].mColor, 0xFFFF0000u);
    EXPECT_EQ(reports[0].mFramesLeft, 1800.0f);
}

TEST_F(cResourceCsvTest, DataEndsAtTheGivenSize) {
    const std::string text = "a,b\r1,2\r3,4";
    // Every cut of the text parses to what lies before the cut, never past it.
    struct Case {
        size_t mSize;
        Cells mHeader;
        std::vector<Row> mRows;
    };
    // Cutting after 5 or 6 bytes gives the same row, because the comma at the end of "1," adds no
    // cell. After 9 bytes the second row holds only "3".
    const Case cases[] = {
        {1, {"a"}, {}},
        {3, {"a", "b"}, {}},
        {4, {"a", "b"}, {}},  // the carriage return is the last byte: no row follows
        {5, {"a", "b"}, {{0, {"1"}}}},
        {6, {"a", "b"}, {{0, {"1"}}}},
        {9, {"a", "b"}, {{0, {"1", "2"}}, {1, {"3"}}}},
    };
    for (const Case& c : cases) {
        const auto csv = parse(text.substr(0, c.mSize));
        EXPECT_EQ(csv->getHeader(), c.mHeader) << c.mSize;
        EXPECT_EQ(rowsOf(*csv), c.mRows) << c.mSize;
    }
}

TEST_F(cResourceCsvTest, ColumnsAndShortRows) {
    const auto csv = parse(
        "Name,Pos_X,Pos_Y,Pos_Z,Col_R,Col_G,Col_B,Col_A,Name\r"
        "full,1.5,-2,3e1,0.25,0.5,0.75,0.125,second\r"
        "short,4,5");
    // Names are looked up by hash and the result is a zero-based column, so the third header cell
    // gives 2.
    EXPECT_EQ(csv->findColumn(Vx::hashString("Pos_Y")), 2);
    EXPECT_EQ(csv->findColumn(Vx::hashString("Missing")), -1);
    EXPECT_EQ(csv->findColumn(Vx::hashString("Name")), 0);  // the first of two equal names

    // Both references point into the table's own rows and must not be used after clear() below.
    const auto& full = csv->getRows()[0];
    const auto& shortRow = csv->getRows()[1];
    // The name is a prefix: "Pos" reads Pos_X, Pos_Y and Pos_Z. The text 3e1 is read as 30.
    EXPECT_EQ(csv->getVec3(full, "Pos"), Vx::Vec3(1.5f, -2.0f, 30.0f));
    // getColorF ignores Col_A and sets alpha to 1, while getColorFA reads it and gets 0.125.
    EXPECT_EQ(csv->getColorF(full, "Col"), Vx::ColorF(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(csv->getColorFA(full, "Col"), Vx::ColorF(0.25f, 0.5f, 0.75f, 0.125f));
    // Cells past the row's end and columns the header lacks read as empty, so as 0.
    EXPECT_EQ(csv->getVec3(shortRow, "Pos"), Vx::Vec3(4.0f, 5.0f, 0.0f));
    EXPECT_EQ(csv->getColorFA(shortRow, "Col"), Vx::ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(csv->getVec3(full, "Rot"), Vx::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(csv->getCell(shortRow, Vx::hashString("Col_A")), "");
    EXPECT_EQ(csv->getCell(full, Vx::hashString("Col_A")), "0.125");
    // An index of -1, which findColumn returns for a missing name, reads as an empty cell, so the
    // two calls can be chained without a check.
    EXPECT_EQ(full.getCell(-1), "");
    EXPECT_EQ(full.getCell(8), "second");
    EXPECT_EQ(full.getCell(9), "");

    // After clear() the column lookup has to fail as well, or it would return indexes for a header
    // that is gone.
    csv->clear();
    EXPECT_TRUE(csv->getHeader().empty());
    EXPECT_TRUE(csv->getRows().empty());
    EXPECT_EQ(csv->findColumn(Vx::hashString("Pos_Y")), -1);
}

TEST(cResourceCsvColor, FourNumbersInAnyBase) {
    struct Case {
        const char* mCell;
        uint8_t mR, mG, mB, mA;
    };
    // Values keep their low 8 bits: 300 - 256 = 44, and -1 becomes 255. A missing colour part is 0
    // but a missing alpha is 255, so leaving it out differs from writing 0. Text that is no number
    // counts as 0 and still takes its place, and a fifth number is ignored.
    const Case cases[] = {
        {"255 128 0 255", 255, 128, 0, 255},
        {"0xFF 0 0 0x80", 255, 0, 0, 128},
        {"  1   2 3  4 ", 1, 2, 3, 4},
        {"010 0x10 16 0", 8, 16, 16, 0},  // a leading 0 is octal
        {"256 -1 300 0", 0, 255, 44, 0},  // low 8 bits
        {"255 0 0", 255, 0, 0, 255},      // no alpha: opaque
        {"7", 7, 0, 0, 255},
        {"", 0, 0, 0, 255},
        {"1 2 3 4 5", 1, 2, 3, 4},
        {"x 2 3 4", 0, 2, 3, 4},
    };
    for (const Case& c : cases) {
        // A static call on the cell text alone; no table is needed.
        const Vx::Color color = Vx::cResourceCsv::getColor(c.mCell);
        EXPECT_EQ(color, Vx::Color(c.mR, c.mG, c.mB, c.mA)) << c.mCell;
    }
}

}  // namespace
