#pragma once
#include <cstdint>

#include "farming/iSoilwork.h"
#include "math/Vector.h"

// Harvest: the heroine cuts the rice hills with her sickle; every 25 cut hills make a bundle
// that falls into the field. The evaluation turns the field's dryness, water, weather and the
// crop's ripeness into gains, dries a drained field's rice further and opens the hanging.
class cSoilworkSyukaku : public iSoilwork {
public:
    static constexpr uint8_t kXpCategory = 4;
    static constexpr float kXpPerHill = 2.0f;
    static constexpr float kBundleHalf = 500.0f;
    static constexpr float kCropEffectHeight = 15.0f;
    static constexpr const char* kCropEffect = "Effect/Common/Stage/Home/Syukaku_Crop.eft";
    static constexpr uint32_t kDryColour = 0xFF40FF40u;

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_SYUKAKU; }
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 2; }
    uint8_t getSkipPenaltyIndex() const override { return 1; }
    // Cut hills over all hills; 0 without hills.
    float getProgress() const override;

    // One sickle swing of the farming heroine (in a normal state, standing in a paddy): her
    // sickle hit points not used yet, as many as "Syukaku_Power1" (at least 1), each marked
    // used, showing the crop effect and cutting a hill; a bundle falls at her feet on every
    // 25th cut hill; 2 harvest experience for each hill cut.
    void cut();
    // A bundle falling in at a field point (x and z kept within the field), while fewer than 20
    // lie there and the player is the farming heroine; a point that is no number lays none.
    void addBundle(const Vx::Vec3& position);

    // Hills this step has cut.
    uint32_t mCut = 0;
};
