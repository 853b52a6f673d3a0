#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "farming/cManureParameter.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/iSoilwork.h"
#include "state/iBackupData.h"

class cSpecTanbo;
class cBackupSpecTanboReader;

// A crop as the paddy's save keeps it: the progress and the six qualities.
class cBackupSpecTanbo_Ine {
public:
    static constexpr uint8_t kQualityCount = 6;

    cBackupSpecTanbo_Ine() = default;
    virtual ~cBackupSpecTanbo_Ine() = default;
    cBackupSpecTanbo_Ine(const cBackupSpecTanbo_Ine&) = default;
    cBackupSpecTanbo_Ine& operator=(const cBackupSpecTanbo_Ine&) = default;

    // The members at the depth; the last one carries no comma.
    virtual void write(std::string& text, uint8_t depth) const;
    virtual void read(const picojson::object& object, cBackupSpecTanboReader& reader);

    float mProgress = 0.0f;
    double Potential[kQualityCount] = {};
};

// The growing crop: its phase, sums and the last two days' qualities besides the crop's own.
class cBackupSpecTanbo_IneGrow : public cBackupSpecTanbo_Ine {
public:
    void write(std::string& text, uint8_t depth) const override;
    void read(const picojson::object& object, cBackupSpecTanboReader& reader) override;

    bool mbStart = false;
    bool mbIkubyo = false;
    uint32_t mBirthYear = 0;
    float mBirth = 0.0f;
    uint8_t mPhase = 0;
    float mPhaseRate = 0.0f;
    float mDryRate = 0.0f;
    float mSunshineHours = 0.0f;
    double mTotalTemperature = 0.0;
    double mStandardTemperature = 0.0;
    double mNightTotalTemperature = 0.0;
    double mNightStandardTemperature = 0.0;
    float mNoNutorientElapse = 0.0f;
    float mNoNutorientTotal = 0.0f;
    uint16_t ParameterRecordToday[kQualityCount] = {};
    uint16_t ParameterRecordYesterday[kQualityCount] = {};
    uint32_t mRecordDay = 0;
};

// The save block "SpecTanbo": a plain copy of everything of the paddy that a save carries (its
// counters and experience, the live steps, the soil with the crop, hills, stones, weeds and
// racks, the damage states, the water, the manure, the base crop and the season result). The
// paddy's capture and apply walk the live objects; this class only holds, writes and reads.
class cBackupSpecTanbo : public iBackupData {
public:
    static constexpr const char* kName = "SpecTanbo";
    static constexpr uint8_t kXpCount = 10;
    static constexpr uint8_t kLiveCount = 12;
    static constexpr uint8_t kStateCount = 15;
    static constexpr uint8_t kHasaCount = 10;
    static constexpr uint8_t kPlowSide = 32;
    static constexpr size_t kPlowSize = size_t{kPlowSide} * kPlowSide;
    // mSeijyuku_TemperatureDiff stands for "not measured" (NaN) in the text; read values from
    // kNotMeasuredRead on mean the same.
    static constexpr float kNotMeasured = 1000.0f;
    static constexpr float kNotMeasuredRead = 999.0f;

