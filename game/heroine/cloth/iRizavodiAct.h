#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "system/Object.h"

class cChrRizavodi;
class cRizavodiTopEx;
class iRizavodiHit;
class tCharacter;

// What the heroine does with what the thrown cloth struck. The cloth component makes one
// action per hit (or one roll without a hit), calls it from the heroine's frame and deletes
// it when the hit changes, the cloth comes back or the heroine's action moves on.
//
// Every action reads the tip and its hit through the component each time: none keeps a
// pointer to a creature or a stage object across frames.
class iRizavodiAct : public Vx::Object {
public:
    enum : uint8_t { KIND_LERP = 0, KIND_SWING = 1, KIND_HOLD = 2, KIND_ROLL = 3 };
    // The owner action a creature caught by the cloth plays (from the heroine's script).
    static constexpr int16_t kCaughtAction = 300;
    // Throw records of the cloth accept a dead target.
    static constexpr uint32_t kThrowFlags = 512;

    iRizavodiAct(cChrRizavodi& rizavodi, uint32_t hitId);
    // The heroine back on the depth plane (side view) and squared to face left or right.
    ~iRizavodiAct() override;
    iRizavodiAct(const iRizavodiAct&) = delete;
    iRizavodiAct& operator=(const iRizavodiAct&) = delete;

    virtual void finish(const Vx::Vec2& param) { (void)param; }
    virtual uint8_t getKind() const = 0;
    virtual int16_t getActionNo() const = 0;
    // Whether the owner's new action ends this one.
    virtual bool isOtherAction(uint16_t action) const {
        return static_cast<int32_t>(action) != getActionNo();
    }
    virtual void updateMove() {}
    virtual void preUpdate() {}
    virtual void updateA() {}
    // Sends the caught reaction, once per action.
    virtual void updateB();

    tCharacter& getOwner() const;
    cRizavodiTopEx* getTip() const;
    iRizavodiHit* getHit() const;
    // The creature whose life the tip's hit landed on, while that hit is valid.
    tCharacter* getHeldCharacter() const;
    float getFrameDelta() const;

    uint32_t mHitId;
    cChrRizavodi* mRizavodi;
    bool mbCaughtSent = false;

private:
    void sendCaught();
};

// Whether the running game views the stage from the side (an in-game process without free
// depth).
bool cloth_isSideView();
// The yaw (degrees) of the facing: -90 along +x, 90 along -x.
inline float cloth_sideYaw(bool towardPlusX) {
    return towardPlusX ? -90.0f : 90.0f;
}
