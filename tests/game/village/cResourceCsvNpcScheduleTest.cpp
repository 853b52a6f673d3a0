/*
 * Checks when a row of a villager's schedule applies, given a time index, a bit mask of available
 * villagers and the event variables. Each case turns cells into a one-row table, parses it and
 * asks the row itself through isValid. The variables come from a flag table that is registered
 * before the spec is set up. Log warnings also serve as evidence of the order in which the
 * conditions are tested.
 */
#include "village/cResourceCsvNpcSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/file/GameTableSupport.h"
#include "game/state/SpecTestSupport.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::SpecFixture;

// Cells are matched to these columns by position, so row() must list its 14 values in the same
// order. Several entries in one cell are separated by line breaks.
const std::vector<std::string> kHeader = {"Name", "Bg",     "Pos", "Rot", "Col",  "Anm",    "Per",
                                          "Time", "Member", "Any", "All", "None", "NotAll", "Flag"};

// One schedule row with one place; the cells after the place are given.
std::vector<std::string> row(const std::string& name, const std::string& time, const std::string& members,
                             const std::string& any = "-", const std::string& all = "-",
                             const std::string& none = "-", const std::string& notAll = "-",
                             const std::string& flags = "-") {
    return {name, "Home", "0 0 0", "0", "0", "1", "100", time, members, any, all, none, notAll, flags};
}

class cResourceCsvNpcScheduleTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        // Registered before setup() so the variables exist when rows ask for them. The set covers
        // true and false booleans, integers on both sides of the truth limit, and a float, which
        // conditions do not support.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"V_True,bool,1,1,-", "V_True2,bool,1,1,-", "V_False,bool,0,1,-",
                            "V_Int1,s32,1,0,-", "V_Int2,s32,2,0,-", "V_Float,f32,1.0,0,-"}));
        makeSpec().setup();
        mVillager = &mSpec->getNpc()->mPeoples[2];  // "Duvad"
    }
    // Replaces mTable, so a reference from an earlier call dangles once this runs again.
    const cResourceCsvNpcScheduleData& only(const std::vector<std::string>& cells) {
        mTable = buildTable<cResourceCsvNpcSchedule>(csvTable(kHeader, {cells}),
                                                     "Param/Game/Schedule/Duvad.csvns");
        EXPECT_EQ(mTable->getDatas().size(), 1u);
        return mTable->getDatas().at(0);
    }
    // The defaults are a time that "*All" and "*Day" both cover and a mask with its lowest nine
    // bits set, so callers need to name only what they test.
    bool valid(const std::vector<std::string>& cells, uint8_t time = 1, uint32_t available = 0x1FF) {
        return only(cells).isValid(*mVillager, time, available);
    }

    const cSpecNpcPeople* mVillager = nullptr;
    std::unique_ptr<cResourceCsvNpcSchedule> mTable;
};

