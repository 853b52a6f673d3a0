#pragma once
#include <cstdint>

#include "particle/iWater.h"

class tCharacter;

// The flat water surface: one quad (a 2 x 2 grid) in the surface's x-z plane, drawn without
// displacement whatever its wave height. The village uses one as the paddy's water.
class tWaterFlat : public iWater {
public:
    static constexpr uint8_t kSegments = 2;
    static constexpr float kTouchReach = 400.0f;

    tWaterFlat(Vx::Task* owner, HitFilter filter);
    tWaterFlat(const iWater& source, HitFilter filter);

    uint8_t getKind() const override { return 0; }
    bool isFlatOnly() const override { return true; }
    // Four vertices of (x, z, u, v): the far-left, far-right, near-left and near-right corners.
    void buildVertices() override;

    // Moves the effect group's attachment to where the character's "Water_Touch" joint, read
    // along its X axis, meets the horizontal plane at the height; kept in the character
    // model's own space. Nothing without the group, the model, or when the axis runs parallel
    // to the water.
    static void placeEffectAtWaterTouch(uint32_t groupId, const tCharacter& character, float height);

protected:
    bool takesSegments() const override { return false; }
};
