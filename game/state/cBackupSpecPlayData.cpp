#include "state/cBackupSpecPlayData.h"

#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

cBackupSpecPlayData::cBackupSpecPlayData() {
    const cSpecPlayData spec;
    captureFrom(spec);
}

void cBackupSpecPlayData::captureFrom(const cSpecPlayData& spec) {
    mBattleDiffic = spec.mBattleDiffic;
    mSoilworkDiffic = spec.mSoilworkDiffic;
    mPlayTimeSec = spec.mPlayTimeSec;
    mTrainingFlag = spec.mTrainingFlag;
    mEnchantUnlockCount = spec.mEnchantUnlockCount;
    mKajiCount = spec.mKajiCount;
    mHataoriCount = spec.mHataoriCount;
    mTradeCount = spec.mTradeCount;
    mTradeMoney = spec.mTradeMoney;
    mPray = spec.mPray;
    mEngawaSeason = spec.mEngawaSeason;
}

void cBackupSpecPlayData::applyTo(cSpecPlayData& spec) const {
    spec.mBattleDiffic = mBattleDiffic;
    spec.mSoilworkDiffic = mSoilworkDiffic;
    spec.mPlayTimeSec = mPlayTimeSec;
    spec.mTrainingFlag = mTrainingFlag;
    spec.mEnchantUnlockCount = mEnchantUnlockCount;
    spec.mKajiCount = mKajiCount;
    spec.mHataoriCount = mHataoriCount;
    spec.mTradeCount = mTradeCount;
    spec.mTradeMoney = mTradeMoney;
    spec.mPray = mPray;
    spec.mEngawaSeason = mEngawaSeason;
}

void cBackupSpecPlayData::capture() {
    withSpecPart(
        "cBackupSpecPlayData::capture", [](sSpec& spec) { return spec.getPlayData(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecPlayData::apply() {
    withSpecPart(
        "cBackupSpecPlayData::apply", [](sSpec& spec) { return spec.getPlayData(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecPlayData::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteU8(text, "mBattleDiffic", mBattleDiffic, depth, ",");
    Vx::jsonWriteU8(text, "mSoilworkDiffic", mSoilworkDiffic, depth, ",");
    Vx::jsonWriteU32(text, "mPlayTimeSec", mPlayTimeSec, depth, ",");
    Vx::jsonWriteU32(text, "mTrainingFlag", mTrainingFlag, depth, ",");
    Vx::jsonWriteU16(text, "mEnchantUnlockCount", mEnchantUnlockCount, depth, ",");
    Vx::jsonWriteU16(text, "mKajiCount", mKajiCount, depth, ",");
    Vx::jsonWriteU16(text, "mHataoriCount", mHataoriCount, depth, ",");
    Vx::jsonWriteU16(text, "mTradeCount", mTradeCount, depth, ",");
    Vx::jsonWriteU32(text, "mTradeMoney", mTradeMoney, depth, ",");
    Vx::jsonWriteU8(text, "mPray", mPray, depth, ",");
    Vx::jsonWriteU8(text, "mEngawaSeason", mEngawaSeason, depth, "");
}

void cBackupSpecPlayData::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    getU8(mBattleDiffic, *object, "mBattleDiffic");
    getU8(mSoilworkDiffic, *object, "mSoilworkDiffic");
    Vx::jsonGetU32(mPlayTimeSec, *object, "mPlayTimeSec");
    Vx::jsonGetU32(mTrainingFlag, *object, "mTrainingFlag");
    getU16(mEnchantUnlockCount, *object, "mEnchantUnlockCount");
    getU16(mKajiCount, *object, "mKajiCount");
    getU16(mHataoriCount, *object, "mHataoriCount");
    getU16(mTradeCount, *object, "mTradeCount");
    Vx::jsonGetU32(mTradeMoney, *object, "mTradeMoney");
    getU8(mPray, *object, "mPray");
    getU8(mEngawaSeason, *object, "mEngawaSeason");
}
