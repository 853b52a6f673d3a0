// The collecting table as the stage manager's set-up reads it: one place per row, each mode's
// list the base list followed by the mode's own column, chances kept to tenths of a percent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/cCollectPlaceData.h"
#include "game/stage/BgDatabaseFixture.h"
#include "stage/sBg.h"
#include "system/Hash.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {
namespace {

using ITEM_T = cCollectPlaceData::ITEM_T;

class sBgCollectPlacesTest : public BgDatabaseFixture {
protected:
    static std::vector<std::string> describe(const std::vector<ITEM_T>& items) {
        std::vector<std::string> out;
        for (const ITEM_T& item : items) {
            const char* name = "?";
            for (const char* code : {"Wood", "Meat_Boar", "Big Rock", "Stone", "Bell", "Armor_1"}) {
                if (static_cast<uint32_t>(item.mHash) == Vx::hashString(code)) name = code;
            }
            out.push_back(std::to_string(item.mCategory) + ":" + name + ":" + std::to_string(item.mChance));
        }
        return out;
    }
};

TEST_F(sBgCollectPlacesTest, RowsBecomePlacesWithTheirModeLists) {
    tools::cCsvTableWriter table({"Name", "Time", "Roll", "Base", "Mode0", "Mode1", "Mode2", "Mode3"});
    using W = tools::cCsvTableWriter;
    table.addCells({"Moku_Saisyu", "30", "-", W::list({"M Wood 12.5", "F Meat_Boar 100"}),
                    W::list({"M Big Rock 2.3", "s Stone 0.05"}), "-",
                    W::list({"K Bell 1", "MWood", "X Wood 5"}), "A Armor_1 7000"});
    table.addCells({"Twice", "1", "2", "M Wood 1"});
    table.addCells({"Twice", "-", "-", "M Stone 2"});
    resident(sBg::kCollectPath, table.write());
    mark();
    mBg->setupCollectPlaces();

    EXPECT_TRUE(contains(logSinceMark(), "cCollectPlaceData: Item percent error (Moku_Saisyu, MWood)"));
    EXPECT_TRUE(contains(logSinceMark(), "cCollectPlaceData: Item category error (Moku_Saisyu, X Wood 5)"));
    const cCollectPlaceData* place = mBg->findCollectPlace(Vx::hashString("Moku_Saisyu"));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->mName, "Moku_Saisyu");
    EXPECT_EQ(place->mValue1, 30);
    EXPECT_EQ(place->mValue2, 6) << "\"-\" keeps the default";
    const std::vector<std::string> base = {"0:Wood:125", "1:Meat_Boar:1000"};
    struct {
        uint8_t mMode;
        std::vector<std::string> mOwn;
    } const modes[] = {
        // The code runs up to the last space; 2.3 stays 23 although 2.3 x 10 lies below 23.
        {0, {"0:Big Rock:23", "8:Stone:0"}},
        {1, {}},
        // The two bad lines are skipped, the good one kept.
        {2, {"6:Bell:10"}},
        {3, {"4:Armor_1:65535"}},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(int(mode.mMode));
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), mode.mOwn.begin(), mode.mOwn.end());
        EXPECT_EQ(describe(place->mItems[mode.mMode]), expected);
    }

    // A later row of the same name replaces the place.
    const cCollectPlaceData* twice = mBg->findCollectPlace(Vx::hashString("Twice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->mValue1, 60);
    EXPECT_EQ(describe(twice->mItems[0]), std::vector<std::string>{"0:Stone:20"});
}

TEST_F(sBgCollectPlacesTest, AMissingTableIsLoggedAndLeavesThePlaces) {
    auto kept = std::make_unique<cCollectPlaceData>();
    kept->mHash = 7;
    mBg->addCollectPlace(std::move(kept));
    mark();
    mBg->setupCollectPlaces();
    EXPECT_TRUE(contains(logSinceMark(), "Param/Game/WorldmapCollect.csv not found"));
    EXPECT_NE(mBg->findCollectPlace(7), nullptr);
}

}  // namespace
}  // namespace yoha::test
