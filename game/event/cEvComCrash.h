#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "event/iCrashObject.h"
#include "event/iEventComponent.h"

// Makes the stage object of its event breakable: accepted hits wear down a small life, and
// at zero (or on the attack or bounce conditions of its flags) the object is hidden, loses its
// collision and a crash object of pieces takes its place.
class cEvComCrash : public iEventComponent {
public:
    enum CRASH_TYPE : uint8_t {
        CRASH_STANDARD = 0,
        CRASH_TREASURE = 1,
        CRASH_ROCK = 2,
        CRASH_SEND_MSG = 3,
        CRASH_NONE = 4,
        CRASH_TYPE_COUNT = 5,
        CRASH_UNKNOWN = 255,
    };
    static constexpr const char* kCrashTypeNames[CRASH_TYPE_COUNT] = {"Standard", "TreasureA", "Rock",
                                                                      "SendMsg", "None"};
    enum : uint32_t {
        FLAG_NO_COLLISION = 1u << 0,
        FLAG_HIT_CRASH_ONLY = 1u << 1,
        FLAG_NO_HIT_CRASH = 1u << 2,
        FLAG_CRASH_ATTACK_HIT = 1u << 3,
        FLAG_CRASH_PHYSICS_BOUNCE = 1u << 4,
        FLAG_NO_FX_HIT = 1u << 5,
        FLAG_BEGIN_SCRIPT = 1u << 6,
    };
    static constexpr size_t kFlagCount = 7;
    static constexpr const char* kFlagNames[kFlagCount] = {
        "NoCollision",         "Hit_CrashOnly", "NoHit_Crash", "Crash_AttackHit",
        "Crash_PhysicsBounce", "NoFx_Hit",      "BeginScript"};
    static constexpr size_t kTravelCount = 4;
    static constexpr uint8_t kNoTravel = 255;
    static constexpr const char* kTravelNames[kTravelCount] = {"Collecting", "OrnamentCrash", "KekkaiCrash",
                                                               "KinokoBound"};
    static constexpr const char* kDamageTypeNames[1] = {"-"};
    static constexpr uint8_t kLifeUnbreakable = 255;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComCrash(cEventObject* object) : iEventComponent(object) {}
    ~cEvComCrash() override;

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_CRASH; }
    void update(float dt) override;
    // Lowers the hit pulse, so that it stands for the frame after a hit.
    void preUpdate() override;
    void draw() override;
    bool reservedQueryA() const override { return true; }
    bool isHittable() const override { return (mCrashFlag & FLAG_NO_COLLISION) == 0; }
    bool acceptsHit(const cAttack& attack) override;
    void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) override;
    void collectResources(std::vector<std::string>& paths) const override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // Breaks the object now (see the class comment).
    void crash();
    // The record this component's crash objects use, or null.
    const CRASH_DATA_T* findData() const;

    // Writing resets the current life to the configured one.
    mutable uint8_t mLifeNow = 0;
    uint8_t mLife = 0;
    uint8_t mCrashType = CRASH_STANDARD;
    std::string mCrashSubCode;
    uint32_t mCrashSubCodeHash = 0;
    int8_t mDamageType = 0;
    uint32_t mCrashFlag = 0;
    uint8_t mCrashTravel = kNoTravel;
    bool mbBroken = false;
    // Non-zero from a hit until the end of the next frame's updates; scripts test it.
    uint8_t mHitPulse = 0;
    std::vector<std::unique_ptr<iCrashObject>> mCrashObjects;

protected:
    cEvComCrash(const cEvComCrash& other);
};
