#pragma once
#include <cstddef>
#include <cstdint>

namespace Vx {

// What the system tree's pages share: names from tables and the on/off texts.
namespace system_dm {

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
