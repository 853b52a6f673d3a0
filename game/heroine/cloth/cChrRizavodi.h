#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "combat/cAttackData.h"
#include "heroine/cloth/cRizavodiPoint.h"
#include "math/Color.h"
#include "system/Object.h"

class tCharacter;
class tRizavodi;
class cRizavodiTopEx;
class cChrCmdLimit_ExtraCb;
class iRizavodiAct;
struct DAMAGE_T;
namespace Vx {
class cAttachment;
}

// The cloth weapon as its character holds it: the ribbon it throws, made from the anchors the
// character gives, the one cloth action that serves what the tip struck, and the burst gauge
// that guarding fills. The character owns it, outlives it and forwards its hooks to it:
//   updateA: updateAction, its own updateA, then afterUpdateA;
//   updateB: its own updateB, then onUpdateB;
//   preUpdate, clearFrameRequests (updateThrowCount), beginAction (onActionStart), moveHook
//   (onMove), kill, reset, restoreLife (onRestoreLife) and, for the player, onHitTaken
//   (chargeBurst).
class cChrRizavodi : public Vx::Object {
public:
    // Drawing switches of the ribbon: its own pass, the glow and the shadow.
    static constexpr uint8_t kRibbonFlags = 13;
    static constexpr float kThrowReach = 600.0f;
    static constexpr float kAimAngle = 0.5235988f;
    static constexpr float kGaugeFull = 0.99999f;
    static constexpr uint16_t kBurstSound = 620;
    static constexpr uint16_t kGuardSoundEntry = 615;
    // mUserFlag bits of the owner.
    static constexpr uint32_t USER_FLAG_BEGIN_LEVER = 1u << 1;
    static constexpr uint32_t USER_FLAG_TARGET = 1u << 2;
    static constexpr uint32_t USER_FLAG_BARRIER = 1u << 6;
    static constexpr uint32_t kUserFlagWord = 7;
    // The owner action the cloth target flag asks for when the cloth comes back.
    static constexpr int16_t kTargetAction = 11;

    // The attack skill a takedown class holds: its name, flag word, takedown action and cost.
    struct TAKEDOWN_SKILL_T {
        std::string mName;
        uint32_t mFlags = 0;
        int16_t mAction = -1;
        uint8_t mCost = 0;
    };

    explicit cChrRizavodi(tCharacter& owner);
    ~cChrRizavodi() override;
    cChrRizavodi(const cChrRizavodi&) = delete;
    cChrRizavodi& operator=(const cChrRizavodi&) = delete;

    // The component of the character (the player forms' and the dark double's getRizavodi),
    // null when it has none.
    static cChrRizavodi* findOf(const tCharacter& owner);

    // Makes the ribbon with one point per anchor in order and hands it to the task manager;
    // null (logged) when there is no task manager or the ribbon exists already.
    tRizavodi* createRibbon(const std::vector<RIZAVODI_ANCHOR_T>& anchors);
    // The owner's kill: the action and the ribbon go with it.
    void kill();
    // The owner's reset: no action, no throws counted, an empty gauge.
    void reset();

    // --- Owner hooks.
    void updateAction();
    void afterUpdateA();
    void onUpdateB();
    void preUpdate();
    void updateThrowCount();
    void onActionStart();
    void onMove();
    void onRestoreLife() { mBurstGauge = 0.0f; }

    // --- Operations the scripts reach.
    // Radians; NaN aims by itself.
    void throwCloth(float angle);
    void startRoll(const Vx::cAttachment& attachment);
    void retract();
    // 0 lerp, 1 swing, 2 hold.
    void setAction(uint8_t kind);
    void finishAction();
    void setFinishParam(const Vx::Vec2& param);
    Vx::Vec3 getHitNormal() const;
    float getHitNormalAngle() const;
    float getClothAngle() const;
    float getHitAngle() const;
    uint8_t getClothDirection() const;
    uint8_t getHitDirection() const;
    tCharacter* getHeldCharacter() const;
    void settleOwner();
    void attachOwnerToHit();
    bool canThrow(const cChrCmdLimit_ExtraCb& limit) const;
    void chargeBurst(DAMAGE_T& damage);
    // The hold's component state under the lock; 0 without a hold or component.
    uint8_t getHoldState();

    // The owner as the ribbon shows it: hidden by its system bit 1, NoActive, Visible or Disp;
    // white with the model's opacity.
    bool isVisible() const;
    Vx::Color getColor() const;

    // What the scripts set on the tip; nothing without a ribbon.
    void setStretch(float value);
    void setHitTest(bool on);
    void setBow(float amount);
    cRizavodiTopEx* getTip() const;
    iRizavodiAct* getAction() const { return mAction.get(); }

    // Angles (degrees) as pad direction bits: NaN 0, then up, up-right, right, down-right, down.
    static uint8_t angleToDirectionBits(float degrees);

    tCharacter* mOwner;
    tRizavodi* mRibbon = nullptr;
    std::unique_ptr<iRizavodiAct> mAction;
    Vx::Vec2 mFinishParam;
    uint8_t mThrowCount = 0;
    float mBurstGauge = 0.0f;
    std::recursive_mutex mMutex;
    // The takedown skills by class (4 to 7) and their spending, supplied by the character
    // class that owns the takedown slots; without them no takedown starts.
    std::function<bool(uint8_t takedownClass, TAKEDOWN_SKILL_T& skill)> mTakedownSkillFunc;
    std::function<void(uint8_t takedownClass, const TAKEDOWN_SKILL_T& skill)> mSpendTakedownFunc;
    // The hit reference the barrier guard hands the damage record; lives for the component.
    FX_REF_T mGuardFx;

private:
    // A new action of the kind (action kinds) for the hit id; null for an unknown kind.
    std::unique_ptr<iRizavodiAct> makeAction(uint8_t kind, uint32_t hitId);
};

// The stage's static ray with filter 0xFF; false without a stage with collision. The hit's
// normal too when asked for.
bool cloth_castRay(const Vx::Vec3& from, const Vx::Vec3& direction, float length, Vx::Vec3& hit,
                   Vx::Vec3* normal = nullptr, Vx::Vec4* plane = nullptr);
// Whether a stage with static collision is current.
bool cloth_hasStageCollision();
