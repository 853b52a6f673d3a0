#pragma once
#include <cstdint>

#include "math/cEasing.h"
#include "particle/iEffectReceiver.h"
#include "stage/cBgScene.h"

class tWRRain;
class tWRSnow;

// Rain: the rain loop (carried over from the previous stage or faded in), the renderer faded in
// and out, and four raindrops a frame on every effect receiver.
class cBgWeatherRain : public iBgWeather {
public:
    static constexpr int16_t kSound = 899;
    static constexpr uint32_t kColorMin = 0x40FFFFFFu;
    static constexpr uint32_t kColorMax = 0x80FFFFFFu;
    static constexpr int kDropsPerFrame = 4;

    // Makes the renderer (colour range, intensity 0) and adds it to the stage's task list.
    explicit cBgWeatherRain(tBg* stage);
    uint8_t getKind() const override { return 2; }
    void update() override;
    void cut() override;
    void start() override;
    tWRRain* getRain() const;
    // The hit every raindrop carries.
    static EFFECT_HIT_T makeDropHit();
};

// Snow: the renderer faded in and out, its tint following the day-light easing and its flake
// sizes the camera's distance to what it looks at.
class cBgWeatherSnow : public iBgWeather {
public:
    static constexpr float kDayLightFrames = 180.0f;

    explicit cBgWeatherSnow(tBg* stage);
    uint8_t getKind() const override { return 3; }
    void update() override;
    bool isFinished() const override;
    void start() override;
    tWRSnow* getSnow() const;
    // The tint's colour range for a day-light value (0 night, 1 day).
    static void calcTint(float dayLight, uint32_t& min, uint32_t& max);
    // The flake size range for the distance between the camera's eye and look-at point.
    static void calcFlakeSize(float distance, float& min, float& max);

    // 1 by day, 0 at night, eased between.
    Vx::cEasing<float> mDayLight;
};
