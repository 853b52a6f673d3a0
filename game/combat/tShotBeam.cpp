/*
 * Lays each hit capsule from the head, the transformed collision offset, back along the forward
 * axis, its tail capped by mLength and the movement block's collision length.
 */
#include "combat/tShotBeam.h"

#include <algorithm>

void tShotBeam::updateSegments() {
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    if (!move) return;
    const auto* beam = moveBlockOf<cShotDataMoveBeam>(*mpElement, cShotDataBasic::TYPE_BEAM);
    // mLength 30 against a collision length of 100 gives a tail of 30.
    mBeamLength = beam ? std::min(mLength, beam->mCollisionLength) : 0.0f;
    const Vx::Vec3 forward = getForward();
    for (SEGMENT_T& segment : mSegments) {
        if (segment.mIndex >= move->Collisions.size()) continue;
        segment.mEnd = Vx::Vec3::transform(move->Collisions[segment.mIndex].mOffset, mMatrix);
        segment.mStart = segment.mEnd - forward * mBeamLength;
    }
}
