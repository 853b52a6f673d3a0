#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SoilworkFixture.h"
#include "farming/cSoilworkIkubyo.h"
#include "farming/cSoilworkIkusei.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSoilworkYoha.h"
#include "farming/tTanemomiSenbetsu.h"
#include "system/sTimer.h"

namespace yoha::test {

// The spring and summer steps' world: SoilworkFixture with the tuning rows of seed selection
// (mud up to 1.3, salt up to 1.36, the pour animation's frames 10 to 20, a jar poured in 5
// seconds), no season deadline, a seedling disease that a warm year brings and salt water
// lessens, a planting skip penalty of 0.5, the story flag that lets her sort the seed,
// the notices of planting and harvest, and growth codes of seed selection, raising and planting whose rows
// all differ, so that the qualities a rating adds tell which codes it weighed how.
class SeedlingFixture : public SoilworkFixture {
protected:
    static constexpr float kDoroMax = 1.3f;
    static constexpr float kShioMax = 1.36f;
    static constexpr int32_t kPourSeconds = 5;

    static const std::vector<std::string>& codes() {
        static const std::vector<std::string> list = {
            "Senbetsu_Light",
            "Senbetsu_Heavy_Min",
            "Senbetsu_Heavy_Max",
            "Senbetsu_Doro",
            "Senbetsu_Shio",
            "Senbetsu_Shio_Light",
            "Ikubyo_Atsumaki",
            "Ikubyo_Usumaki",
            "Ikubyo_Temperarure_Warm",
            "Ikubyo_Temperarure_Hot",
            "Yoha_Sparse_Standard",
            "Yoha_Sparse_PlantingWeak",
            "Yoha_Sparse_Planting",
            "Yoha_Early",
            "Yoha_Water",
            "Yoha_Wind_Strong",
            "Yoha_Temperature_Cold",
            "Yoha_Temperature_Hot",
        };
        return list;
    }
    // Row i in percent: with the fixture's improvement rate of 100 a weight w adds w x the row.
    static std::array<double, 6> row(size_t i) {
        std::array<double, 6> values;
        for (size_t q = 0; q < values.size(); ++q)
            values[q] = static_cast<double>(1 + (i * 7 + q * 13 + i * q) % 97);
        return values;
    }

    void editTables() override {
        SoilworkFixture::editTables();
        addGrowRows(codes(), row);
        various("Work_Senbetsu_DoroWeightMax", "float", "1.3");
        various("Work_Senbetsu_ShioWeightMax", "float", "1.36");
        various("Work_Senbetsu_TipAnmRange", "float", "10 20");
        various("Work_Senbetsu_TsuboTotalSec", "int", std::to_string(kPourSeconds));
        various("SkipPenalty_Yoha", "float", "0.5");
        mFlags.push_back("302_DiverivRecover,bool,0,1,-");
        // The seedling disease: certain in a warm year, a quarter of it after a full salt bath.
        mState.addCells({"Bakanae_Temperature", "1", "1"});
        mState.addCells({"Bakanae_Base", "1", "1"});
        mState.addCells({"Bakanae_Sub_Shio", "0.25", "1"});
    }
    void SetUp() override {
        SoilworkFixture::SetUp();
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mHeroine.mAct = 0;
        date().mTmpHistoryRecord = 0;
        // The set-up's deadlines belong to an earlier year; tests that need one set it.
        for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, -1.0f);
    }
    void TearDown() override {
        mTimer.reset();
        SoilworkFixture::TearDown();
    }

    // A learned, active soilwork skill whose code hashes to the given value.
    void learnSkillHash(uint32_t hash) {
        cSkillSoilwork* skill = learnSkill("Technique" + std::to_string(hash));
        const_cast<iDatabase*>(skill->getDatabase())->mCode = hash;
    }

    // The calendar's temperature deviation set to a value.
    void setDeviation(float deviation) {
        const float now = date().getTemperatureDeviation();
        for (float& entry : date().mTmpHistories) entry += deviation - now;
    }
    // The crop's qualities at 0 and no damage state, so that a rating's gains show alone.
    void clearQualities() {
        for (double& quality : soil().getIneGrow().Potential) quality = 0.0;
        for (auto& state : soil().getIneGrow().States) state.mOnset = 0.0;
    }
    // The qualities the weighed codes add.
    using WEIGHTS_T = std::vector<std::pair<const char*, double>>;
    static std::array<double, 6> gainsOf(const WEIGHTS_T& weights) {
        std::array<double, 6> sum{};
        for (const auto& [code, weight] : weights) {
            size_t i = 0;
            while (i < codes().size() && codes()[i] != code) ++i;
            EXPECT_LT(i, codes().size()) << code;
            if (i == codes().size()) continue;
            const auto values = row(i);
            for (size_t q = 0; q < sum.size(); ++q) sum[q] += values[q] * weight;
        }
        return sum;
    }
    void expectQualities(const std::array<double, 6>& expected, const std::string& what) {
        for (size_t q = 0; q < expected.size(); ++q)
            EXPECT_NEAR(soil().getIneGrow().Potential[q], expected[q], 1e-3) << what << " quality " << q;
    }
    // The qualities are what the weighed codes add.
    void expectGains(const WEIGHTS_T& weights, const std::string& what) {
        expectQualities(gainsOf(weights), what);
    }

    std::unique_ptr<Vx::sTimer> mTimer;
};

}  // namespace yoha::test
