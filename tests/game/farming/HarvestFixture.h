#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SoilworkFixture.h"
#include "farming/cDakkokuAshibumi.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSoilworkHasagake.h"
#include "farming/cSoilworkHasahoshi.h"
#include "farming/cSoilworkMomisuri.h"
#include "farming/cSoilworkSyukaku.h"
#include "framework/system/AchieveTestSupport.h"
#include "stage/iBgObject.h"
#include "system/sAchieve.h"

namespace yoha::test {

// The autumn and winter steps' world: SoilworkFixture with no season deadline, ten drying racks
// by the paddy (hidden, numbered 0-9), the texts of the harvest and hulling, the stroke lists
// of the pestle, the treadle mortar and the water wheel, the "KineusuHakumai" achievement,
// sounds up to 1320, and growth codes of the five steps whose rows all differ, so that the
// qualities an evaluation adds tell which codes it weighed how.
class HarvestFixture : public SoilworkFixture {
protected:
    static constexpr float kSyukakuDry = 0.25f;  // "Work_Syukaku_Dry"

    static const std::vector<std::string>& codes() {
        static const std::vector<std::string> list = {
            "Syukaku_Dry_High",       "Syukaku_Dry_Low",      "Syukaku_Sun",          "Syukaku_Rain",
            "Syukaku_Progress",       "Syukaku_Water",        "Hasahoshi_Dry_Enough", "Hasahoshi_Dry_Middle",
            "Hasahoshi_Dry_Shortage", "Hasahoshi_Water",      "Momisuri_Hakumai",     "Momisuri_Genmai",
            "Momisuri_NotBuzukimai",  "Momisuri_Temperature", "Momisuri_Day",         "Momisuri_Night",
        };
        return list;
    }
    // Row i in percent: with the fixture's improvement rate of 100 a weight w adds w x the row.
    static std::array<double, 6> row(size_t i) {
        std::array<double, 6> values;
        for (size_t q = 0; q < values.size(); ++q)
            values[q] = static_cast<double>(1 + (i * 11 + q * 17 + i * q * 3) % 89);
        return values;
    }

