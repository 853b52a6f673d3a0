#pragma once
#include "farming/iSoilwork.h"
#include "math/Vector.h"

class tCharacter;

// Tilling, the first work of the rice year: the heroine hoes or harrows the paddy, filling the
// soil's plough map, breaking or carrying away its stones and destroying last year's rice
// hills and the weeds where she strikes. The share ploughed, the stones left and the manure
// worked in decide its gains. Seed selection runs beside it; neither waits for the other.
class cSoilworkTaokoshi : public iSoilwork {
public:
    // The stones a tilling step starts with.
    static constexpr uint8_t kStoneCount = 10;
    // The plough rates at which the heroine remarks on her progress.
    static constexpr float kSpeechThresholds[] = {0.25f, 0.5f, 0.75f, 0.95f};

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_TAOKOSHI; }
    // A cleared plough map and stones added up to kStoneCount.
    void initialize() override;
    // The shared update, then the plough overlay fades in while the heroine tills and asks for
    // it (with the "Taokoshi_ShowInfo" skill) and out otherwise.
    void update() override;
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 0; }

    // The share of the paddy ploughed: the plough map's sum over 1024 x 255.
    float getPlowRate() const;
    // One stroke at a world point taken on the character: ploughs around it (radius
    // size x 150 x power), removes hills and weeds near it, breaks stones with the skill or the
    // harrow, marks the ground and the water, and lets the heroine remark on thresholds
    // crossed. Strokes off the paddy, too high, with no usable transform, or with a radius or
    // a point that is no number do nothing. A radius not above 0 ploughs nothing, yet the
    // rest of the stroke runs: what stands at the point goes and both marks are sent.
    void till(tCharacter* character, const Vx::Vec3& point, float size, float depth, float splash);
    // The index of the stone the farming heroine targets, -1 when there is none in the list.
    int32_t getTargetStone() const;
    // The targeted stone carried away as a "Sekizai" item (system sound 839); nothing without one.
    void takeTargetStone();

    // How far the plough overlay has faded in, 0-1.
    float mInfoAlpha = 0.0f;
};
