/*
 * Works out how loud each speaker plays an emitter, and its Doppler factor and distance, from
 * positions and velocities alone; no state is kept between calls. calculatePan3D projects the
 * emitter onto the listener's right and front axes to get an azimuth, panGains spreads that over
 * the speakers of the chosen layout, and the inner radius then evens the gains out. The matrix is
 * written row by row per speaker, the arrangement SourceVoice::setOutputMatrix reads.
 */
#include "platform/AudioPan3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/AudioMixer.h"

namespace platform {

namespace {

PanVec3 sub(const PanVec3& a, const PanVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(const PanVec3& a, const PanVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The operand order sets the handedness: top (0,1,0) x front (0,0,1) gives (1,0,0) as right, and
// swapping them would exchange left and right.
PanVec3 cross(const PanVec3& a, const PanVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const PanVec3& v) {
    return std::sqrt(dot(v, v));
}

bool finite(const PanVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Speaker azimuths in degrees (clockwise from ahead) per bus row; NAN marks the LFE.
struct Layout {
    int rows;
    float azimuth[kMaxBusChannels];
};

const Layout* layoutFor(int busChannels) {
    static const Layout k2{2, {-30.0f, 30.0f}};
    static const Layout k4{4, {-30.0f, 30.0f, -150.0f, 150.0f}};
    static const Layout k6{6, {-30.0f, 30.0f, 0.0f, NAN, -90.0f, 90.0f}};
    static const Layout k8{8, {-30.0f, 30.0f, 0.0f, NAN, -150.0f, 150.0f, -90.0f, 90.0f}};
    switch (busChannels) {
        case 2:
            return &k2;
        case 4:
            return &k4;
        case 6:
            return &k6;
        case 8:
            return &k8;
        default:
            return nullptr;
    }
}

// fmod keeps the sign of its input, so negative angles are moved up a turn: -30 becomes 330.
float wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

// Equal-power gains for a sound at this azimuth.
void panGains(const Layout& layout, float azimuth, float* gains) {
    std::fill(gains, gains + layout.rows, 0.0f);
    if (layout.rows == 2) {
        // No speaker behind: mirror the back half to the front, hold beyond the pair.
        if (azimuth > 90.0f) azimuth = 180.0f - azimuth;
        if (azimuth < -90.0f) azimuth = -180.0f - azimuth;
        // t runs from 0 at the left speaker to 1 at the right. Straight ahead it is 0.5 and both
        // gains are about 0.707, whose squares add up to 1. The max is needed because cos of the
        // rounded pi/2 comes out slightly below zero.
        const float t = (std::clamp(azimuth, -30.0f, 30.0f) + 30.0f) / 60.0f;
        gains[0] = std::max(0.0f, std::cos(t * std::numbers::pi_v<float> * 0.5f));
        gains[1] = std::sin(t * std::numbers::pi_v<float> * 0.5f);
        return;
    }
    // The neighbours: the nearest speaker at or anticlockwise of the sound and the
    // nearest one clockwise of it.
    const float a = wrap360(azimuth);
    int below = -1, above = -1;
    float belowGap = 1000.0f, aboveGap = 1000.0f;
    for (int row = 0; row < layout.rows; ++row) {
        if (std::isnan(layout.azimuth[row])) continue;
        const float s = wrap360(layout.azimuth[row]);
        // Gaps are measured around the circle, so the pair behind the listener works too: with 4
        // channels and a sound at 180, the speaker at 150 is 30 below and the one at -150 (210) is
        // 30 above.
        const float down = wrap360(a - s);  // how far the sound is clockwise of the speaker
        const float up = wrap360(s - a);
        if (down < belowGap) belowGap = down, below = row;
        if (up > 0.0f && up < aboveGap) aboveGap = up, above = row;
    }
    // A sound exactly on a speaker plays from that one alone.
    if (belowGap == 0.0f || above < 0) {
        gains[below] = 1.0f;
        return;
    }
    const float t = belowGap / (belowGap + aboveGap);
    gains[below] = std::max(0.0f, std::cos(t * std::numbers::pi_v<float> * 0.5f));
    gains[above] = std::sin(t * std::numbers::pi_v<float> * 0.5f);
}

// s * v limited to +-(c - 1), so the factor stays positive and finite.
float scaledSpeed(float scaler, float speed) {
    float v = scaler * speed;
    // clamp would let a NaN through, so it is turned into no motion first; an infinite speed is
    // simply limited.
    if (std::isnan(v)) v = 0.0f;
    return std::clamp(v, -(kSpeedOfSound - 1.0f), kSpeedOfSound - 1.0f);
}

}  // namespace

bool calculatePan3D(const PanListener& listener, const PanEmitter& emitter, int busChannels,
                    bool redirectToLfe, float* matrix, size_t matrixCapacity, PanResult& result) {
    const Layout* layout = layoutFor(busChannels);
    const int channels = emitter.channelCount;
    // Everything is checked before the first write; 2 source channels on a 6-channel bus need a
    // capacity of 12.
    if (layout == nullptr || matrix == nullptr || channels < 1 || channels > kMaxSourceChannels ||
        static_cast<size_t>(channels) * busChannels > matrixCapacity)
        return false;

    const PanVec3 toEmitter = sub(emitter.position, listener.position);
    // An offset that is not finite counts as distance 0, which leaves the sound ahead and the
    // Doppler factor at 1.
    const float distance = finite(toEmitter) ? length(toEmitter) : 0.0f;

    // The azimuth on the listener's horizontal plane; ahead when it cannot be told.
    float azimuth = 0.0f;
    const PanVec3 right = cross(listener.top, listener.front);
    const float rightLength = length(right);
    const float frontLength = length(listener.front);
    // A zero-length front, or a top parallel to it, gives no usable axis; the azimuth then stays 0
    // instead of dividing by zero.
    if (distance > 0.0f && rightLength > 0.0f && frontLength > 0.0f && std::isfinite(rightLength) &&
        std::isfinite(frontLength)) {
        const float x = dot(toEmitter, right) / rightLength;
        const float z = dot(toEmitter, listener.front) / frontLength;
        // atan2 takes x first so that 0 is ahead and 90 is right: with the default listener, an
        // emitter at (1,0,1) lies at 45.
        if (x != 0.0f || z != 0.0f) azimuth = std::atan2(x, z) * (180.0f / std::numbers::pi_v<float>);
    }

    float gains[kMaxBusChannels];
    panGains(*layout, azimuth, gains);
    const float inner = emitter.innerRadius;
    if (inner > 0.0f && distance < inner) {
        int speakers = 0;
        for (int row = 0; row < layout->rows; ++row)
            if (!std::isnan(layout->azimuth[row])) ++speakers;
        const float even = 1.0f / std::sqrt(static_cast<float>(speakers));
        // w is 0 at the listener and 1 at the radius. On stereo, at distance 1 of radius 4 and
        // azimuth 30, w is 0.25 and the gains 0 and 1 become about 0.53 and 0.78.
        const float w = distance / inner;
        for (int row = 0; row < layout->rows; ++row)
            if (!std::isnan(layout->azimuth[row])) gains[row] = w * gains[row] + (1.0f - w) * even;
    }
    for (int row = 0; row < layout->rows; ++row) {
        const float g = std::isnan(layout->azimuth[row]) ? (redirectToLfe ? 1.0f : 0.0f) : gains[row];
        for (int ch = 0; ch < channels; ++ch) matrix[row * channels + ch] = g;
    }

    // Doppler along the line from the emitter to the listener.
    float doppler = 1.0f;
    if (distance > 0.0f) {
        const PanVec3 line{-toEmitter.x / distance, -toEmitter.y / distance, -toEmitter.z / distance};
        const float vl = finite(listener.velocity) ? dot(listener.velocity, line) : 0.0f;
        const float ve = finite(emitter.velocity) ? dot(emitter.velocity, line) : 0.0f;
        // Moving toward the listener makes ve positive and raises the factor: at 34.35 with scaler
        // 1 and a still listener it is 343.5 / 309.15, about 1.11.
        doppler = (kSpeedOfSound - scaledSpeed(emitter.dopplerScaler, vl)) /
                  (kSpeedOfSound - scaledSpeed(emitter.dopplerScaler, ve));
    }
    result.dopplerFactor = doppler;
    result.distance = distance;
    return true;
}

}  // namespace platform
