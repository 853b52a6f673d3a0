/*
 * Keeps the game clock on a calendar of four seasons of three days, 12 days or 288 hours to the
 * year, and runs what follows from its movement. advanceClock is the central step: it turns frames
 * or a running time skip into hours, stops at the limit time, moves mDate, then updates day phase,
 * sun and day/night flags and detects sunrise. The jump methods move only mDate and raise
 * FLAG_JUMP; the next advanceClock finds the phase, day or sunrise they crossed by comparing with
 * the stored mPhaseKey, mLastDayIndex and mLastGameTime. Scenario limits come from a JSON file and
 * are checked against event flags.
 */
#include "state/cSpecDate.h"

#include <cmath>
#include <string>

#include "file/cJsonUtil.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"

namespace {

// The index is the season number that loadScenarioLimits multiplies by three days, so the order
// matters and the spelling must match the file's Date text.
constexpr const char* kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};

}  // namespace

cSpecDate::cSpecDate() {
    mDate.set(1, 0, 0, 7.0f);
    mSkip.mParam = 2.0f;
    mWind.mbEnable = 0;
    mWind.mVector = {0.0f, 0.0f, 0.0f};
    mWind.mPeriod = 60.0f;
    mWind.mSwayAmplitude = 0.5f;
    mWind.mGustAmplitude = 0.5f;
    mWind.mDirection = {0.0f, 0.0f, 1.0f};
    updateWeatherReport();
}

float cSpecDate::baseFrameRate() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
}

// mDayLength is the length of a game day in real minutes, so the divisor is the number of frames
// in a day. With 24 minutes at 60 frames per second that is 86400 frames, and one frame moves the
// clock 1/3600 hour. A day length of zero or less gives 0, which stops the clock instead of
// dividing by zero.
float cSpecDate::hoursPerFrame(float frameDelta) const {
    const float divisor = mDayLength * 60.0f * baseFrameRate();
    if (divisor < 1e-5f) return 0.0f;
    return frameDelta * 24.0f / divisor;
}

float cSpecDate::framesToHours(float frames) const {
    return hoursPerFrame(frames);
}

