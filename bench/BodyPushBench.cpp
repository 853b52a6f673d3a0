/*
 * Times one character-against-character contact pass over 200 standing bodies, of which 20 pairs
 * overlap. PushField builds real characters and sends the pairs through tCharacter::pushBody;
 * PlainField does the matching arithmetic over an array of plain records. Both take their layout
 * from placeOf() and use the same radii, so they meet the same touching pairs. Items are counted
 * as 200 * 200 ordered pairs on both sides, so the two rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/cChrAbility.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "collision/cCollisionSphere.h"

namespace {

constexpr int kCharacters = 200;
constexpr int kTouchingPairs = 20;
constexpr float kField = 5000.0f;
constexpr float kBodyRadius = 40.0f;
constexpr float kVolumeRadius = 20.0f;
const Vx::Vec3 kVolumeOffsets[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 40.0f, 0.0f}};

struct BenchCharacter : tCharacter {};

// Where character i stands: a grid over the square, the second of each of the first pairs
// 30 beside the first (their spheres of 20 overlap by 10).
Vx::Vec3 placeOf(int i) {
    // The recursion goes one level deep, as i - 1 is even. Character 5 stands 30 beside character
    // 4, while grid places lie 5000 / 15 = 333 apart, far beyond the 80 at which two body radii
    // meet.
    if (i < 2 * kTouchingPairs && (i & 1)) return placeOf(i - 1) + Vx::Vec3(30.0f, 0.0f, 0.0f);
    constexpr int kColumns = 15;
    const float step = kField / kColumns;
    return {static_cast<float>(i % kColumns) * step, 0.0f, static_cast<float>(i / kColumns) * step};
}

// 200 characters without models: a push moves their positions but not their matrices, so the
// same pairs touch in every pass.
class PushField {
public:
    PushField() {
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<BenchCharacter>();
            c->setPosition(placeOf(i));
            c->mModelRadius = kBodyRadius;
            c->setFrameDelta(1.0f);
            for (const Vx::Vec3& offset : kVolumeOffsets) {
                CHR_FIELD_VOLUME_T volume;
                volume.mpVolume = c->createCollisionSphere("", offset, kVolumeRadius);
                c->mFieldVolumes.push_back(std::move(volume));
            }
            mList.push_back(c.get());
            mOwned.push_back(std::move(c));
        }
    }

    // The character-against-character half of the contact pass.
    void pass() {
        for (tCharacter* a : mList) {
            if (!tChrPostProcess::takesPartInContacts(*a, true)) continue;
            // The inner walk hands a to itself as well, and meets a touching pair twice, once from
            // either side.
            for (tCharacter* b : mList) a->pushBody(*b);
        }
    }

private:
    std::vector<std::unique_ptr<tCharacter>> mOwned;
    std::vector<tCharacter*> mList;
};

// The same walk over packed records: the skip words, the radius reject, the deepest overlap
// of the body spheres and the push.
struct PLAIN_BODY_T {
    uint32_t mSkipA = 0;
    uint32_t mSkipB = 0;
    Vx::Vec3 mPos;
    // The tests read this place and the pushes write mPos, so a push does not change which pairs
    // touch.
    Vx::Vec3 mMatrixPos;
    float mRadius = kBodyRadius;
    Vx::cCollisionSphere mSpheres[2];
};

class PlainField {
public:
    PlainField() : mBodies(kCharacters) {
        for (int i = 0; i < kCharacters; ++i) {
            PLAIN_BODY_T& body = mBodies[static_cast<size_t>(i)];
            body.mPos = body.mMatrixPos = placeOf(i);
            for (int v = 0; v < 2; ++v) {
                body.mSpheres[v].mAttachment = Vx::cAttachment(body.mPos + kVolumeOffsets[v]);
                body.mSpheres[v].mRadius = kVolumeRadius;
                body.mSpheres[v].mbEnabled = body.mSpheres[v].mbActive = true;
            }
        }
    }

    void pass() {
        for (PLAIN_BODY_T& a : mBodies) {
            if (a.mSkipA) continue;
            for (PLAIN_BODY_T& b : mBodies) {
                if (&a == &b || b.mSkipB) continue;
                // Cheap reject before the four sphere tests: 40 + 40 = 80 lets through the pairs
                // at 30 and drops the grid neighbours.
                if (Vx::Vec3::length(a.mMatrixPos - b.mMatrixPos) > a.mRadius + b.mRadius) continue;
                Vx::iCollision::HIT_T deepest;
                bool touched = false;
                for (const Vx::cCollisionSphere& mine : a.mSpheres) {
                    for (const Vx::cCollisionSphere& theirs : b.mSpheres) {
                        Vx::iCollision::HIT_T hit;
                        if (!mine.test(theirs, &hit)) continue;
                        // For a pair at 30 the spheres of equal height overlap by 10; the crossed
                        // ones are sqrt(30 * 30 + 40 * 40) = 50 apart, beyond their summed 40, and
                        // miss.
                        if (!touched || hit.mDepth > deepest.mDepth) deepest = hit;
                        touched = true;
                    }
                }
                if (!touched || deepest.mDepth < 1e-5f) continue;
                Vx::Vec3 d = a.mMatrixPos - b.mMatrixPos;
                d.y = 0.0f;
                const float length = Vx::Vec3::length(d);
                // Pushes stay level. Bodies on the same spot have no direction to part in, so -z
                // is taken, which also avoids dividing by zero.
                d = length < 1e-5f ? Vx::Vec3(0.0f, 0.0f, -1.0f) : d * (1.0f / length);
                // Each side takes half: a depth of 10 moves both by 5, and by 5 more when the
                // outer loop reaches the other body.
                a.mPos += d * (0.5f * deepest.mDepth);
                b.mPos -= d * (0.5f * deepest.mDepth);
            }
        }
    }

private:
    std::vector<PLAIN_BODY_T> mBodies;
};

void BM_BodyPush(benchmark::State& state) {
    PushField field;
    for (auto _ : state) field.pass();
    state.SetItemsProcessed(state.iterations() * kCharacters * kCharacters);
}
BENCHMARK(BM_BodyPush)->Unit(benchmark::kMicrosecond);

void BM_BodyPush_Baseline(benchmark::State& state) {
    PlainField field;
    for (auto _ : state) field.pass();
    state.SetItemsProcessed(state.iterations() * kCharacters * kCharacters);
}
BENCHMARK(BM_BodyPush_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
