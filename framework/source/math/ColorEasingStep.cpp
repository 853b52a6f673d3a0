#include "math/ColorEasingStep.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vx {

namespace {

#if defined(__SSE2__)
// The four bytes of a colour as fractions of 255, lanes in memory order (B, G, R, A). The
// division is rounded as the scalar one is, so each lane equals Color::toColorF's channel.
inline __m128 fractionsOf(Color c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(c.value));
    const __m128i words = _mm_unpacklo_epi8(bytes, zero);
    const __m128i ints = _mm_unpacklo_epi16(words, zero);
    return _mm_div_ps(_mm_cvtepi32_ps(ints), _mm_set1_ps(255.0f));
}
#endif

}  // namespace

Color lerpColorChannels(Color start, Color end, float f) {
#if defined(__SSE2__)
    const __m128 s = fractionsOf(start);
    const __m128 e = fractionsOf(end);
    __m128 v = _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(e, s), _mm_set1_ps(f)));
    // As Color::fromColorF: maxps and minps pick 0 for NaN and negatives, and the lanes are
    // already in the packed value's byte order.
    v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
    return Color(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))));
#else
    const ColorF s = start.toColorF();
    return Color::fromColorF(s + (end.toColorF() - s) * f);
#endif
}

void stepColorEasing(cEasing<Color>& easing, float dt) {
    if (easing.mMode == iEasing::NoActive) return;
    const float time = easing.mTime;
    const float duration = easing.mDuration;
    const float next = time + dt;
    // The conditions of evalEasing4's direct form, and no end of pass on this step.
    if (easing.mKind > iEasing::Sub || !(duration >= 1e-5f) || !(time < duration) || next > duration) {
        easing.update(dt);
        return;
    }
    float f = time / duration;
    if (easing.mKind == iEasing::Add) f = std::pow(f, easing.mParam);
    if (easing.mKind == iEasing::Sub) f = 1.0f - std::pow(1.0f - f, easing.mParam);
    easing.mCurrent = lerpColorChannels(easing.mStart, easing.mEnd, f);
    easing.mTime = next;
}

}  // namespace Vx
