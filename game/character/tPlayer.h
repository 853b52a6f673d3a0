#pragma once
#include <cstdint>

#include "character/tCharacter.h"

class cSkillAttackDatabase;

// The heroine's character. So far what attacks ask of her, the weapon state (0, 1 or 2; in
// state 1 her attacks count three levels higher against shots and crash objects), and her
// current farm work.
class tPlayer : public tCharacter {
public:
    explicit tPlayer(const cChrDatabase* database = nullptr) : tCharacter(database) {}
    ~tPlayer() override = default;

    // A player form answers true while its player number names a player.
    bool isPlayer() const override { return mPlayerNo < 8; }
    uint8_t getWeaponState() const { return mWeaponState; }
    void setWeaponState(uint8_t state) { mWeaponState = state; }

    // One record per skill slot: the action the skill was last used in, its WP recovery delay,
    // the frames since, and whether a special line used the slot this frame.
    struct SKILL_USE_T {
        int16_t mAction = -1;
        uint8_t mDelay = 0;
        float mElapsed = 3600.0f;
        uint8_t mbUsed = 0;
    };
    static constexpr uint8_t kSkillSlotCount = 8;
    SKILL_USE_T mSkillUse[kSkillSlotCount];
    // Frames since WP was last spent through a script; WP refills only after a while.
    float mWpIdleTime = 3600.0f;

    // Whether the skill in the slot may start: false without one; true while the abilities
    // hold GaugeUnlimited; else its cost is at most the current WP (truncated).
    bool canUseSkillSlot(uint8_t slot) const;
    // The database entry of the heroine's attack skill in the slot; null when it is empty.
    static const cSkillAttackDatabase* getSkillDatabase(uint8_t slot);
    // The used bytes clear at the start of every frame on the ground.
    void clearFrameRequests() override;

    // The current work act, set by scripts: 0 "Standard", 1 "Taokoshi", 2 "Senbetsu",
    // 3 "Yoha", 4 "Jyosou", 5 "Syukaku", 6 "Hasagake", 7 "Dakkoku", 8 "Momisuri".
    uint8_t mAct = 0;

    // mWorkFlag: she works the rice plants.
    static constexpr uint32_t WORK_FLAG_INE = 0x400;
    uint32_t mWorkFlag = 0;

    // Whether she has a boss to keep in view this frame. The focus search comes with the
    // heroine's own update; until then mbBossFocus answers.
    bool hasBossFocus() const { return mbBossFocus != 0; }
    uint8_t mbBossFocus = 0;
    // The boss focus point while there is one: the mean position of the opponents she faces,
    // each raised by 0.75 x its height.
    Vx::Vec3 mBattleCenter;

private:
    uint8_t mWeaponState = 0;
};
