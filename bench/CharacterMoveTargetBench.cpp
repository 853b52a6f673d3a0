/*
 * Times one frame of steering and curve following for 200 characters, once through the character
 * classes and once over plain structs. Both sides take their points from targetPoint and
 * curvePoint, so they work on the same paths. In a frame the target follower runs first and turns
 * the character, then the curve follower sets its position. State carries over from frame to
 * frame, and a sum of angles and positions is read after the loop so that the work has a visible
 * result.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/cChrVelocity.h"
#include "character/tCharacter.h"
#include "math/ScalarMath.h"

namespace {

constexpr int kCharacters = 200;
constexpr int kTargetPoints = 5;
// The curve creeps along, so that no run of the benchmark reaches its end.
constexpr float kCurvePace = 1e-7f;
// Compared with lengths and with squared lengths alike, so as a squared limit it stands for a
// distance of about 0.003.
constexpr float kEpsilon = 1e-5f;
constexpr float kRadToDeg = 57.29578f;

// Five far points of a walk and five of a curve about character i.
Vx::Vec3 targetPoint(int i, int k) {
    // Odd k lies at z = +4000 and even k at -4000, shifted by i: character 0 gets (5000, 0,
    // -4000), then (5300, 0, 4000). The curve keeps x below about 360, so the points stay far off
    // and the steering does not run out of work.
    return {5000.0f + 300.0f * static_cast<float>(k), 0.0f, 4000.0f * static_cast<float>((k & 1) ? 1 : -1) + i};
}
Vx::Vec3 curvePoint(int i, int k) {
    // For character 0 the five points have x = 0, 40, 80, 120, 160 and z = 0, 25, 50, 0, 25.
    return {static_cast<float>(i) + 40.0f * static_cast<float>(k), 0.0f, 25.0f * static_cast<float>(k % 3)};
}

// 200 characters, each with a five-point move target it steers toward and a move curve of five
// control records that places it; one frame runs both followers of every character.
class MovingCharacters {
public:
    MovingCharacters() {
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<tCharacter>();
            c->mId = static_cast<uint32_t>(i + 1);
            c->setFrameDelta(1.0f);
            cChrMoveTarget& target = *c->mMoveTarget;
            for (int k = 0; k < kTargetPoints; ++k) target.addPoint(targetPoint(i, k));
            target.mSpeed = 3.0f;
            // The move target already exists once the character is constructed, but the curve has
            // to be created here before points can be added.
            c->mMoveCurve = std::make_unique<cChrMoveCurve>();
            for (int k = 0; k < kTargetPoints; ++k) c->mMoveCurve->addPoint({curvePoint(i, k), 1.0f, false});
            c->mMoveCurve->mRate.setValue(kCurvePace);
            mCharacters.push_back(std::move(c));
        }
    }
    void frame() {
        for (const auto& c : mCharacters) {
            c->mMoveTarget->update(*c);
            c->mMoveCurve->update(*c);
        }
    }
    float checksum() const {
        float sum = 0.0f;
        for (const auto& c : mCharacters) sum += c->mAngle.y + c->getPosition().x;
        return sum;
    }

private:
    std::vector<std::unique_ptr<tCharacter>> mCharacters;
};

void BM_CharacterMoveTarget(benchmark::State& state) {
    MovingCharacters world;
    for (auto _ : state) {
        world.frame();
        // Forces pending writes out to memory, so the compiler cannot merge or drop the work of
        // successive frames.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(world.checksum());
    state.SetLabel("time per frame of 200 characters");
}
BENCHMARK(BM_CharacterMoveTarget);

// The same point stepping, yaw blend toward the point and curve evaluation over plain arrays.
struct PLAIN_WALKER_T {
    Vx::Vec3 mPosition;
    float mYaw = -90.0f;
    float mSpeed = 0.0f;
    Vx::Vec3 mPoints[kTargetPoints];
    uint8_t mIndex = 0;
    Vx::Vec2 mPrevious;
    // One entry more than there are points: the first point is stored twice, because a Catmull-Rom
    // segment runs between its two middle points and needs a neighbour before the first.
    Vx::Vec3 mCurve[kTargetPoints + 1];
    float mCurveSpeed[kTargetPoints + 1];
    float mProgress = 0.0f;
};

void stepPlain(PLAIN_WALKER_T& w) {
    if (w.mIndex < kTargetPoints) {
        const Vx::Vec3 d = w.mPoints[w.mIndex] - w.mPosition;
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        // Direction on the ground plane, with world z held in the Vec2's y. A very short vector is
        // left undivided to avoid dividing by almost zero.
        const Vx::Vec2 n = length >= kEpsilon ? Vx::Vec2(d.x / length, d.z / length) : Vx::Vec2(d.x, d.z);
        // A zero previous direction marks a new point, so the current direction becomes the
        // reference.
        if (w.mPrevious.x * w.mPrevious.x + w.mPrevious.y * w.mPrevious.y < kEpsilon) w.mPrevious = n;
        // The point counts as reached when it is very close, or when the direction to it has
        // turned by 90 degrees or more since the reference was taken, which means the walker has
        // gone past it.
        if (Vx::Vec3::lengthSq(d) < kEpsilon || w.mPrevious.x * n.x + w.mPrevious.y * n.y <= 0.0f) {
            w.mPrevious = Vx::Vec2();
            ++w.mIndex;
        } else {
            w.mSpeed = 3.0f;
            const float t = Vx::wrapAngleDeg(w.mYaw);
            float u = std::atan2(-n.y, n.x) * kRadToDeg - 90.0f;
            // Picks the shorter way round. With t = 170 and u = -170 the gap is 340, so u becomes
            // 190 and the blend below gives 170 + 20 * 0.2 = 174.
            if (std::fabs(t - u) >= 180.0f) u += u > t ? -360.0f : 360.0f;
            w.mYaw = t + (u - t) * std::min(0.2f, 1.0f);
        }
    }
    constexpr int n = kTargetPoints + 1;
    // With n = 6 the segment stays within 0 to 3. Segment 3 asks for entry 6, which the index
    // helper clamps to 5, so the last point serves as its own neighbour.
    const int segment = std::clamp(static_cast<int>(w.mProgress), 0, n - 3);
    const auto at = [&w](int i) { return std::min(i, n - 1); };
    w.mPosition = Vx::catmullRom(w.mCurve[at(segment)], w.mCurve[at(segment + 1)], w.mCurve[at(segment + 2)],
                                 w.mCurve[at(segment + 3)], w.mProgress - static_cast<float>(segment));
    const float f = w.mProgress - static_cast<float>(segment);
    // Blends the speeds of the same two entries the position lies between. Progress moves on only
    // after both were read, so a step shows the place reached by the step before.
    const float speed = w.mCurveSpeed[at(segment + 1)] + (w.mCurveSpeed[at(segment + 2)] - w.mCurveSpeed[at(segment + 1)]) * f;
    w.mProgress += speed * kCurvePace;
}

void BM_CharacterMoveTarget_Baseline(benchmark::State& state) {
    std::vector<PLAIN_WALKER_T> walkers(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        PLAIN_WALKER_T& w = walkers[i];
        for (int k = 0; k < kTargetPoints; ++k) w.mPoints[k] = targetPoint(i, k);
        w.mCurve[0] = curvePoint(i, 0);
        w.mCurveSpeed[0] = 1.0f;
        for (int k = 0; k < kTargetPoints; ++k) {
            w.mCurve[k + 1] = curvePoint(i, k);
            w.mCurveSpeed[k + 1] = 1.0f;
        }
    }
    for (auto _ : state) {
        for (PLAIN_WALKER_T& w : walkers) stepPlain(w);
        benchmark::ClobberMemory();
    }
    float sum = 0.0f;
    for (const PLAIN_WALKER_T& w : walkers) sum += w.mYaw + w.mPosition.x;
    benchmark::DoNotOptimize(sum);
    state.SetLabel("time per frame of 200 walkers");
}
BENCHMARK(BM_CharacterMoveTarget_Baseline);

}  // namespace