void cSpecDate::advanceClock(float frameDelta) {
    // A jump made since the last call stays visible through FLAG_JUMP until here.
    mFlags &= ~FLAG_JUMP;
    const bool wasDay = isDaytime();

    float hours;
    if (mSkip.isActive()) {
        // The skip's current value counts the hours passed since it began, so this frame's share
        // is the difference across the update.
        const float before = mSkip.mCurrent;
        mSkip.update(frameDelta);
        hours = mSkip.mCurrent - before;
    } else {
        hours = hoursPerFrame(frameDelta);
    }

    // The clock stops at the limit; a limit already passed pulls the clock back to it.
    const float limit = getScenarioLimitTime(*this);
    if (limit >= 0.0f) {
        const float left = static_cast<float>(static_cast<double>(limit) - getGameHours());
        if (hours > left) hours = left;
    }
    mDate.addHours(hours);

    const double now = getGameHours();
    // The advance is in years, 288 hours each, and includes jumps made since the last call because
    // they leave mLastGameTime alone: a jump of 3 hours adds about 0.0104. The first call has no
    // earlier time to compare with and gives 0.
    mFrameAdvance = mLastGameTime > 0.0 ? (now - mLastGameTime) / 288.0 : 0.0;
    mLastGameTime = now;

    // A blend from 0 to 1 takes 0.2 game hours. This comes before updateDay, which sets the blend
    // back to 0 when a new phase begins.
    mWeatherBlend += 5.0f * hours;
    mWeatherBlend = mWeatherBlend < 0.0f ? 0.0f : (mWeatherBlend > 1.0f ? 1.0f : mWeatherBlend);

    updateDay(false);
    updateSun();

    const bool isDay = isDaytime();
    // The bits still hold the state of the previous call, so a missing bit means day and night
    // have swapped; having neither bit set counts as a change too.
    const uint32_t dayBit = isDay ? FLAG_DAY : FLAG_NIGHT;
    if (!(mFlags & dayBit)) mFlags |= FLAG_DAYNIGHT_CHANGED;
    mFlags = (mFlags & ~(FLAG_DAY | FLAG_NIGHT)) | dayBit;

    updateTimeRange();

    // Sunrise: passed when the hour is past it now and was not one frame earlier.
    const double dayStart = static_cast<double>(getDayIndex()) * 24.0;
    const double sunrise = dayStart + kSunriseHours[mDate.mMonth * 3 + mDate.mDay];
    if (now >= sunrise) {
        GAMEDATE_T before = mDate;
        // Going back by the frame's advance rebuilds the previous time. Only today's sunrise is
        // tested, so a jump over several days runs the steps at most once.
        before.addYears(static_cast<float>(-mFrameAdvance));
        if (before.getGameHours() < sunrise) {
            mFlags |= FLAG_SUNRISE;
            runSunriseSteps();
        }
    }

    iSpecWorld& world = sSpec::getWorld();
    if (world.hasGameProcess() && world.isSideView() && wasDay && !isDay) {
        world.addSystemMessage(Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Hint_Night_00"));
        world.addSystemMessage(Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Hint_Night_01"));
    }
}

void cSpecDate::runSunriseSteps() {
    iSpecWorld& world = sSpec::getWorld();
    if (world.hasGameProcess() && !world.suppressesSystemMessages()) world.showWeatherReport();
    sSpec* spec = sSpec::get();
    if (!spec) return;
    spec->getDb()->learnSkillsByRice(true);
    spec->getFood()->mMorning = 0;
    spec->getDb()->getTrade().completeTrades();
}

// Counts the marks already passed today: sunrise, noon and sunset. With sunrise at 6 and sunset at
// 18, 5:00 is phase 0, 6:00 is 1, 13:00 is 2 and 18:00 is 3.
int32_t cSpecDate::getPhase() const {
    const int32_t slot = mDate.mMonth * 3 + mDate.mDay;
    int32_t phase = 0;
    if (kSunriseHours[slot] <= mDate.mTime) ++phase;
    if (12.0f <= mDate.mTime) ++phase;
    if (kSunsetHours[slot] <= mDate.mTime) ++phase;
    return phase;
}

void cSpecDate::updateDay(bool force) {
    const int32_t phase = getPhase();
    const int32_t dayIndex = getDayIndex();
    // One key per day and phase: a jump from a late phase of one day to an early phase
    // of the next is still a change.
    const int32_t key = dayIndex * 4 + phase;
    if (force || key != mPhaseKey) {
        // A forced update within the same day rerolls the weather but does not repeat the
        // day-change steps. The year flag needs a forward crossing: day index 23 to 24 goes from 1
        // to 2 and sets it, while a clock pulled back does not.
        if (dayIndex != mLastDayIndex) {
            mFlags |= FLAG_NEW_DAY;
            if (dayIndex / 12 > mLastDayIndex / 12) mFlags |= FLAG_NEW_YEAR;
            mLastDayIndex = dayIndex;
            if (mTendencyYear != mDate.mYear) advanceTendencies();
            runDayChangeSteps();
        }

        mWeatherBlend = 0.0f;
        updateWeatherReport();

        GAMEDATE_T yesterday = mDate;
        yesterday.addDays(-1);
        GAMEDATE_T tomorrow = mDate;
        tomorrow.addDays(1);
        const bool first = mPhaseKey == -1;
        updateClimates(phase, first, yesterday, mDate, tomorrow);

        // Cleared after the climates are updated, so a request to keep the weather lasts for one
        // phase change.
        mFlags &= ~FLAG_KEEP_WEATHER_ONCE;
        mFlags |= FLAG_WEATHER_ROLL;
        // The very first roll ignores the keep-wind flags, since there is no earlier target to
        // keep.
        if (first || !(mFlags & (FLAG_KEEP_WIND | FLAG_KEEP_WIND2))) rollWindTarget(first);
        mPhaseKey = key;
    }
    updateTemperature(phase);
}

// Runs once for each change updateDay detects, however many days a jump covered.
void cSpecDate::runDayChangeSteps() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    spec->getDb()->updateDay();
    spec->getFood()->prepareMenus();
    spec->getEvent()->updateDayChange();
    cSpecNpc* npc = spec->getNpc();
    for (cSpecNpcPeople& people : npc->mPeoples) {
        people.mSchedulePlaceSeed = static_cast<uint8_t>(Vx::randomInt(0, 99));
    }
    for (cSpecNpcPet& pet : npc->mPets) pet.mPattern = static_cast<uint8_t>(Vx::randomInt(0, 255));
    sSpec::getWorld().clearPlayerDailyByte();
}

void cSpecDate::skipTimeTo(float hour, float duration, uint8_t days, uint8_t kind, float param) {
    const float now = mDate.mTime;
    // An hour earlier than now means tomorrow: from 22:00 to 6:00 is 24 - 22 + 6 = 8 hours, or 32
    // with one extra day. The current hour with no extra days gives 0, and no skip starts.
    const float togo = (hour >= now ? hour - now : 24.0f - now + hour) + static_cast<float>(days) * 24.0f;
    if (std::isnan(param)) param = duration >= 60.0f ? 30.0f : -1.0f;
    if (togo == 0.0f) {
        mSkip.mMode = Vx::iEasing::NoActive;
    } else {
        mSkip.start(Vx::iEasing::Normal, duration, kind, param);
    }
    // The easing runs over elapsed hours, from 0 to togo, which is what advanceClock takes
    // differences of.
    mSkip.mCurrent = 0.0f;
    mSkip.mStart = 0.0f;
    mSkip.mEnd = togo;
    mSkipStart = static_cast<float>(getGameHours());
}

float cSpecDate::getSkipTargetHour() const {
    if (!mSkip.isActive()) return mDate.mTime;
    GAMEDATE_T target;
    // A skip begun at game hour 310 (day index 12, 22:00) with 8 hours to go ends at 318, which is
    // 6:00 on day 13. The limit time is not considered, so the clock may stop earlier.
    target.fromHours(mSkipStart + mSkip.mEnd);
    return target.mTime;
}

// The first entry whose event flag is unset or unknown supplies the scenario limit, so list order
// decides. A set FreePlay flag drops the scenario limits but not mLimitTime. When both exist the
// earlier wins: 400 and 414 give 400. A result of -1 means no limit.
float getScenarioLimitTime(const cSpecDate& date) {
    float scenario = -1.0f;
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    static const uint32_t kFreePlay = Vx::hashString("FreePlay");
    const bool freePlay = event && event->findEventFlag(kFreePlay) && event->getFlag(kFreePlay);
    if (!freePlay) {
        for (const cSpecDate::LIMIT_T& limit : date.mScenarioLimits) {
            if (!event || !event->findEventFlag(limit.mEventFlag) || !event->getFlag(limit.mEventFlag)) {
                scenario = limit.mTime;
                break;
            }
        }
    }
    const float base = date.mLimitTime;
    if (base >= 0.0f) return scenario >= 0.0f ? (base < scenario ? base : scenario) : base;
    return scenario;
}

float cSpecDate::getRemainingLimitTime() const {
    const float limit = getScenarioLimitTime(*this);
    if (limit < 0.0f) return -1.0f;
    return static_cast<float>(static_cast<double>(limit) - getGameHours());
}

bool cSpecDate::isLimitAtLeast(float hours) const {
    const float limit = getScenarioLimitTime(*this);
    return limit < 0.0f || limit >= hours;
}

void cSpecDate::loadScenarioLimits() {
    static constexpr const char* kPath = "Param/Game/ScenarioLimitTime.json";
    const Vx::cJsonUtil held(kPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cSpecDate::loadScenarioLimits: File not found %s", kPath);
        return;
    }
    const picojson::value& root = json->getRoot();
    const picojson::value* list =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "-") : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_WARNING("cSpecDate::loadScenarioLimits: \"-\" is not an array (%s)", kPath);
    } else {
        size_t index = 0;
        for (const picojson::value& element : list->get<picojson::array>()) {
            const size_t row = index++;
            if (!element.is<picojson::object>()) {
                VX_WARNING("cSpecDate::loadScenarioLimits: Row %zu is not an object", row);
                continue;
            }
            const picojson::object& object = element.get<picojson::object>();
            std::string flag;
            std::string dateText;
            float hour = 0.0f;
            if (!Vx::jsonGetString(flag, object, "EventFlag") ||
                !Vx::jsonGetString(dateText, object, "Date") || !Vx::jsonGetFloat(hour, object, "Hour")) {
                VX_WARNING("cSpecDate::loadScenarioLimits: Row %zu lacks EventFlag, Date or Hour", row);
                continue;
            }
            const std::vector<std::string> parts = Vx::splitString(dateText, '/');
            if (parts.size() != 3) {
                VX_WARNING("cSpecDate::loadScenarioLimits: Bad Date %s", dateText.c_str());
                continue;
            }
            const int32_t year = Vx::parseIntBase0<int32_t>(parts[0]);
            const int32_t day = Vx::parseIntBase0<int32_t>(parts[2]);
            int32_t season = -1;
            for (int32_t i = 0; i < 4; ++i) {
                if (parts[1] == kSeasonNames[i]) season = i;
            }
            LIMIT_T limit;
            limit.mEventFlag = Vx::hashString(flag);
            // Absolute game hours, the scale of getGameHours: "1/Summer/2" with hour 6 is (2 + 12
            // + 3) * 24 + 6 = 414.
            limit.mTime = static_cast<float>((day + year * 12 + season * 3) * 24) + hour;
            mScenarioLimits.push_back(limit);
        }
    }
}

