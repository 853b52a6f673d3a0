#include "file/cResourceAnimation.h"

#include <cstring>

#include "device/Animation.h"

namespace Vx {

cResourceAnimation::cResourceAnimation(std::shared_ptr<Zarnik::CAnimation> animation)
    : mpAnimation(std::move(animation)) {
    // The animation checked that the 40-byte block lies inside its image.
    const uint8_t* block = mpAnimation->getPlaybackBlock();
    mPlaybackByte = block[24];
    std::memcpy(&mLoopStart, block + 28, 2);
    std::memcpy(&mRange.mMin, block + 32, 2);
    std::memcpy(&mRange.mMax, block + 36, 2);
}

cResourceAnimation::~cResourceAnimation() = default;

}  // namespace Vx