    void editTables() override {
        SoilworkFixture::editTables();
        addGrowRows(codes(), row);
        various("Work_Syukaku_Dry", "float", "0.25");
        various("Work_Momisuri_SeimaiBuai_KineUsu", "int", "2 4 4 4 4 4 4 4 4 4 8");
        various("Work_Momisuri_SeimaiBuai_KaraUsu", "int", "1 2 2 2 2 2 2 2 2 2 4");
        various("Work_Momisuri_SeimaiBuai_Suisha", "int", "1 1 1 1 1 1 1 1 1 1 1");
    }
    // The soilwork texts of SoilworkFixture with those of these steps (a text file is read
    // once, so this fixture writes the whole table itself).
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        std::vector<std::vector<std::string>> texts;
        for (const char* key : {"Limit_Warning_Taokoshi", "Limit_Warning_Senbetsu", "Limit_Warning_Yoha",
                                "Limit_Warning_Seimai", "Limit_Timeup"})
            texts.push_back({key, std::string(key) + " ~Character~", std::string(key) + " ~Character~"});
        for (const char* key : {"BeginNotice_Inasaku", "BeginNotice_Yoha", "BeginNotice_Syukaku",
                                "Syukaku_Result_Dry", "Momisuri_SeimaiBuai"})
            texts.push_back({key, key, key});
        for (const char* grade : cSpecTanboResult::kPolishGradeNames) {
            const std::string key = std::string("Momisuri_SeimaiBuai_") + grade;
            texts.push_back({key, grade, grade});
        }
        resident("Text/Tanbo/Soilwork.csvtxt", csvTable(header, texts));
        std::vector<std::vector<std::string>> names;
        for (const char* name : {"Yohamon", "Dorad", "Duvad", "Dudavi", "Dud", "Diveriv", "Zuro"})
            names.push_back({name, name, name});
        resident("Text/CharacterName.csvtxt", csvTable(header, names));
        resident(Vx::sAchieve::kDataPath, achieveDataTable({"KineusuHakumai,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
    }
    void SetUp() override {
        SoilworkFixture::SetUp();
        mSounds.reset();
        mSounds = std::make_unique<PlayedSounds>(1320);
        for (uint8_t i = 0; i < cSpecTanboSoil::kHasaCount; ++i) {
            mRackObjects.push_back(std::make_unique<iBgObject>("Hasa" + std::to_string(i)));
            mRackObjects.back()->setState(iBgObject::STATE_FORCED_OFF);
            paddy()->mRacks.push_back({i, mRackObjects.back().get()});
        }
        for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, -1.0f);
        tanbo().clearSoilworks();
        mHeroine.setFrameDelta(1.0f);
    }
    void TearDown() override {
        if (mStage && paddy()) paddy()->mRacks.clear();
        SoilworkFixture::TearDown();
        mAchieve.reset();
    }

    // A live step of a type, alone in the list.
    template <class STEP>
    STEP& step(uint8_t type) {
        tanbo().clearSoilworks();
        return *static_cast<STEP*>(tanbo().addSoilwork(type));
    }
    // n hills, the first `cut` of them cut.
    void plantHills(size_t n, size_t cut = 0) {
        FarmingFixture::plantHills(n);
        for (size_t i = 0; i < cut; ++i) soil().Inakabus[i].mbCut = true;
        soil().refreshInakabuCount();
    }
    // A learned soilwork skill of integer values.
    void learnIntSkill(const std::string& code, std::vector<int32_t> ints) {
        cSkillSoilwork* skill = learnSkill(code);
        auto* entry = const_cast<cSkillSoilworkDatabase*>(
            static_cast<const cSkillSoilworkDatabase*>(skill->getDatabase()));
        entry->mIntValues = std::move(ints);
    }
    // A sickle hit point at a field point, not used yet.
    void addHit(float x, float z, int16_t hill = -1) {
        mHeroine.mSickleHits.push_back({Vx::cAttachment(Vx::Vec3(x, 0.0f, z)), hill, false});
    }
    bool unlocked(const char* name) const { return findData(*mAchieve, name)->isUnlocked(); }
    uint32_t hung() {
        uint32_t sum = 0;
        for (uint8_t count : tanbo().getSoil()->HasaInataba) sum += count;
        return sum;
    }
    float xp(uint8_t category) { return tanbo().SoilworkXp[category]; }

    // The crop's qualities at 0 and no damage state, so that an evaluation's gains show alone.
    void clearQualities() {
        for (double& quality : soil().getIneGrow().Potential) quality = 0.0;
        for (auto& state : soil().getIneGrow().States) state.mOnset = 0.0;
    }
    using WEIGHTS_T = std::vector<std::pair<const char*, double>>;
    // What the weighed codes add: negative sums add nothing.
    static std::array<double, 6> gainsOf(const WEIGHTS_T& weights) {
        std::array<double, 6> sum{};
        for (const auto& [code, weight] : weights) {
            const auto it = std::find(codes().begin(), codes().end(), code);
            EXPECT_NE(it, codes().end()) << code;
            if (it == codes().end()) continue;
            const auto values = row(static_cast<size_t>(it - codes().begin()));
            for (size_t q = 0; q < sum.size(); ++q) sum[q] += values[q] * weight;
        }
        for (double& value : sum) value = std::max(0.0, value);
        return sum;
    }
    // The qualities are what the weighed codes add (only those of `qualities`).
    void expectGains(const WEIGHTS_T& weights, const std::string& what,
                     std::vector<size_t> qualities = {0, 1, 2, 3, 4, 5}) {
        const auto expected = gainsOf(weights);
        for (size_t q : qualities)
            EXPECT_NEAR(soil().getIneGrow().Potential[q], expected[q], 1e-3) << what << " quality " << q;
    }

    std::unique_ptr<Vx::sAchieve> mAchieve;
    std::vector<std::unique_ptr<iBgObject>> mRackObjects;
};

}  // namespace yoha::test
