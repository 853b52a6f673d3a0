#include "math/Color.h"

#include <array>
#include <cstring>

#include "math/ScalarMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vx {

namespace {

// Clamped to 0..255 and truncated; NaN gives 0. Written as two selects so that the four
// channels of a colour need no branch.
[[maybe_unused]] uint32_t channelFromFloat(float v) {
    const float scaled = v * 255.0f;
    const float low = scaled > 0.0f ? scaled : 0.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(low < 255.0f ? low : 255.0f));
}

// byte / 255 for every byte: colour easings convert both ends on every update, and four
// divisions cost more than the rest of the conversion.
constexpr std::array<float, 256> kByteFractions = [] {
    std::array<float, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) table[i] = static_cast<float>(i) / 255.0f;
    return table;
}();

}  // namespace

ColorF Color::toColorF() const {
    return {kByteFractions[r()], kByteFractions[g()], kByteFractions[b()], kByteFractions[a()]};
}

Color Color::fromColorF(const ColorF& c) {
#if defined(__SSE2__)
    // channelFromFloat on the four lanes at once: maxps and minps pick as its selects do (NaN
    // and negatives give 0), and the lanes go B, G, R, A so the packed bytes are the value's.
    static_assert(sizeof(ColorF) == 16);
    __m128 v = _mm_loadu_ps(&c.r);
    v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
    v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
    return Color(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))));
#else
    return Color((channelFromFloat(c.a) << 24) | (channelFromFloat(c.r) << 16) |
                 (channelFromFloat(c.g) << 8) | channelFromFloat(c.b));
#endif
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
