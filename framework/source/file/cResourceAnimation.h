#pragma once
#include <cstdint>
#include <memory>

#include "file/iResource.h"
#include "math/cRangeValue.h"

namespace Zarnik {
class CAnimation;
}

namespace Vx {

// An animation file (.zkanm): the device animation and what playback reads from the
// image's playback block (a byte, the loop start frame and a frame range).
class cResourceAnimation : public iResource {
public:
    // Copies the three fields from the animation's playback block.
    explicit cResourceAnimation(std::shared_ptr<Zarnik::CAnimation> animation);
    ~cResourceAnimation() override;

    const std::shared_ptr<Zarnik::CAnimation>& getAnimation() const { return mpAnimation; }
    uint8_t getPlaybackByte() const { return mPlaybackByte; }
    uint16_t getLoopStart() const { return mLoopStart; }
    const cRangeValue<uint16_t>& getRange() const { return mRange; }

private:
    std::shared_ptr<Zarnik::CAnimation> mpAnimation;
    uint8_t mPlaybackByte = 0;
    uint16_t mLoopStart = 0;
    cRangeValue<uint16_t> mRange;
};

}  // namespace Vx
