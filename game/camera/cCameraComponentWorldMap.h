#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"
#include "math/cEasing.h"

// The view looking down on the world map. It follows the world-map screen's cursor and tilts
// with the zoom length, from mLookAngle.min (zoomed in) to mLookAngle.max (at the block's
// zoom length); inside the map's steep zones it is never flatter than the zone allows, and the
// eye stays at least 100 above the ground.
class cCameraComponentWorldMap : public iCameraComponent {
public:
    // A steep zone of the map: its centre (x, z), radius and look angle at the centre, degrees.
    struct STEEP_ZONE_T {
        float mX;
        float mZ;
        float mRadius;
        float mAngle;
    };
    static constexpr STEEP_ZONE_T kSteepZones[2] = {{600.0f, -850.0f, 400.0f, 65.0f},
                                                    {-550.0f, -470.0f, 250.0f, 60.0f}};
    static constexpr float kRate = 0.05f;
    static constexpr float kGroundClearance = 100.0f;

    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentWorldMap(tGameCamera* owner, const std::string& name,
                             const iCameraComponentData* block = nullptr);
    ~cCameraComponentWorldMap() override = default;

    // The zoom at the block's length, the view at once, the block's field of view.
    void reset() override;
    // The view while the component has a share; the zoom eases on in every frame.
    void update() override;

    // The block's values (the defaults without a block).
    cCameraComponentWorldMapData mData;
    // The current zoom length; camera scripts ease it.
    Vx::cEasing<float> mZoom;
    // The view the world-map script returns the camera to after turning it toward a landmark:
    // the camera's pose when the turn left the component mode.
    Vx::Vec3 mRestPosition{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mRestTarget{0.0f, 0.0f, 0.0f};

private:
    void compute(float rate);
};
