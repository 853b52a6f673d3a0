#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/ModelInstanceSupport.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "model/JointMath.h"
#include "model/cLookat.h"
#include "model/cModel.h"

namespace {

using namespace yoha::tools;
using Vx::cLookat;
using Vx::cModel;
using Vx::Matrix;
using Vx::Vec3;
namespace jm = Vx::joint_math;

constexpr float kDeg = 0.017453292f;
constexpr float kNan = NAN;

float angleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(Vec3::dot(Vec3::normalize(a), Vec3::normalize(b)), -1.0f, 1.0f));
}

// Turns a direction about the vertical by yaw and up by pitch, in the look-at's angle
// convention (yaw from atan2(z, x), pitch from the horizontal).
Vec3 turned(const Vec3& o, float yawDeg, float pitchDeg) {
    const float yaw = std::atan2(o.z, o.x) + yawDeg * kDeg;
    const float pitch = std::atan2(o.y, std::sqrt(o.x * o.x + o.z * o.z)) + pitchDeg * kDeg;
    return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

class LookatTest : public yoha::test::ModelInstanceFixture {
protected:
    // Root, a Neck turned a quarter about y (so the head's parent rotation is not the
    // identity), a Head above it and a fixed joint; one eye material. The player makes the
    // look-at's transform offset add nothing, as in a game model.
    void build(const std::string& lookJoint = "Head") {
        MDL_DESC_T d;
        d.joints.push_back(yoha::test::joint("Root"));
        MDL_JOINT_T neck = yoha::test::joint("Neck", 0);
        neck.translation = {0, 1, 0};
        const Vx::Quaternion q = Vx::Quaternion::fromAxisAngle({0, 1, 0}, 90.0f * kDeg);
        neck.rotation = {q.x, q.y, q.z, q.w};
        d.joints.push_back(neck);
        MDL_JOINT_T head = yoha::test::joint("Head", 1);
        head.translation = {0, 0.5f, 0};
        d.joints.push_back(head);
        d.joints.push_back(yoha::test::joint("Fixed", 0, 2));
        MDL_MATERIAL_T eyes;
        eyes.name = "Eye";
        d.materials.push_back(eyes);
        mModel = makeModel(d);
        mModel->createAnimation();
        mModel->createLookat(lookJoint);
        mLook = mModel->getLookat();
        mLook->mEyeMaterial = 0;
        mJoint = static_cast<uint32_t>(std::max(mModel->findJointIndex(lookJoint), 0));
        if (const float* local = mModel->getJoint(mJoint).local) std::copy(local, local + 12, mPose);
        mModel->update(mWorld, 1.0f);
        mEye = eye();
        mForward = forward();
    }

    // One frame: the animation's pose comes back first, as a playing animation would write it.
    void frame() {
        if (Zarnik::JOINT_INSTANCE_T& j = mModel->getJoint(mJoint); j.local)
            std::copy(mPose, mPose + 12, j.local);
        mModel->update(mWorld, 1.0f);
    }

    Vec3 eye() const { return jm::transformPoint(Vec3(), mModel->getJoint(mJoint).world); }
    Vec3 forward() const {
        return Vec3::normalize(jm::transformDirection({0, 0, 1}, mModel->getJoint(mJoint).world));
    }
    // A world point seen from the eye along a model-space direction.
    Vec3 targetAlong(const Vec3& direction, float distance = 5.0f) const {
        return jm::transformPoint(mEye + direction * distance, mWorld);
    }

    Matrix mWorld = Matrix::fromAxisAngle({1, 0, 0}, 0.3f) *
                    Matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 0, -2, 1}};
    std::shared_ptr<cModel> mModel;
    cLookat* mLook = nullptr;
    uint32_t mJoint = 0;
    float mPose[12] = {};
    Vec3 mEye;
    Vec3 mForward;
};

TEST_F(LookatTest, FadesInAndOutOverFifteenFramesWhenSmooth) {
    struct Case {
        uint8_t smooth;
        int frames;  // updates until the fade has arrived
    };
    for (const Case& c : {Case{1, 16}, Case{0, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.smooth));
        build();
        mLook->mbSmooth = c.smooth;
        mLook->mTarget = targetAlong(turned(mForward, 30, 0));
        std::vector<float> in;
        for (int i = 0; i < 20; ++i) {
            frame();
            in.push_back(mLook->mFade.mCurrent);
        }
        EXPECT_EQ(in[c.frames - 1], 1.0f);
        for (int i = 0; i + 1 < c.frames; ++i) EXPECT_LT(in[i], 1.0f) << i;
        EXPECT_GT(in[c.frames / 2], 0.0f);
        EXPECT_EQ(in[0], c.smooth ? 0.0f : 1.0f) << "a fade shows its start value on its first update";
        EXPECT_NEAR(angleBetween(forward(), mForward), 30.0f * kDeg, 1e-4f);

        mLook->mTarget = Vec3(kNan, kNan, kNan);
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) {
            frame();
            out.push_back(mLook->mFade.mCurrent);
        }
        EXPECT_EQ(out[c.frames - 1], 0.0f);
        for (int i = 0; i + 1 < c.frames; ++i) EXPECT_GT(out[i], 0.0f) << i;
        EXPECT_LT(out[c.frames / 2], 1.0f);
        EXPECT_NEAR(angleBetween(forward(), mForward), 0.0f, 1e-3f) << "the head is back";
    }
}

