#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "math/Vector.h"
#include "system/Object.h"

class tCharacter;

// A stage hook the cloth can hold on to: the holder starts it, steps it every frame it holds
// on, releases it and resets it, and advances the held time by its own frame time. The hooks
// of the stage objects derive their behaviour from it; the base does nothing.
class iBoHookHold : public Vx::Object {
public:
    ~iBoHookHold() override = default;
    virtual void start(tCharacter& character) { (void)character; }
    virtual void step(tCharacter& character) { (void)character; }
    virtual void release(tCharacter& character) { (void)character; }
    virtual void reset() {}

    float mHeldTime = 0.0f;
};

// A stage object's hook point: which cloth action holding it starts, where a swing turns and
// the hold behaviour, when the object has one.
class cBoHook : public Vx::Object {
public:
    enum : uint8_t { ACTION_LERP = 0, ACTION_HOLD = 1, ACTION_SWING = 2, ACTION_OTHER = 255 };

    cBoHook();
    ~cBoHook() override;

    // The action kind of an "Action" name: "Lerp", "Hold", "Swing", anything else ACTION_OTHER.
    static uint8_t actionKindFromName(std::string_view name);
    void setAction(std::string_view name) { mAction = actionKindFromName(name); }

    uint8_t mAction = ACTION_LERP;
    // NaN in every component while unset.
    Vx::Vec3 mTurnPosition;
    std::unique_ptr<iBoHookHold> mpHold;
};
