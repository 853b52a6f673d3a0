#include "math/Color.h"

#include <cstring>

#include "math/ScalarMath.h"

namespace Vx {

namespace {

uint32_t channelFromFloat(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

ColorF Color::toColorF() const {
    return {static_cast<float>(r()) / 255.0f, static_cast<float>(g()) / 255.0f,
            static_cast<float>(b()) / 255.0f, static_cast<float>(a()) / 255.0f};
}

Color Color::fromColorF(const ColorF& c) {
    return Color((channelFromFloat(c.a) << 24) | (channelFromFloat(c.r) << 16) |
                 (channelFromFloat(c.g) << 8) | channelFromFloat(c.b));
}

void lerpColor(const uint8_t* from, uint8_t* out, const uint8_t* to, float t) {
    uint8_t result[4];
    for (int i = 0; i < 4; ++i) {
        const int diff = static_cast<int>(to[i]) - static_cast<int>(from[i]);
        const float v = static_cast<float>(diff) * t + static_cast<float>(from[i]);
        // Outside 0..255 (t beyond 0..1) the low byte is kept, as a byte store does.
        result[i] = static_cast<uint8_t>(lane::truncateToInt(v));
    }
    std::memcpy(out, result, sizeof(result));
}

void lerpColor(const Color& from, Color& out, const Color& to, float t) {
    uint8_t a[4];
    uint8_t b[4];
    uint8_t r[4];
    std::memcpy(a, &from, 4);
    std::memcpy(b, &to, 4);
    lerpColor(a, r, b, t);
    std::memcpy(&out, r, 4);
}

Color Color::scaleRgb(const Color& c, float k) {
    auto channel = [k](uint8_t v) -> uint32_t {
        const float x = static_cast<float>(v) * k;
        if (!(x > 0.0f)) return 0;
        return x < 255.0f ? static_cast<uint32_t>(x) : 255u;
    };
    return Color((c.value & 0xFF000000u) | (channel(c.r()) << 16) | (channel(c.g()) << 8) | channel(c.b()));
}

}  // namespace Vx
