#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Vector.h"
#include "math/cAttachment.h"
#include "script/tScript.h"

// A scratch object a script task owns and hands to its commands by address: one of
// each type per task, made on first request and deleted with the task.
class iVirtualValue {
public:
    enum Type : uint32_t {
        TYPE_ATTACHMENT = 0,
        TYPE_ENEMY_SPAWN = 1,
        TYPE_PHYSICS_OBJECT_SPAWN = 2,
        TYPE_SOILWORK_RESET = 3,
        TYPE_COUNT = 4,
    };

    iVirtualValue() = default;
    iVirtualValue(const iVirtualValue&) = delete;
    iVirtualValue& operator=(const iVirtualValue&) = delete;
    virtual ~iVirtualValue() = default;
    virtual uint32_t getType() const = 0;
    // The cells scripts may reach through the value's handle, as offsets from the value's
    // address: the payload, without the vtable pointer and without pointer members.
    virtual std::vector<Vx::tScript::CELLS_T> getScriptCells() const = 0;

    // A new value of the type with its initial contents; null for an unknown type.
    static std::unique_ptr<iVirtualValue> create(uint32_t type);
};

class cVV_Attachment : public iVirtualValue {
public:
    uint32_t getType() const override { return TYPE_ATTACHMENT; }
    // The offset only, read-only: the commands bind it, and its flag follows the setter.
    std::vector<Vx::tScript::CELLS_T> getScriptCells() const override;
    Vx::cAttachment mAttachment;
};

// Optional overrides of a spawned enemy's status; the enemy spawn commands fill it.
struct ENEMY_STATUS_OVERRIDE_T {
    uint8_t mFlags = 0;  // bit 0 life, bits 1-3 stats 2-4: set = absolute, clear = percentage
    uint8_t mLevelMode = 0;
    int16_t mLevel = 0;
    uint32_t mLife = 100;
    uint16_t mStat2 = 100;
    uint16_t mStat3 = 100;
    uint16_t mStat4 = 100;
    uint16_t mStat5 = 100;
    uint8_t mResist[5] = {};
};

// What an enemy spawn command creates.
struct ENEMY_SPAWN_T {
    const char* mpName = nullptr;  // points into the script image
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    Vx::Vec3 mPosition;
    Vx::Vec3 mRotation;  // degrees
    uint8_t mTeam = 1;
    uint8_t mGroundMode = 2;
    std::unique_ptr<ENEMY_STATUS_OVERRIDE_T> mpStatus;
};

class cVV_EnemySpawn : public iVirtualValue {
public:
    uint32_t getType() const override { return TYPE_ENEMY_SPAWN; }
    // Colour to ground mode: between the name and status pointers.
    std::vector<Vx::tScript::CELLS_T> getScriptCells() const override;
    ENEMY_SPAWN_T mRequest;
};

// The piece parameters a physics object spawn passes on. The physics system defines
// the fields it reads; the script commands fill what they know of.
struct PHYSICS_SPAWN_T {
    uint32_t mWords[4] = {};
    uint8_t mRandomByte = 0;
    float mPairs[6] = {};
    uint16_t mExtra = 0;
    Vx::Vec3 mPosition;
    Vx::Vec3 mSpin;
};

class cVV_PhysicsObjectSpawn : public iVirtualValue {
public:
    uint32_t getType() const override { return TYPE_PHYSICS_OBJECT_SPAWN; }
    std::vector<Vx::tScript::CELLS_T> getScriptCells() const override;
    PHYSICS_SPAWN_T mPiece;
};

// How a paddy is reset to a soilwork step.
struct SOILWORK_RESET_T {
    uint8_t mFlags = 0;  // bit 0: keep the calendar
    uint8_t mStepType = 0xFF;
    uint8_t mPattern = 0;
    uint16_t mCount = 500;
};

class cVV_SoilworkReset : public iVirtualValue {
public:
    uint32_t getType() const override { return TYPE_SOILWORK_RESET; }
    std::vector<Vx::tScript::CELLS_T> getScriptCells() const override;
    SOILWORK_RESET_T mReset;
};
