#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "character/iChrCollision.h"
#include "character/iChrLife.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "system/Task.h"

// A request to play one animation on a character: the character's own pending request
// and the records that script commands and talk rows build on the stack.
struct CHR_ANM_REQUEST_T {
    uint8_t mLoop = 1;            // bit 0: loop
    uint32_t mKey = 0xFFFFFFFFu;  // animation name hash; -1 none
    uint8_t mBlend = 6;           // blend frames
    float mStartTime = 0.0f;
    float mSpeed = 1.0f;
    uint32_t mNextKey = 0xFFFFFFFFu;  // follow-up animation; -1 none
    uint8_t mNextBlend = 6;           // follow-up blend frames
};

class cAttackData;
class cChrTeam;
class cResourceShot;
class iAttacker;

class iBgObject;
class tCharacter;

// A point on a character that attacks and shots aim at.
struct CHR_TARGET_POINT_T {
    // mFlags bits: an aim keeps the point while it is in use and live and not hidden.
    static constexpr uint32_t FLAG_IN_USE = 1u << 1;
    static constexpr uint32_t FLAG_HIDDEN = 1u << 2;
    static constexpr uint32_t FLAG_LIVE = 1u << 5;

    Vx::Vec3 mPosition;
    uint8_t mbDisabled = 0;
    uint32_t mFlags = FLAG_IN_USE | FLAG_LIVE;
    tCharacter* mpCharacter = nullptr;  // the point's character
};

// A group of characters that appear and fight together; what its members drop belongs to it.
class cPlatoon {
public:
    // mFlags: the cameras leave a platoon with this bit out of the boss view.
    static constexpr uint32_t FLAG_NO_CAMERA_FOCUS = 0x10;

    uint32_t mId = 0;
    uint32_t mFlags = 0;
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

    // Ability flag word B bits: attacks of characters and shots pass the character by.
    static constexpr uint32_t ABILITY_B_NO_DAMAGE_DIRECT = 1u << 7;
    static constexpr uint32_t ABILITY_B_NO_DAMAGE_SHOT = 1u << 8;
    static constexpr uint8_t kNoAttribute = 255;

    // The heroine's classes answer true.
    virtual bool isPlayer() const { return false; }

    // Whether the block may hit this character. The hit rules come with the damage code;
    // until then the answer is mbHittable.
    virtual bool canBeHitBy(const cAttackData* data, const tCharacter* attacker) const {
        (void)data;
        (void)attacker;
        return mbHittable != 0;
    }
    // The character's own attack attribute; kNoAttribute when it has none.
    virtual uint8_t getAttackAttribute() const { return mAttackAttribute; }
    // Whether the sphere (point, distance) reaches the character's body: the distance from
    // its centre is at most distance plus the body radius.
    bool isWithinReach(const Vx::Vec3& point, float distance) const {
        return Vx::Vec3::length(point - mCenter) <= distance + mModelRadius;
    }
    // The attachment on the named joint with the offset; "-" and joints the character's model
    // lacks (all of them while characters have no model) give its world matrix.
    Vx::cAttachment createJointAttachment(const char* joint, const Vx::Vec3& offset) const;
    bool isRemoved() const { return mRemove != 0; }
    // The first life of the first group: the life of volumes bound to none.
    iChrLife* getMainLife() const {
        return !mLifeGroups.empty() && !mLifeGroups.front()->mLives.empty()
                   ? mLifeGroups.front()->mLives.front().get()
                   : nullptr;
    }

    // The attack power of the character for the attribute; the rate is read and may be
    // scaled. The formula comes with the damage code; until then mAttackPower and
    // mAttackRateScale answer, and the attribute asked is kept.
    static float calcAttackPower(const tCharacter& character, uint8_t attribute, float& rate);
    // Hit statistics after a hit of the attacker on the target.
    static void countHit(tCharacter* attacking, iAttacker& attacker, const cAttackData* data,
                         tCharacter& target);
    // Called on the target after a hit has been applied and counted.
    virtual void afterHitTaken(iChrLife* life, tCharacter* attacking, const cAttackData* data,
                               const Vx::Vec3& contact, const Vx::Vec3& direction);

