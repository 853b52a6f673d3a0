#pragma once
#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

// Where something sits: a fixed world position, a point in the frame of an object's world
// matrix, or a point in the frame of one joint of a model. The target's matrices are read
// on every query and nothing is cached, so whatever holds an attachment follows its target
// without an update of its own. The attachment does not own its target: the owner keeps
// the target alive while the attachment is used, or clears or detaches it first.
class cAttachment {
public:
    cAttachment() = default;
    // No target: the offset is the world position.
    explicit cAttachment(const Vec3& position) { setOffset(position); }
    // On an object's world matrix, offset in the object's frame.
    cAttachment(const Matrix* matrix, const Vec3& offset) : mpMatrix(matrix) { setOffset(offset); }
    // On a joint of a model: the joint's matrix relative to its model and the model's world
    // matrix. A null joint binds to the matrix alone.
    cAttachment(const Matrix* modelMatrix, const Matrix* joint, const Vec3& offset)
        : mpMatrix(modelMatrix), mpJoint(modelMatrix ? joint : nullptr) {
        setOffset(offset);
    }
    cAttachment(const cAttachment&) = default;
    cAttachment& operator=(const cAttachment&) = default;
    virtual ~cAttachment() = default;

    // The binding to a named joint: on the joint within the model's world matrix when the
    // model has it (joint not null), else on the owner's own world matrix.
    static cAttachment onJoint(const Matrix* modelMatrix, const Matrix* joint, const Matrix* ownMatrix,
                               const Vec3& offset) {
        return joint ? cAttachment(modelMatrix, joint, offset) : cAttachment(ownMatrix, offset);
    }

    // No target, the origin, no offset.
    virtual void clear();

    // The target's world frame (joint x model, or the matrix) with the offset moved into its
    // translation row; without a target, the identity translated to the offset.
    Matrix getMatrix() const {
        if (!mpMatrix) {
            Matrix m;
            m.r3 = Vec4(mOffset.x, mOffset.y, mOffset.z, 1.0f);
            return m;
        }
        // Two returns of named results, so the product is built in place (a conditional
        // expression would copy it).
        if (mpJoint) {
            Matrix w = Matrix::multiply(*mpJoint, *mpMatrix);
            applyOffset(w);
            return w;
        }
        Matrix w = *mpMatrix;
        applyOffset(w);
        return w;
    }
    // The translation of getMatrix with a target, else the offset.
    Vec3 getPosition() const {
        if (!mpMatrix) return mOffset;
        if (mpJoint) return getMatrix().getTranslation();
        // getMatrix's translation row without building the whole frame.
        const Matrix& m = *mpMatrix;
        if (!mbHasOffset) return m.getTranslation();
        const Vec4 t = m.r0 * mOffset.x + m.r1 * mOffset.y + m.r2 * mOffset.z + m.r3;
        return {t.x, t.y, t.z};
    }
    // The target's world frame without the offset and with a zero translation; the identity
    // without a target.
    Matrix getRotation() const;
    // p taken as a point in the target's frame (added to the offset) into the world; without
    // a target, offset + p.
    Vec3 transformPoint(const Vec3& p) const {
        return mpMatrix ? Vec3::transform(p, getMatrix()) : mOffset + p;
    }
    // Freezes an attachment with a target where it is now, as a fixed position.
    void detach();

    bool hasTarget() const { return mpMatrix != nullptr; }
    const Matrix* getTargetMatrix() const { return mpMatrix; }
    // The joint's matrix relative to its model; only set together with the model's matrix.
    const Matrix* getJointMatrix() const { return mpJoint; }
    const Vec3& getOffset() const { return mOffset; }
    bool hasOffset() const { return mbHasOffset; }

protected:
    // offset.x r0 + offset.y r1 + offset.z r2 + r3, all four lanes.
    void applyOffset(Matrix& w) const {
        if (mbHasOffset) w.r3 = w.r0 * mOffset.x + w.r1 * mOffset.y + w.r2 * mOffset.z + w.r3;
    }
    void setOffset(const Vec3& offset) {
        mOffset = offset;
        mbHasOffset = Vec3::lengthSq(offset) >= 1e-5f;
    }

    const Matrix* mpMatrix = nullptr;
    const Matrix* mpJoint = nullptr;
    Vec3 mOffset;
    bool mbHasOffset = false;
};

// An attachment with three rotation angles in degrees, which the effect system adds to the
// rotation of what it places there.
class cAttachmentRot : public cAttachment {
public:
    cAttachmentRot() = default;
    cAttachmentRot(const cAttachment& attachment, const Vec3& rotation)
        : cAttachment(attachment), mRotation(rotation) {}
    cAttachmentRot(const Matrix* target, const Matrix* joint, const Vec3& offset, const Vec3& rotation)
        : cAttachment(target, joint, offset), mRotation(rotation) {}
    cAttachmentRot(const Matrix* matrix, const Vec3& offset, const Vec3& rotation)
        : cAttachment(matrix, offset), mRotation(rotation) {}
    cAttachmentRot(const Vec3& position, const Vec3& rotation) : cAttachment(position), mRotation(rotation) {}
    cAttachmentRot(const cAttachmentRot&) = default;
    cAttachmentRot& operator=(const cAttachmentRot&) = default;
    ~cAttachmentRot() override = default;

    void clear() override;

    Vec3 mRotation;
};

}  // namespace Vx
