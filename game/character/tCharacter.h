#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

// A character: so far its id, its world position and matrix, its numbered flag words and
// the answers the character manager's player search asks of it.
class tCharacter : public Vx::Task {
public:
    // The numbered flag words that code sets and clears by index and mask: 0 `mChrFlag`,
    // 1 `mActFlag`, 2 `mStateFlag`, 3 `mSwitchFlag`, 4 `mExFlag`, 5 `mSubFlag`, 7 `mUserFlag`
    // (6 is the abilities' word).
    static constexpr uint32_t kFlagWordCount = 8;
    // Word 0.
    static constexpr uint32_t CHR_FLAG_NO_ACTIVE = 1u << 2;
    // Word 3: keeps the character out of the side-view boss camera's focus.
    static constexpr uint32_t SWITCH_FLAG_NO_FOCUS = 1u << 13;

    tCharacter() = default;
    ~tCharacter() override = default;

    // The heroine's classes answer true.
    virtual bool isPlayer() const { return false; }

    uint32_t getId() const { return mId; }
    const Vx::Vec3& getPosition() const { return mPosition; }
    // Writes the position and the translation of the world matrix together.
    void setPosition(const Vx::Vec3& position);

    uint32_t getFlagWord(uint32_t word) const { return word < kFlagWordCount ? mFlags[word] : 0u; }
    void setFlag(uint32_t word, uint32_t mask) {
        if (word < kFlagWordCount) mFlags[word] |= mask;
    }
    void clearFlag(uint32_t word, uint32_t mask) {
        if (word < kFlagWordCount) mFlags[word] &= ~mask;
    }

    // Unique, given by the character manager (first id 1).
    uint32_t mId = 0;
    // The removal request: 0 none, 1 vanish, 2 vanish and drop, 3 kill and drop.
    uint8_t mRemove = 0;
    Vx::Matrix mMatrix;

private:
    Vx::Vec3 mPosition;
    uint32_t mFlags[kFlagWordCount] = {};
};
