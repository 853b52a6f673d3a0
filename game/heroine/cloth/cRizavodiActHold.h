#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "heroine/cloth/iRizavodiAct.h"
#include "math/cEasing.h"

class iBgObject;
class iBoHookHold;

// Keeps a grip on a struck creature or stage hook and hands a held creature to one of three
// motions: the turn (the heroine vaults around the grip), the smash (the creature is swung
// over her head into the ground) and the throw (it is spun around her). Scripts start the
// components and decide the takedowns.
class cRizavodiActHold : public iRizavodiAct {
public:
    static constexpr int16_t kActionNo = 123;
    // The tag of the position callbacks the components put on the held creature.
    static constexpr uint32_t kCallbackKey = 0x285822E3u;
    enum : uint8_t { COM_TURN = 0, COM_SMASH = 1, COM_THROW = 2 };
    // The takedown direction classes.
    enum : uint8_t { TAKEDOWN_FORWARD = 4, TAKEDOWN_BACK = 5, TAKEDOWN_UP = 6, TAKEDOWN_DOWN = 7 };
    // The takedown skill flags.
    static constexpr uint32_t SKILL_DEBUFF = 0x800;
    static constexpr uint32_t SKILL_IGNORE_ARMOR = 0x1000;
    static constexpr uint32_t SKILL_IGNORE_THROW = 0x2000;

    class iComponent : public Vx::Object {
    public:
        explicit iComponent(cRizavodiActHold& hold);
        // Takes its position callback off the creature it held, when that one is still there.
        ~iComponent() override;
        virtual uint8_t getKind() const = 0;
        virtual void preUpdate() {}
        virtual void updateB() {}
        virtual void updateMove() {}
        virtual uint8_t getState() const { return 0; }

        cRizavodiActHold* mHold;

    protected:
        // Puts the creature-placing step on the held creature for its next movement step.
        void installCallback(tCharacter& creature);
        virtual void placeCreature(tCharacter& creature) { (void)creature; }

    private:
        // The callback reaches the component only through this, cleared when it goes.
        std::shared_ptr<iComponent*> mSelf;
        uint32_t mCreatureId = 0;
    };

    class cComTurn : public iComponent {
    public:
        cComTurn(cRizavodiActHold& hold, float durationCurve, float durationLine);
        uint8_t getKind() const override { return COM_TURN; }
        void updateMove() override;

        uint8_t mMode = 0;  // 0 curve, 1 straight line
        Vx::cEasing<float> mProgress;
        Vx::Vec3 mP0, mM0, mP1, mM1;
    };

    class cComSmash : public iComponent {
    public:
        explicit cComSmash(cRizavodiActHold& hold);
        uint8_t getKind() const override { return COM_SMASH; }
        void preUpdate() override;
        uint8_t getState() const override;
        // Swings from the current angle to the end angle (radians).
        void play(float duration, uint8_t kind, float param, float endAngle);

        uint8_t mState = 1;  // 0 finished, 1 swinging, 2 struck
        Vx::Vec3 mCentre;
        Vx::cEasing<float> mAngle;
        float mRadius = 0.0f;
        float mMaxRadius = 300.0f;

    protected:
        void placeCreature(tCharacter& creature) override;
    };

    class cComThrow : public iComponent {
    public:
        cComThrow(cRizavodiActHold& hold, float targetRadius);
        uint8_t getKind() const override { return COM_THROW; }
        void preUpdate() override;
        uint8_t getState() const override;
        void play(float duration, uint8_t kind, float param, float endAngle);

        uint8_t mState = 1;  // 0 finished, 1 spinning, 2 released
        Vx::Vec3 mCentre;
        float mHeightOffset = 0.0f;
        Vx::cEasing<float> mAngle;
        float mStartRadius = 0.0f;
        float mTargetRadius = 0.0f;

    protected:
        void placeCreature(tCharacter& creature) override;
    };

    cRizavodiActHold(cChrRizavodi& rizavodi, uint32_t hitId);
    // A hook still held is let go.
    ~cRizavodiActHold() override;

    uint8_t getKind() const override { return KIND_HOLD; }
    int16_t getActionNo() const override { return kActionNo; }
    bool isOtherAction(uint16_t action) const override;
    void finish(const Vx::Vec2& param) override;
    void updateB() override;
    void preUpdate() override;
    void updateMove() override;

    // Each replaces the component; false (and no component) when its precondition fails.
    bool startTurn(float durationCurve, float durationLine);
    bool startSmash();
    bool startThrow(float targetRadius);
    uint8_t getComponentState() const { return mComponent ? mComponent->getState() : 0; }
    template <class T>
    T* getComponent(uint8_t kind) const {
        return mComponent && mComponent->getKind() == kind ? static_cast<T*>(mComponent.get()) : nullptr;
    }

    // 0 a takedown was queued or nothing applies, 1 blocked, 2 no button (see the cloth's
    // takedown skills).
    uint8_t decideTakedown();
    // Whether the skill may not take the creature down; reacts is cleared when the creature
    // will not play the reaction.
    bool takedownBlocked(const std::string& skillName, uint32_t skillFlags, tCharacter* target,
                         bool& reacts) const;

    std::unique_ptr<iComponent> mComponent;

private:
    // The stage object of the tip's field hit while it is on the current stage, or null.
    const iBgObject* findFieldObject() const;
    // The hook hold of that object, or null.
    iBoHookHold* findHookHold() const;
    void releaseHook();
    bool mbHookHeld = false;
};
