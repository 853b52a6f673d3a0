/*
 * Scales the wind vector by the mean of three slow sways plus the mean of three faster gusts.
 */
#include "model/cWind.h"

#include <cmath>

namespace Vx {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double wave(uint32_t phaseIndex, double rate, double x) {
    // Only the fraction of a turn matters; the result lies between 0 and 1.
    const double f = std::fmod(static_cast<double>(phaseIndex) / 7.0 + rate * x, 1.0);
    return std::sin(kTwoPi * f) * 0.5 + 0.5;
}

}  // namespace

Vec3 cWind::calc(double time, uint32_t seed) const {
    if (!mbEnable) return {0.0f, 0.0f, 0.0f};
    // A zero period freezes the phase instead of dividing by zero.
    const double x = mPeriod != 0.0f ? time / mPeriod : 0.0;
    static constexpr double kSway[3] = {1.0, 1.09, 1.23};
    static constexpr double kGust[3] = {4.34, 5.87, 6.79};
    // Summed before the division so that zero amplitudes give exactly one half.
    double sway = 0.0;
    double gust = 0.0;
    for (uint32_t i = 0; i < 3; ++i) {
        const double h = wave(i - seed + 2048u, kSway[i], x);
        // With amplitude 1, h = 1 adds 1.0 and h = 0 adds 0.0.
        sway += (h * h - 0.5) * mSwayAmplitude + 0.5;
        gust += wave(i - seed + 2048u, kGust[i], x) * mGustAmplitude;
    }
    const double k = sway / 3.0 + gust / 3.0;
    const float kf = static_cast<float>(k);
    return mVector * kf;
}

}  // namespace Vx
