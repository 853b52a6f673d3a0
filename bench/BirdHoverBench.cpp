/*
 * Times the per-frame update of 200 hovering birds, once through the characters' extension objects
 * and once as bare maths over an array of structs. Both flocks give a wing to the odd-numbered
 * entries and advance one shared wing angle by alternating large and small turns. A frame poses
 * the wings before the flap test, which compares the new wing axis with the one kept from the
 * frame before. Angle, age and flap state carry over from frame to frame.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "character/tCharacter.h"
#include "device/Model.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExSuzume.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"

namespace {

constexpr int kBirds = 200;
// Radians the wing turns each frame, alternating fast and slow so the flap arms and fires.
constexpr float kFastTurn = 0.5f;
constexpr float kSlowTurn = 0.1f;

// A root joint and one wing joint under it; the parent is an index into the joint list. Each call
// makes a separate model, so every winged bird has a joint of its own to pose.
std::shared_ptr<Vx::cModel> wingModel() {
    yoha::tools::MDL_DESC_T desc;
    yoha::tools::MDL_JOINT_T root;
    root.name = "Y";
    yoha::tools::MDL_JOINT_T wing;
    wing.name = "L_Wing_4";
    wing.parent = 0;
    desc.joints = {root, wing};
    const std::vector<uint8_t> image = yoha::tools::writeModel(desc);
    return std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()),
                                        nullptr);
}

void turnWing(Zarnik::JOINT_INSTANCE_T& joint, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // A rotation about z. Its second row is the axis the plain version tracks.
    joint.world = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// 200 birds, every other one a pheasant with a wing model, hovering: each frame the wings
// turn and every bird's extension runs its first update (flap test and hover wobble).
class BirdFlock {
public:
    BirdFlock() {
        for (int i = 0; i < kBirds; ++i) {
            auto bird = std::make_unique<tCharacter>();
            bird->mId = static_cast<uint32_t>(i + 1);
            bird->setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
            bird->setFlag(5, tCharacter::SUB_FLAG_FLY);
            if (i % 2) {
                bird->mModel = wingModel();
                bird->mChrEx = std::make_unique<cChrExKiji>(*bird);
                // A plain pointer into the bird's own model, valid while that model lives. The
                // name must be one wingModel creates, because frame() dereferences it unchecked.
                mWings.push_back(bird->mModel->findJoint("L_Wing_4"));
            } else {
                bird->mChrEx = std::make_unique<cChrExSuzume>(*bird);
            }
            mBirds.push_back(std::move(bird));
        }
    }
    void frame() {
        mAngle += (mFrame++ & 1) ? kSlowTurn : kFastTurn;
        // All wings turn before any extension runs, so each update sees this frame's pose.
        for (Zarnik::JOINT_INSTANCE_T* wing : mWings) turnWing(*wing, mAngle);
        for (const auto& bird : mBirds) {
            bird->mAge += 1.0f;
            bird->mChrEx->updateA();
        }
    }

private:
    std::vector<std::unique_ptr<tCharacter>> mBirds;
    std::vector<Zarnik::JOINT_INSTANCE_T*> mWings;
    float mAngle = 0.0f;
    uint32_t mFrame = 0;
};

// The same hover maths and wing-turn tests over plain arrays.
struct PLAIN_BIRD_T {
    uint32_t mId;
    uint32_t mStateFlags;
    uint32_t mSubFlags;
    float mAge = 0.0f;
    float mAmplitude = 0.0f;
    float mOffset[2] = {};
    bool mbWing = false;
    Vx::Matrix mWing;
    Vx::Matrix mModel;
    // NAN marks that no axis has been stored yet, so the first frame only records one.
    float mPrevAxis[4] = {NAN, NAN, NAN, NAN};
    uint8_t mState = 0;
    uint8_t mCount = 0;
};

class PlainFlock {
public:
    PlainFlock() {
        for (int i = 0; i < kBirds; ++i) {
            PLAIN_BIRD_T bird;
            bird.mId = static_cast<uint32_t>(i + 1);
            bird.mStateFlags = tCharacter::STATE_FLAG_DEFAULT;
            bird.mSubFlags = tCharacter::SUB_FLAG_FLY;
            bird.mbWing = (i % 2) != 0;
            mBirds.push_back(bird);
        }
    }
    void frame() {
        // The counter starts even, so the first turn is the fast one.
        mAngle += (mFrame++ & 1) ? kSlowTurn : kFastTurn;
        const float c = std::cos(mAngle), s = std::sin(mAngle);
        for (PLAIN_BIRD_T& bird : mBirds) {
            bird.mAge += 1.0f;
            if (bird.mbWing) {
                bird.mWing.r0 = Vx::Vec4(c, s, 0.0f, 0.0f);
                bird.mWing.r1 = Vx::Vec4(-s, c, 0.0f, 0.0f);
                const Vx::Matrix world = Vx::Matrix::multiply(bird.mWing, bird.mModel);
                const float axis[4] = {world.r1.x, world.r1.y, world.r1.z, world.r1.w};
                if (!std::isnan(bird.mPrevAxis[0])) {
                    const float dot = axis[0] * bird.mPrevAxis[0] + axis[1] * bird.mPrevAxis[1] +
                                      axis[2] * bird.mPrevAxis[2] + axis[3] * bird.mPrevAxis[3];
                    // Rounding can push the dot product of two unit axes just past 1, where acos
                    // would give NaN; the clamp prevents that.
                    const float rate = std::acos(std::clamp(dot, -1.0f, 1.0f));
                    // The limit is 20 degrees. If the model matrix is identity, the rate equals
                    // the turn: 0.1 re-arms the flap and 0.5 fires it, so the count rises every
                    // second frame.
                    if (bird.mState == 1 && rate < 0.34906584f) {
                        bird.mState = 0;
                    } else if (bird.mState == 0 && rate >= 0.34906584f) {
                        bird.mState = 1;
                        ++bird.mCount;
                    }
                }
                std::memcpy(bird.mPrevAxis, axis, sizeof(axis));
            }
            const bool hovering = (bird.mStateFlags & tCharacter::STATE_FLAG_DEFAULT) &&
                                  (bird.mSubFlags & tCharacter::SUB_FLAG_FLY);
            // Closes 1% of the gap to 25 each frame while hovering, giving 0.25 and then 0.4975,
            // and falls back by 10% of what is left otherwise.
            bird.mAmplitude += ((hovering ? 25.0f : 0.0f) - bird.mAmplitude) * (hovering ? 0.01f : 0.1f);
            // The id shifts the phase so that the birds do not wobble together, and the age adds
            // one degree a frame.
            const float e = static_cast<float>(bird.mId) * 1.3439035f + bird.mAge * 0.017453292f;
            bird.mOffset[0] = std::sin(2.0f * e) * bird.mAmplitude;
            bird.mOffset[1] = std::sin(3.0f * e) * bird.mAmplitude;
        }
        benchmark::DoNotOptimize(mBirds.data());
    }

private:
    std::vector<PLAIN_BIRD_T> mBirds;
    float mAngle = 0.0f;
    uint32_t mFrame = 0;
};

void BM_BirdHoverUpdate(benchmark::State& state) {
    BirdFlock flock;
    for (auto _ : state) flock.frame();
}
BENCHMARK(BM_BirdHoverUpdate);

void BM_BirdHoverUpdate_Baseline(benchmark::State& state) {
    PlainFlock flock;
    for (auto _ : state) flock.frame();
}
BENCHMARK(BM_BirdHoverUpdate_Baseline);

}  // namespace
