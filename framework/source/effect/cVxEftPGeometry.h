#pragma once
#include <cstdint>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

class tEftParticle;

// The shape fields in the particle record's 24-byte shape area, one layout per shape.
struct EFT_GEOM_LINE_T {
    float mHalfLength;
};
struct EFT_GEOM_CIRCLE_T {
    uint8_t mbRandDeg;
    uint8_t mAxis;
    uint8_t mPad[2];
    float mRadius;
    float mHeight;
    int16_t mDegMin;
    int16_t mDegMax;
    float mDegAdd;
    float mOval;
};
struct EFT_GEOM_SPHERE_T {
    float mRadius;
};
struct EFT_GEOM_CAPSULE_T {
    float mRadius;
    float mWidth;
};
struct EFT_GEOM_CONE_T {
    uint8_t mbRandDeg;
    uint8_t mPad0;
    int16_t mDegMin;
    int16_t mDegMax;
    int16_t mRotMin;
    int16_t mRotMax;
    uint8_t mPad1[2];
    float mRotAdd;
};
static_assert(sizeof(EFT_GEOM_CIRCLE_T) == 24 && sizeof(EFT_GEOM_CONE_T) == 16);

// The emitter shape of a particle element: where a spawned particle starts (an offset from
// the instance's origin in world axes) and which way it goes.
class cVxEftPGeometry {
public:
    enum EType : uint8_t { TYPE_POINT = 0, TYPE_LINE, TYPE_CIRCLE, TYPE_SPHERE, TYPE_CAPSULE, TYPE_CONE };

    explicit cVxEftPGeometry(tEftParticle* element) : mpElement(element) {}
    virtual ~cVxEftPGeometry() = default;

    // The shape of a type (0-5) for the element; null for any other type.
    static cVxEftPGeometry* create(uint8_t type, tEftParticle* element);

    // The start position and direction for a particle in the frame of an instance matrix.
    virtual void generate(Vec3& position, Vec3& direction, const Matrix& matrix) = 0;
    // The group scale times the shape's length or radius; 0 for the point and the cone.
    virtual float getSize() const { return 0.0f; }
    // Queues the shape's outline at an instance matrix as debug primitives.
    virtual void drawDebug(Color color, const Matrix& matrix) const = 0;
    // The direction rule of the record (mWay) for a position.
    virtual Vec3 getParticleWay(const Vec3& position, const Matrix& matrix) const;

protected:
    uint8_t getWay() const;
    // The rim bit of the record's mFlag: full size instead of a random one.
    bool onRim() const;
    float groupScale() const;
    // The record's shape area as a shape's layout.
    template <class T>
    T fields() const;

    tEftParticle* mpElement;
};

// A point at the instance's origin.
class cVxEftPGeometryPoint final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    void drawDebug(Color color, const Matrix& matrix) const override;
    // Inward and outward have no meaning at a point: warned, and Z is used.
    Vec3 getParticleWay(const Vec3& position, const Matrix& matrix) const override;
};

// A segment along the instance's Z axis, mHalfLength each way.
class cVxEftPGeometryLine final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    float getSize() const override;
    void drawDebug(Color color, const Matrix& matrix) const override;
};

// A disc (or ellipse, by mOval) in the plane mAxis names, optionally thick; particles go round
// it by mDegAdd steps or at random angles.
class cVxEftPGeometryCircle final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    float getSize() const override;
    void drawDebug(Color color, const Matrix& matrix) const override;

    // Degrees; advances with each particle when the angles are not random.
    float mAngle = 0.0f;
};

// A ball around the instance's origin.
class cVxEftPGeometrySphere final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    float getSize() const override;
    void drawDebug(Color color, const Matrix& matrix) const override;
};

// A cylinder of radius mWidth along the instance's Z axis.
class cVxEftPGeometryCapsule final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    float getSize() const override;
    void drawDebug(Color color, const Matrix& matrix) const override;
};

// Unit directions opening around the instance's Z axis.
class cVxEftPGeometryCone final : public cVxEftPGeometry {
public:
    using cVxEftPGeometry::cVxEftPGeometry;
    void generate(Vec3& position, Vec3& direction, const Matrix& matrix) override;
    void drawDebug(Color color, const Matrix& matrix) const override;

    // Degrees; advances with each particle when the angles are not random.
    float mAngle = 0.0f;
};

}  // namespace Vx
