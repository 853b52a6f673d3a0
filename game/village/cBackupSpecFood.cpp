#include "village/cBackupSpecFood.h"

#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

cBackupSpecFood::cBackupSpecFood() {
    const cSpecFood spec;
    captureFrom(spec);
}

void cBackupSpecFood::captureFrom(const cSpecFood& spec) {
    mFlags = spec.mFlags;
    mHungry = spec.mHungry;
    mbHungryPause = spec.mbHungryPause;
    mLastDinnerHour = spec.mLastDinnerHour;
}

void cBackupSpecFood::applyTo(cSpecFood& spec) const {
    spec.mFlags = mFlags;
    spec.mHungry = mHungry;
    spec.mbHungryPause = mbHungryPause;
    spec.mLastDinnerHour = mLastDinnerHour;
}

void cBackupSpecFood::capture() {
    withSpecPart(
        "cBackupSpecFood::capture", [](sSpec& spec) { return spec.getFood(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecFood::apply() {
    withSpecPart(
        "cBackupSpecFood::apply", [](sSpec& spec) { return spec.getFood(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecFood::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteU32(text, "mFlags", mFlags, depth, ",");
    Vx::jsonWriteFloat(text, "mHungry", mHungry, depth, ",");
    Vx::jsonWriteU8(text, "mbHungryPause", mbHungryPause, depth, ",");
    Vx::jsonWriteFloat(text, "mLastDinnerHour", mLastDinnerHour, depth, "");
}

void cBackupSpecFood::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    Vx::jsonGetU32(mFlags, *object, "mFlags");
    Vx::jsonGetFloat(mHungry, *object, "mHungry");
    getU8(mbHungryPause, *object, "mbHungryPause");
    Vx::jsonGetFloat(mLastDinnerHour, *object, "mLastDinnerHour");
}
