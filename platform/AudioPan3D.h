#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The speed of sound the 3D calculation uses, in world units per second.
constexpr float kSpeedOfSound = 343.5f;

struct PanVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Who hears: orientation vectors need not be unit length. Right is top x front
// (left-handed, as the view matrices).
struct PanListener {
    PanVec3 position;
    PanVec3 front{0.0f, 0.0f, 1.0f};
    PanVec3 top{0.0f, 1.0f, 0.0f};
    PanVec3 velocity;  // units per update
};

struct PanEmitter {
    PanVec3 position;
    PanVec3 velocity;  // units per update
    float innerRadius = 0.0f;
    int channelCount = 1;
    float dopplerScaler = 1.0f;
};

struct PanResult {
    float dopplerFactor = 1.0f;
    float distance = 0.0f;  // emitter to listener
};

// The output matrix (busChannels rows x emitter channels, [row * channels + channel]), the
// Doppler factor and the distance of one emitter for one listener on a bus of 2, 4, 6 or
// 8 channels in the mixer's channel order.
//
// The emitter's azimuth is panned with equal power between the two neighbouring speakers
// (front +-30 degrees, centre 0, the side pairs of 6 and 8 channels +-90, the back pairs
// of 4 and 8 channels +-150; stereo mirrors a sound behind to the front and holds it at
// the outer speaker beyond +-30). Every source channel sits at the emitter's azimuth.
// Inside the inner radius the gains blend linearly toward an even, equal-power spread
// over all speakers, reached at distance 0. The LFE row is 1 with redirectToLfe, else 0.
// Doppler = (c - s*vL) / (c - s*vE), the velocities taken along the emitter-to-listener
// line and each s*v limited to +-(c - 1). There is no distance attenuation.
//
// False (nothing written) when the bus or channel counts are not supported or the matrix
// cannot hold them.
bool calculatePan3D(const PanListener& listener, const PanEmitter& emitter, int busChannels,
                    bool redirectToLfe, float* matrix, size_t matrixCapacity, PanResult& result);

}  // namespace platform
