#pragma once
#include <cstdint>
#include <string>

// The record of one rice year's work: what each step achieved, the growth records of the
// growing season and the skip penalties of the steps left undone. The steps write it, the
// harvest reads its skip penalties and the hulling reads its season conditions. It also holds
// the time skip of a finished step whose work time lies ahead, puts the year's grain into the
// inventory and writes the detailed text the result screen shows.
class cSpecTanboResult {
public:
    static constexpr uint8_t kNoTool = 255;
    static constexpr uint8_t kGrowthRecordCount = 4;  // Nae, BunketsuA, BunketsuB, Syussui
    static constexpr uint8_t kSkipPenaltyCount = 3;   // planting, harvest, threshing
    // Polish grades 0 (paddy rice) to 11 (white rice).
    static constexpr uint8_t kPolishGradeCount = 12;
    static constexpr uint8_t kSpacingGradeCount = 5;
    static const char* const kGrowthRecordNames[kGrowthRecordCount];
    static const char* const kPolishGradeNames[kPolishGradeCount];
    static const char* const kSpacingGradeNames[kSpacingGradeCount];
    // The time skip of a harvest-or-later step ends by this hour of winter's second day.
    static constexpr float kLastSkipHour = 23.5f;

    enum FLAG : uint32_t {
        FLAG_BASE_MANURE = 1u << 0,      // the tilling was manured while the manure acted
        FLAG_EXCESS_NITROGEN = 1u << 1,  // too much nitrogen at ripening
    };
    enum SKIP : uint8_t { SKIP_YOHA, SKIP_SYUKAKU, SKIP_DAKKOKU };

    // Sums over one growth stage.
    struct GROWTH_T {
        double mTotalTime = 0.0;  // hours
        double mSunlight = 0.0;   // sunshine hours
        double mTotalTemperature = 0.0;
        double mStandardTemperature = 0.0;
        double mWaterDepth = 0.0;  // depth x hours
        double mWeed = 0.0;
        double mInsect = 0.0;
    };

    cSpecTanboResult() { reset(); }
    virtual ~cSpecTanboResult() = default;
    cSpecTanboResult(const cSpecTanboResult&) = delete;
    cSpecTanboResult& operator=(const cSpecTanboResult&) = delete;

    // A new year: no tools chosen (kNoTool), the ripening difference not measured (NaN),
    // everything else 0, the pending step and the time-skip mask included.
    void reset();

    // The growth record the present moment adds to: in the growing season (the paddy's
    // previous step above planting, its current step the harvest or earlier) by the crop's
    // phase (seedling, tillering in two records, heading); else null.
    GROWTH_T* getGrowthRecord();
    // Allows the clock to move on after steps of a type; when a finished step is pending and
    // its end lies at least 1e-5 hours ahead, the calendar is fast-forwarded to it (a harvest
    // or later step no further than winter's second day at 23:30) and the step is no longer
    // pending.
    void skipTime(uint8_t type);
    // The year's grain by the polish grade (none for paddy rice), as much as the harvest
    // gives, and 3 to 30 bran; "ManyHarvest" from 500 grains.
    void storeGrain();
    // The result screen's text, line by line from the soilwork texts.
    std::string makeDetailText() const;
    // How far the planting spacing strayed from the standard (below 0: closer).
    float getIntervalDeviation() const { return mYoha_Interval; }
    // The polish grade the hulling reached, 0 (paddy rice) to 11 (white rice).
    uint8_t getPolishGrade() const { return mMomisuri_SeimaiBuai; }

    uint32_t mFlag;
    float mTaokoshi_PlowRate;
    uint8_t mTaokoshi_StoneErase;
    uint8_t mSenbetsu_Tool;
    float mSenbetsu_WeightRate;
    uint8_t mIkubyo_Tool;
    double mIkubyo_TotalTemperature;
    double mIkubyo_StandardTemperature;
    uint8_t mYoha_Day;
    float mYoha_Interval;
    GROWTH_T IkuseiInfoes[kGrowthRecordCount];
    float mSeijyuku_TemperatureDiff;
    uint8_t mSyukaku_Day;
    float mHasagakeEndTime;  // not saved
    float mHasahoshi_DryRate;
    uint8_t mDakkoku_Tool;
    float mDakkoku_Time;
    float mMomisuri_Time;
    uint8_t mMomisuri_SeimaiBuai;
    // 0 when the step was done, up to 1 when it was skipped.
    float SkipPenalty[kSkipPenaltyCount];
    // A finished step whose work time still lies ahead (not saved).
    uint8_t mPendingType;
    float mPendingEndTime;
    uint32_t mTimeSkipMask;
};

// The spacing grade 0 ("Close2") to 4 ("Wide2") of a planting-interval score.
uint8_t gradePlantingInterval(float score);
