#pragma once
#include "math/Vector.h"
#include "system/Singleton.h"

namespace Vx {

// The shared collision state: the plane that side-view hits are projected onto and the
// switch that turns the projection off. Both are read without the lock: they change only
// on the main thread while no job runs.
class sCollision : public Singleton, public GlobalInstance<sCollision> {
public:
    sCollision() = default;
    ~sCollision() override = default;

    // The point moved along the line from the active camera's eye onto the collision plane.
    // Unchanged with the projection switched off, without an active camera, or when the
    // line misses the plane (an all-zero plane, a line of sight along the plane).
    Vec3 projectToPlane(const Vec3& point) const;

    // (nx, ny, nz, d) with n.X + d = 0.
    Vec4 mPlane;
    bool mbNoProjection = false;
};

}  // namespace Vx
