/*
 * Resets an attachment, reads its target's rotation, or freezes it at its present world position.
 */
#include "math/cAttachment.h"

namespace Vx {

void cAttachment::clear() {
    mpMatrix = nullptr;
    mpJoint = nullptr;
    mOffset = Vec3();
    mbHasOffset = false;
}

Matrix cAttachment::getRotation() const {
    if (!mpMatrix) return Matrix::identity;
    Matrix w = mpJoint ? Matrix::multiply(*mpJoint, *mpMatrix) : *mpMatrix;
    w.r3 = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return w;
}

void cAttachment::detach() {
    if (!mpMatrix) return;
    // Must come before the pointers are cleared: getMatrix reads them, and the old offset, to find
    // the world position.
    mOffset = getMatrix().getTranslation();
    mpMatrix = nullptr;
    mpJoint = nullptr;
    mbHasOffset = false;
}

void cAttachmentRot::clear() {
    cAttachment::clear();
    mRotation = Vec3();
}

}  // namespace Vx
