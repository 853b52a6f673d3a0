// The sun's model and the times of day of the calendar.
#include <cmath>
#include <string>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "math/ScalarMath.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"

// Places the sun for the calendar's date and hour and turns its position into a named time of day.
// updateSun builds the sky matrix from mDate and leaves mSunAngle, which updateTimeRange compares
// with the loaded angle table, and mSunDirection, whose height isDaytime tests first. So the table
// has to be loaded and updateSun run before updateTimeRange gives the present time of day. A
// change of its kind triggers an update of the NPC schedules.
const float cSpecDate::kSunriseHours[12] = {5.8334f, 5.2001f, 4.8334f, 4.8834f, 5.2501f, 5.7001f,
                                            6.1001f, 6.5334f, 6.9667f, 7.2167f, 7.0501f, 6.5167f};
const float cSpecDate::kSunsetHours[12] = {18.3167f, 18.7667f, 19.1334f, 19.1834f, 18.8167f, 18.1834f,
                                           17.5001f, 16.9667f, 16.8001f, 17.0501f, 17.4834f, 17.9167f};
const char* const cSpecDate::kTimeRangeKeys[kTimeRangeCount] = {"Dawn",    "Sunrise", "Morning", "Afternoon",
                                                                "SunsetY", "SunsetR", "Dusk",    "Night"};
// Runs parallel to kTimeRangeKeys and sTimeRanges. Neighbours sharing a kind, such as Dawn and
// Sunrise, pass into each other without a schedule update.
const uint8_t cSpecDate::kTimeRangeKinds[kTimeRangeCount] = {0, 0, 1, 2, 3, 3, 4, 5};
Vx::cRangeValue<float> cSpecDate::sTimeRanges[kTimeRangeCount];

namespace {

constexpr float kObliquity = 0.40840703f;  // 23.4 degrees
constexpr float kLatitude = 0.61086524f;   // 35 degrees

struct Frame {
    float cosTheta;
    float sinTheta;
    float cosPhi;
    float sinPhi;

    // An equatorial direction in stage space (y up).
    Vx::Vec4 toStage(float x, float y, float z) const {
        // Turns the direction by theta, then tilts it by the latitude phi. At theta 0 the
        // direction (1, 0, 0) becomes (0, cos phi, -sin phi), about 55 degrees high, so the noon
        // sun stands towards -z.
        const float xh = x * cosTheta + y * sinTheta;
        const float yh = x * sinTheta - y * cosTheta;
        return {-yh, sinPhi * z + cosPhi * xh, cosPhi * z - sinPhi * xh, 0.0f};
    }
};

void rotateAboutY(Vx::Vec4& row, float sinR, float cosR) {
    const float x = row.x * cosR + row.z * sinR;
    const float z = row.z * cosR - row.x * sinR;
    row.x = x;
    row.z = z;
}

}  // namespace

void cSpecDate::updateSun() {
    const float a = mDate.mTime / 24.0f;
    // The fraction of the year gone, with the hour adding its share of a twelfth. Season 1, day 1
    // at 12 o'clock gives 0.25 + 0.0833 + 0.0417 = 0.375.
    const float b = static_cast<float>(mDate.mDay) / 3.0f * 0.25f + static_cast<float>(mDate.mMonth) * 0.25f +
                    (mDate.mTime / 24.0f) * (1.0f / 12.0f);
    const float lambda = Vx::kTwoPi * b;
    // The hour angle, zero at 12 o'clock, plus the sun's own longitude. Without lambda, noon would
    // drift around the clock over the year.
    const float theta = Vx::kTwoPi * (a - 0.5f) + lambda;

    float sinL, cosL, sinE, cosE, sinT, cosT, sinP, cosP;
    Vx::sinCos(lambda, &sinL, &cosL);
    Vx::sinCos(kObliquity, &sinE, &cosE);
    Vx::sinCos(theta, &sinT, &cosT);
    Vx::sinCos(kLatitude, &sinP, &cosP);
    const Frame frame{cosT, sinT, cosP, sinP};

    mSkyMatrix.r0 = frame.toStage(-sinL, cosL * cosE, cosL * sinE);
    mSkyMatrix.r1 = frame.toStage(0.0f, -sinE, cosE);
    mSkyMatrix.r2 = frame.toStage(cosL, sinL * cosE, sinL * sinE);
    mSkyMatrix.r3 = {0.0f, 0.0f, 0.0f, 1.0f};

    // Runs from 0 at sunrise over 90 at noon to 180 at sunset. It is taken before mSkyRotation is
    // applied, so turning the sky leaves the times of day alone.
    float angle = std::atan2(mSkyMatrix.r2.y, mSkyMatrix.r2.x) * Vx::kRadToDeg;
    if (angle < 0.0f) angle += 360.0f;
    // A float just below 0 wraps to exactly 360 after the addition.
    if (angle >= 360.0f) angle -= 360.0f;
    mSunAngle = angle;

    if (std::fabs(mSkyRotation) >= 1e-5f) {
        float sinR, cosR;
        Vx::sinCos(mSkyRotation * Vx::kDegToRad, &sinR, &cosR);
        rotateAboutY(mSkyMatrix.r0, sinR, cosR);
        rotateAboutY(mSkyMatrix.r1, sinR, cosR);
        rotateAboutY(mSkyMatrix.r2, sinR, cosR);
    }
    mSunDirection = {mSkyMatrix.r2.x, mSkyMatrix.r2.y, mSkyMatrix.r2.z};
}

