// Command group 25: the game calendar. The date and hour, day and night, sunrise and sunset,
// clock jumps and fast-forwards, the weather, temperature and wind, the scenario time limit and
// the prayers. Every command works on the game state's calendar; without a game state the
// operands are read and the results are 0.
#include <cmath>
#include <limits>

#include "farming/cSpecTanbo.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Highest command number the group accepts; scriptCmd_calendar compares the command byte with it
// before the switch. A new command needs this bound raised, a case in the dispatcher and, when it
// belongs to one of the two helper groups, a case in query or withHours as well.
constexpr uint32_t kLastCommand = 43;
// The share of the paddy's nutrient need by index (command 42).
constexpr float kNutrientShares[4] = {0.0f, 0.32f, 0.4f, 0.48f};
// The curve kind handed to skipTimeTo by command 28, which has no operand for it. Command 29
// replaces it with its own operand.
constexpr uint8_t kSkipCurve = 3;

// Null when there is no game state. Callers test the result only after they have read their
// operands, so that the instruction pointer moves by the same amount with or without a calendar.
cSpecDate* calendar() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// Whether the day index lies in the range from (s1, d1) to (s2, d2), both ends included; a range
// whose start comes after its end wraps over the year end. The indices compare as bytes.
bool inSeasonRange(int32_t today, const uint32_t* words) {
    // Both operands are cut to signed bytes, and the sum is cut to an unsigned byte: season 2, day
    // 1 gives 2 * 3 + 1 = 7, while season 0, day -1 gives 255.
    const auto index = [](uint32_t season, uint32_t day) {
        return static_cast<uint8_t>(static_cast<int8_t>(season) * 3 + static_cast<int8_t>(day));
    };
    const uint8_t first = index(words[0], words[1]);
    const uint8_t last = index(words[2], words[3]);
    const auto i = static_cast<uint8_t>(today);
    // An ordinary range is one interval, a wrapped one two. With first 10 and last 1, day 11
    // passes the test against first, day 0 passes the test against last, and day 5 fails both.
    if (first <= last) return first <= i && i <= last;
    return i >= first || i <= last;
}

// Commands without operands: 0-2, 4-10, 13, 14, 16-18, 21, 22, 30, 32-37, 40.
void query(uint64_t* record, cSpecDate* date, uint32_t command) {
    // The answers without a calendar follow the shape of the real ones: the yes/no commands write
    // through setFlag, the value commands through setResult. Commands 13 and 14 answer nothing in
    // either case, so they leave the record alone.
    if (!date) {
        if (command <= 2 || command == 30) setFlag(record, 0);
        else if (command != 13 && command != 14) setResult(record, 0);
        return;
    }
    const GAMEDATE_T& now = date->mDate;
    switch (command) {
        case 0:
            setFlag(record, date->isClockStill());
            return;
        case 1:
            setFlag(record, date->isDaytime());
            return;
        case 2:
            setFlag(record, !date->isDaytime());
            return;
        case 4:
            setResult(record, now.mYear);
            return;
        case 5:
            setSigned(record, now.mMonth);
            return;
        case 6:
            setSigned(record, now.mDay);
            return;
        case 8:
            setSigned(record, date->getDayIndex());
            return;
        case 9:
            setFloat(record, date->getGameHours());
            return;
        case 10:
            setResult(record, date->getWeather());
            return;
        case 13:
            date->mFlags |= cSpecDate::FLAG_KEEP_WEATHER_ONCE;
            return;
        case 14:
            // The flag is widened to 32 bits before it is inverted, so the mask keeps the other
            // bits of mFlags.
            date->mFlags &= ~static_cast<uint32_t>(cSpecDate::FLAG_KEEP_WEATHER_ONCE);
            return;
        case 16:
            setFloat(record, date->getWindStrength());
            return;
        case 17:
            setFloat(record, date->mTemperature);
            return;
        case 18:
            setResult(record, date->getTemperatureCategory());
            return;
        case 21:
            setFloat(record, now.mTime);
            return;
        case 22:
            setFloat(record, date->getSkipTargetHour());
            return;
        case 30:
            setFlag(record, date->isSkipping());
            return;
        case 32:
            setFloat(record, date->getSunriseHour(0));
            return;
        case 33:
            setFloat(record, date->getSunsetHour(0));
            return;
        case 34:
            setFloat(record, date->getSunriseHour(1));
            return;
        case 35:
            setFloat(record, date->getSunsetHour(1));
            return;
        case 36:
            setResult(record, date->mTimeRangeKind);
            return;
        case 37:
            setFloat(record, date->mSunAngle);
            return;
        // Command 40 is the one number left of those the dispatcher sends here. A command added to
        // the dispatcher's list but not to this switch would be answered with the remaining limit
        // time.
        default:  // 40
            setFloat(record, date->getRemainingLimitTime());
            return;
    }
}

