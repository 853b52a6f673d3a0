#pragma once
#include <cstdint>

#include "math/Color.h"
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

}  // namespace Vx
