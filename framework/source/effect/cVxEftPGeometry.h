#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

class tEftParticle;

// The emitter shape of a particle element: where a spawned particle starts (an offset from
// the instance's origin in world axes) and which way it goes.
class cVxEftPGeometry {
public:
    explicit cVxEftPGeometry(tEftParticle* element) : mpElement(element) {}
    virtual ~cVxEftPGeometry() = default;

    // The start position and direction for a particle in the frame of an instance matrix.
    virtual void generate(Vec3& position, Vec3& direction, const Matrix& matrix) = 0;
    virtual float getSize() const { return 0.0f; }
    // The direction rule of the record (mWay) for a position.
    virtual Vec3 getParticleWay(const Vec3& position, const Matrix& matrix) const;

protected:
    uint8_t getWay() const;

    tEftParticle* mpElement;
};

// A point at the instance's origin.
class cVxEftPGeometryPoint final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    // Inward and outward have no meaning at a point: warned, and Z is used.
    Vec3 getParticleWay(const Vec3& position, const Matrix& matrix) const override;
};

}  // namespace Vx
