#include "math/cAttachment.h"

namespace Vx {

namespace {

// offset.x r0 + offset.y r1 + offset.z r2 + r3, all four lanes.
Vec4 transformRow(const Vec3& p, const Matrix& m) {
    return m.r0 * p.x + m.r1 * p.y + m.r2 * p.z + m.r3;
}

}  // namespace

void cAttachment::clear() {
    mpMatrix = nullptr;
    mpJoint = nullptr;
    mOffset = Vec3();
    mbHasOffset = false;
}

Matrix cAttachment::getMatrix() const {
    if (!mpMatrix) {
        Matrix m;
        m.r3 = Vec4(mOffset.x, mOffset.y, mOffset.z, 1.0f);
        return m;
    }
    Matrix w = getTargetFrame();
    if (mbHasOffset) w.r3 = transformRow(mOffset, w);
    return w;
}

Vec3 cAttachment::getPosition() const {
    return mpMatrix ? getMatrix().getTranslation() : mOffset;
}

Matrix cAttachment::getRotation() const {
    if (!mpMatrix) return Matrix::identity;
    Matrix w = getTargetFrame();
    w.r3 = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return w;
}

Vec3 cAttachment::transformPoint(const Vec3& p) const {
    if (!mpMatrix) return mOffset + p;
    return Vec3::transform(p, getMatrix());
}

void cAttachment::detach() {
    if (!mpMatrix) return;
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