float cSpecDate::getSunriseHour(int32_t dayOffset) const {
    GAMEDATE_T date = mDate;
    date.addDays(dayOffset);
    return kSunriseHours[date.mMonth * 3 + date.mDay];
}

float cSpecDate::getSunsetHour(int32_t dayOffset) const {
    GAMEDATE_T date = mDate;
    date.addDays(dayOffset);
    return kSunsetHours[date.mMonth * 3 + date.mDay];
}

bool cSpecDate::isSunUpAfter(float hours) const {
    GAMEDATE_T date = mDate;
    date.addHours(hours);
    const int32_t slot = date.mMonth * 3 + date.mDay;
    // Sunrise itself counts as up and sunset as down, using the table entry of the date reached,
    // which may be another day.
    return kSunriseHours[slot] <= date.mTime && date.mTime < kSunsetHours[slot];
}

// Neither the limit nor the day change is handled here; the next advanceClock does both and pulls
// back a jump that went past the limit.
void cSpecDate::jumpBy(float hours) {
    mDate.addHours(hours);
    mFlags |= FLAG_JUMP;
}

void cSpecDate::setHour(float hour) {
    mDate.mTime = hour;
    mDate.normalize();
    mFlags |= FLAG_JUMP;
}

// Moves forward within the day only; an hour equal to or before the present one returns false and
// leaves FLAG_JUMP alone, whereas setHour can also turn the clock back.
bool cSpecDate::advanceToHour(float hour) {
    if (!(hour > mDate.mTime)) return false;
    setHour(hour);
    return true;
}

