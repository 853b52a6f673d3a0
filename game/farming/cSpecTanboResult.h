#pragma once
#include <cstdint>

// The record of one rice year's work: what each step achieved, the growth records of the
// growing season and the skip penalties of the steps left undone. The steps write it, the
// harvest reads its skip penalties and the hulling reads its season conditions.
class cSpecTanboResult {
public:
    static constexpr uint8_t kNoTool = 255;
    static constexpr uint8_t kGrowthRecordCount = 4;  // Nae, BunketsuA, BunketsuB, Syussui
    static constexpr uint8_t kSkipPenaltyCount = 3;   // planting, harvest, threshing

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
