#include "state/cBackupSpecEvent.h"

#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

void cBackupSpecEvent::captureFrom(const cSpecEvent& spec) {
    mLastScenario = spec.mLastScenario;
    mWorldMapCursor = spec.mWorldMapCursor;
    mTravelPoints = spec.mTravelPoints;
    mDailyBegin = spec.mDailyBegin;
    mDailyComplete = spec.mDailyComplete;
}

void cBackupSpecEvent::applyTo(cSpecEvent& spec) const {
    spec.mLastScenario = mLastScenario;
    spec.mWorldMapCursor = mWorldMapCursor;
    spec.mTravelPoints = mTravelPoints;
    spec.mDailyBegin = mDailyBegin;
    spec.mDailyComplete = mDailyComplete;
}

void cBackupSpecEvent::capture() {
    withSpecPart(
        "cBackupSpecEvent::capture", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecEvent::apply() {
    withSpecPart(
        "cBackupSpecEvent::apply", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecEvent::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteString(text, "mLastScenario", std::to_string(mLastScenario), depth, ",");
    Vx::jsonWriteU32(text, "mWorldMapCursor", mWorldMapCursor, depth, ",");
    Vx::jsonWriteU16(text, "mTravelPoints", mTravelPoints, depth, ",");
    Vx::jsonWriteFloat(text, "mDailyBegin", mDailyBegin, depth, ",");
    Vx::jsonWriteFloat(text, "mDailyComplete", mDailyComplete, depth, "");
}

void cBackupSpecEvent::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    Vx::jsonGetS16(mLastScenario, *object, "mLastScenario");
    Vx::jsonGetU32(mWorldMapCursor, *object, "mWorldMapCursor");
    getU16(mTravelPoints, *object, "mTravelPoints");
    Vx::jsonGetFloat(mDailyBegin, *object, "mDailyBegin");
    Vx::jsonGetFloat(mDailyComplete, *object, "mDailyComplete");
}