    // What the hand-off of a hit did to a character, in call order; the damage code replaces
    // the records with its effects.
    struct HIT_CALL_T {
        enum : uint8_t { APPLY = 0, COUNT = 1, AFTER = 2 };
        uint8_t mCall = APPLY;
        const iAttacker* mpAttacker = nullptr;    // APPLY, COUNT
        const tCharacter* mpAttacking = nullptr;  // COUNT, AFTER
        const cAttackData* mpData = nullptr;
        const iChrLife* mpLife = nullptr;  // APPLY, AFTER
        Vx::Vec3 mContact;
        Vx::Vec3 mDirection;
    };
    std::vector<HIT_CALL_T> mHitCalls;
    // Whether a hit applied to this character defeats it.
    uint8_t mbDefeatedByHit = 0;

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
    // The nearest targetable character of the other teams seen from the point, for the team
    // to skip. The search over the teams and the camera comes with the characters' targeting;
    // until then mpNearestTarget answers.
    tCharacter* findNearestTarget(const Vx::Vec3& point, const cChrTeam* team) const {
        (void)point;
        (void)team;
        return mpNearestTarget;
    }
    tCharacter* mpNearestTarget = nullptr;
    // The removal request: 0 none, 1 vanish, 2 vanish and drop, 3 kill and drop.
    uint8_t mRemove = 0;
    Vx::Matrix mMatrix;
    // Yaw in degrees (facing (-sin, 0, -cos)) and velocity in units per frame.
    float mYaw = 0.0f;
    Vx::Vec3 mVelocity;
    // The body's centre and radius, for reach tests.
    Vx::Vec3 mCenter;
    float mModelRadius = 0.0f;
    // Ability flag word B: the union of the character's abilities.
    uint32_t mAbilityB = 0;
    // Hurt volumes, and the lives they belong to in hit groups.
    std::vector<std::unique_ptr<iChrCollision>> mHitList;
    std::vector<std::unique_ptr<cChrLifeGroup>> mLifeGroups;
    std::vector<CHR_FIELD_VOLUME_T> mFieldVolumes;
    // The database record's name, the character's shot file (not owned) and the id of the
    // last shot it spawned (0 none).
    std::string mName;
    const cResourceShot* mpShotResource = nullptr;
    uint32_t mLastShotId = 0;
    // Stand-in answers until characters fight (see canBeHitBy, calcAttackPower); whether
    // aims may stay on the character.
    uint8_t mbHittable = 1;
    uint8_t mbTargetable = 1;
    uint8_t mAttackAttribute = kNoAttribute;
    float mAttackPower = 0.0f;
    float mAttackRateScale = 1.0f;
    mutable uint8_t mLastPowerAttribute = kNoAttribute;

    uint32_t mNameHash = 0;  // Vx::hashString of the database record's name
    uint8_t mbActionBusy = 0;
    CHR_ANM_REQUEST_T mAnmPlay;  // pending request
    // The animation to start when the current one ends, and its blend.
    uint32_t mAnmRequest = 0xFFFFFFFFu;
    uint8_t mAnmRequestBlend = 6;
    // What the main animation player was last told to play, and how often.
    CHR_ANM_REQUEST_T mAnmPlaying;
    uint32_t mAnmPlayCount = 0;

    // System status bits; bit 0 lets event volumes sense the character.
    static constexpr uint32_t SYS_FLAG_EVENT_CONTACT = 1u << 0;
    uint32_t mSysFlag = 0;

    // The heroine's bytes.
    uint8_t mPlayerMode = 0;
    uint8_t mTalkSuppress = 0;

    // What the drops of a defeated character read: its colour and body variants (low four
    // bits each), the height of the ground below it and its platoon.
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    float mGroundHeight = 0.0f;
    // The movement input this frame (stick or keys, x right, y forward), each within -1..1.
    Vx::Vec2 mMoveInput;
    cPlatoon* mpPlatoon = nullptr;
    // The two stage objects the character stands on and touches (null when none), and the
    // banquet value the festival hall reads to let her go barefoot.
    const iBgObject* mpTouchedBgObjects[2] = {nullptr, nullptr};
    float mBanquetValue = 0.0f;
    // The platoon of the character (index 0; a character belongs to one at most), or null.
    static cPlatoon* getPlatoon(const tCharacter* character, uint32_t index) {
        return character && index == 0 ? character->mpPlatoon : nullptr;
    }

    // The position plus the offset, turned by the character's orientation (the first three
    // rows of mMatrix) unless worldAxes is set.
    Vx::Vec3 localToWorld(const Vx::Vec3& offset, bool worldAxes = false) const;
    // The joint's world matrix; the world matrix while characters have no model to find the
    // joint in.
    const Vx::Matrix& getJointMatrix(const char* joint) const {
        (void)joint;
        return mMatrix;
    }

    // The ground point under the character and what lies there (0: no ground found).
    Vx::Vec3 mGroundPos;
    uint8_t mGroundKind = 0;
    // Set while the character walks or runs under its own control.
    uint8_t mbMoving = 0;
    // The kind byte: the low four bits are the character kind (2 the side-view camera leaves
    // out of the boss view).
    uint8_t mKind = 0;

private:
    Vx::Vec3 mPosition;
    uint32_t mFlags[kFlagWordCount] = {};
};

// Applies a request to a character at once: false for a request without an animation;
// otherwise the character's queued animation is cleared, the animation starts and a
// follow-up becomes the queued one.
bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character);
