#pragma once
#include <cstdint>

#include "system/Object.h"

class iBgObject;
class iShot;
class tCharacter;

// Who is behind a shot: a character or a stage object, named by ids instead of a pointer so
// that the shot outlives its owner safely. The owner gives the shot its team and its power.
class iShotOwner {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_BG = 1 };

    virtual ~iShotOwner() = default;
    // The same kind naming the same object and bound to the same shot.
    virtual bool isSame(const iShotOwner& other) const = 0;
    virtual uint8_t getKind() const = 0;
    virtual bool hasTeam() const { return false; }
    virtual bool isStage() const { return false; }
    // The shot this owner's shot is bound to, when there is one, is still live.
    virtual bool isAlive() const;
    // Writes the owner's current attack power into the shot; the base has none.
    virtual void applyPower(iShot& shot) { (void)shot; }
    // The character or stage object, found by the ids; null when it is gone.
    virtual Vx::Object* getObject() const = 0;

    // The id of a shot this owner's shot is bound to; 0 none.
    uint32_t mAttachedShotId = 0;
};

class cShotOwnerCharacter : public iShotOwner {
public:
    static constexpr uint8_t kNoPart = 255;

    cShotOwnerCharacter(uint32_t characterId, uint8_t part, uint16_t action)
        : mCharacterId(characterId), mPart(part), mAction(action) {}
    bool isSame(const iShotOwner& other) const override;
    uint8_t getKind() const override { return KIND_CHARACTER; }
    bool hasTeam() const override { return true; }
    // Also: the character is new or live and not being removed, and its target point, when
    // one is named, exists and is enabled.
    bool isAlive() const override;
    void applyPower(iShot& shot) override;
    Vx::Object* getObject() const override;
    // The first character of the three teams with the id, or null.
    tCharacter* getCharacter() const;

    uint32_t mCharacterId;
    uint8_t mPart;     // index into the character's target points; kNoPart none
    uint16_t mAction;  // the character's action when the shot was made
};

class cShotOwnerBg : public iShotOwner {
public:
    cShotOwnerBg(uint32_t stageId, int16_t objectIndex) : mStageId(stageId), mObjectIndex(objectIndex) {}
    bool isSame(const iShotOwner& other) const override;
    uint8_t getKind() const override { return KIND_BG; }
    bool isStage() const override { return true; }
    bool isAlive() const override;
    void applyPower(iShot& shot) override;
    Vx::Object* getObject() const override;
    // The object of that index on the current stage when it is the owner's stage, or null.
    iBgObject* getBgObject() const;

    uint32_t mStageId;
    int16_t mObjectIndex;
};
