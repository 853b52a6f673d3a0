#include "math/cAttachment.h"

#include <gtest/gtest.h>

#include "MathExpect.h"

namespace {

using Vx::cAttachment;
using Vx::cAttachmentRot;
using Vx::Matrix;
using Vx::Vec3;
using Vx::Vec4;

// A model turned a quarter about y (x goes to -z, z to +x) and standing at (10, 20, 30).
const Matrix kModel{{0.0f, 0.0f, -1.0f, 0.0f},
                    {0.0f, 1.0f, 0.0f, 0.0f},
                    {1.0f, 0.0f, 0.0f, 0.0f},
                    {10.0f, 20.0f, 30.0f, 1.0f}};
// A joint at (1, 2, 0) in the model's frame, not turned.
const Matrix kJoint{
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f, 1.0f}};
// The joint in the world: J x M puts (1, 2, 0) through the model: (0, 0, -1) + (0, 2, 0) + (10, 20, 30).
const Vec3 kJointWorld{10.0f, 22.0f, 29.0f};

TEST(cAttachment, ConstructorsBindAndResolveTheirTargets) {
    struct Case {
        const char* name;
        cAttachmentRot attachment;
        bool hasOffset;
        bool hasTarget;
        bool onJoint;
        Vec3 position;
        Vec3 rotation;
    };
    const Vec3 zero;
    const Vec3 turn{10.0f, 20.0f, 30.0f};
    const Case cases[] = {
        {"default: the origin", cAttachmentRot(), false, false, false, zero, zero},
        // Squared length 1e-6 is below the threshold, yet the position is still the offset.
        {"position (0, 0, 0.001)", cAttachmentRot(cAttachment(Vec3(0, 0, 0.001f)), zero), false, false, false,
         Vec3(0, 0, 0.001f), zero},
        {"position (0.001, 0, 0)", cAttachmentRot(cAttachment(Vec3(0.001f, 0, 0)), zero), false, false, false,
         Vec3(0.001f, 0, 0), zero},
        {"position (0.01, 0, 0)", cAttachmentRot(cAttachment(Vec3(0.01f, 0, 0)), zero), true, false, false,
         Vec3(0.01f, 0, 0), zero},
        // The offset flag is clear, so the matrix's own translation is the position.
        {"matrix, offset (0, 0, 0.001) ignored",
         cAttachmentRot(cAttachment(&kModel, Vec3(0, 0, 0.001f)), zero), false, true, false, Vec3(10, 20, 30),
         zero},
        // 5 along the model's z axis, which points along world +x.
        {"matrix, offset (0, 0, 5)", cAttachmentRot(cAttachment(&kModel, Vec3(0, 0, 5)), zero), true, true,
         false, Vec3(15, 20, 30), zero},
        {"joint, no offset", cAttachmentRot(cAttachment(&kModel, &kJoint, zero), zero), false, true, true,
         kJointWorld, zero},
        {"joint, offset (0, 3, 0)", cAttachmentRot(cAttachment(&kModel, &kJoint, Vec3(0, 3, 0)), zero), true,
         true, true, kJointWorld + Vec3(0, 3, 0), zero},
        {"named joint found",
         cAttachmentRot(cAttachment::onJoint(&kModel, &kJoint, nullptr, Vec3(1, 0, 0)), zero), true, true,
         true, kJointWorld + Vec3(0, 0, -1), zero},
        // A missing joint falls back to the owner's own matrix.
        {"named joint missing",
         cAttachmentRot(cAttachment::onJoint(&kJoint, nullptr, &kModel, Vec3(0, 0, 5)), zero), true, true,
         false, Vec3(15, 20, 30), zero},
        {"joint without a model is no target",
         cAttachmentRot(cAttachment(nullptr, &kJoint, Vec3(1, 1, 1)), zero), true, false, false,
         Vec3(1, 1, 1), zero},
        {"rot: attachment, rotation", cAttachmentRot(cAttachment(&kModel, &kJoint, Vec3(0, 3, 0)), turn),
         true, true, true, kJointWorld + Vec3(0, 3, 0), turn},
        {"rot: target, joint, offset, rotation", cAttachmentRot(&kModel, &kJoint, Vec3(0, 0.001f, 0), turn),
         false, true, true, kJointWorld, turn},
        {"rot: matrix, offset, rotation", cAttachmentRot(&kModel, Vec3(0, 0, 5), turn), true, true, false,
         Vec3(15, 20, 30), turn},
        {"rot: position, rotation", cAttachmentRot(Vec3(4, 5, 6), turn), true, false, false, Vec3(4, 5, 6),
         turn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cAttachmentRot& a = c.attachment;
        EXPECT_EQ(a.hasOffset(), c.hasOffset);
        EXPECT_EQ(a.hasTarget(), c.hasTarget);
        EXPECT_EQ(a.getJointMatrix() != nullptr, c.onJoint);
        EXPECT_TRUE(mathtest::near(a.getPosition(), c.position, 1e-5f));
        EXPECT_TRUE(mathtest::near(a.getMatrix().getTranslation(), c.position, 1e-5f));
        EXPECT_TRUE(mathtest::near(a.transformPoint(Vec3()), c.position, 1e-5f));
        EXPECT_EQ(a.mRotation, c.rotation);

        // A copy resolves the same way.
        const cAttachmentRot copy = a;
        EXPECT_EQ(copy.getPosition(), a.getPosition());
        EXPECT_EQ(copy.mRotation, a.mRotation);

        // Clearing leaves the origin with no rotation.
        cAttachmentRot cleared = a;
        cleared.clear();
        EXPECT_FALSE(cleared.hasTarget());
        EXPECT_EQ(cleared.getJointMatrix(), nullptr);
        EXPECT_FALSE(cleared.hasOffset());
        EXPECT_EQ(cleared.getPosition(), Vec3());
        EXPECT_EQ(cleared.mRotation, Vec3());
        EXPECT_EQ(cleared.getMatrix(), Matrix::identity);
    }
}

TEST(cAttachment, MatrixKeepsTheTargetsAxesAndMovesOnlyTheTranslation) {
    const cAttachment onJoint(&kModel, &kJoint, Vec3(0, 3, 0));
    const Matrix w = onJoint.getMatrix();
    EXPECT_EQ(w.r0, kModel.r0);
    EXPECT_EQ(w.r1, kModel.r1);
    EXPECT_EQ(w.r2, kModel.r2);
    EXPECT_TRUE(mathtest::near(w.r3, Vec4(10, 25, 29, 1), 1e-5f));

    const cAttachment fixed(Vec3(1, 2, 3));
    Matrix expected;
    expected.r3 = Vec4(1, 2, 3, 1);
    EXPECT_EQ(fixed.getMatrix(), expected);
}

TEST(cAttachment, RotationDropsTheTranslationAndTheOffset) {
    const cAttachment onMatrix(&kModel, Vec3(0, 0, 5));
    const Matrix r = onMatrix.getRotation();
    EXPECT_EQ(r.r0, kModel.r0);
    EXPECT_EQ(r.r1, kModel.r1);
    EXPECT_EQ(r.r2, kModel.r2);
    EXPECT_EQ(r.getTranslation(), Vec3());

    // On a joint turned about z inside the model, the rotation is the product of both turns.
    Matrix turnedJoint{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 1}};
    const cAttachment onJoint(&kModel, &turnedJoint, Vec3());
    const Matrix rj = onJoint.getRotation();
    EXPECT_TRUE(mathtest::near(rj.r0, Vec4(0, 1, 0, 0), 1e-6f));
    EXPECT_TRUE(mathtest::near(rj.r1, Vec4(0, 0, 1, 0), 1e-6f));
    EXPECT_EQ(rj.getTranslation(), Vec3());

    EXPECT_EQ(cAttachment(Vec3(7, 8, 9)).getRotation(), Matrix::identity);
}

