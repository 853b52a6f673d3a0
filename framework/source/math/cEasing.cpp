/*
 * Supplies the scalar curves behind the easing templates. easingWeight picks a curve by kind and
 * passes Back, Elastic and Bounce to helpers that switch on direction. Each weight belongs to the
 * start value and takes r, the remaining fraction, so it goes from about 1 to about 0 during a
 * pass. Four-channel colours go through evalEasing4 instead, which works from elapsed progress for
 * the simple kinds and uses cEasing<ColorF> for the rest.
 */
#include "math/cEasing.h"

#include <cmath>

#include "math/EasingPlay.h"

namespace Vx {

const char* const kEasingModeNames[4] = {"NoActive", "Normal", "Repeat", "Loop"};
const char* const kEasingKindNames[8] = {"Linear",      "Add",  "Sub",     "Parabolic",
                                         "QubicBezier", "Back", "Elastic", "Bounce"};
const char* const kEasingDirectionNames[3] = {"EaseIn", "EaseOut", "EaseIO"};

namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kElasticPeriod = 0.4f;

// The 0.1 shift is a quarter of the period, so the wave is -1 at x = 0. That makes the weight
// exact at one end of a pass; at the other it misses by 2^-10, which evaluateCurve hides by
// returning the end values directly.
float elasticWave(float x) {
    return std::sin((x - 0.1f) * kTwoPi / kElasticPeriod);
}

// The weight leaves 0..1 on purpose: EaseIn rises to about 1.1, moving the value behind its start,
// and EaseOut dips to about -0.1, carrying it past its end.
float backWeight(uint8_t direction, float r) {
    switch (direction) {
        case iEasing::EaseIn: {
            const float g = r - 1.0f;
            return g * g * (kBackOvershootPlusOne * g + kBackOvershoot) + 1.0f;
        }
        case iEasing::EaseOut:
            return r * r * (kBackOvershootPlusOne * r - kBackOvershoot);
        case iEasing::EaseIO: {
            const float d = 2.0f * r;
            if (d < 1.0f) return d * d * (kBackOvershootPlusOne * d - kBackOvershoot) * 0.5f;
            const float d2 = d - 2.0f;
            return (d2 * d2 * (kBackOvershootPlusOne * d2 + kBackOvershoot) + 2.0f) * 0.5f;
        }
        default:
            return r;
    }
}

float elasticWeight(uint8_t direction, float r) {
    switch (direction) {
        case iEasing::EaseIn:
            return std::pow(2.0f, -10.0f * r) * elasticWave(r) + 1.0f;
        case iEasing::EaseOut: {
            const float g = r - 1.0f;
            return -std::pow(2.0f, 10.0f * g) * elasticWave(g);
        }
        case iEasing::EaseIO: {
            const float e = 2.0f * r - 1.0f;
            if (2.0f * r < 1.0f) return -0.5f * std::pow(2.0f, 10.0f * e) * elasticWave(e);
            return 0.5f * std::pow(2.0f, -10.0f * e) * elasticWave(e) + 1.0f;
        }
        default:
            return r;
    }
}

float bounceWeight(uint8_t direction, float r) {
    switch (direction) {
        case iEasing::EaseIn:
            return easeOutBounce(r);
        case iEasing::EaseOut:
            return 1.0f - easeOutBounce(1.0f - r);
        case iEasing::EaseIO:
            if (r < 0.5f) return (1.0f - easeOutBounce(1.0f - 2.0f * r)) * 0.5f;
            return easeOutBounce(2.0f * r - 1.0f) * 0.5f + 0.5f;
        default:
            return r;
    }
}

}  // namespace

// Four parabolas that meet at height 1, with low points at 0, 0.75, 0.9375 and 0.984375 between
// the hits.
float easeOutBounce(float x) {
    constexpr float k = 7.5625f;
    if (x < 0.36363637f) return k * x * x;
    if (x < 0.72727275f) {
        const float y = x - 0.54545456f;
        return k * y * y + 0.75f;
    }
    if (x < 0.90909094f) {
        const float y = x - 0.8181818f;
        return k * y * y + 0.9375f;
    }
    const float y = x - 0.95454544f;
    return k * y * y + 0.984375f;
}

float easingWeight(uint8_t kind, uint8_t direction, float param, float r) {
    switch (kind) {
        case iEasing::Add:
            // With param 2 and r = 0.75, Add gives 0.9375 and Sub 0.5625, so a quarter into the
            // pass Add has covered 1/16 of the way and Sub 7/16.
            return 1.0f - std::pow(1.0f - r, param);
        case iEasing::Sub:
            return std::pow(r, param);
        case iEasing::Back:
            return backWeight(direction, r);
        case iEasing::Elastic:
            return elasticWeight(direction, r);
        case iEasing::Bounce:
            return bounceWeight(direction, r);
        default:
            return r;
    }
}

void iEasing::start(uint8_t mode, float duration, uint8_t kind, float param) {
    startEasing(*this, mode, duration, kind, param);
}

void iEasing::clampRamp() {
    const float half = mDuration * 0.5f;
    const float limit = half > 1.0f ? half : 1.0f;
    // The negated test also catches a NaN param. A duration of 10 allows ramps up to 5, so 8
    // becomes 5 and 3 stays. The parabolic curve divides by the ramp, so this has to run before it
    // is evaluated.
    if (!(mParam > 0.0f && mParam <= limit)) mParam = limit;
}

// These match the extern template declarations in the header; a type declared there needs its
// instantiation here to link.
template class cEasing<float>;
template class cEasing<Vec2>;
template class cEasing<Vec3>;
ColorF evalEasing4(const iEasing& easing, const ColorF& start, const ColorF& end) {
    if (easing.mDuration >= 1e-5f && easing.mTime < easing.mDuration && easing.mKind <= iEasing::Sub) {
        // Start plus the change times the curve's progress, so the linear pass lands on
        // whole steps of the change (a tenth of 255 is 25, a fifth 51).
        const float t = easing.mTime / easing.mDuration;
        float f = t;
        if (easing.mKind == iEasing::Add) f = std::pow(t, easing.mParam);
        if (easing.mKind == iEasing::Sub) f = 1.0f - std::pow(1.0f - t, easing.mParam);
        return start + (end - start) * f;
    }
    // The generic curve of the four-float instance, run on a copy of the clock and curve.
    cEasing<ColorF> e;
    e.mMode = easing.mMode;
    e.mKind = easing.mKind;
    e.mParam = easing.mParam;
    e.mDirection = easing.mDirection;
    e.mTime = easing.mTime;
    e.mDuration = easing.mDuration;
    // Kinds above Bounce leave out untouched, so this is what they return.
    ColorF out = start;
    // Calls evaluateCurve, not evaluate, which for ColorF would come straight back here and
    // recurse without end.
    e.evaluateCurve(out, start, end);
    return out;
}

template class cEasing<Color>;
template class cEasing<ColorF>;

}  // namespace Vx
