/*
 * Splits a single reading of the realtime clock into local calendar fields, so the milliseconds
 * belong to the same instant as the seconds.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

LocalTime getLocalTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    LocalTime out{};
    // tm counts years from 1900 and months from 0: a tm_year of 126 becomes 2026, and a tm_mon of
    // 0 becomes 1.
    out.year = static_cast<uint16_t>(t.tm_year + 1900);
    out.month = static_cast<uint8_t>(t.tm_mon + 1);
    out.dayOfWeek = static_cast<uint8_t>(t.tm_wday);
    out.day = static_cast<uint8_t>(t.tm_mday);
    out.hour = static_cast<uint8_t>(t.tm_hour);
    out.minute = static_cast<uint8_t>(t.tm_min);
    out.second = static_cast<uint8_t>(t.tm_sec);
    out.milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return out;
}

}  // namespace platform
