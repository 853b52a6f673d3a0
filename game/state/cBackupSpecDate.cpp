/*
 * Carries the calendar, the climates and the weather forecast between the game state, a plain copy
 * and JSON text. Saving runs capture and then writeJson; loading runs readJson and then apply.
 * readJson stores values without checking their range and leaves a field alone when its member is
 * missing or damaged. Ranges are dealt with in applyTo, which normalises the date, copies the
 * weather, sanitizes it and then refreshes the sun and the time range, an order that later steps
 * rely on.
 */
#include "state/cBackupSpecDate.h"

#include <cstdlib>
#include <vector>

#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kWho = "cBackupSpecDate::readJson";

// The members of an array element are read only when they hold a text or a number; any
// other type keeps the field, with an error line.
bool isValue(const picojson::object& object, const char* list, size_t index, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->second.is<std::string>() || it->second.is<double>()) return true;
    VX_ERROR("%s: Json type error : %s[%zu].%s is not a value", kWho, list, index, key);
    return false;
}

// The array member name, or null (with an error line when it holds something else).
const picojson::array* findArray(const picojson::object& object, const char* name) {
    return Vx::jsonShape::getArray(object, name, kWho, {});
}

// The element, or null (with an error line) when it is not an object.
const picojson::object* elementObject(const picojson::array& array, const char* name, size_t index) {
    if (array[index].is<picojson::object>()) return &array[index].get<picojson::object>();
    VX_ERROR("%s: Json type error : %s[%zu] is not an object", kWho, name, index);
    return nullptr;
}

// Up to count floats from the space-separated text; pieces past count are ignored.
void readFloats(const std::string& text, float* out, size_t count) {
    const std::vector<std::string> pieces = Vx::splitString(text, ' ');
    for (size_t i = 0; i < pieces.size() && i < count; ++i) {
        out[i] = std::strtof(pieces[i].c_str(), nullptr);
    }
}

// Rain comes first and cloud second; readJson takes the pair back in the same order.
std::string percentsText(const WEATHER_REPORT_T::PERCENTS_T& percents) {
    return Vx::floatToString(percents.mRain) + " " + Vx::floatToString(percents.mCloud);
}

}  // namespace

// The date is taken apart into four plain fields. The time skip and the bookkeeping values that
// applyTo resets are not captured.
void cBackupSpecDate::captureFrom(const cSpecDate& spec) {
    mYear = spec.mDate.mYear;
    mMonth = spec.mDate.mMonth;
    mDay = spec.mDate.mDay;
    mTime = spec.mDate.mTime;
    mLimitTime = spec.mLimitTime;
    for (size_t i = 0; i < 6; ++i) mTmpHistories[i] = spec.mTmpHistories[i];
    mTmpHistoryRecord = spec.mTmpHistoryRecord;
    mTendencies[0] = spec.mTendencies[0];
    mTendencies[1] = spec.mTendencies[1];
    mTendencyYear = spec.mTendencyYear;
    mWeatherReport = spec.mWeatherReport;
    mForceWeather = spec.mForceWeather;
    mPray = spec.mPray;
    mPrayTotalDay = spec.mPrayTotalDay;
    mWindVector = spec.mWindVector;
    for (size_t i = 0; i < 3; ++i) mClimates[i] = spec.mClimates[i];
}