    struct STONE_T {
        float mPosition[2] = {};
        float mRotate = 0.0f;
        float mScale = 1.0f;
        uint8_t mKind = 0;
    };
    // A weed plant of kind mType (7-11).
    struct LIVE_OBJECT_T {
        uint8_t mType = 0;
        float mPosition[2] = {};
        float mRotate = 0.0f;
        float mScale = 0.0f;
    };
    struct INAKABU_T {
        float mPosition[3] = {};
        bool mbCut = false;
    };
    struct SOIL_T {
        float mDry = 1.0f;
        float mSalt = 0.0f;
        float mImmunity = 0.0f;
        float mImmunityBegin = 0.0f;
        double Nutorient[3] = {};
        uint8_t Plow[kPlowSize] = {};
        std::vector<STONE_T> Stones;
        double LiveForce[kLiveCount] = {};
        std::vector<LIVE_OBJECT_T> LiveObjects;
        cBackupSpecTanbo_IneGrow Ine;
        std::vector<INAKABU_T> Inakabus;
        uint8_t mInatabaCount = 0;
        uint8_t HasaInataba[kHasaCount] = {};
    };
    struct INE_STATE_T {
        uint32_t mFlag = 0;
        double mOnset = 0.0;
    };
    struct WATER_T {
        float mVolume = 0.0f;
        float mTemperature = 0.0f;
        bool mbStopperIn = false;
        bool mbStopperOut = false;
    };
    struct DATE_T {
        uint16_t mYear = 1;
        int8_t mMonth = 0;
        int8_t mDay = 0;
        float mTime = 0.0f;
    };
    struct MANURE_T {
        DATE_T AgingBegin;
        DATE_T ManuringBegin;
        bool mbNoticeComplete = false;
        uint8_t mSupplyCapacity = cSpecTanboManure::kMaxSupplyCapacity;
        uint32_t mSuppleKohaku = 0;
        // Only supplements whose item the databases know.
        std::vector<cSpecTanboManure::SAVED_SLOT_T> SuppleItems;
        cManureParameter SuppleParameter;
        cManureParameter ManuringParameter;
    };
    struct RESULT_T {
        uint32_t mFlag = 0;
        float mTaokoshi_PlowRate = 0.0f;
        uint8_t mTaokoshi_StoneErase = 0;
        uint8_t mSenbetsu_Tool = 0;
        float mSenbetsu_WeightRate = 0.0f;
        uint8_t mIkubyo_Tool = 0;
        double mIkubyo_TotalTemperature = 0.0;
        double mIkubyo_StandardTemperature = 0.0;
        uint8_t mYoha_Day = 0;
        float mYoha_Interval = 0.0f;
        cSpecTanboResult::GROWTH_T IkuseiInfoes[cSpecTanboResult::kGrowthRecordCount];
        float mSeijyuku_TemperatureDiff = 0.0f;
        uint8_t mSyukaku_Day = 0;
        float mHasahoshi_DryRate = 0.0f;
        uint8_t mDakkoku_Tool = cSpecTanboResult::kNoTool;
        float mDakkoku_Time = 0.0f;
        float mMomisuri_Time = 0.0f;
        uint8_t mMomisuri_SeimaiBuai = 0;
        float SkipPenalty[cSpecTanboResult::kSkipPenaltyCount] = {};
    };

    cBackupSpecTanbo() = default;
    cBackupSpecTanbo(const cBackupSpecTanbo&) = default;
    cBackupSpecTanbo& operator=(const cBackupSpecTanbo&) = default;

    // The paddy's capture and apply (cSpecTanbo::capture / apply) on the game state's paddy.
    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    // A missing "SpecTanbo" leaves the block as it is; a member of the wrong JSON type
    // anywhere in it is logged and leaves the whole block as it was.
    void readJson(const picojson::object& root) override;

    void captureFrom(const cSpecTanbo& spec);
    void applyTo(cSpecTanbo& spec) const;

    float mIneLevel = 0.0f;
    float mNeedNutorient = 0.0f;
    uint16_t mHarvestCount = 0;
    uint16_t mTanboCountBase = 1;
    uint16_t mNaeSourceCount = 50;
    float mSuishaBeginTime = 0.0f;
    std::vector<SOILWORK_RECORD_T> Soilworks;
    float SoilworkXp[kXpCount] = {};
    cBackupSpecTanbo_Ine StatusIne;
    SOIL_T Soil;
    INE_STATE_T IneStates[kStateCount];
    WATER_T Water;
    MANURE_T Manure;
    RESULT_T Result;

private:
    // Fills the block from the "SpecTanbo" object; false at the first member of the wrong type.
    bool readObject(const picojson::object& object, cBackupSpecTanboReader& reader);
};
