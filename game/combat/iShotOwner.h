#pragma once
#include <cstdint>

class iShot;

// Who is behind a shot: a character or a stage object, named by ids instead of a pointer so
// that the shot outlives its owner safely.
class iShotOwner {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_BG = 1 };

    virtual ~iShotOwner() = default;
    virtual uint8_t getKind() const = 0;
    virtual bool hasTeam() const { return false; }
    virtual bool isStage() const { return false; }
    // Writes the owner's current attack power into the shot; the base has none.
    virtual void applyPower(iShot& shot) { (void)shot; }

    // The id of a shot this owner's shot is bound to; 0 none.
    uint32_t mAttachedShotId = 0;
};

class cShotOwnerCharacter : public iShotOwner {
public:
    static constexpr uint8_t kNoPart = 255;

    cShotOwnerCharacter(uint32_t characterId, uint8_t part, uint16_t action)
        : mCharacterId(characterId), mPart(part), mAction(action) {}
    uint8_t getKind() const override { return KIND_CHARACTER; }
    bool hasTeam() const override { return true; }

    uint32_t mCharacterId;
    uint8_t mPart;     // index into the character's target points; kNoPart none
    uint16_t mAction;  // the character's action when the shot was made
};

class cShotOwnerBg : public iShotOwner {
public:
    cShotOwnerBg(uint32_t stageId, int16_t objectIndex) : mStageId(stageId), mObjectIndex(objectIndex) {}
    uint8_t getKind() const override { return KIND_BG; }
    bool isStage() const override { return true; }

    uint32_t mStageId;
    int16_t mObjectIndex;
};
