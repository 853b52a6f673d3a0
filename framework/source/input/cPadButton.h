#pragma once
#include <cstdint>

namespace Vx {

// The button words of one input source. Bits 0-14 buttons, 15-18 main stick,
// 19-22 sub stick, 23-26 direction pad, 27-31 the virtual buttons Ok, Cancel, Prev,
// Next and Pause.
class cPadButton {
public:
    static constexpr uint32_t kPause = 0x80000000u;  // the system key

    virtual ~cPadButton() = default;

    uint32_t mData = 0;
    uint32_t mPrev = 0;
    uint32_t mTrigger = 0;
    uint32_t mRelease = 0;
    uint32_t mRepeat = 0;
    float mHoldTime[32] = {};
};

}  // namespace Vx
