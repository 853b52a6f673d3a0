#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

// A request to play one animation on a character: the character's own pending request
// and the records that script commands and talk rows build on the stack.
struct CHR_ANM_REQUEST_T {
    uint8_t mLoop = 1;                // bit 0: loop
    uint32_t mKey = 0xFFFFFFFFu;      // animation name hash; -1 none
    uint8_t mBlend = 6;               // blend frames
    float mStartTime = 0.0f;
    float mSpeed = 1.0f;
    uint32_t mNextKey = 0xFFFFFFFFu;  // follow-up animation; -1 none
    uint8_t mNextBlend = 6;           // follow-up blend frames
};

class cChrTeam;

// A point on a character that attacks and shots aim at.
struct CHR_TARGET_POINT_T {
    Vx::Vec3 mPosition;
    uint8_t mbDisabled = 0;
};

// A group of characters that appear and fight together; what its members drop belongs to it.
class cPlatoon {
public:
    uint32_t mId = 0;
};

// A character: so far its id, its world position and matrix, its numbered flag words, the
// answers the character manager's player search asks of it, and what talk rows use (the
// name hash of its database record, whether its action state lets it start an animation
// request now, its pending request, the heroine's mode and talk-suppression bytes, and the
// animation state that applying a request leaves; the model's animation player comes with
// the models).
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

    // The action state allows starting an animation request at once; otherwise the request
    // waits in mAnmPlay.
    bool canStartAnimationRequest() const { return mbActionBusy == 0; }
    // The heroine's action mode (low four bits of her mode byte) is 1 or 3 while her
    // talk-suppression byte is set: talk rows leave her body alone then.
    bool isTalkSuppressed() const {
        const uint8_t mode = mPlayerMode & 0x0F;
        return (mode == 1 || mode == 3) && mTalkSuppress != 0;
    }

    // Unique, given by the character manager (first id 1).
    uint32_t mId = 0;
    // The key of the character's database record.
    uint32_t mDatabaseKey = 0;
    // The team that holds the character; set when a team adds it.
    cChrTeam* mTeam = nullptr;
    // The current action number.
    uint16_t mAction = 0;
    // Where attacks and shots aim at this character, in order.
    std::vector<CHR_TARGET_POINT_T> mTargetPoints;
    // The character the lock-on resolves to, or null.
    tCharacter* mpLockOnCharacter = nullptr;
    // The removal request: 0 none, 1 vanish, 2 vanish and drop, 3 kill and drop.
    uint8_t mRemove = 0;
    Vx::Matrix mMatrix;

    uint32_t mNameHash = 0;  // Vx::hashString of the database record's name
    uint8_t mbActionBusy = 0;
    CHR_ANM_REQUEST_T mAnmPlay;  // pending request
    // The animation to start when the current one ends, and its blend.
    uint32_t mAnmRequest = 0xFFFFFFFFu;
    uint8_t mAnmRequestBlend = 6;
    // What the main animation player was last told to play, and how often.
    CHR_ANM_REQUEST_T mAnmPlaying;
    uint32_t mAnmPlayCount = 0;

    // The heroine's bytes.
    uint8_t mPlayerMode = 0;
    uint8_t mTalkSuppress = 0;

    // What the drops of a defeated character read: its colour and body variants (low four
    // bits each), the height of the ground below it and its platoon.
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    float mGroundHeight = 0.0f;
    cPlatoon* mpPlatoon = nullptr;
    // The platoon of the character (index 0; a character belongs to one at most), or null.
    static cPlatoon* getPlatoon(const tCharacter* character, uint32_t index) {
        return character && index == 0 ? character->mpPlatoon : nullptr;
    }

private:
    Vx::Vec3 mPosition;
    uint32_t mFlags[kFlagWordCount] = {};
};

// Applies a request to a character at once: false for a request without an animation;
// otherwise the character's queued animation is cleared, the animation starts and a
// follow-up becomes the queued one.
bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character);