void cBackupSpecDate::applyTo(cSpecDate& spec) const {
    // set limits the year to 9999 and carries fields that are out of range: year 2, month 4, day 0
    // becomes year 3, month 0, day 0, and hour 25 becomes hour 1 of the next day.
    spec.mDate.set(mYear, mMonth, mDay, mTime);
    // A normalised date never gives a negative game time, so -1 cannot be mistaken for a time
    // already handled.
    spec.mLastGameTime = -1.0;
    spec.mLimitTime = mLimitTime;
    spec.mPhaseKey = -1;
    // Day indexes start at 0 (year 0, season 0, day 0), so -1 cannot equal the index of the
    // restored day.
    spec.mLastDayIndex = -1;
    // Runs after the date is set, as it works on the new day, and before the saved weather is
    // copied, so that whatever it writes to those fields is replaced by the saved values.
    spec.updateDay(true);

    for (size_t i = 0; i < 6; ++i) spec.mTmpHistories[i] = mTmpHistories[i];
    spec.mTmpHistoryRecord = mTmpHistoryRecord;
    spec.mTendencies[0] = mTendencies[0];
    spec.mTendencies[1] = mTendencies[1];
    spec.mTendencyYear = mTendencyYear;
    spec.mWeatherReport = mWeatherReport;
    spec.mForceWeather = mForceWeather;
    spec.mPray = mPray;
    spec.mPrayTotalDay = mPrayTotalDay;
    spec.mWindVector = mWindVector;
    for (size_t i = 0; i < 3; ++i) spec.mClimates[i] = mClimates[i];
    // A saved weather, tendency or prayer out of range would index the weather's tables.
    spec.sanitize();

    // The block holds no time skip, so one still running in the state is stopped here; otherwise
    // it would go on moving the restored date towards its old goal.
    spec.mSkip.mMode = Vx::iEasing::NoActive;
    spec.mSkip.mCurrent = 0.0f;
    spec.mSkip.mEnd = 0.0f;
    spec.mSkipStart = 0.0f;

    // These come last so that they see the restored date and the sanitized weather.
    spec.updateSun();
    spec.updateTimeRange();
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

// Each list sits in its own braces so that its scope object is destroyed, and the list closed,
// before the next member is appended. The flag given to an element's scope marks the last one,
// here index 2 of the three climates.
void cBackupSpecDate::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    {
        Vx::cJsonWriteScopeSqBrace climates(text, "Climates", depth);
        for (size_t i = 0; i < 3; ++i) {
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i == 2);
            Vx::jsonWriteU8(text, "mWeather", mClimates[i].mWeather, depth + 2, ",");
            Vx::jsonWriteFloat(text, "mTemperature", mClimates[i].mTemperature, depth + 2, "");
        }
    }
    {
        Vx::cJsonWriteScopeSqBrace tendencies(text, "Tendencies", depth);
        for (size_t i = 0; i < 2; ++i) {
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i == 1);
            Vx::jsonWriteU8(text, "mRainfall", mTendencies[i].mRainfall, depth + 2, ",");
            Vx::jsonWriteU8(text, "mTmpSwing", mTendencies[i].mTmpSwing, depth + 2, "");
        }
    }
    {
        // readJson expects this scope back as an array and takes the report from its element 0.
        Vx::cJsonWriteScope report(text, "WeatherReport", depth);
        Vx::jsonWriteU16(text, "mYear", mWeatherReport.mYear, depth + 1, ",");
        Vx::jsonWriteU8(text, "mMonth", mWeatherReport.mMonth, depth + 1, ",");
        Vx::jsonWriteU8(text, "mDay", mWeatherReport.mDay, depth + 1, ",");
        Vx::jsonWriteString(text, "Percents0", percentsText(mWeatherReport.mPercents[0]), depth + 1, ",");
        Vx::jsonWriteString(text, "Percents1", percentsText(mWeatherReport.mPercents[1]), depth + 1, ",");
        Vx::jsonWriteString(text, "Percents2", percentsText(mWeatherReport.mPercents[2]), depth + 1, "");
    }
    Vx::jsonWriteU16(text, "mYear", mYear, depth, ",");
    Vx::jsonWriteS8(text, "mMonth", mMonth, depth);
    Vx::jsonWriteS8(text, "mDay", mDay, depth);
    Vx::jsonWriteFloat(text, "mTime", mTime, depth, ",");
    Vx::jsonWriteFloat(text, "mLimitTime", mLimitTime, depth, ",");
    // Entry 0 is the newest: the text lists the history newest first.
    std::string histories;
    // The space goes in front of each value except the first, so six values have five separators
    // and the text neither starts nor ends with one.
    for (size_t i = 0; i < 6; ++i) {
        if (i) histories += ' ';
        histories += Vx::floatToString(mTmpHistories[i]);
    }
    Vx::jsonWriteString(text, "TmpHistories", histories, depth, ",");
    Vx::jsonWriteU8(text, "mTmpHistoryRecord", mTmpHistoryRecord, depth, ",");
    Vx::jsonWriteU16(text, "mTendencyYear", mTendencyYear, depth, ",");
    Vx::jsonWriteU8(text, "mForceWeather", mForceWeather, depth, ",");
    Vx::jsonWriteU8(text, "mPray", mPray, depth, ",");
    Vx::jsonWriteS32(text, "mPrayTotalDay", mPrayTotalDay, depth);
    // Written last, with "" as its separator; a member added below it must take that over and
    // leave "," here.
    Vx::jsonWriteVec3(text, "mWindVector", mWindVector, depth, "");
}

