#include "farming/cSpecTanboResult.h"

#include <limits>

void cSpecTanboResult::reset() {
    mFlag = 0;
    mTaokoshi_PlowRate = 0.0f;
    mTaokoshi_StoneErase = 0;
    mSenbetsu_Tool = kNoTool;
    mSenbetsu_WeightRate = 0.0f;
    mIkubyo_Tool = kNoTool;
    mIkubyo_TotalTemperature = 0.0;
    mIkubyo_StandardTemperature = 0.0;
    mYoha_Day = 0;
    mYoha_Interval = 0.0f;
    for (GROWTH_T& record : IkuseiInfoes) record = GROWTH_T{};
    mSeijyuku_TemperatureDiff = std::numeric_limits<float>::quiet_NaN();
    mSyukaku_Day = 0;
    mHasagakeEndTime = 0.0f;
    mHasahoshi_DryRate = 0.0f;
    mDakkoku_Tool = kNoTool;
    mDakkoku_Time = 0.0f;
    mMomisuri_Time = 0.0f;
    mMomisuri_SeimaiBuai = 0;
    for (float& penalty : SkipPenalty) penalty = 0.0f;
    mPendingType = 0;
    mPendingEndTime = 0.0f;
    mTimeSkipMask = 0;
}
