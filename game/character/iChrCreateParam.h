#pragma once
#include <cstdint>

#include "character/cChrEnemy.h"
#include "character/cChrStatus.h"
#include "math/Vector.h"

// What a character is made from: its name, team, task list, colour and body, where it
// starts and what it does first. The caller keeps the record (a stack object as a rule).
class iChrCreateParam {
public:
    // mFlag bit: the character is a boss.
    static constexpr uint32_t FLAG_BOSS = 1u << 0;
    // mCtrl: the player number (low nibble) and, for a player record, a plain character.
    static constexpr uint8_t CTRL_PLAYER_NO = 0x0F;
    static constexpr uint8_t CTRL_PLAIN = 0x80;
    static constexpr uint8_t CTRL_ENEMY_BOSS = 0x01;

    virtual ~iChrCreateParam() = default;
    virtual bool isEnemy() const = 0;

    uint32_t mFlag = 0;
    uint8_t mTaskList = 2;
    uint8_t mTeam = 0;
    const char* mName = nullptr;
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    Vx::Vec3 mPos{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mAngle{0.0f, -90.0f, 0.0f};
    int16_t mAction = 0;
    uint8_t mGround = 2;
    uint32_t mParentId = 0;
    uint8_t mCtrl = 0;

protected:
    iChrCreateParam();
};

class cChrCreateParamPlayer : public iChrCreateParam {
public:
    explicit cChrCreateParamPlayer(const char* name = nullptr) { mName = name; }
    bool isEnemy() const override { return false; }
};

class cChrCreateParamEnemy : public iChrCreateParam {
public:
    cChrCreateParamEnemy(uint8_t team, const char* name) {
        mTeam = team;
        mName = name;
    }
    bool isEnemy() const override { return true; }

    STATUS_OVERRIDE_T mStatus;
    CHR_ENEMY_BLOCK_T mEnemy;
    // The enemy's tag (a name hash) that command lines compare.
    uint32_t mTagHash = 0;
};
