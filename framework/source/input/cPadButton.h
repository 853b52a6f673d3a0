#pragma once
#include <cstdint>

namespace Vx {

// The button words of one input source. Bits 0-14 buttons, 15-18 main stick,
// 19-22 sub stick, 23-26 direction pad, 27-31 the virtual buttons Ok, Cancel, Prev,
// Next and Pause. Up, down, left, right in that order for each direction group.
class cPadButton {
public:
    static constexpr uint32_t kMainUp = 1u << 15;
    static constexpr uint32_t kSubUp = 1u << 19;
    static constexpr uint32_t kPovUp = 1u << 23;
    static constexpr uint32_t kOk = 1u << 27;
    static constexpr uint32_t kCancel = 1u << 28;
    static constexpr uint32_t kPrev = 1u << 29;
    static constexpr uint32_t kNext = 1u << 30;
    static constexpr uint32_t kPause = 0x80000000u;  // the system key

    virtual ~cPadButton() = default;

    // previous = data; data, trigger, release and repeat = 0.
    void beginFrame() {
        mPrev = mData;
        mData = mTrigger = mRelease = mRepeat = 0;
    }
    void orWords(const cPadButton& other) {
        mData |= other.mData;
        mTrigger |= other.mTrigger;
        mRelease |= other.mRelease;
        mRepeat |= other.mRepeat;
    }

    uint32_t mData = 0;
    uint32_t mPrev = 0;
    uint32_t mTrigger = 0;
    uint32_t mRelease = 0;
    uint32_t mRepeat = 0;
    float mHoldTime[32] = {};
};

}  // namespace Vx
