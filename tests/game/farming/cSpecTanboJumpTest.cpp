/*
 * Checks the state of the game after setSoilwork jumps the paddy straight to a step, without
 * playing the steps before it. The first test walks a table of step types and compares the date,
 * the live steps, the growth phase and the soil with what each row expects. The second covers the
 * flag that keeps the calendar, the choice of year with its cap at 9999, and a type that has no
 * step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HarvestFixture.h"
#include "state/cSpecDate.h"

namespace yoha::test {
namespace {

// Jumping to a step, on the autumn steps' world (the paddy on show with its ten racks).
using PaddyJumpTest = HarvestFixture;

// Probes the types from 0 upwards, so the list comes out in ascending order and can be compared
// directly with literals such as {1, 2}.
std::vector<uint8_t> liveTypes(cSpecTanbo& tanbo) {
    std::vector<uint8_t> types;
    for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
        if (tanbo.getSoilwork(type)) types.push_back(type);
    }
    return types;
}

TEST_F(PaddyJumpTest, EachStepStartsWithTheCalendarAndSoilItsPredecessorsLeave) {
    struct ROW_T {
        uint8_t mType;
        int8_t mSeason;
        int8_t mDay;
        std::vector<uint8_t> mSteps;
        uint8_t mPhase;
        std::function<void()> mCheck;
    };
    const auto tilled = [this] { EXPECT_FLOAT_EQ(soil().getPlowRate(), 1.0f); };
    // Asking for type 1 or 2 brings up both, and type 6 ends with step 5 live in season 2, so
    // mSteps is not just a copy of mType.
    const std::vector<ROW_T> rows = {
        {0, 3, 0, {0}, 0, [this] { EXPECT_EQ(soil().getPlowRate(), 0.0f); }},
        {1, 0, 0, {1, 2}, 0, nullptr},
        {2, 0, 0, {1, 2}, 0, nullptr},
        {3,
         0,
         0,
         {3},
         1,
         [&, this] {
             tilled();
             EXPECT_EQ(soil().getInakabuCount(), cSpecTanboSoil::kSeedbedHills);
         }},
        {4,
         0,
         1,
         {4},
         2,
         [&, this] {
             tilled();
             EXPECT_EQ(seedlingCount(), 500);
             EXPECT_EQ(soil().getIneGrow().mOverrideProgress, soil().getIneGrow().mProgress);
             EXPECT_EQ(soil().getInakabuCount(), 0);
         }},
        {5, 0, 2, {5}, 2, [this] { EXPECT_EQ(soil().getStandingHillCount(), 100); }},
        {6, 2, 0, {5}, 7, [this] { EXPECT_EQ(soil().getStandingHillCount(), 100); }},
        {7,
         2,
         0,
         {7},
         7,
         [this] {
             EXPECT_EQ(soil().getIneGrow().mDryRate, 0.0f);
             EXPECT_EQ(soil().getStandingHillCount(), 0);
             EXPECT_EQ(soil().getInakabuCount(), 100);
             EXPECT_EQ(soil().Inatabas.size(), 4u);
             EXPECT_EQ(hung(), 0u);
         }},
        {8,
         2,
         0,
         {8},
         7,
         [this] {
             EXPECT_EQ(soil().getStandingHillCount(), 0);
             EXPECT_TRUE(soil().Inatabas.empty());
             EXPECT_GT(hung(), 0u);
         }},
        {9,
         2,
         1,
         {9},
         7,
         [this] {
             EXPECT_EQ(soil().getIneGrow().mDryRate, 1.0f);
             EXPECT_EQ(hung(), 20u);
         }},
        {10, 2, 1, {10}, 7, [this] { EXPECT_EQ(hung(), 20u); }},
    };
    for (const ROW_T& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.mType));
        // Summer of year 5: steps of spring land in year 6, those of autumn and winter in year 5.
        setDate(5, 1, 1, 12.0f);
        // The 30 seedlings are there to be lost: each row but type 4, which ends with 500, must
        // come out with none.
        giveSeedlings(30);
        tanbo().getSoil()->Stones = {{}};
        cSpecTanbo::SOILWORK_REQUEST_T request;
        request.mSoilwork = row.mType;
        request.mForcedCount = 100;
        tanbo().setSoilwork(request);

        const GAMEDATE_T& d = date().mDate;
        EXPECT_EQ(d.mYear, row.mSeason >= 1 ? 5 : 6);
        EXPECT_EQ(d.mMonth, row.mSeason);
        EXPECT_EQ(d.mDay, row.mDay);
        // The sunrise table holds three days per season, so season 2, day 1 reads index 2 * 3 + 1
        // = 7; the jump lands one hour after that sunrise.
        EXPECT_FLOAT_EQ(d.mTime, cSpecDate::kSunriseHours[row.mSeason * 3 + row.mDay] + 1.0f);
        EXPECT_EQ(liveTypes(tanbo()), row.mSteps);
        EXPECT_EQ(soil().getIneGrow().getPhase(), row.mPhase);
        if (row.mType != 4) {
            EXPECT_EQ(seedlingCount(), 0) << "the seedlings went";
        }
        if (row.mCheck) row.mCheck();
    }
}

TEST_F(PaddyJumpTest, TheCalendarStaysWhenAskedAndNeverPassesTheLastYear) {
    setDate(5, 1, 1, 12.0f);
    cSpecTanbo::SOILWORK_REQUEST_T keep;
    keep.mFlags = cSpecTanbo::SOILWORK_REQUEST_T::FLAG_KEEP_CALENDAR;
    keep.mSoilwork = iSoilwork::TYPE_TAOKOSHI;
    tanbo().setSoilwork(keep);
    EXPECT_EQ(date().getGameHours(), hoursOf(5, 1, 1, 12.0f));
    EXPECT_EQ(liveTypes(tanbo()), (std::vector<uint8_t>{1, 2}));

    // At the moment itself the year stays; past it, the next year, but never past 9999.
    setDate(5, 2, 0, cSpecDate::kSunriseHours[6] + 1.0f);
    tanbo().setSoilwork({0, iSoilwork::TYPE_SYUKAKU, 0, 0});
    EXPECT_EQ(date().mDate.mYear, 5);
    // From season 3 the next spring would fall in year 10000. The year is held at 9999 while the
    // month still goes to 0, so here the calendar moves backwards.
    setDate(9999, 3, 2, 20.0f);
    tanbo().setSoilwork({0, iSoilwork::TYPE_TAOKOSHI, 0, 0});
    EXPECT_EQ(date().mDate.mYear, 9999);
    EXPECT_EQ(date().mDate.mMonth, 0);

    // A type with no step is logged and changes nothing.
    restartLogger();
    // The two steps of the jump before must still be live after this call.
    tanbo().setSoilwork({0, 11, 0, 0});
    EXPECT_EQ(liveTypes(tanbo()), (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(contains(log(), "cSpecTanbo::setSoilwork: Unknown Soilwork 11")) << log();
}

}  // namespace
}  // namespace yoha::test
