/*
 * Checks the 3D panning calculation against gains, Doppler factors and distances worked out by
 * hand. A table covers emitter positions and motion for a default listener on stereo, quad, 5.1
 * and 7.1 buses. Further tests move and turn the listener, pan a two-channel source, and pass
 * sizes that must be refused.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/AudioPan3D.h"

namespace {

using platform::PanEmitter;
using platform::PanListener;
using platform::PanResult;
using platform::PanVec3;

// The listener at the origin looking along +z with +y up, so +x is its right.
TEST(AudioPan3D, MatrixDopplerAndDistance) {
    // One row of the table. The matrix needs exactly as many entries as bus says, because the
    // check loop reads one per bus channel. Rows with an inner radius of 0 get pure point panning.
    // With a radius, the gains blend toward an even spread as the distance shrinks: at distance 10
    // of radius 20 each half counts 0.5, so the right speaker gets 0.5 + 0.4472 / 2 = 0.7236, the
    // others 0.2236 and the LFE nothing.
    struct Case {
        const char* name;
        int bus;
        PanVec3 emitterPosition;
        PanVec3 emitterVelocity;
        float innerRadius;
        float dopplerScaler;
        bool redirect;
        std::vector<float> matrix;  // bus rows, one source channel
        float doppler;
        float distance;
    };
    // Equal gains whose squares add up to 1, so the power stays the same when the sound is shared
    // between speakers.
    const float h = std::sqrt(0.5f);
    const float e2 = h;                       // 1/sqrt(2): even over two speakers
    const float e5 = 1.0f / std::sqrt(5.0f);  // over the five of 5.1
    // The Doppler rows use 343.5 as the speed of sound and a tenth of it, 34.35, as the emitter
    // speed. Approaching gives 343.5 / (343.5 - 34.35) = 1.1111 and receding 343.5 / 377.85 =
    // 0.9091. A tiny scaler leaves the factor at 1, while the largest float must still give a
    // finite, positive 343.5. Sideways motion has no part along the line to the listener, so the
    // factor stays 1.
    const Case cases[] = {
        {"stereo ahead", 2, {0, 0, 10}, {}, 0, 1, false, {h, h}, 1, 10},
        {"stereo right", 2, {10, 0, 0}, {}, 0, 1, false, {0, 1}, 1, 10},
        {"stereo left", 2, {-10, 0, 0}, {}, 0, 1, false, {1, 0}, 1, 10},
        {"stereo front right speaker", 2, {10 * 0.5f, 0, 10 * 0.8660254f}, {}, 0, 1, false, {0, 1}, 1, 10},
        {"stereo behind right mirrors", 2, {5, 0, -8.660254f}, {}, 0, 1, false, {0, 1}, 1, 10},
        {"stereo straight behind", 2, {0, 0, -10}, {}, 0, 1, false, {h, h}, 1, 10},
        {"stereo above ignores height", 2, {0, 10, 10}, {}, 0, 1, false, {h, h}, 1, 14.142136f},
        {"5.1 ahead", 6, {0, 0, 10}, {}, 0, 1, false, {0, 0, 1, 0, 0, 0}, 1, 10},
        {"5.1 right", 6, {10, 0, 0}, {}, 0, 1, false, {0, 0, 0, 0, 0, 1}, 1, 10},
        {"5.1 behind", 6, {0, 0, -10}, {}, 0, 1, false, {0, 0, 0, 0, h, h}, 1, 10},
        {"5.1 redirect to LFE", 6, {0, 0, 10}, {}, 0, 1, true, {0, 0, 1, 1, 0, 0}, 1, 10},
        {"quad back left", 4, {-5, 0, -8.660254f}, {}, 0, 1, false, {0, 0, 1, 0}, 1, 10},
        {"7.1 back right", 8, {5, 0, -8.660254f}, {}, 0, 1, false, {0, 0, 0, 0, 0, 1, 0, 0}, 1, 10},
        {"7.1 left side", 8, {-10, 0, 0}, {}, 0, 1, false, {0, 0, 0, 0, 0, 0, 1, 0}, 1, 10},
        {"distance 0 in the inner radius", 2, {0, 0, 0}, {}, 5, 1, false, {e2, e2}, 1, 0},
        {"5.1 distance 0 even spread", 6, {0, 0, 0}, {}, 5, 1, false, {e5, e5, e5, 0, e5, e5}, 1, 0},
        {"5.1 half the inner radius",
         6,
         {10, 0, 0},
         {},
         20,
         1,
         false,
         {e5 / 2, e5 / 2, e5 / 2, 0, e5 / 2, 0.5f + e5 / 2},
         1,
         10},
        {"approaching", 2, {0, 0, 100}, {0, 0, -34.35f}, 0, 1, false, {h, h}, 1.1111111f, 100},
        {"receding", 2, {0, 0, 100}, {0, 0, 34.35f}, 0, 1, false, {h, h}, 343.5f / 377.85f, 100},
        {"approaching, scaler 1e-38", 2, {0, 0, 100}, {0, 0, -34.35f}, 0, 1e-38f, false, {h, h}, 1, 100},
        {"approaching, scaler max", 2, {0, 0, 100}, {0, 0, -34.35f}, 0, FLT_MAX, false, {h, h}, 343.5f, 100},
        {"crossing sideways", 2, {0, 0, 100}, {10, 0, 0}, 0, 1, false, {h, h}, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanListener listener;
        PanEmitter emitter;
        emitter.position = c.emitterPosition;
        emitter.velocity = c.emitterVelocity;
        emitter.innerRadius = c.innerRadius;
        emitter.dopplerScaler = c.dopplerScaler;
        // Room for 16 gains: eight bus channels times two source channels.
        float matrix[16];
        PanResult result;
        ASSERT_TRUE(platform::calculatePan3D(listener, emitter, c.bus, c.redirect, matrix, 16, result));
        for (int row = 0; row < c.bus; ++row) EXPECT_NEAR(matrix[row], c.matrix[row], 1e-5) << "row " << row;
        EXPECT_NEAR(result.dopplerFactor, c.doppler, 1e-4);
        EXPECT_NEAR(result.distance, c.distance, 1e-4);
    }
}

// The listener's right follows from top x front: +y x +z gives +x, and with both axes negated the
// signs cancel and it is +x again. Turning front to +x moves right to -z, which puts a sound at +z
// on the left.
TEST(AudioPan3D, ListenerMotionAndOrientation) {
    // The listener moving toward a still emitter raises the pitch by (c + v) / c.
    PanListener listener;
    listener.velocity = {0, 0, 34.35f};
    PanEmitter emitter;
    emitter.position = {0, 0, 50};
    float m[16];
    PanResult r;
    ASSERT_TRUE(platform::calculatePan3D(listener, emitter, 2, false, m, 16, r));
    // A moving listener changes the numerator: 377.85 / 343.5 = 1.1, not the 1.1111 an emitter
    // approaching at the same speed gives.
    EXPECT_NEAR(r.dopplerFactor, 377.85f / 343.5f, 1e-4);

    // Turned to face +x (top stays +y): a sound at +z is now on the left.
    listener.front = {1, 0, 0};
    ASSERT_TRUE(platform::calculatePan3D(listener, emitter, 2, false, m, 16, r));
    EXPECT_NEAR(m[0], 1.0f, 1e-5);
    EXPECT_NEAR(m[1], 0.0f, 1e-5);

    // The listener the views use: front -z, top -y. Right is then +x again.
    listener.front = {0, 0, -1};
    listener.top = {0, -1, 0};
    emitter.position = {10, 0, 0};
    ASSERT_TRUE(platform::calculatePan3D(listener, emitter, 2, false, m, 16, r));
    EXPECT_NEAR(m[1], 1.0f, 1e-5);
}

TEST(AudioPan3D, EverySourceChannelSitsAtTheAzimuth) {
    PanListener listener;
    PanEmitter emitter;
    emitter.position = {10, 0, 0};
    emitter.channelCount = 2;
    float m[16];
    PanResult r;
    ASSERT_TRUE(platform::calculatePan3D(listener, emitter, 6, false, m, 16, r));
    // The matrix is stored by bus row, so the gain for a source channel is at row * channelCount +
    // channel. Both columns must match exactly, not just nearly.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(m[row * 2], m[row * 2 + 1]) << row;
    // Row 5 is the 5.1 speaker that takes a sound from straight right, so entry 10 holds the full
    // gain.
    EXPECT_NEAR(m[5 * 2], 1.0f, 1e-5);
}

// Refused are a matrix larger than the given capacity, a source without channels, and a bus of
// five channels, which has no speaker layout here. The last call, with 8 x 1 entries, shows that
// the largest bus still passes.
TEST(AudioPan3D, RefusesWhatTheMatrixCannotHold) {
    PanListener listener;
    PanEmitter emitter;
    float m[16];
    PanResult r;
    emitter.channelCount = 3;
    EXPECT_FALSE(platform::calculatePan3D(listener, emitter, 6, false, m, 16, r));  // 18 entries
    emitter.channelCount = 0;
    EXPECT_FALSE(platform::calculatePan3D(listener, emitter, 2, false, m, 16, r));
    emitter.channelCount = 1;
    EXPECT_FALSE(platform::calculatePan3D(listener, emitter, 5, false, m, 16, r));
    EXPECT_TRUE(platform::calculatePan3D(listener, emitter, 8, false, m, 16, r));
}

}  // namespace
