#pragma once
#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

// Where something sits: a fixed world position, or a point in the frame of an object's
// world matrix (optionally of one joint of a model). Only the data and its clearing are
// here so far; the queries that read the target's matrices come with the renderer's joints.
class cAttachment {
public:
    cAttachment() = default;
    explicit cAttachment(const Vec3& position) { setOffset(position); }
    cAttachment(const Matrix* matrix, const Vec3& offset) : mpMatrix(matrix) { setOffset(offset); }
    cAttachment(const cAttachment&) = default;
    cAttachment& operator=(const cAttachment&) = default;
    virtual ~cAttachment() = default;

    virtual void clear();

    const Matrix* getTargetMatrix() const { return mpMatrix; }
    // The joint's matrix relative to its model; only set together with the model's matrix.
    const Matrix* getJointMatrix() const { return mpJoint; }
    const Vec3& getOffset() const { return mOffset; }
    bool hasOffset() const { return mbHasOffset; }

protected:
    void setOffset(const Vec3& offset) {
        mOffset = offset;
        mbHasOffset = Vec3::lengthSq(offset) >= 1e-5f;
    }

    const Matrix* mpMatrix = nullptr;
    const Matrix* mpJoint = nullptr;
    Vec3 mOffset;
    bool mbHasOffset = false;
};

}  // namespace Vx
