// The world map's landmark table: landmarks by code in first-appearance order, their
// floors, texts and appearance conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/cResourceCsvWMLandmark.h"
#include "framework/file/FileTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "system/Hash.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::FileFixture;

class cResourceCsvWMLandmarkTest : public FileFixture {};

// One group of six language columns. Only the first name tells the groups apart: the other five
// repeat in all three groups, so a text must be found by its distance from that first column, not
// by its own name.
std::vector<std::string> languages(const std::string& first) {
    return {first, "NameEn", "NameCT", "NameCS", "NameKr", "NameEs"};
}

TEST_F(cResourceCsvWMLandmarkTest, RowsBecomeLandmarks) {
    std::vector<std::string> header = {"Code", "Type", "Position_X", "Position_Y", "Position_Z"};
    for (const char* first : {"NameJp", "CommentJp", "Floor_NameJp"})
        for (const std::string& name : languages(first)) header.push_back(name);
    for (const char* name : {"Floor_BgName", "Floor_BgArea", "Floor_Move", "AppearTravelCount",
                             "AppearEventFlag", "AppearChapter"})
        header.push_back(name);
    // Code, type, position; 6 names, 6 comments, 6 floor names; floors; conditions.
    const auto cells = [](const std::string& code, const std::string& type, const std::string& names,
                          const std::string& floorNames, const std::string& bg, const std::string& area,
                          const std::string& move, const std::string& count, const std::string& flags,
                          const std::string& chapter) {
        // Builds a row in header order: 5 + 6 + 6 + 6 + 6 = 29 cells. The given names and floor
        // names go to language 1 alone; the others get fillers such as N0 and C5, so a read from
        // the wrong column shows up.
        std::vector<std::string> out = {code, type, "1", "2", "3"};
        for (int l = 0; l < 6; ++l) out.push_back(l == 1 ? names : "N" + std::to_string(l));
        for (int l = 0; l < 6; ++l) out.push_back("C" + std::to_string(l));
        for (int l = 0; l < 6; ++l) out.push_back(l == 1 ? floorNames : "-");
        for (const std::string& cell : {bg, area, move, count, flags, chapter}) out.push_back(cell);
        return out;
    };
    mark();
    // Five rows make four landmarks, because Cove comes twice. Dive has two backgrounds and two
    // moves but one area, and Odd has a type the table does not know; both are still kept as
    // landmarks.
    const auto table = buildTable<cResourceCsvWMLandmark>(csvTable(
        header, {cells("Home", "Home", "Village\nof rice\n----\nPage two", "-", "-", "-", "-", "-", "-", "-"),
                 cells("Cove", "DungeonMain", "Cove", "First\n-", "Cove_01\nCove_02", "Start\n-", "OK\nok",
                       "0x10", "201_Open\n202_Boat", "201"),
                 cells("Dive", "Collect", "Dive", "-", "Dive_01\nDive_02", "A", "OK\nOK", "30", "-", "-"),
                 cells("Cove", "DungeonSub", "Cove again", "-", "Cove_09", "-", "OK", "5", "-", "-"),
                 cells("Odd", "Lake", "Odd", "-", "-", "-", "-", "-", "-", "-")}));
    EXPECT_TRUE(table->getRows().empty()) << "the raw rows are dropped once read";
    EXPECT_FALSE(contains(logSinceMark(), "Unknown column"));
    EXPECT_TRUE(
        contains(logSinceMark(), "cResourceCsvWMLandmark: Floor Wrong (Dive, BgName:2, BgArea:1, Move:2)"));

    const auto& landmarks = table->getLandmarks();
    ASSERT_EQ(landmarks.size(), 4u);
    const cResourceCsvWMLandmark::LANDMARK_T& home = *landmarks[0];
    EXPECT_EQ(home.mHash, Vx::hashString("Home"));
    EXPECT_EQ(home.mType, cResourceCsvWMLandmark::TYPE_HOME);
    EXPECT_FLOAT_EQ(home.mPosition.z, 3.0f);
    // A line of dashes splits the cell into pages, while plain line breaks stay inside a page. The
    // display name is the first line of the first page.
    EXPECT_EQ(home.mName[1], (std::vector<std::string>{"Village\nof rice", "Page two"}));
    EXPECT_EQ(home.getDisplayName(1), "Village") << "the first line of the cell";
    EXPECT_EQ(home.getDisplayName(0), "N0");
    EXPECT_EQ(home.mComment[5], std::vector<std::string>{"C5"});
    EXPECT_TRUE(home.mFloors.empty());
    EXPECT_EQ(home.mAppearTravelCount, -1);
    EXPECT_EQ(home.mAppearChapter, -1);
    EXPECT_TRUE(home.mAppearEventFlags.empty());

    // A later row of the same code takes the earlier landmark's place with its own fields.
    const cResourceCsvWMLandmark::LANDMARK_T& cove = *landmarks[1];
    EXPECT_EQ(table->findLandmark(Vx::hashString("Cove")), &cove);
    // mRow counts data rows from 0, so 3 is the second Cove row. The two rows are not merged: the
    // count 0x10 and the two floors of the first give way to 5 and the single floor Cove_09.
    EXPECT_EQ(cove.mRow, 3);
    EXPECT_EQ(cove.mType, cResourceCsvWMLandmark::TYPE_DUNGEON_SUB);
    EXPECT_EQ(cove.getDisplayName(1), "Cove again");
    EXPECT_EQ(cove.mAppearTravelCount, 5);
    ASSERT_EQ(cove.mFloors.size(), 1u);
    EXPECT_EQ(cove.mFloors[0].mBgHash, Vx::hashString("Cove_09"));

    const cResourceCsvWMLandmark::LANDMARK_T& dive = *landmarks[2];
    EXPECT_EQ(dive.mType, cResourceCsvWMLandmark::TYPE_COLLECT);
    EXPECT_TRUE(dive.mFloors.empty()) << "floor cells that disagree give no floors";
    EXPECT_EQ(dive.mAppearTravelCount, 30) << "the other fields stay";
    EXPECT_EQ(landmarks[3]->mType, cResourceCsvWMLandmark::kNoType);
    EXPECT_EQ(table->findLandmark(Vx::hashString("Nowhere")), nullptr);
}