TEST(cAttachment, TransformPointWorksInTheTargetsFrameOrAddsToTheOffset) {
    // Without a target the point is added to the offset, even one below the flag's threshold.
    EXPECT_EQ(cAttachment(Vec3(1, 2, 3)).transformPoint(Vec3(1, 1, 1)), Vec3(2, 3, 4));
    EXPECT_EQ(cAttachment(Vec3(0, 0, 0.001f)).transformPoint(Vec3(1, 0, 0)), Vec3(1, 0, 0.001f));

    // On the matrix: offset (0, 0, 5) plus p = (1, 0, 0) is the model point (1, 0, 5), which
    // lies at (10, 20, 30) + (5, 0, -1).
    const cAttachment onMatrix(&kModel, Vec3(0, 0, 5));
    EXPECT_TRUE(mathtest::near(onMatrix.transformPoint(Vec3(1, 0, 0)), Vec3(15, 20, 29), 1e-5f));

    const cAttachment onJoint(&kModel, &kJoint, Vec3());
    EXPECT_TRUE(mathtest::near(onJoint.transformPoint(Vec3(0, 0, 2)), kJointWorld + Vec3(2, 0, 0), 1e-5f));
}

TEST(cAttachment, JointFollowsItsModelUntilDetached) {
    Matrix model = kModel;
    Matrix joint = kJoint;
    cAttachment a(&model, &joint, Vec3(0, 3, 0));
    const cAttachmentRot withRotation(a, Vec3(0, 90, 0));
    EXPECT_TRUE(mathtest::near(a.getPosition(), Vec3(10, 25, 29), 1e-5f));

    // Nothing is called between the moves and the queries.
    model.r3 = Vec4(-10, 0, 0, 1);
    EXPECT_TRUE(mathtest::near(a.getPosition(), Vec3(-10, 5, -1), 1e-5f));
    joint.r3 = Vec4(0, 0, 0, 1);
    EXPECT_TRUE(mathtest::near(a.getPosition(), Vec3(-10, 3, 0), 1e-5f));
    EXPECT_TRUE(mathtest::near(withRotation.getPosition(), Vec3(-10, 3, 0), 1e-5f));

    a.detach();
    EXPECT_FALSE(a.hasTarget());
    EXPECT_EQ(a.getJointMatrix(), nullptr);
    EXPECT_FALSE(a.hasOffset());
    EXPECT_TRUE(mathtest::near(a.getPosition(), Vec3(-10, 3, 0), 1e-5f));
    model.r3 = Vec4(100, 100, 100, 1);
    EXPECT_TRUE(mathtest::near(a.getPosition(), Vec3(-10, 3, 0), 1e-5f));
    // The copy taken earlier still follows.
    EXPECT_TRUE(mathtest::near(withRotation.getPosition(), Vec3(100, 103, 100), 1e-5f));

    // Without a target detaching changes nothing.
    cAttachment fixed(Vec3(0, 0, 0.001f));
    fixed.detach();
    EXPECT_EQ(fixed.getPosition(), Vec3(0, 0, 0.001f));
}

}  // namespace
