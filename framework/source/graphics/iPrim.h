#pragma once
#include <cstdint>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

// A debug primitive: the caller fills one on its stack and hands it to one of sPrim's add
// operations, which queue a copy for the frame; the renderer draws the copy from its draw
// entry. 2D primitives are in the 720-unit 2D space, scaled to render pixels when drawn.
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
    // Depth state by the flag, blend by the colour's alpha, the 2D shader for the texture
    // (or none) and the screen or active camera's matrix.
    virtual void setRenderStates(Color color, const Zarnik::CViewBase* texture);

    // Render height over the 2D reference height.
    static float screenScale();

    uint32_t mFlags;
};

// Three lines from an origin along the normalised axes times a length: x red, y green,
// z blue.
class cPrimPivot : public iPrim {
public:
    cPrimPivot() = default;
    cPrimPivot(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin, float length,
               uint32_t flags = 0)
        : iPrim(flags), mX(x), mY(y), mZ(z), mOrigin(origin), mLength(length) {}

    void draw() override;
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

    void draw() override;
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

    void draw() override;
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

    void draw() override;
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

    void draw() override;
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

    void draw() override;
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

    void draw() override;
};

// A 2D line with a colour at each end.
class cPrim2Line : public iPrim {
public:
    cPrim2Line() = default;
    cPrim2Line(const Vec2& start, const Vec2& end, Color startColor, Color endColor, uint32_t flags = 0)
        : iPrim(flags), mStart(start), mEnd(end), mStartColor(startColor), mEndColor(endColor) {}

    void draw() override;
    bool is2D() const override { return true; }
    bool isOpaque() const override { return mStartColor.a() == 255 && mEndColor.a() == 255; }

    Vec2 mStart;
    Vec2 mEnd;
    Color mStartColor;
    Color mEndColor;
};

// A filled 2D rectangle.
class cPrim2Rect : public iPrim {
public:
    cPrim2Rect() = default;
    cPrim2Rect(float x, float y, float width, float height, Color color, uint32_t flags = 0)
        : iPrim(flags), mX(x), mY(y), mWidth(width), mHeight(height), mColor(color) {}

    void draw() override;
    bool is2D() const override { return true; }
    bool isOpaque() const override { return mColor.a() == 255; }

    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    Color mColor;
};

// A 2D rectangle showing a whole texture (not owned).
class cPrim2RectTex : public cPrim2Rect {
public:
    cPrim2RectTex() = default;
    cPrim2RectTex(float x, float y, float width, float height, Color color, const Zarnik::CViewBase* texture,
                  uint32_t flags = 0)
        : cPrim2Rect(x, y, width, height, color, flags), mpTexture(texture) {}

    void draw() override;

    const Zarnik::CViewBase* mpTexture = nullptr;
};

// A filled 2D quad c0, c1, c2, c3 drawn as a strip.
class cPrim2Quad : public iPrim {
public:
    cPrim2Quad() = default;
    cPrim2Quad(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, Color color,
               uint32_t flags = 0)
        : iPrim(flags), mCorners{c0, c1, c2, c3}, mColor(color) {}

    void draw() override;
    bool is2D() const override { return true; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec2 mCorners[4];
    Color mColor;
};

// The outline of a cPrim2Quad: c0, c2, c3, c1, c0.
class cPrim2QuadWire : public cPrim2Quad {
public:
    cPrim2QuadWire() = default;
    explicit cPrim2QuadWire(const cPrim2Quad& quad) : cPrim2Quad(quad) {}

    void draw() override;
};

// A 2D cross: a horizontal and a vertical line through the centre, size each way.
class cPrim2Cross : public iPrim {
public:
    cPrim2Cross() = default;
    cPrim2Cross(const Vec2& center, float size, Color color, uint32_t flags = 0)
        : iPrim(flags), mCenter(center), mSize(size), mColor(color) {}

    void draw() override;
    bool is2D() const override { return true; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec2 mCenter;
    float mSize = 0.0f;
    Color mColor;
};

// A 3D line with a colour at each end.
class cPrimLine : public iPrim {
public:
    cPrimLine() = default;
    cPrimLine(const Vec3& start, const Vec3& end, Color startColor, Color endColor, uint32_t flags = 0)
        : iPrim(flags), mStart(start), mEnd(end), mStartColor(startColor), mEndColor(endColor) {}

    void draw() override;
    bool is2D() const override { return false; }
    bool isOpaque() const override { return mStartColor.a() == 255 && mEndColor.a() == 255; }

    Vec3 mStart;
    Vec3 mEnd;
    Color mStartColor;
    Color mEndColor;
};

// A ring across a direction, one axis stretched by (1 + ellipse), outlined or filled.
class cPrimCircleDirection : public iPrim {
public:
    cPrimCircleDirection() = default;
    cPrimCircleDirection(const Vec3& center, const Vec3& direction, float radius, float ellipse, Color color,
                         uint8_t segments, bool filled, uint32_t flags = 0)
        : iPrim(flags),
          mCenter(center),
          mDirection(direction),
          mRadius(radius),
          mEllipse(ellipse),
          mColor(color),
          mSegments(segments),
          mFilled(filled ? 1 : 0) {}

    void draw() override;
    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCenter;
    Vec3 mDirection;
    float mRadius = 0.0f;
    float mEllipse = 0.0f;
    Color mColor;
    uint8_t mSegments = 0;
    uint8_t mFilled = 0;
};

// Two rings at +/- height / 2 along an axis joined by one edge per segment.
class cPrimCylinder : public iPrim {
public:
    cPrimCylinder() = default;
    cPrimCylinder(const Vec3& center, const Vec3& axis, float radius, float height, float ellipse,
                  Color color, uint8_t segments, uint32_t flags = 0)
        : iPrim(flags),
          mCenter(center),
          mAxis(axis),
          mRadius(radius),
          mHeight(height),
          mEllipse(ellipse),
          mColor(color),
          mSegments(segments) {}

    void draw() override;
    bool is2D() const override { return false; }
    bool isOpaque() const override { return mColor.a() == 255; }

    Vec3 mCenter;
    Vec3 mAxis;
    float mRadius = 0.0f;
    float mHeight = 0.0f;
    float mEllipse = 0.0f;
    Color mColor;
    uint8_t mSegments = 0;
};

// A shaft ending at the tip and a head across the camera's view; the head is filled
// unless the fill colour's alpha is 0.
class cPrimArrow : public iPrim {
public:
    cPrimArrow() = default;
    cPrimArrow(const Vec3& tip, const Vec3& direction, float length, Color lineColor, Color fillColor,
               uint32_t flags = 0)
        : iPrim(flags),
          mTip(tip),
          mDirection(direction),
          mLength(length),
          mLineColor(lineColor),
          mFillColor(fillColor) {}

    void draw() override;
    bool is2D() const override { return false; }
    bool isOpaque() const override {
        return mLineColor.a() == 255 && (mFillColor.a() == 0 || mFillColor.a() == 255);
    }

    Vec3 mTip;
    Vec3 mDirection;
    float mLength = 0.0f;
    Color mLineColor;
    Color mFillColor;
};

}  // namespace Vx
