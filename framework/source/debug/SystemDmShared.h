#pragma once
#include <cstddef>
#include <cstdint>

namespace Vx {

// What the system tree's pages share: the way a stepped choice runs round.
namespace system_dm {

// value + step within 0..last: past the last it starts again at 0, below 0 at the last (a
// long step does not run round twice).
constexpr int32_t wrapStep(int32_t value, int32_t step, int32_t last) {
    const int32_t moved = value + step;
    if (moved < 0) return last;
    if (moved > last) return 0;
    return moved;
}

// The name at an index of a table; "Unknown" outside it.
template <size_t N>
constexpr const char* nameOf(const char* const (&names)[N], int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "Unknown";
}

constexpr const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}
constexpr const char* onOffLower(bool on) {
    return on ? "On" : "Off";
}

}  // namespace system_dm

}  // namespace Vx
