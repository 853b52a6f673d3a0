#include "audio/cModelOptionAudio.h"

#include "audio/sAudio.h"

namespace Vx {

cModelOptionAudio::PlayHook cModelOptionAudio::playHook;

cModelOptionAudio::~cModelOptionAudio() = default;

iModelOption* cModelOptionAudio::clone(iModelOptionOwner* owner) const {
    auto* copy = new cModelOptionAudio(owner);
    copy->mbEnable = 1;
    copy->mAttachment = cAttachmentRot(owner ? owner->getMatrix() : nullptr, mAttachment.getJointMatrix(),
                                       mAttachment.getOffset(), mAttachment.mRotation);
    copy->mPath = mPath;
    copy->mPathHash = mPathHash;
    copy->mIntervalMin = mIntervalMin;
    copy->mIntervalMax = mIntervalMax;
    copy->mVolumeMin = mVolumeMin;
    copy->mVolumeMax = mVolumeMax;
    copy->mVolumeCurve = mVolumeCurve;
    copy->mPitchMin = mPitchMin;
    copy->mPitchMax = mPitchMax;
    copy->mDecay = mDecay;
    return copy;
}

void cModelOptionAudio::reset() {
    if (sAudio* audio = sAudio::get()) {
        for (const int32_t serial : mSerials) audio->stop(serial, 0, 0);
    }
    mSerials.clear();
    mbFirst = 1;
}

void cModelOptionAudio::setEnable(uint8_t enable) {
    mbEnable = enable;
    if (enable == 0) reset();
}

}  // namespace Vx
