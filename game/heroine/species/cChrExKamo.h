#pragma once
#include <cstdint>

#include "character/iChrEx.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

// The duck: walks a fixed route to the paddy and swims on its water.
class cChrExKamo : public iChrEx {
public:
    struct ROUTE_POINT_T {
        Vx::Vec3 mPoint;
        float mRadius;
    };
    static constexpr size_t kRouteCount = 5;
    static constexpr ROUTE_POINT_T kRoute[kRouteCount] = {{{-12.0f, 1879.0f, -1628.0f}, 40.0f},
                                                          {{-6.0f, 1862.0f, -1322.0f}, 20.0f},
                                                          {{-624.0f, 2049.0f, -772.0f}, 20.0f},
                                                          {{-710.0f, 2073.0f, -502.0f}, 40.0f},
                                                          {{-586.0f, 2070.0f, -98.0f}, 40.0f}};
    // The paddy's water volume the duck swims on.
    static constexpr float kSwimVolume = 0.2f;
    // The duck's footprint on the paddy.
    static constexpr float kFootprint = 20.0f;
    // mUserFlag bits: swimming; kept on the ground.
    static constexpr uint32_t USER_FLAG_SWIMMING = 1u << 0;
    static constexpr uint32_t USER_FLAG_GROUNDED = 1u << 1;

    explicit cChrExKamo(tCharacter& owner);
    ~cChrExKamo() override;

    // The default box, a new box count and the AI kept active.
    void reset() override;
    // On the paddy: on the water surface while swimming, else on the ground when kept there.
    void preUpdate() override;

    bool isOnPaddy() const;
    // The next route point ahead of the duck, moved at random within its radius; answers 1
    // when it is the last point.
    int32_t nextRoutePoint(Vx::Vec3& out) const;
    void setBox(const Vx::Vec3& min, const Vx::Vec3& max);
    // Swimming (mUserFlag bit 0, the flyer bit of mSubFlag) while the paddy holds enough
    // water under the duck; answers whether it changed since the last frame.
    bool updateSwimming();
    // Whether the point (with the footprint) lies over the current stage's paddy field.
    static bool paddyTest(const Vx::Vec3& point, float footprint);

    Vx::cRangeValue<Vx::Vec3> mBox;
    int32_t mBoxCount = 1;

private:
    void setDefaultBox();
};
