#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIneState.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "table/GrowthCodeNames.h"
#include "village/cSpecNpc.h"

namespace yoha::test {

// Every growth code, in the order the crop applies them.
inline const std::vector<std::string>& allGrowCodes() {
    return yoha::tools::growCodeNames();
}

// Every damage-state coefficient row the crop reads.
inline const std::vector<std::string>& allStateRows() {
    return yoha::tools::stateRowNames();
}

// The growing crop in a paddy whose tables make each term visible: growth code i has the row
// growRow(i) (percentages, so that with an improvement rate of 100 a gain of weight w adds
// w x the row's values to the qualities), every state row has A = 1 and B = 2 unless a test's
// stateRows() says otherwise, and "LiveState_Power" is 1. The calendar stands on summer's
// first day of year 1 at noon, the paddy in the growing step, the nutrients at half capacity.
class GrowthFixture : public FarmingFixture {
protected:
    static std::array<float, 6> growRow(size_t i) {
        const float k = static_cast<float>(i);
        return {1.0f + k,
                60.0f - k,
                1.0f + static_cast<float>((i * 7) % 61),
                1.0f + static_cast<float>((i * 11) % 59),
                1.0f + static_cast<float>((i * 13) % 53),
                1.0f + static_cast<float>((i * 17) % 47)};
    }
    static std::array<float, 6> growRowOf(const std::string& code) {
        const auto& codes = allGrowCodes();
        for (size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == code) return growRow(i);
        }
        ADD_FAILURE() << "no code " << code;
        return {};
    }

    // Rows of the state table that differ from (1, 2); the first of a code wins.
    virtual std::vector<std::vector<std::string>> stateRows() const { return {}; }
    // Codes left out of the grow table.
    virtual std::vector<std::string> missingCodes() const { return {}; }

    void editTables() override {
        mGrow = tools::cCsvTableWriter(
            {"Code", "Yield", "Taste", "Hardness", "Viscose", "Appearance", "Fragrance"});
        const auto& codes = allGrowCodes();
        const auto missing = missingCodes();
        for (size_t i = 0; i < codes.size(); ++i) {
            if (std::find(missing.begin(), missing.end(), codes[i]) != missing.end()) continue;
            const auto row = growRow(i);
            std::vector<std::string> cells = {codes[i]};
            for (float value : row) cells.push_back(std::to_string(static_cast<int>(value)));
            mGrow.addCells(cells);
        }
        mState = tools::cCsvTableWriter({"Code", "Low", "High"});
        for (const auto& row : stateRows()) mState.addCells(row);
        for (const std::string& row : allStateRows()) mState.addCells({row, "1", "2"});
        various("Work_Taokoshi_NoPlowImmunity", "float", "1");
    }

    void SetUp() override {
        FarmingFixture::SetUp();
        setDate(1, 1, 0, 12.0f);
        date().updateSun();
        steps(iSoilwork::TYPE_IKUSEI, iSoilwork::TYPE_IKUSEI);
        setNutorients(0.5f, 0.5f, 0.5f);
        result().mTaokoshi_PlowRate = 1.0f;
    }

    cSpecTanboIneGrow& crop() { return tanbo().getSoil()->getIneGrow(); }
    cSpecTanboResult& result() { return *tanbo().getResult(); }
    cSpecTanboWater& water() { return *tanbo().getWater(); }
    cSpecTanboSoil& soil() { return *tanbo().getSoil(); }
    cSpecTanboManure& manure() { return *tanbo().getManure(); }
    cSpecPlayData& play() { return *mSpec->getPlayData(); }

    // The paddy's current and previous steps, as its update would leave them.
    void steps(uint8_t current, uint8_t previous) {
        tanbo().mCurrentSoilwork = current;
        tanbo().mPrevSoilwork = previous;
    }
    // The three nutrients as shares of the capacity.
    void setNutorients(float n, float p, float k) {
        const double capacity = tanbo().getNutorientCapacity();
        ASSERT_GT(capacity, 0.0);
        soil().Nutorient[0] = n * capacity;
        soil().Nutorient[1] = p * capacity;
        soil().Nutorient[2] = k * capacity;
    }
    // A manure spread just now that acts for ten hours, with these flag bits and toxic value.
    void spreadManure(uint8_t flags, int8_t toxic) {
        manure().ManuringBegin = date().mDate;
        manure().ManuringParameter.mSustain = 0;
        manure().ManuringParameter.mFlag = flags;
        for (int8_t& value : manure().ManuringParameter.mValue) value = 0;
        manure().ManuringParameter.mValue[9] = toxic;
    }
    // The calendar's temperature deviation made to read `deviation`.
    void setDeviation(float deviation) {
        std::fill(std::begin(date().mTmpHistories), std::end(date().mTmpHistories), 0.0f);
        const float temperature = -date().getTemperatureDeviation();
        std::fill(std::begin(date().mTmpHistories), std::end(date().mTmpHistories), deviation + temperature);
    }
    // The calendar moved on by some hours as one frame, then the crop's update alone.
    void advance(float hours, uint32_t eventFlags = 0) {
        date().mDate.addHours(hours);
        date().mFrameAdvance = hours / 288.0;
        date().mFlags = (date().mFlags & ~cSpecDate::FLAG_EVENT_BITS) | eventFlags;
        date().updateSun();
        crop().update();
    }
    // A crop started in a phase with its birth now (setPhase's own work).
    void start(uint8_t phase) { crop().setPhase(phase); }
    void fillQualities(double value) {
        for (double& q : crop().Potential) q = value;
    }
};

}  // namespace yoha::test
