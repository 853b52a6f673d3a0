#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "math/Matrix.h"
#include "system/Object.h"

class cAttack;
class tBg;

// One object of a stage. So far what the game state, attacks and shots touch: its name, its
// run-time state bits, its index in its stage's object list, its stage and its world matrix.
class iBgObject : public Vx::Object {
public:
    // What an attack's event test found: how deep it touched and which object.
    struct EVENT_HIT_T {
        float mDepth = 0.0f;
        iBgObject* mpObject = nullptr;
    };

    // Run-time state bits (never stored).
    enum : uint32_t {
        STATE_FORCED_OFF = 0x10,  // neither updated nor shown
    };
    // Attribute bits ("Attribute") read so far: the sides toward which the object bounds the
    // camera's scroll area.
    enum : uint32_t {
        ATTRIBUTE_SCROLL_LIMIT_U = 1u << 12,
        ATTRIBUTE_SCROLL_LIMIT_D = 1u << 13,
        ATTRIBUTE_SCROLL_LIMIT_L = 1u << 14,
        ATTRIBUTE_SCROLL_LIMIT_R = 1u << 15,
    };

    iBgObject() = default;
    explicit iBgObject(std::string name) { setName(std::move(name)); }
    ~iBgObject() override = default;

    // The name hash follows the name; an empty name has hash 0.
    void setName(std::string name);
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

    uint32_t getState() const { return mState; }
    void setState(uint32_t bits) { mState |= bits; }
    void clearState(uint32_t bits) { mState &= ~bits; }
    bool isForcedOff() const { return (mState & STATE_FORCED_OFF) != 0; }

    // Whether the attack touches an active object of the action layer that carries an event
    // object, filling the hit. Until stage objects carry events the answer is
    // mbEventHit with mEventHitDepth on this object, and the tests are counted.
    virtual bool hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit);
    uint8_t mbEventHit = 0;
    float mEventHitDepth = 0.0f;
    uint32_t mEventTestCount = 0;

    // Set when a stage task adds the object: the position in its list (-1 before) and the
    // stage.
    int16_t mIndex = -1;
    tBg* mpStage = nullptr;
    Vx::Matrix mMatrix;
    uint32_t mAttribute = 0;

private:
    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mState = 0;
};
