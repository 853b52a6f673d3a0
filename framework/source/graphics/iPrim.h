#pragma once
#include <cstdint>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

namespace Vx {

// A debug primitive: the caller fills one on its stack and hands it to one of sPrim's add
// operations, which queue a copy for the frame. The copies do not draw anything yet.
class iPrim : public Object {
public:
    // Depth-stencil state 3 instead of 0.
    static constexpr uint32_t FLAG_DEPTH_STATE = 0x1;
    // Drawn on the overlay layer whatever the kind.
    static constexpr uint32_t FLAG_OVERLAY = 0x2;
    // Circles and capsules filled instead of outlined.
    static constexpr uint32_t FLAG_FILL = 0x4;

    explicit iPrim(uint32_t flags = 0) : mFlags(flags) {}
    ~iPrim() override = default;

    // Called once when the copy is queued.
    virtual void prepare() {}
    virtual void draw() {}
    virtual bool is2D() const = 0;
    // The colour's alpha is 255.
    virtual bool isOpaque() const = 0;

    uint32_t mFlags;
};

// Three lines from an origin along the normalised axes times a length: x red, y green,
// z blue.
class cPrimPivot : public iPrim {
public:
    cPrimPivot() = default;
    cPrimPivot(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin, float length, uint32_t flags = 0)
        : iPrim(flags), mX(x), mY(y), mZ(z), mOrigin(origin), mLength(length) {}

    bool is2D() const override { return false; }
    bool isOpaque() const override { return true; }

    Vec3 mX;
    Vec3 mY;
    Vec3 mZ;
    Vec3 mOrigin;
    float mLength = 0.0f;
};

// A cross through a point: two lines along the active camera's right and up axes.
class cPrimCross : public iPrim {
public:
    cPrimCross() = default;
    cPrimCross(const Vec3& center, float size, Color color, uint32_t flags = 0)
        : iPrim(flags), mCenter(center), mSize(size), mColor(color) {}

    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCenter;
    float mSize = 0.0f;
    Color mColor;
};

// A circle facing the active camera.
class cPrimCircle : public iPrim {
public:
    cPrimCircle() = default;
    cPrimCircle(const Vec3& center, float radius, Color color, uint8_t segments, uint32_t flags = 0)
        : iPrim(flags), mCenter(center), mRadius(radius), mColor(color), mSegments(segments) {}

    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCenter;
    float mRadius = 0.0f;
    Color mColor;
    uint8_t mSegments = 0;
};

// A capsule's outline seen from the camera, from centre A to centre B.
class cPrimCapsule : public iPrim {
public:
    cPrimCapsule() = default;
    cPrimCapsule(const Vec3& a, const Vec3& b, float radius, Color color, uint32_t flags = 0)
        : iPrim(flags), mA(a), mB(b), mRadius(radius), mColor(color) {}

    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mA;
    Vec3 mB;
    float mRadius = 0.0f;
    Color mColor;
};

// The twelve edges of a box given by its eight corners, in the order of
// transformBoxCorners.
class cPrimBoxWire : public iPrim {
public:
    cPrimBoxWire() = default;
    cPrimBoxWire(const Vec3 corners[8], Color color, uint32_t flags = 0) : iPrim(flags), mColor(color) {
        for (int i = 0; i < 8; ++i) mCorners[i] = corners[i];
    }

    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCorners[8];
    Color mColor;
};

// A quad p0, p1, p2, p3 drawn as a strip.
class cPrimPlane : public iPrim {
public:
    cPrimPlane() = default;
    // Corners: the translation row -/+ size.x along row 0 and -/+ size.y along row 2, in the
    // order (-, -), (-, +), (+, -), (+, +).
    cPrimPlane(const Matrix& matrix, const Vec2& size, Color color, uint32_t flags = 0);
    // Oriented with the direction as its second axis; here size.y goes along the first row
    // and size.x along the third.
    cPrimPlane(const Vec3& center, const Vec3& direction, const Vec2& size, Color color, uint32_t flags = 0);

    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCorners[4];
    Color mColor;
};

// The outline of a cPrimPlane.
class cPrimPlaneWire : public cPrimPlane {
public:
    cPrimPlaneWire() = default;
    explicit cPrimPlaneWire(const cPrimPlane& plane) : cPrimPlane(plane) {}
};

}  // namespace Vx
