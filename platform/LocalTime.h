#pragma once
#include <cstdint>

namespace platform {

// The local calendar time, to the millisecond.
struct LocalTime {
    uint16_t year;          // e.g. 2026
    uint8_t month;          // 1..12
    uint8_t dayOfWeek;      // 0 = Sunday
    uint8_t day;            // 1..31
    uint8_t hour;           // 0..23
    uint8_t minute;         // 0..59
    uint8_t second;         // 0..60
    uint16_t milliseconds;  // 0..999
};

LocalTime getLocalTime();

}  // namespace platform
