#include "model/cModelOptionEffect.h"

namespace Vx {

std::function<void(cModelOptionEffect& option)> ModelOptionEffectCallback;

iModelOption* cModelOptionEffect::clone(iModelOptionOwner* owner) const {
    auto* copy = new cModelOptionEffect(owner);
    copy->mbEnable = 1;
    copy->mAttachment = cAttachmentRot(owner ? owner->getMatrix() : nullptr, mAttachment.getJointMatrix(),
                                       mAttachment.getOffset(), mAttachment.mRotation);
    copy->mPath = mPath;
    copy->mPathHash = mPathHash;
    copy->mInterval = mInterval;
    copy->mScale = mScale;
    copy->mIntensity = mIntensity;
    copy->mHueOffset = mHueOffset;
    return copy;
}

}  // namespace Vx