TEST_F(cResourceCsvNpcScheduleTest, ValidityCases) {
    // The mask must contain every listed member: "*Family" needs bits 0 to 4, so 0x0F lacks one
    // and 0x1F passes. 0x28 has bits 3 and 5, while 0x08 lacks bit 5. An integer variable holding
    // 1 counts as false and 2 as true, which is why V_Int1 satisfies none-of. Index 40 fails even
    // with "*All", as it lies beyond the time bits.
    const struct {
        const char* mName;
        std::vector<std::string> mRow;
        uint8_t mTime;
        uint32_t mAvailable;
        bool mbWant;
    } cases[] = {
        {"*Day at Morning", row("R", "*Day", "-"), 1, 0, true},
        {"*Day at Dusk", row("R", "*Day", "-"), 4, 0, false},
        {"*Night at Night", row("R", "*Night", "-"), 5, 0, true},
        {"named times", row("R", "Sunrise\nSunset", "-"), 3, 0, true},
        {"named times, another", row("R", "Sunrise\nSunset", "-"), 2, 0, false},
        {"*Family, four of five", row("R", "*All", "*Family"), 1, 0x0F, false},
        {"*Family, all five", row("R", "*All", "*Family"), 1, 0x1F, true},
        {"named villagers", row("R", "*All", "Dud\nZuro"), 1, 0x28, true},
        {"named villagers, one away", row("R", "*All", "Dud\nZuro"), 1, 0x08, false},
        {"integer 1 is false", row("R", "*All", "-", "-", "V_Int1"), 1, 0, false},
        {"integer 2 is true", row("R", "*All", "-", "-", "V_Int2"), 1, 0, true},
        {"none-of true", row("R", "*All", "-", "-", "-", "V_False\nV_True"), 1, 0, false},
        {"none-of all false", row("R", "*All", "-", "-", "-", "V_False\nV_Int1"), 1, 0, true},
        {"not-all, both true", row("R", "*All", "-", "-", "-", "-", "V_True\nV_True2"), 1, 0, false},
        {"not-all, one false", row("R", "*All", "-", "-", "-", "-", "V_True\nV_False"), 1, 0, true},
        {"any-of, one true", row("R", "*All", "-", "V_False\nV_True"), 1, 0, true},
        {"any-of, none true", row("R", "*All", "-", "V_False\nV_Int1"), 1, 0, false},
        {"all-of, one false", row("R", "*All", "-", "-", "V_True\nV_False"), 1, 0, false},
        {"empty lists pass", row("R", "*All", "-"), 0, 0, true},
        {"time index past the bits", row("R", "*All", "-"), 40, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid(c.mRow, c.mTime, c.mAvailable), c.mbWant) << c.mName;
}

TEST_F(cResourceCsvNpcScheduleTest, DailyRowsNeedADailyQuest) {
    const std::vector<std::string> daily = row("Daily", "*All", "-", "-", "-", "-", "-", "Daily");
    mSpec->getDate()->mDate.set(0, 0, 0, 12.0f);
    EXPECT_FALSE(valid(daily)) << "the last daily quest was today";
    mSpec->getDate()->mDate.set(0, 0, 1, 12.0f);
    EXPECT_TRUE(valid(daily));
    // Hour 27 is 3 o'clock on day 1, the same day as the current noon at hour 36, so the daily
    // quest counts as done. The flag set afterwards lifts that condition.
    mSpec->getEvent()->mDailyComplete = 24.0f * 1 + 3.0f;
    EXPECT_FALSE(valid(daily));
    mSpec->setFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    EXPECT_TRUE(valid(daily));
}

// The M_ names are not in the flag table, so each lookup of one logs a warning and yields false.
// The conditions run as time, villagers, none-of, not-all, any-of, all-of, which differs from the
// column order. In the last case M_None passes as false with one warning, then M_All fails with a
// second: 2 in all.
TEST_F(cResourceCsvNpcScheduleTest, ChecksStopAtTheFirstFailure) {
    // A missing variable is reported only when its list is reached.
    auto warnings = [](const std::string& lines) {
        size_t count = 0;
        // Searching on from at + 1 steps past the hit just counted; without it the loop would
        // never end.
        for (size_t at = lines.find("Var not found"); at != std::string::npos;
             at = lines.find("Var not found", at + 1))
            ++count;
        return count;
    };
    const struct {
        const char* mName;
        std::vector<std::string> mRow;
        bool mbWant;
        size_t mWarnings;
    } cases[] = {
        {"time first", row("R", "Night", "Dud", "M_Any", "M_All", "M_None", "M_NotAll"), false, 0},
        {"villagers second", row("R", "*All", "Dud", "M_Any", "M_All", "M_None", "M_NotAll"), false, 0},
        {"none-of third", row("R", "*All", "-", "M_Any", "M_All", "V_True", "M_NotAll"), false, 0},
        {"not-all fourth", row("R", "*All", "-", "M_Any", "M_All", "-", "V_True"), false, 0},
        {"any-of fifth", row("R", "*All", "-", "M_Any", "M_All", "-", "V_False"), false, 1},
        {"all-of last", row("R", "*All", "-", "V_True", "M_All", "M_None", "-"), false, 2},
    };
    for (const auto& c : cases) {
        mark();
        // The mask 0 makes nobody available, so "Dud" fails the second case before any variable is
        // looked up.
        EXPECT_EQ(valid(c.mRow, 1, 0), c.mbWant) << c.mName;
        EXPECT_EQ(warnings(logSinceMark()), c.mWarnings) << c.mName;
    }
}

TEST_F(cResourceCsvNpcScheduleTest, FindDataWarnings) {
    // The row only lends its name to the message; the variables are passed to findData directly.
    const cResourceCsvNpcScheduleData& data = only(row("Walk", "*All", "-"));
    mark();
    EXPECT_FALSE(cResourceCsvNpcSchedule::findData(Vx::hashString("Nowhere"), *mVillager, data));
    // The value is 1.0, yet the result is false: the type is refused before the value matters, and
    // the message gives the type number.
    EXPECT_FALSE(cResourceCsvNpcSchedule::findData(Vx::hashString("V_Float"), *mVillager, data));
    EXPECT_TRUE(cResourceCsvNpcSchedule::findData(Vx::hashString("V_True"), *mVillager, data));
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "cResourceCsvNpcSchedule::findData: Var not found (Duvad, Walk)"));
    EXPECT_TRUE(contains(lines, "cResourceCsvNpcSchedule::findData: Unsupported Var Type (2)"));
}

}  // namespace
