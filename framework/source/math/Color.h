#pragma once
#include <bit>
#include <cstdint>
#include <type_traits>

namespace Vx {

struct ColorF;

// A colour as one 32-bit 0xAARRGGBB value; in memory the bytes are B, G, R, A, which is
// what vertex data and stored files carry.
struct Color {
    uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(uint32_t argb) : value(argb) {}
    constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : value((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b}) {}

    constexpr uint8_t a() const { return static_cast<uint8_t>(value >> 24); }
    constexpr uint8_t r() const { return static_cast<uint8_t>(value >> 16); }
    constexpr uint8_t g() const { return static_cast<uint8_t>(value >> 8); }
    constexpr uint8_t b() const { return static_cast<uint8_t>(value); }

    constexpr void setA(uint8_t v) { value = (value & 0x00FFFFFFu) | (uint32_t{v} << 24); }
    constexpr void setR(uint8_t v) { value = (value & 0xFF00FFFFu) | (uint32_t{v} << 16); }
    constexpr void setG(uint8_t v) { value = (value & 0xFFFF00FFu) | (uint32_t{v} << 8); }
    constexpr void setB(uint8_t v) { value = (value & 0xFFFFFF00u) | uint32_t{v}; }

    // Channels as fractions of 255, and back with each channel clamped to 0..255 and
    // truncated (NaN gives 0).
    ColorF toColorF() const;
    static Color fromColorF(const ColorF& c);
    // Red, green and blue multiplied by k, each clamped to 0..255 and truncated (NaN gives
    // 0); alpha is kept.
    static Color scaleRgb(const Color& c, float k);

    constexpr bool operator==(const Color& o) const { return value == o.value; }
};

// Colour of shaders, lights and effects; 1.0 is full intensity.
struct ColorF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorF() = default;
    constexpr ColorF(float rIn, float gIn, float bIn, float aIn) : r(rIn), g(gIn), b(bIn), a(aIn) {}

    constexpr ColorF operator+(const ColorF& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr ColorF operator-(const ColorF& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr ColorF operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    constexpr ColorF operator/(float k) const { return {r / k, g / k, b / k, a / k}; }
    constexpr ColorF& operator+=(const ColorF& o) { return *this = *this + o; }
    constexpr ColorF& operator-=(const ColorF& o) { return *this = *this - o; }
    constexpr ColorF& operator*=(float k) { return *this = *this * k; }
    constexpr bool operator==(const ColorF& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
constexpr ColorF operator*(float k, const ColorF& c) {
    return c * k;
}

static_assert(std::endian::native == std::endian::little, "Color's byte order assumes a little-endian host");
static_assert(sizeof(Color) == 4 && sizeof(ColorF) == 16);
static_assert(std::is_trivially_copyable_v<Color> && std::is_standard_layout_v<Color>);
static_assert(std::is_trivially_copyable_v<ColorF> && std::is_standard_layout_v<ColorF>);

// Per byte: out = (int)((to - from) * t + from), truncated toward zero and kept as a byte.
// Works on any four-byte colour; out may alias from or to.
void lerpColor(const uint8_t* from, uint8_t* out, const uint8_t* to, float t);
void lerpColor(const Color& from, Color& out, const Color& to, float t);

}  // namespace Vx
