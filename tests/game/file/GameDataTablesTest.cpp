/*
 * Builds belt files and CSV tables in memory, hands them to the game's resource classes and checks
 * the records, lookups and log lines that come out. Belt bytes go straight to the resource's
 * constructor, while table text passes through csvTable and buildTable, which constructs the table
 * and then calls initialize. Bad input has two outcomes: a damaged belt file is refused whole,
 * whereas a table logs the bad cell and keeps what it has read. Where a message must come from one
 * step, mark() is called first, so that logSinceMark() leaves out earlier lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameTableSupport.h"
#include "file/cResourceBolbPoint.h"
#include "file/cResourceCsvCredits.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "file/cResourceCsvFootSound.h"
#include "file/cResourceCsvNaturalResource.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "table/cBolbPointWriter.h"
#include "widget/tHudVScroll.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::FileFixture;

class GameDataTablesTest : public FileFixture {};

// --- layer belts ---------------------------------------------------------------------------

std::vector<yoha::tools::BolbBelt> twoBelts() {
    yoha::tools::BolbBelt second = yoha::tools::makeBolbBelt(7, 3, 4, 100);
    second.mHeaderSize = 14;  // a gap between the record header and the vertices
    return {yoha::tools::makeBolbBelt(5, 2, 6, 1), second};
}

TEST_F(GameDataTablesTest, BeltFileHoldsEveryRecordInOrder) {
    const std::vector<yoha::tools::BolbBelt> belts = twoBelts();
    const std::vector<uint8_t> bytes = yoha::tools::writeBolbPoint(belts, 8);
    const cResourceBolbPoint resource(bytes.data(), bytes.size());
    EXPECT_EQ(resource.isLoaded(), 1);
    ASSERT_EQ(resource.getBelts().size(), 2u);
    for (size_t i = 0; i < belts.size(); ++i) {
        const cResourceBolbPoint::BELT_T& belt = resource.getBelts()[i];
        EXPECT_EQ(belt.mId, belts[i].mId);
        EXPECT_EQ(belt.mVertices, belts[i].mVertices);
        EXPECT_EQ(belt.mIndices, belts[i].mIndices);
    }
    ASSERT_NE(resource.findBelt(7), nullptr);
    EXPECT_EQ(resource.findBelt(7)->mIndices.size(), 4u);
    EXPECT_EQ(resource.findBelt(6), nullptr);
    EXPECT_EQ(cResourceBolbPoint().isLoaded(), 0) << "a stage without the file makes an empty resource";

    // A file of no records still counts as loaded, unlike the default-constructed resource above,
    // so isLoaded and an empty belt list say different things.
    const std::vector<uint8_t> none = yoha::tools::writeBolbPoint({});
    const cResourceBolbPoint empty(none.data(), none.size());
    EXPECT_EQ(empty.isLoaded(), 1);
    EXPECT_TRUE(empty.getBelts().empty());
}

TEST_F(GameDataTablesTest, FirstBeltOfAnIdWins) {
    // Both belts carry id 3 but differ in size, so the vertex length shows which record the lookup
    // returned.
    const std::vector<uint8_t> bytes = yoha::tools::writeBolbPoint(
        {yoha::tools::makeBolbBelt(3, 1, 3, 10), yoha::tools::makeBolbBelt(3, 2, 3, 20)});
    const cResourceBolbPoint resource(bytes.data(), bytes.size());
    ASSERT_NE(resource.findBelt(3), nullptr);
    EXPECT_EQ(resource.findBelt(3)->mVertices.size(), 60u);
}

// Tries each prefix of a valid file, from 0 bytes to one byte short. A cut inside the second
// record must discard the first as well, even though that one was complete.
TEST_F(GameDataTablesTest, BeltFileCutAnywhereIsRefused) {
    const std::vector<uint8_t> bytes = yoha::tools::writeBolbPoint(twoBelts(), 8);
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Marked for each size, so a refusal has to log its own line and can't pass on that of a
        // shorter cut.
        mark();
        const cResourceBolbPoint resource(bytes.data(), size);
        EXPECT_EQ(resource.isLoaded(), 0) << size;
        EXPECT_TRUE(resource.getBelts().empty()) << size;
        EXPECT_TRUE(contains(logSinceMark(), "cResourceBolbPoint:")) << size;
    }
}

// Damages one field at a time in a file that is otherwise valid and keeps its length, so each
// count and offset has to be checked against the byte count.
TEST_F(GameDataTablesTest, BeltCountsPastTheEndAreRefused) {
    struct CASE_T {
        const char* mName;
        size_t mAt;
        std::vector<uint8_t> mBytes;
    };
    const std::vector<uint8_t> good = yoha::tools::writeBolbPoint({yoha::tools::makeBolbBelt(1, 1, 3)});
    const CASE_T cases[] = {
        {"record count", 0, {0x02, 0x00}}, {"first offset", 2, {0xFF, 0xFF}},
        {"vertex count", 6, {0xFF, 0xFF}}, {"index count", 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"header size", 12, {0x00, 0x80}},
    };
    for (const CASE_T& c : cases) {
        std::vector<uint8_t> bytes = good;
        // std::copy overwrites in place and never grows the vector, so each patch must lie inside
        // the file; the furthest one ends at byte 14.
        std::copy(c.mBytes.begin(), c.mBytes.end(), bytes.begin() + static_cast<ptrdiff_t>(c.mAt));
        const cResourceBolbPoint resource(bytes.data(), bytes.size());
        EXPECT_EQ(resource.isLoaded(), 0) << c.mName;
        EXPECT_TRUE(resource.getBelts().empty()) << c.mName;
    }
}

// --- credits -------------------------------------------------------------------------------

std::string creditsText() {
    return csvTable({"Code", "PostJp", "PostEn", "NameJp", "NameEn"},
                    {{"Cast_0", "PJ", "Cast\n-", "-", "-"},
                     {"Cast_1", "P1", "Hero", "N1", "Alice\nAlias"},
                     {"Cast_2", "P2", "-", "N2", "Bob"},
                     {"Free_0", "PF", "Thanks", "NF", "Carol"},
                     {"Solo", "PS", "Alone", "NS", "Dave"}});
}

// Rows are grouped by the part of Code before the '_', and the hash of that part is the lookup
// key. The raw rows are dropped once the categories exist.
TEST_F(GameDataTablesTest, CreditsGroupByCodePrefix) {
    const auto credits = buildTable<cResourceCsvCredits>(creditsText());
    EXPECT_TRUE(credits->getRows().empty()) << "only the records remain";
    ASSERT_EQ(credits->getCategories().size(), 3u);
    const auto* cast = credits->findCategory(Vx::hashString("Cast"));
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->mName, "Cast");
    // Cast_0 is an ordinary entry here, which puts Cast_1 at index 1. Its role as a heading shows
    // only in setupHud.
    ASSERT_EQ(cast->mEntries.size(), 3u);
    EXPECT_EQ(cast->mEntries[1].mCode, "Cast_1");
    EXPECT_EQ(cast->mEntries[1].mCodeHash, Vx::hashString("Cast_1"));
    EXPECT_EQ(cast->mEntries[1].mPost[0], "P1");
    EXPECT_EQ(cast->mEntries[1].mPost[1], "Hero");
    EXPECT_EQ(cast->mEntries[1].mName[0], "N1");
    EXPECT_EQ(cast->mEntries[1].mName[1], "Alice\nAlias");
    const auto* solo = credits->findCategory(Vx::hashString("Solo"));
    ASSERT_NE(solo, nullptr) << "a code without '_' is a category of its own";
    EXPECT_EQ(solo->mEntries.size(), 1u);
}

// Checks the layout that setupHud derives from each entry. A heading has scale 1.0 and a gap of
// 28, a post has scale 0.8 and a gap of 4, and a name line has scale 1.0 at x 64. The gap after a
// name line depends on what follows: 4 before another line of the same name, 28 before the next
// entry and 70 at the end of the category.
TEST_F(GameDataTablesTest, CreditsRollRowsAndGaps) {
    const auto credits = buildTable<cResourceCsvCredits>(creditsText());
    struct ROW_T {
        float mScale, mOffset, mGap;
        std::string mText;
        bool operator==(const ROW_T&) const = default;
    };
    auto rowsOf = [](const Vx::tHudVScroll& widget) {
        std::vector<ROW_T> rows;
        for (const auto& row : widget.getRows()) {
            rows.push_back({row->mScale, row->mOffsetX, row->mExtraHeight, row->mText});
        }
        return rows;
    };
    Vx::tHudVScroll widget;
    // A leftover row and a scrolled offset make the test fail if setupHud appends to old rows or
    // keeps the old scroll position.
    widget.addRow(std::make_unique<Vx::tHudVScroll::cRow>(1.0f, 0.0f, 0.0f, "old"));
    widget.mScrollOffset = -50.0f;
    mark();
    credits->setupHud(widget);  // no configuration: the other languages' texts
    const std::vector<ROW_T> english = {
        {1.0f, 0.0f, 28.0f, "Cast"},  // heading; its "-" line adds nothing
        {0.8f, 0.0f, 4.0f, "Hero"},    {1.0f, 64.0f, 4.0f, "Alice"},
        {1.0f, 64.0f, 28.0f, "Alias"}, {1.0f, 64.0f, 70.0f, "Bob"},  // post "-"; last entry of its category
        {0.8f, 0.0f, 4.0f, "Thanks"},                                // "Free" has no heading
        {1.0f, 64.0f, 70.0f, "Carol"},
    };
    EXPECT_EQ(rowsOf(widget), english);
    EXPECT_EQ(widget.mScrollOffset, 0.0f);
    const std::string lines = logSinceMark();
    // setupHud asks for categories by name and logs those the table lacks. Solo is in the table
    // but isn't asked for, so it yields no row.
    for (const char* missing : {"Direction", "Program", "ThemeSong", "SpecialThanks"}) {
        EXPECT_TRUE(contains(
            lines, std::string("cResourceCsvCredits::setupHud: Category not found (") + missing + ")"))
            << missing;
    }

    // The configuration isn't passed to setupHud, so its existence alone changes the outcome.
    // Language 0 selects the Jp texts, stored at index 0.
    Vx::sConfig config;
    config.mLanguage = 0;
    credits->setupHud(widget);
    // PJ, P1, N1, P2, N2, PF and NF. The total matches the English one only because Bob gains a
    // post while Alice loses her second name line.
    ASSERT_EQ(widget.getRows().size(), 7u);
    EXPECT_EQ(widget.getRows()[0]->mText, "PJ");
    EXPECT_EQ(widget.getRows()[1]->mText, "P1");
    EXPECT_EQ(widget.getRows()[2]->mText, "N1");
    EXPECT_EQ(widget.getRows()[2]->mExtraHeight, 28.0f);
    EXPECT_EQ(widget.getRows()[3]->mText, "P2");
    EXPECT_EQ(widget.getRows()[4]->mText, "N2");
    EXPECT_EQ(widget.getRows()[4]->mExtraHeight, 70.0f);
}

TEST_F(GameDataTablesTest, TablesWithoutHeaderOrRowsStayEmpty) {
    for (const std::string& text : {std::string(), std::string("Code,PostJp,PostEn\r")}) {
        EXPECT_TRUE(buildTable<cResourceCsvCredits>(text)->getCategories().empty());
        EXPECT_TRUE(buildTable<cResourceCsvEnemyDrop>(text)->getDatas().empty());
        EXPECT_TRUE(buildTable<cResourceCsvNaturalResource>(text)->getDatas().empty());
    }
}

// --- foot sounds ---------------------------------------------------------------------------

TEST_F(GameDataTablesTest, FootSoundsFillTheTableAndStopAtABadGround) {
    // Owner and Bg select the cell of the table, and the eight columns after them are the sound
    // kinds 0 (Walk) to 7 (Rush).
    const std::vector<std::string> header = {"Owner", "Bg",    "Walk",   "Takeon",  "Jump",
                                             "Down",  "Bound", "BoundS", "Stylish", "Rush"};
    // The order of the rows matters. Sandal is an unknown owner and costs only its own row, since
    // Heavy after it is still read. Lava is an unknown ground and ends the reading, so the Fish
    // row has no effect.
    const auto table = buildTable<cResourceCsvFootSound>(
        csvTable(header, {{"Geta", "Stone", "StepA StepB", "TakeA", "-", "DownA", "-", "-", "-", "RushA"},
                          {"Sandal", "Dirt", "Lost"},
                          {"Heavy", "Water", "Splash"},
                          {"Hoof", "Lava", "Hot"},
                          {"Fish", "Mud", "NeverRead"}}));
    // Cells hold bare file names, but the table stores the hash of the name with the common folder
    // before it.
    auto key = [](const char* name) {
        return Vx::hashNameFnv((std::string("Audio/Character/Common/") + name).c_str());
    };
    struct CASE_T {
        uint32_t mOwner, mGround, mKind, mAlternative;
        uint32_t mWant;
    };
    // Owner 2 with ground 1 is the Geta row, and 10 with 5 is the Heavy row. A space separates
    // alternatives, so "StepA StepB" fills 0 and 1, while TakeA leaves alternative 1 at 0. The "-"
    // for Jump also reads as 0, not as the hash of a dash.
    const CASE_T cases[] = {
        {2, 1, 0, 0, key("StepA")},
        {2, 1, 0, 1, key("StepB")},
        {2, 1, 1, 0, key("TakeA")},
        {2, 1, 1, 1, 0},
        {2, 1, 2, 0, 0},
        {2, 1, 3, 0, key("DownA")},
        {2, 1, 7, 0, key("RushA")},
        {10, 5, 0, 0, key("Splash")},
        {3, 4, 0, 0, 0},
        {4, 4, 0, 0, 0},
    };
    for (const CASE_T& c : cases) {
        EXPECT_EQ(table->getSound(c.mOwner, c.mGround, c.mKind, c.mAlternative), c.mWant)
            << c.mOwner << "/" << c.mGround << "/" << c.mKind << "/" << c.mAlternative;
    }
    const std::string lines = log();
    EXPECT_TRUE(contains(lines, "cResourceCsvFootSound::initialize: Owner Material error (Sandal)"));
    EXPECT_TRUE(contains(lines, "cResourceCsvFootSound::initialize: Bg Material error (Lava)"));
    EXPECT_FALSE(contains(lines, "NeverRead"));
    EXPECT_EQ(table->getSound(11, 0, 0, 0), 0u) << "out of range reads as no sound";
}

// --- enemy drops ---------------------------------------------------------------------------

TEST_F(GameDataTablesTest, EnemyDropRulesAsTabled) {
    // Item, Count, Chance and Try are parallel lists split by line feeds: line n of each describes
    // item n.
    const std::vector<std::string> header = {"Name",  "LvMin", "LvMax", "Time",   "Stage", "Body",
                                             "Color", "Item",  "Count", "Chance", "Try"};
    // In these literals, \\1 is a backslash and a 1, which the dialect reads as a comma. The
    // colour cell therefore means "0,2" and the body cell "1,33".
    const auto table = buildTable<cResourceCsvEnemyDrop>(csvTable(
        header,
        {{"Kappa", "3", "0", "Day", "-", "-", "0\\12", "M:Wood\nF:Fish_Ayu", "2\n1", "50\n12.5", "1\n3"},
         {"Kappa", "0x10", "20", "Sometime", "Cove", "1\\133", "-", "K:Key", "1", "100", "1"},
         {"Oni", "1", "5", "Night", "-", "-", "-", "X:Foo\nW:Club\nA:Hat", "1\n2", "1\n2", "1\n2"},
         {"Short", "1", "2"}}));
    EXPECT_TRUE(table->getRows().empty());
    const auto* kappa = table->find(Vx::hashString("Kappa"));
    ASSERT_NE(kappa, nullptr);
    ASSERT_EQ(kappa->size(), 2u);
    const cResourceCsvEnemyDropData& first = (*kappa)[0];
    EXPECT_EQ(first.mKey, Vx::hashString("Kappa"));
    EXPECT_EQ(first.mLevel.mMin, 3);
    EXPECT_EQ(first.mLevel.mMax, 65535) << "maximum 0 means every level up";
    EXPECT_EQ(first.mTime, cResourceCsvEnemyDropData::TIME_DAY);
    EXPECT_EQ(first.mBgName, 0u);
    EXPECT_EQ(first.mBody, 0xFFFFFFFFu);
    EXPECT_EQ(first.mColor, 0b101u) << "colour variants 0 and 2 only";
    ASSERT_EQ(first.mItems.size(), 2u);
    EXPECT_EQ(first.mItems[0].mCategory, 0);
    EXPECT_EQ(first.mItems[0].mCode, Vx::hashString("Wood"));
    EXPECT_EQ(first.mItems[0].mCount, 2);
    // Chances are percentages in the table and per mille in memory: 50 becomes 500 and 12.5
    // becomes 125.
    EXPECT_EQ(first.mItems[0].mPermill, 500);
    EXPECT_EQ(first.mItems[0].mTry, 1);
    EXPECT_EQ(first.mItems[1].mCategory, 1);
    EXPECT_EQ(first.mItems[1].mCode, Vx::hashString("Fish_Ayu"));
    EXPECT_EQ(first.mItems[1].mPermill, 125);
    EXPECT_EQ(first.mItems[1].mTry, 3);

    const cResourceCsvEnemyDropData& second = (*kappa)[1];
    EXPECT_EQ(second.mLevel.mMin, 16);
    EXPECT_EQ(second.mLevel.mMax, 20);
    EXPECT_EQ(second.mTime, cResourceCsvEnemyDropData::TIME_OTHER);
    EXPECT_EQ(second.mBgName, Vx::hashString("Cove"));
    // Bit numbers wrap at 32, and 33 mod 32 is 1, so "1,33" sets a single bit.
    EXPECT_EQ(second.mBody, 0b10u) << "33 sets bit 1 again";
    EXPECT_EQ(second.mColor, 0xFFFFFFFFu);
    ASSERT_EQ(second.mItems.size(), 1u);
    EXPECT_EQ(second.mItems[0].mCategory, 6);
    EXPECT_EQ(second.mItems[0].mPermill, 1000);

    const auto* oni = table->find(Vx::hashString("Oni"));
    ASSERT_NE(oni, nullptr);
    ASSERT_EQ((*oni)[0].mItems.size(), 1u) << "the bad letter and the line without counts are skipped";
    EXPECT_EQ((*oni)[0].mItems[0].mCategory, 3);
    // Club is on the second line and takes the second count, 2. Skipping the bad first line must
    // not shift the other lists, or Club would get 1.
    EXPECT_EQ((*oni)[0].mItems[0].mCount, 2);
    EXPECT_EQ((*oni)[0].mTime, cResourceCsvEnemyDropData::TIME_NIGHT);
    const std::string lines = log();
    // The number in the message is the row's zero-based index: Oni is the third row.
    EXPECT_TRUE(contains(lines, "cResourceCsvEnemyDropData: 2: Item category error (X:Foo)"));
    EXPECT_TRUE(
        contains(lines, "cResourceCsvEnemyDropData: 2: Item line without count, chance or tries (A:Hat)"));

    const auto* shortRow = table->find(Vx::hashString("Short"));
    ASSERT_NE(shortRow, nullptr) << "a short row reads its missing cells as empty";
    EXPECT_TRUE((*shortRow)[0].mItems.empty());
    EXPECT_EQ((*shortRow)[0].mTime, cResourceCsvEnemyDropData::TIME_OTHER);
}

// --- natural resources ---------------------------------------------------------------------

TEST_F(GameDataTablesTest, NaturalResourceRowsAsTabled) {
    const std::vector<std::string> header = {"Name", "Season", "Zone", "Spawn", "Max", "Item", "Icon"};
    // Season has one place for each of a to d, where '-' leaves a season out, and Spawn is written
    // min~max. A faulty cell clears its own field, and the row stays in the table.
    const auto table = buildTable<cResourceCsvNaturalResource>(
        csvTable(header, {{"Bamboo", "ab-d", "ZoneA\nZoneB", "1~3", "4", "M:Bamboo", "Hud/Icon/Bamboo.zktex"},
                          {"Bamboo", "abc", "ZoneC", "5", "0x10", "-", "-"},
                          {"Rock", "----", "-", "0~0", "1", "Z:Stone", "Icon"}}));
    const std::vector<cRCNR_Data>& rows = table->getDatas();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mName, "Bamboo");
    EXPECT_EQ(rows[0].mNameHash, Vx::hashString("Bamboo"));
    EXPECT_EQ(rows[0].mSeason, 0b1011u) << "spring, summer and winter";
    EXPECT_EQ(rows[0].mZones, (std::vector<uint32_t>{Vx::hashString("ZoneA"), Vx::hashString("ZoneB")}));
    EXPECT_EQ(rows[0].mSpawn.mMin, 1);
    EXPECT_EQ(rows[0].mSpawn.mMax, 3);
    EXPECT_EQ(rows[0].mMax, 4);
    EXPECT_EQ(rows[0].mItemCategory, 0);
    EXPECT_EQ(rows[0].mItemCode, Vx::hashString("Bamboo"));
    EXPECT_EQ(rows[0].mIcon, Vx::sTexture::nameToId("Hud/Icon/Bamboo.zktex"));
    // "abc" has three places instead of four, so the whole season is refused and none of its
    // letters counts.
    EXPECT_EQ(rows[1].mSeason, 0u);
    EXPECT_EQ(rows[1].mSpawn.mMax, 0);
    EXPECT_EQ(rows[1].mMax, 16);
    EXPECT_EQ(rows[1].mItemCode, 0u);
    EXPECT_EQ(rows[2].mSeason, 0u);
    EXPECT_EQ(rows[2].mZones, (std::vector<uint32_t>{Vx::hashString("-")})) << "zones have no '-' rule";
    EXPECT_EQ(rows[2].mItemCode, 0u);

    const std::vector<const cRCNR_Data*> bamboo = table->find(Vx::hashString("Bamboo"));
    ASSERT_EQ(bamboo.size(), 2u) << "repeated names are kept";
    // find hands out pointers into the list behind getDatas, not copies, so they are valid only
    // while the table lives.
    EXPECT_EQ(bamboo[0], &rows[0]);
    EXPECT_EQ(bamboo[1], &rows[1]);
    const std::string lines = log();
    EXPECT_TRUE(contains(lines, "cRCNR_Data: Season error (Bamboo:abc)"));
    EXPECT_TRUE(contains(lines, "cRCNR_Data: Spawn count error (Bamboo:5)"));
    EXPECT_TRUE(contains(lines, "cRCNR_Data: Item category error (Rock:Z:Stone)"));
}

}  // namespace
