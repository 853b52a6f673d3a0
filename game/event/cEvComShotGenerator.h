#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

// Makes an event object a turret: at random frame intervals it fires a named shot of the
// stage's shot resource from its attachment, optionally pushed by physics, while it is in view
// or near the camera's target. The shots it fired that still fly go with it.
class cEvComShotGenerator : public iEventComponent {
public:
    enum : uint8_t { RANGE_NEAR = 0, RANGE_UNLIMITED = 1, RANGE_COUNT = 2 };
    static constexpr const char* kRangeNames[RANGE_COUNT] = {"Near", "Unlimited"};
    // An unseen turret fires while it lies within this many edge distances of the look-at
    // point.
    static constexpr float kNearEdges = 3.0f;

    // The random draws ([a, b] integers, [a, b] floats, a unit direction); tests replace them.
    struct RANDOM_T {
        std::function<int32_t(int32_t, int32_t)> mInt;
        std::function<float(float, float)> mFloat;
        std::function<Vx::Vec3()> mDirection;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComShotGenerator(cEventObject* object);
    // The shots it fired that still fly are taken away.
    ~cEvComShotGenerator() override;

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_SHOT_GENERATOR; }
    void update(float dt) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // Whether the turret may fire now: always when unlimited or in view; else by its distance
    // from the camera's look-at point against the screen edge on its side.
    bool isInActiveRange() const;
    // The muzzle in the world and the unit firing direction in the x-y plane.
    void getShotTransform(Vx::Vec3& position, Vx::Vec3& direction) const;
    // Fires one shot; false when none was made.
    bool fire();
    // Removes and finishes every listed shot that still flies.
    void killShots();

    std::string mResourceName;
    Vx::Vec3 mPosition;
    uint8_t mAxis = 0;
    Vx::cRangeValue<float> mAngleOffset{0.0f, 0.0f};
    Vx::cRangeValue<float> mPhysicsForce{0.0f, 0.0f};
    Vx::cRangeValue<uint16_t> mIntervalRange{0, 0};
    uint16_t mBeginTime = 0;
    uint8_t mActiveRange = RANGE_NEAR;
    int16_t mShotOwLife = -1;

    // Run-time state.
    float mTimer = 0.0f;
    uint16_t mInterval = 0;
    std::vector<uint32_t> mLiveShots;
    RANDOM_T mRandom;

protected:
    // Settings only: timer and interval 0, no shots.
    cEvComShotGenerator(const cEvComShotGenerator& other);

private:
    int32_t randomInt(int32_t a, int32_t b) const;
    float randomFloat(float a, float b) const;
    Vx::Vec3 randomDirection() const;
    // The event's position: its bound attachment, else its stored position.
    Vx::Vec3 getEventPosition() const;
};
