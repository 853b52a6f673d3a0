#include "farming/cBackupSpecTanbo.h"

#include "farming/cSpecTanbo.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

// A paddy's starting values, written out: building a paddy here would touch the live game
// state (a new paddy clears the inventory's seedlings).
cBackupSpecTanbo::cBackupSpecTanbo() : mTanboCountBase(1), mNaeSourceCount(50) {}

void cBackupSpecTanbo::captureFrom(const cSpecTanbo& spec) {
    mIneLevel = spec.mIneLevel;
    mNeedNutorient = spec.mNeedNutorient;
    mHarvestCount = spec.mHarvestCount;
    mTanboCountBase = spec.mTanboCountBase;
    mNaeSourceCount = spec.mNaeSourceCount;
}

void cBackupSpecTanbo::applyTo(cSpecTanbo& spec) const {
    spec.mIneLevel = mIneLevel;
    spec.mNeedNutorient = mNeedNutorient;
    spec.mHarvestCount = mHarvestCount;
    spec.mTanboCountBase = mTanboCountBase;
    spec.mNaeSourceCount = mNaeSourceCount;
}

void cBackupSpecTanbo::capture() {
    withSpecPart(
        "cBackupSpecTanbo::capture", [](sSpec& spec) { return spec.getTanbo(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecTanbo::apply() {
    withSpecPart(
        "cBackupSpecTanbo::apply", [](sSpec& spec) { return spec.getTanbo(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecTanbo::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteFloat(text, "mIneLevel", mIneLevel, depth, ",");
    Vx::jsonWriteFloat(text, "mNeedNutorient", mNeedNutorient, depth, ",");
    Vx::jsonWriteU16(text, "mHarvestCount", mHarvestCount, depth, ",");
    Vx::jsonWriteU16(text, "mTanboCountBase", mTanboCountBase, depth, ",");
    Vx::jsonWriteU16(text, "mNaeSourceCount", mNaeSourceCount, depth, "");
}

void cBackupSpecTanbo::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    Vx::jsonGetFloat(mIneLevel, *object, "mIneLevel");
    Vx::jsonGetFloat(mNeedNutorient, *object, "mNeedNutorient");
    getU16(mHarvestCount, *object, "mHarvestCount");
    getU16(mTanboCountBase, *object, "mTanboCountBase");
    getU16(mNaeSourceCount, *object, "mNaeSourceCount");
}
