#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "event/iEventComponent.h"
#include "math/cRangeValue.h"

// Sends force pulses of random strength into the effect receivers around the event (water
// surfaces, soil) at random frame intervals.
class cEvComForceGenerator : public iEventComponent {
public:
    // The effect-hit kind of a pulse.
    static constexpr uint32_t kHitKind = 0x25776C63u;
    // A pulse reaches receivers at least this far away.
    static constexpr float kMinRange = 100.0f;

    // The random draws ([a, b] integers, [a, b] floats); tests replace them.
    struct RANDOM_T {
        std::function<int32_t(int32_t, int32_t)> mInt;
        std::function<float(float, float)> mFloat;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComForceGenerator(cEventObject* object);

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_FORCE_GENERATOR; }
    void update(float dt) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // The owner stage object's largest half extent; 0 without one.
    float getSize() const;

    Vx::cRangeValue<uint16_t> mInterval{1, 1};
    Vx::cRangeValue<float> mForce{-1.0f, 1.0f};
    // Frames to the next pulse.
    float mCountdown = 0.0f;
    RANDOM_T mRandom;

protected:
    // Settings only: the copy pulses on its first update.
    cEvComForceGenerator(const cEvComForceGenerator& other);

private:
    int32_t randomInt(int32_t a, int32_t b) const;
    float randomFloat(float a, float b) const;
};