void cSpecDate::addHours(float hours) {
    jumpBy(hours);
}

void cSpecDate::goToDate(int8_t season, int8_t day, float hour) {
    GAMEDATE_T target;
    target.set(mDate.mYear, season, day, hour);
    // A date already past this year is taken from the next one. A target equal to the present time
    // makes no jump.
    if (target.getGameHours() < getGameHours())
        target.set(static_cast<uint16_t>(mDate.mYear + 1), season, day, hour);
    const double diff = target.getGameHours() - getGameHours();
    if (diff >= 1e-5) jumpBy(static_cast<float>(diff));
}

void cSpecDate::goToTomorrowSunrise(float hours) {
    // The rest of today plus tomorrow's sunrise hour; hours is an offset from that sunrise. At
    // 22:00 with sunrise at 6 and an offset of 0.5, the jump is 8.5 hours, to 6:30.
    jumpBy(24.0f - mDate.mTime + hours + getSunriseHour(1));
}

void cSpecDate::setLimitTimeToday(float hours) {
    // Counted from today's midnight, so on day index 13 an hour of 20 gives 332. A negative value
    // removes this limit, while the scenario limits still apply.
    mLimitTime = hours < 0.0f ? -1.0f : static_cast<float>(getDayIndex()) * 24.0f + hours;
}

void cSpecDate::goToSunAngle(float angle) {
    const float now = mSunAngle;
    float ahead = angle - now;
    if (ahead < 0.0f) ahead += 360.0f;
    // Each 180 degrees is one span between sunrise and sunset or back. From 270 to 90 degrees the
    // way ahead is 180, so u is 450 / 180 = 2.5: halfway between tomorrow's sunrise and sunset.
    float u = (ahead + now) / 180.0f;
    if (!(u > 0.0f)) u = 0.0f;
    const float hours[5] = {getSunriseHour(0), getSunsetHour(0), getSunriseHour(1) + 24.0f,
                            getSunsetHour(1) + 24.0f, getSunriseHour(2) + 48.0f};
    // Four spans from today's sunrise; from the end of the last one on, the day after
    // tomorrow's sunrise (an angle of 720 degrees or more would run past it).
    float target = hours[4];
    // Staying below 4 keeps index + 1 within the five table entries.
    if (u < 4.0f) {
        const auto index = static_cast<int32_t>(u);
        target = hours[index] + (hours[index + 1] - hours[index]) * (u - static_cast<float>(index));
    }
    jumpBy(target - mDate.mTime);
}