// Fills only this block; the game state stays unchanged until apply. The nested lists are read
// first and the plain members after them, and no member depends on another, so one damaged entry
// does not affect the rest.
void cBackupSpecDate::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"Climates", "Tendencies", "WeatherReport"});
    if (!object) return;

    if (const picojson::array* climates = findArray(*object, "Climates")) {
        // Only three climates are kept; further elements are ignored.
        for (size_t i = 0; i < climates->size() && i < 3; ++i) {
            const picojson::object* element = elementObject(*climates, "Climates", i);
            // A damaged element is skipped but still counts: with element 0 broken, element 1 is
            // still read into climate 1, and climate 0 keeps its value.
            if (!element) continue;
            int8_t weather = 0;
            if (isValue(*element, "Climates", i, "mWeather") && Vx::jsonGetS8(weather, *element, "mWeather")) {
                // The value passes through a signed byte, so -1 ends up as 255 in the unsigned
                // field. It is not checked here; applyTo's sanitize deals with such values.
                mClimates[i].mWeather = static_cast<uint8_t>(weather);
            }
            if (isValue(*element, "Climates", i, "mTemperature")) {
                Vx::jsonGetFloat(mClimates[i].mTemperature, *element, "mTemperature");
            }
        }
    }
    if (const picojson::array* tendencies = findArray(*object, "Tendencies")) {
        for (size_t i = 0; i < tendencies->size() && i < 2; ++i) {
            const picojson::object* element = elementObject(*tendencies, "Tendencies", i);
            if (!element) continue;
            // Shared by both members below, but stored only when the getter reports success, so a
            // failed mTmpSwing does not pick up the rainfall read just before.
            int8_t value = 0;
            if (isValue(*element, "Tendencies", i, "mRainfall") && Vx::jsonGetS8(value, *element, "mRainfall")) {
                mTendencies[i].mRainfall = static_cast<uint8_t>(value);
            }
            if (isValue(*element, "Tendencies", i, "mTmpSwing") && Vx::jsonGetS8(value, *element, "mTmpSwing")) {
                mTendencies[i].mTmpSwing = static_cast<uint8_t>(value);
            }
        }
    }
    // An empty array would have no element 0 to look at, so it is passed over and the whole report
    // keeps its values.
    if (const picojson::array* report = findArray(*object, "WeatherReport"); report && !report->empty()) {
        if (const picojson::object* element = elementObject(*report, "WeatherReport", 0)) {
            if (isValue(*element, "WeatherReport", 0, "mYear")) getU16(mWeatherReport.mYear, *element, "mYear");
            if (isValue(*element, "WeatherReport", 0, "mMonth")) getU8(mWeatherReport.mMonth, *element, "mMonth");
            if (isValue(*element, "WeatherReport", 0, "mDay")) getU8(mWeatherReport.mDay, *element, "mDay");
            static const char* const kPercents[3] = {"Percents0", "Percents1", "Percents2"};
            for (size_t i = 0; i < 3; ++i) {
                std::string text;
                if (!isValue(*element, "WeatherReport", 0, kPercents[i])) continue;
                Vx::jsonGetString(text, *element, kPercents[i]);
                // The pair starts from the current percentages, so a short text changes only what
                // it names. With cloud at 50, "30" gives rain 30 and leaves cloud 50, while "30
                // 20" sets both.
                float pair[2] = {mWeatherReport.mPercents[i].mRain, mWeatherReport.mPercents[i].mCloud};
                readFloats(text, pair, 2);
                mWeatherReport.mPercents[i].mRain = pair[0];
                mWeatherReport.mPercents[i].mCloud = pair[1];
            }
        }
    }

    // Year, month, day and hour are stored as read, even when they form no valid date together;
    // GAMEDATE_T::set brings them into range in applyTo.
    getU16(mYear, *object, "mYear");
    Vx::jsonGetS8(mMonth, *object, "mMonth");
    Vx::jsonGetS8(mDay, *object, "mDay");
    Vx::jsonGetFloat(mTime, *object, "mTime");
    Vx::jsonGetFloat(mLimitTime, *object, "mLimitTime");
    std::string histories;
    // The array is touched only when a text was read, and a text with four numbers replaces
    // entries 0 to 3 and leaves 4 and 5.
    if (Vx::jsonGetString(histories, *object, "TmpHistories")) readFloats(histories, mTmpHistories, 6);
    getU8(mTmpHistoryRecord, *object, "mTmpHistoryRecord");
    getU16(mTendencyYear, *object, "mTendencyYear");
    getU8(mForceWeather, *object, "mForceWeather");
    getU8(mPray, *object, "mPray");
    Vx::jsonGetS32(mPrayTotalDay, *object, "mPrayTotalDay");
    Vx::jsonGetVec3(mWindVector, *object, "mWindVector");
}
