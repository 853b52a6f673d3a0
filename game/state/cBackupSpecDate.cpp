#include "state/cBackupSpecDate.h"

#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

void cBackupSpecDate::captureFrom(const cSpecDate& spec) {
    mYear = spec.mDate.mYear;
    mMonth = spec.mDate.mMonth;
    mDay = spec.mDate.mDay;
    mTime = spec.mDate.mTime;
    mDayLength = spec.mDayLength;
    mPray = spec.mPray;
}

void cBackupSpecDate::applyTo(cSpecDate& spec) const {
    // A slot body or an imported file can hold any season, day or hour; the calendar's
    // tables are indexed by them, so the date is brought into range on the way in.
    spec.mDate.set(mYear, mMonth, mDay, mTime);
    spec.mDayLength = mDayLength;
    spec.mPray = mPray;
    spec.sanitize();
}

void cBackupSpecDate::capture() {
    withSpecPart(
        "cBackupSpecDate::capture", [](sSpec& spec) { return spec.getDate(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecDate::apply() {
    withSpecPart(
        "cBackupSpecDate::apply", [](sSpec& spec) { return spec.getDate(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecDate::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteU16(text, "mYear", mYear, depth, ",");
    Vx::jsonWriteString(text, "mMonth", std::to_string(mMonth), depth, ",");
    Vx::jsonWriteString(text, "mDay", std::to_string(mDay), depth, ",");
    Vx::jsonWriteFloat(text, "mTime", mTime, depth, ",");
    Vx::jsonWriteFloat(text, "mDayLength", mDayLength, depth, ",");
    Vx::jsonWriteU8(text, "mPray", mPray, depth, "");
}

void cBackupSpecDate::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    getU16(mYear, *object, "mYear");
    Vx::jsonGetS8(mMonth, *object, "mMonth");
    Vx::jsonGetS8(mDay, *object, "mDay");
    Vx::jsonGetFloat(mTime, *object, "mTime");
    Vx::jsonGetFloat(mDayLength, *object, "mDayLength");
    getU8(mPray, *object, "mPray");
}