// Commands with one float operand: 3, 15, 19, 23-27, 38, 39, 41.
void withHours(uint64_t* record, cSpecDate* date, uint32_t command, float value) {
    // Only commands 3, 24 and 39 give an answer. The others are setters, which do nothing without
    // a calendar and leave the record as it was.
    if (!date) {
        if (command == 3 || command == 24 || command == 39) setFlag(record, 0);
        return;
    }
    switch (command) {
        case 3:
            setFlag(record, date->isSunUpAfter(value));
            return;
        case 15:
            date->setWindStrength(value);
            return;
        case 19:
        case 38:
            date->mDayLength = value;
            return;
        case 23:
            date->setHour(value);
            return;
        case 24:
            setFlag(record, date->advanceToHour(value));
            return;
        case 25:
            date->goToSunAngle(value);
            return;
        case 26:
            date->addHours(value);
            return;
        case 27:
            date->goToTomorrowSunrise(value);
            return;
        case 39:
            setFlag(record, date->isLimitAtLeast(value));
            return;
        default:  // 41: the limit counts from now
            // The limit is stored as a point on the game-hour scale, not as a duration: at 30.0
            // game hours an operand of 2.5 stores 32.5. Any negative operand is stored as exactly
            // -1, whatever its size.
            date->mLimitTime = value < 0.0f ? -1.0f : static_cast<float>(date->getGameHours() + value);
            return;
    }
}

}  // namespace

// Decodes the operands by command, then passes the work to query, withHours or the calendar
// itself. A read that faults returns before anything is changed, and a missing calendar is noticed
// only after the reads, so the script goes on at the right place.
void scriptCmd_calendar(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    cSpecDate* date = calendar();
    switch (command) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 30:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 40:
            // These commands are a single word, and no operand reader moves ip for them, so it is
            // moved here.
            ip += 4;
            query(record, date, command);
            return;
        case 3:
        case 15:
        case 19:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 38:
        case 39:
        case 41: {
            const double value = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            withHours(record, date, command, static_cast<float>(value));
            return;
        }
        case 7: {
            // The four range words lie behind the instruction word, hence the start at word 1 and
            // the step of 4 + 16 = 20 bytes. If they cannot be read, ip and the flag stay
            // untouched.
            uint32_t words[4];
            if (!inlineWords(script, ip, words, 4, 1)) return;
            ip += 20;
            // The remainder drops the years from the day index, so the same range matches again in
            // each year.
            setFlag(record, date && inSeasonRange(date->getDayIndex() % GAMEDATE_T::kDaysPerYear, words));
            return;
        }
        case 11:
        case 12:
        case 20:
        case 42:
        case 43: {
            const uint64_t value = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // This command asks the paddy, not the calendar, so it is answered before the test for
            // a missing date. With index 2 and a need of 50 the product is 0.4 * 50 = 20, which is
            // then turned into an integer. Without a paddy the answer is 0.
            if (command == 42) {
                const sSpec* spec = sSpec::get();
                const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
                // An index outside the table gives 0.
                const float need = paddy && value < 4 ? kNutrientShares[value] * paddy->mNeedNutorient : 0.0f;
                setSigned(record, scriptCmd_floatToInteger(need));
                return;
            }
            if (!date) return;
            // Commands 11, 12 and 43 keep just the low byte of the operand, so 256 acts as 0.
            // Command 20 tests the whole register, so there 256 counts as on.
            if (command == 11) date->setWeather(static_cast<uint8_t>(value));
            if (command == 12) date->mForceWeather = static_cast<uint8_t>(value);
            if (command == 20) {
                if (value != 0) date->mFlags |= cSpecDate::FLAG_STOP;
                else date->mFlags &= ~static_cast<uint32_t>(cSpecDate::FLAG_STOP);
            }
            if (command == 43) date->pray(static_cast<uint8_t>(value));
            return;
        }
        case 28:
        case 29: {
            int64_t days = 0;
            double hour = 0.0;
            script->getPointerOperand2(record, ip, days, hour);
            if (script->hasFault()) return;
            const double duration = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            uint8_t kind = kSkipCurve;
            // Command 28 has no operand for this parameter and passes the NaN on to skipTimeTo;
            // command 29 overwrites it below.
            float param = std::numeric_limits<float>::quiet_NaN();
            if (command == 29) {
                kind = static_cast<uint8_t>(script->getRegister(record, ip));
                if (script->hasFault()) return;
                param = static_cast<float>(script->getFloatOperand(record, ip));
                if (script->hasFault()) return;
            }
            // Tested after the last operand of either form, because command 29 is longer than 28
            // and both must be read to their end.
            if (!date) return;
            date->skipTimeTo(static_cast<float>(hour), static_cast<float>(duration), static_cast<uint8_t>(days), kind,
                             param);
            date->mFlags |= cSpecDate::FLAG_JUMP;
            return;
        }
        case 31: {
            int64_t season = 0, day = 0;
            script->getRegisterRef(record, ip, season, day);
            if (script->hasFault()) return;
            const double hour = script->getFloatOperand(record, ip);
            if (script->hasFault() || !date) return;
            // Season and day are cut to signed bytes, so an operand of 200 arrives as -56.
            date->goToDate(static_cast<int8_t>(season), static_cast<int8_t>(day), static_cast<float>(hour));
            return;
        }
        default:
            // Each number up to kLastCommand has a case above, so this is reached only once the
            // bound is raised without a new case.
            script->undefinedCommand(ip);
            return;
    }
}
