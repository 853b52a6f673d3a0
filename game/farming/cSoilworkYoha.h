#pragma once
#include <cstdint>
#include <vector>

#include "farming/iSoilwork.h"

class cSpecTanboInakabu;

// Planting: the heroine carries seedlings into the field and plants rice hills, alone or in the
// patterns her planting skills allow. Seedlings she leaves are planted in a grid when the step
// is closed by its deadline. When the step ends, the spacing of all hills, the date, the water,
// the wind and the warmth turn into the crop's gains.
class cSoilworkYoha : public iSoilwork {
public:
    // The planting techniques in the order they are tried: the skill's name hash and the
    // seedlings in hand it needs.
    enum TECHNIQUE : uint8_t { TECH_SCATTER, TECH_RING8, TECH_RING4, TECH_ROW3, TECH_PAIR, TECH_COUNT };
    struct TECHNIQUE_T {
        uint32_t mSkill;
        uint8_t mNeed;
    };
    static constexpr TECHNIQUE_T kTechniques[TECH_COUNT] = {
        {0x68C52A07u, 1}, {0x5E7B39A5u, 8}, {0x76DC777Fu, 4}, {0x84D1498Du, 3}, {0x768DD7A0u, 2},
    };
    static constexpr uint8_t kNoTechnique = 255;
    // The experience category of planting.
    static constexpr uint8_t kXpCategory = 2;
    // The spacing grid: 32 x 32 cells over the 1000 x 1000 field.
    static constexpr uint8_t kGridSide = 32;

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_YOHA; }
    // The deadline, else done when no seedling is left in the inventory or in her hands.
    bool isFinished() override;
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 1; }
    // The share of the year's seedlings planted, 0..1; 1 when the year has none.
    float getProgress() const override;
    uint8_t getSkipPenaltyIndex() const override { return 0; }

    // Plants at the point 50 units ahead of the farming heroine, by the first usable technique
    // when her hands hold enough for it, else one hill. Returns the hills planted (0 outside
    // the field or without her). The seedlings in hand are the caller's to count down.
    uint32_t plant();
    // The seedlings the next plant uses.
    uint32_t getPlantCount() const;
    // The first technique whose skill is learned and active (or passive), else kNoTechnique.
    static uint8_t findTechnique();

    // The spacing score of the hills, -1 (all touching) .. 1 (all 90 or more apart): each hill
    // weighs the distance to its nearest neighbour among the 3 x 3 grid cells around its own.
    static float rateSpacing(const std::vector<cSpecTanboInakabu>& hills);

    uint32_t mNaeHand = 0;
    uint32_t mPlantCount = 0;
};
