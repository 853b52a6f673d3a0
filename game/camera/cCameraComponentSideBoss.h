#pragma once
#include <cstdint>
#include <vector>

#include "camera/iCameraComponent.h"
#include "math/cEasing.h"

class tCharacter;

// The side view over the heroine and every character near her. Each nearby character
// keeps a weight that eases in when it comes within 2500 units of the player and out when
// it leaves, is flagged out or disappears, so the framing glides instead of jumping.
class cCameraComponentSideBoss : public iCameraComponent {
public:
    // Characters this near the player (squared) take part in the focus.
    static constexpr float kNearDistanceSq = 6250000.0f;
    // Frames over which a weight eases in or out.
    static constexpr float kFadeFrames = 90.0f;

    // One tracked character.
    struct FOCUS_T {
        static constexpr uint32_t FLAG_NEAR = 0x1;
        static constexpr uint32_t FLAG_WAS_NEAR = 0x2;

        explicit FOCUS_T(uint32_t id) : mId(id) {}

        uint32_t mId;
        // Where the character was the last time it was near.
        Vx::Vec3 mPosition;
        // Its share in the focus, 0 to 1.
        Vx::cEasing<float> mWeight;
        uint32_t mFlags = 0;
    };

    static constexpr float kFov = 39.5f;
    static constexpr float kRate = 0.07f;

    cCameraComponentSideBoss(tGameCamera* owner, const std::string& name);
    ~cCameraComponentSideBoss() override = default;

    // Forgets every tracked character, zoom factors back to 1, and the view at once with the
    // near characters at full weight.
    void reset() override;
    // Steps the focus and the view while the component has a share in the blend.
    void update() override;

    // The weighted mean of the tracked characters' positions, the player herself left out;
    // (NaN, NaN, NaN) when no weight reaches 1e-5. Hidden characters (word 3 Visible or Disp)
    // and those flagged out of the focus count as gone. With snap every near character has its
    // full weight at once. Weights step by the owning camera's delta.
    void calcFocusPoint(Vx::Vec3* out, const tCharacter& player, bool snap);

    const std::vector<FOCUS_T>& getFocusList() const { return mFocus; }

    // Set by camera script commands.
    float mZoomNear = 1.0f;
    float mZoomFar = 1.0f;

private:
    float getDelta() const;
    // Frames the player with the focus, by rate; with snap every near character counts fully.
    void compute(float rate, bool snap);

    std::vector<FOCUS_T> mFocus;
};