// Floors are read across the cells line by line: the first lines give Cove_01, Start, OK, F1 and
// E1, the second lines Cove_02, no locator, no move, no first name and E2. N1 to N5 follow
// Floor_NameJp and are taken as its other languages by position alone.
TEST_F(cResourceCsvWMLandmarkTest, FloorsAndConditions) {
    const auto table = buildTable<cResourceCsvWMLandmark>(
        csvTable({"Code", "Type", "NameJp", "CommentJp", "Position_X", "Floor_BgName", "Floor_BgArea",
                  "Floor_Move", "Floor_NameJp", "N1", "N2", "N3", "N4", "N5", "AppearTravelCount",
                  "AppearEventFlag", "AppearChapter"},
                 {{"Cove", "DungeonMain", "J", "C", "0", "Cove_01\nCove_02", "Start\n-", "OK\nok", "F1\n-",
                   "E1\nE2", "-", "-", "-", "-", "0x10", "201_Open\n202_Boat", "201"}}));
    const cResourceCsvWMLandmark::LANDMARK_T* cove = table->findLandmark(Vx::hashString("Cove"));
    ASSERT_NE(cove, nullptr);
    // Floor names do not take part in the check for equal line counts: N2 to N5 hold one line for
    // two floors, and both floors are still made.
    ASSERT_EQ(cove->mFloors.size(), 2u);
    const auto& first = cove->mFloors[0];
    EXPECT_EQ(first.mIndex, 0);
    EXPECT_EQ(first.mBgName, "Cove_01");
    EXPECT_EQ(first.mLocator, "Start");
    EXPECT_EQ(first.mbMove, 1);
    EXPECT_EQ(first.mName[0], "F1");
    EXPECT_EQ(first.mName[1], "E1");
    const auto& second = cove->mFloors[1];
    // The '-' still counts as the area's second line, which keeps background, area and move at two
    // lines each; only its value becomes empty.
    EXPECT_EQ(second.mIndex, 1);
    EXPECT_EQ(second.mLocator, "") << "'-' is no locator";
    EXPECT_EQ(second.mbMove, 0) << "only capital O and K allow the move";
    EXPECT_EQ(second.mName[0], "") << "'-' is no name";
    EXPECT_EQ(second.mName[2], "") << "a name cell with fewer lines";
    // The count cell may be hexadecimal: 0x10 reads as 16, while a plain 30 in the other test
    // reads as 30.
    EXPECT_EQ(cove->mAppearTravelCount, 16);
    EXPECT_EQ(cove->mAppearChapter, 201);
    // One flag for each line of the cell, kept in order and stored as hashes.
    EXPECT_EQ(cove->mAppearEventFlags,
              (std::vector<uint32_t>{Vx::hashString("201_Open"), Vx::hashString("202_Boat")}));
}

// A table with only Code and Type still loads both rows. The lack is logged, and the values read
// as they do for a '-' cell: -1 for travel count and chapter, and no floors.
TEST_F(cResourceCsvWMLandmarkTest, MissingColumnsAreLoggedAndReadAsNone) {
    mark();
    const auto table = buildTable<cResourceCsvWMLandmark>(
        csvTable({"Code", "Type"}, {{"Cove", "Collect"}, {"Dive", "Home"}}));
    EXPECT_TRUE(contains(logSinceMark(), "cResourceCsvWMLandmark::initialize: Unknown column"));
    ASSERT_EQ(table->getLandmarks().size(), 2u);
    const cResourceCsvWMLandmark::LANDMARK_T& cove = *table->getLandmarks()[0];
    EXPECT_EQ(cove.mType, cResourceCsvWMLandmark::TYPE_COLLECT);
    EXPECT_EQ(cove.mAppearTravelCount, -1);
    EXPECT_EQ(cove.mAppearChapter, -1);
    EXPECT_TRUE(cove.mFloors.empty());
    EXPECT_EQ(cove.getDisplayName(0), "") << "no name column: no language reads another column";
}

}  // namespace