void cSpecDate::updateTimeRange() {
    const float angle = mSunAngle;
    // The table should start at or below angle 0; when the data do not, the sun is
    // still in the last range of the night before.
    int32_t current = kTimeRangeCount - 1;
    // Finds the last range that has ended, which needs the mMax values to rise with the index.
    for (int32_t n = kTimeRangeCount - 1; n >= 0; --n) {
        if (sTimeRanges[n].mMax <= angle) {
            current = n;
            break;
        }
    }
    const int32_t next = (current + 1) % kTimeRangeCount;
    const float start = sTimeRanges[current].mMax;
    float end = sTimeRanges[next].mMin;
    // Handles the step across 360. With start 350 and end 10, the end becomes 370 and an angle of
    // 5 becomes 365, so the blend is 15 / 20 = 0.75.
    if (start > end) end += 360.0f;
    float position = angle;
    if (position < start) position += 360.0f;
    const float span = end - start;
    float blend = span > 0.0f ? (position - start) / span : 1.0f;
    // Inside the next range itself the position is past end, so the blend rests at 1 until that
    // range's mMax makes it the current one.
    if (blend > 1.0f) blend = 1.0f;

    uint8_t kind = blend < 0.5f ? kTimeRangeKinds[current] : kTimeRangeKinds[next];
    if (kind == 3 && angle >= 170.0f) kind = 4;

    mTimeRange.mMin = static_cast<unsigned char>(current);
    mTimeRange.mMax = static_cast<unsigned char>(next);
    mTimeRangeBlend = blend;
    const uint8_t previous = mTimeRangeKind;
    mTimeRangeKind = kind;
    if (kind != previous) {
        if (sSpec* spec = sSpec::get()) spec->getNpc()->updateSchedules();
    }
}

bool cSpecDate::isDaytime() const {
    // Below the horizon nothing later can make it day. With the sun up, an always-night stage
    // still counts as day through the character's illuminate flag or the stage's own daylight.
    if (mSunDirection.y < 0.0f) return false;
    const iSpecWorld& world = sSpec::getWorld();
    if (!world.hasStage() || !world.isStageAlwaysNight()) return true;
    if (const sSpec* spec = sSpec::get()) {
        if (spec->getCharacter()->mFlags & cSpecCharacter::FLAG_ILLUMINATE) return true;
    }
    return world.hasStageDayLight();
}

void cSpecDate::loadTimeRanges() {
    static constexpr const char* kPath = "Param/Game/Other.json";
    const Vx::cJsonUtil held(kPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cSpecDate::loadTimeRanges: File not found %s", kPath);
        return;
    }
    const picojson::value& root = json->getRoot();
    const picojson::value* list =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "World_TimeRange") : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_WARNING("cSpecDate::loadTimeRanges: World_TimeRange is not an array (%s)", kPath);
    } else {
        for (const picojson::value& element : list->get<picojson::array>()) {
            if (!element.is<picojson::object>()) {
                VX_WARNING("cSpecDate::loadTimeRanges: World_TimeRange holds a value that is not an object");
                continue;
            }
            const picojson::object& object = element.get<picojson::object>();
            for (uint8_t i = 0; i < kTimeRangeCount; ++i) {
                std::string text;
                // A range missing from the data keeps its former values, and a key repeated in a
                // later element overwrites the earlier one.
                if (!Vx::jsonGetString(text, object, kTimeRangeKeys[i])) continue;
                const size_t comma = text.find(',');
                if (comma == std::string::npos) {
                    VX_WARNING("cSpecDate::loadTimeRanges: %s needs two angles (%s)", kTimeRangeKeys[i],
                               text.c_str());
                    continue;
                }
                sTimeRanges[i].mMin = std::strtof(text.substr(0, comma).c_str(), nullptr);
                sTimeRanges[i].mMax = std::strtof(text.substr(comma + 1).c_str(), nullptr);
            }
        }
    }
}
