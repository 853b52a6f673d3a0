#pragma once
#include <cstdint>
#include <vector>

#include "system/Object.h"

class tBg;
class cRCBSRowEx;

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

// A lamp of limited life that steps the scene's light level on stages that are always dark:
// the main scene table's extra rows "LightLevel<n>" (by n) are its levels, and the level its
// remaining life gives fades in on the main table (slowly when it falls, quickly when it rises).
class cBgComDayIlluminate : public iBgComponent {
public:
    static constexpr uint8_t kNoLevel = 255;
    // Below this a life counts as spent.
    static constexpr float kMinLife = 0.00001f;
    static constexpr float kFallFrames = 120.0f;
    static constexpr float kRiseFrames = 30.0f;
    static constexpr const char* kRowPrefix = "LightLevel";

    explicit cBgComDayIlluminate(tBg* stage) : mpStage(stage) {}
    uint8_t getType() const override { return TYPE_DAY_ILLUMINATE; }
    void start() override;
    void update() override;
    // Whether the lamp gives light: a life whose magnitude is at least kMinLife (the initial -1
    // counts as lit).
    bool isLit() const;

    tBg* mpStage;
    // Rows of the main table, not owned (the table lives as long as the scene's parameter).
    std::vector<const cRCBSRowEx*> mLevelRows;
    float mLife = -1.0f;
    float mLifeMax = 0.0f;
    uint8_t mLevel = kNoLevel;
};
