#pragma once
#include <cstdint>
#include <vector>

#include "system/Object.h"

class tBg;

// A per-stage object from Define.json's "Components", started with the stage and updated in
// its second update.
class iBgComponent : public Vx::Object {
public:
    enum TYPE : uint8_t { TYPE_DAY_ILLUMINATE = 0 };
    ~iBgComponent() override = default;
    virtual uint8_t getType() const = 0;
    virtual void start() {}
    virtual void update() {}
};

// A lamp of limited life that steps the scene's light level on stages that are always dark.
// The level rows come from the scene's main parameter table, which the scene does not have
// yet, so the rows stay empty and start and update change nothing.
class cBgComDayIlluminate : public iBgComponent {
public:
    static constexpr uint8_t kNoLevel = 255;
    // Below this a life counts as spent.
    static constexpr float kMinLife = 0.00001f;

    explicit cBgComDayIlluminate(tBg* stage) : mpStage(stage) {}
    uint8_t getType() const override { return TYPE_DAY_ILLUMINATE; }
    void start() override;
    void update() override;
    // Whether the lamp gives light: a life whose magnitude is at least kMinLife (the initial -1
    // counts as lit).
    bool isLit() const;

    tBg* mpStage;
    std::vector<const void*> mLevelRows;
    float mLife = -1.0f;
    float mLifeMax = 0.0f;
    uint8_t mLevel = kNoLevel;
};