TEST_F(LookatTest, HeadTurnIsLimitedToTheConeScaledByTheBlend) {
    struct Case {
        const char* name;
        float yaw, pitch;  // of the target, degrees from the head's forward axis
        float blend;       // the player's blend rate
        float turn;        // degrees
    };
    const Case cases[] = {
        {"inside the cone", 40, -20, 0.0f, -1},      {"behind the head", 160, 0, 0.0f, 60},
        {"above and behind", 120, 50, 0.0f, 60},     {"a half blend halves the cone", 160, 0, 0.5f, 30},
        {"inside the halved cone", 20, 0, 0.5f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        mLook->mbSmooth = 0;
        Vx::cAnimation* player = mModel->getAnimation();
        player->mBlendCurve = 0;
        player->mBlendDuration = 10.0f;
        player->mBlendRemaining = 10.0f * c.blend;
        const Vec3 direction = turned(mForward, c.yaw, c.pitch);
        mLook->mTarget = targetAlong(direction);
        frame();
        const float expected = c.turn < 0 ? angleBetween(direction, mForward) : c.turn * kDeg;
        EXPECT_NEAR(angleBetween(forward(), mForward), expected, 1e-4f);
        // Toward the target: the new axis lies in the plane of the old axis and the target.
        EXPECT_NEAR(Vec3::dot(forward(), Vec3::normalize(Vec3::cross(mForward, direction))), 0.0f, 1e-4f);
        EXPECT_GT(Vec3::dot(forward(), direction), Vec3::dot(mForward, direction));
        EXPECT_NEAR((eye() - mEye).length(), 0.0f, 1e-5f) << "the head turns about its own origin";
    }
}

TEST_F(LookatTest, HeadFollowsATargetMovedAroundIt) {
    build();
    mLook->mbSmooth = 1;
    for (int step = 0; step < 72; ++step) {
        const Vec3 direction = turned(mForward, 35.0f * std::sin(step * 0.2f), 20.0f * std::cos(step * 0.2f));
        mLook->mTarget = targetAlong(direction);
        // A target held still for a moment: the smoothed target reaches it.
        for (int i = 0; i < 60; ++i) frame();
        ASSERT_NEAR(angleBetween(forward(), direction), 0.0f, 1e-3f) << step;
    }
}

TEST_F(LookatTest, TargetAtTheEyeOrAMissingJointNeverActs) {
    // The model at the origin, so the target comes back into model space exactly.
    mWorld = Matrix::identity;
    build();
    mLook->mbSmooth = 0;
    mLook->mTarget = jm::transformPoint(mEye, mWorld);
    const Zarnik::MATRIX44_T before = mModel->getJoint(mJoint).world;
    frame();
    EXPECT_EQ(mLook->mFade.mCurrent, 0.0f);
    EXPECT_EQ(std::memcmp(&before, &mModel->getJoint(mJoint).world, sizeof(before)), 0);

    // A missing joint: the offset's id is -1; every update says so and the look-at stays idle.
    build("Nape");
    EXPECT_EQ(mModel->getTransformOffsets()[0].mId, -1);
    mLook->mbSmooth = 0;
    mLook->mTarget = targetAlong(turned(mForward, 30, 0));
    mark();
    for (int i = 0; i < 3; ++i) frame();
    const std::string log = logSinceMark();
    size_t count = 0;
    for (size_t at = log.find("cModel::update: TransformOffset Invalid Id"); at != std::string::npos;
         at = log.find("cModel::update: TransformOffset Invalid Id", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(mLook->mFade.mCurrent, 0.0f);

    // A fixed joint: the fade runs, the joint stays where its file puts it.
    build("Fixed");
    mLook->mbSmooth = 0;
    mLook->mTarget = targetAlong(turned(mForward, 30, 0));
    const Zarnik::MATRIX44_T fixed = mModel->getJoint(mJoint).world;
    frame();
    EXPECT_EQ(mLook->mFade.mCurrent, 1.0f);
    EXPECT_EQ(std::memcmp(&fixed, &mModel->getJoint(mJoint).world, sizeof(fixed)), 0);
}

TEST_F(LookatTest, EyesFollowWithinTheirRange) {
    // Defaults: yaw range 120 degrees, scale 90; pitch range 75, scale 45; phases -1 to 1.
    struct Case {
        float yaw, pitch;
        float weight, eyeWeight;
        float u, v;
    };
    const Case cases[] = {
        {100, 0, 1, 1, 1, 0},    // past the scale: the range's end
        {130, 0, 1, 1, 0, 0},    // past the range: centred
        {-100, 0, 1, 1, -1, 0},  //
        {45, 30, 1, 1, 0.5f, 2.0f / 3.0f},
        {45, 80, 1, 1, 0.5f, 0},                    // pitch past its range
        {45, 30, 0.5f, 0.5f, 0.125f, 1.0f / 6.0f},  // moved by fade x eye weight x weight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.weight);
        build();
        mLook->mbSmooth = 0;
        mLook->mHeadWeight = 0.0f;  // only the eyes move
        mLook->mWeight = c.weight;
        mLook->mEyeWeight = c.eyeWeight;
        mLook->mTarget = targetAlong(turned(mForward, c.yaw, c.pitch));
        frame();
        EXPECT_NEAR(angleBetween(forward(), mForward), 0.0f, 1e-3f);
        EXPECT_NEAR(mModel->mMaterials[0].mScroll[0], c.u, 1e-4f);
        EXPECT_NEAR(mModel->mMaterials[0].mScroll[1], c.v, 1e-4f);
        // Released without smoothing: the phases go back to 0.
        mLook->mTarget = Vec3(kNan, kNan, kNan);
        frame();
        EXPECT_EQ(mModel->mMaterials[0].mScroll[0], 0.0f);
    }
}

}  // namespace
