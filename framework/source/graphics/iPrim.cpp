/*
 * Draws the debug primitives immediately, rebuilding their vertices on the CPU at each draw. A
 * draw method first checks canDraw, then sets the render states from a colour's alpha, builds its
 * points and hands them to a helper that copies them into the transient ring and issues the draw
 * call. 2D shapes pass through vertex2d or screenScale to reach render pixels, while 3D shapes
 * stay in world space. Shapes that face the viewer take their axes or view direction from the
 * active camera, so they change with it from frame to frame.
 */
#include "graphics/iPrim.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"

namespace Vx {

namespace {

constexpr int32_t kColorFormat = 4;
constexpr int32_t kTexturedFormat = 12;

struct COLOR_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
// The vertices are copied byte for byte into room allocated by kColorFormat, so this struct and
// that format must keep the same 16-byte layout: 12 bytes of position and 4 of colour.
static_assert(sizeof(COLOR_VERTEX_T) == 16);

COLOR_VERTEX_T vertex(const Vec3& p, Color c) {
    return COLOR_VERTEX_T{p.x, p.y, p.z, {c.r(), c.g(), c.b(), c.a()}};
}

// Both axes use the same factor, so shapes keep their proportions. With a scale of 2, the point
// (100, 50) lands on pixel (200, 100).
COLOR_VERTEX_T vertex2d(float x, float y, Color c) {
    const float s = iPrim::screenScale();
    return COLOR_VERTEX_T{x * s, y * s, 0.0f, {c.r(), c.g(), c.b(), c.a()}};
}

void drawVertices(const COLOR_VERTEX_T* vertices, uint32_t count, int32_t topology) {
    if (count == 0) return;
    void* room = Zarnik::allocVertices(kColorFormat, count);
    std::memcpy(room, vertices, sizeof(COLOR_VERTEX_T) * count);
    // The ring is unmapped after the copy and before the draw, so the data is complete when the
    // GPU reads it. The draw call is given no offset, so no other vertices may be allocated in
    // between.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(count, topology);
}

void drawIndexedVertices(const COLOR_VERTEX_T* vertices, uint32_t count, const uint16_t* indices,
                         uint32_t indexCount, int32_t topology) {
    // Returning before either allocation keeps an empty shape from taking room in the rings.
    if (count == 0 || indexCount == 0) return;
    void* room = Zarnik::allocVertices(kColorFormat, count);
    std::memcpy(room, vertices, sizeof(COLOR_VERTEX_T) * count);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    void* out = Zarnik::allocIndices(indexCount);
    std::memcpy(out, indices, sizeof(uint16_t) * indexCount);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    Zarnik::drawIndexed(indexCount, topology);
}

// A polyline through the points, drawn as line-list segments.
void drawStrip(const COLOR_VERTEX_T* vertices, uint32_t count) {
    // A line needs two points, and the test also keeps count - 1 from wrapping round at 0. Five
    // points give four segments and so eight indices.
    if (count < 2) return;
    std::vector<uint16_t> indices(2 * (count - 1));
    sGraphics::writeLineStripIndices(indices.data(), count);
    drawIndexedVertices(vertices, count, indices.data(), static_cast<uint32_t>(indices.size()),
                        Zarnik::TOPOLOGY_LINE_LIST);
}

const tCamera* activeCamera() {
    const sCamera* cameras = sCamera::get();
    return cameras ? cameras->getActiveCamera() : nullptr;
}

// Rows 0 and 1 of the active camera's world matrix.
void cameraAxes(Vec3& right, Vec3& up) {
    // Without an active camera the shapes lie in the world's XY plane, which matches the +Z
    // fallback of cameraForward.
    right = Vec3(1, 0, 0);
    up = Vec3(0, 1, 0);
    if (const tCamera* camera = activeCamera()) {
        const Matrix& world = camera->getWorldMatrix();
        right = Vec3(world.r0.x, world.r0.y, world.r0.z);
        up = Vec3(world.r1.x, world.r1.y, world.r1.z);
    }
}

Vec3 cameraForward() {
    const tCamera* camera = activeCamera();
    return camera ? camera->getDirection() : Vec3(0, 0, 1);
}

// Points k = 0..n of a billboard circle, the last one closing it.
std::vector<COLOR_VERTEX_T> circlePoints(const Vec3& center, float radius, Color color, uint32_t segments,
                                         bool closing) {
    // The angle starts at the up axis and turns towards the right axis: four segments give up,
    // right, down and left. The segment count is a divisor, so callers must rule out 0 first.
    Vec3 right;
    Vec3 up;
    cameraAxes(right, up);
    std::vector<COLOR_VERTEX_T> points;
    // With closing set, the last point repeats the first at a full turn, so 16 segments give 17
    // points.
    const uint32_t count = closing ? segments + 1 : segments;
    for (uint32_t k = 0; k < count; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(segments);
        points.push_back(
            vertex(center + right * (radius * std::sin(a)) + up * (radius * std::cos(a)), color));
    }
    return points;
}

void drawCircle(const Vec3& center, float radius, Color color, uint32_t segments, bool filled) {
    if (segments == 0) return;
    if (!filled) {
        const std::vector<COLOR_VERTEX_T> points = circlePoints(center, radius, color, segments, true);
        drawStrip(points.data(), static_cast<uint32_t>(points.size()));
        return;
    }
    // The fan has the centre as vertex 0 and the rim after it, without a repeated closing point.
    // The index writer returns how many indices it wrote, and that count is drawn rather than the
    // size of the vector.
    std::vector<COLOR_VERTEX_T> points{vertex(center, color)};
    for (const COLOR_VERTEX_T& p : circlePoints(center, radius, color, segments, false)) points.push_back(p);
    std::vector<uint16_t> indices(2 * points.size());
    const uint32_t count =
        sGraphics::writeLineFanIndices(indices.data(), static_cast<uint32_t>(points.size()));
    drawIndexedVertices(points.data(), static_cast<uint32_t>(points.size()), indices.data(), count,
                        Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// A zero vector stays zero instead of being divided by its zero length, so whatever is built on it
// shrinks to a point.
Vec3 safeNormalize(const Vec3& v) {
    return v.lengthSq() > 0.0f ? Vec3::normalize(v) : Vec3(0, 0, 0);
}

// Tested first in the draw methods, before any state is set or ring memory taken.
bool canDraw() {
    return Zarnik::hasGpuContext() && sGraphics::get() != nullptr;
}

}  // namespace

// Falls back to 1 without a renderer or while the virtual height is 0, which would otherwise be a
// divisor. The casts keep the fraction: 1080 over 720 gives 1.5.
float iPrim::screenScale() {
    const sGraphics* graphics = sGraphics::get();
    if (!graphics || graphics->getVirtualHeight() == 0) return 1.0f;
    return static_cast<float>(graphics->getRenderHeight()) / static_cast<float>(graphics->getVirtualHeight());
}

// Only the alpha of the colour matters here; the visible colour travels in the vertices.
void iPrim::setRenderStates(Color color, const Zarnik::CViewBase* texture) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    Zarnik::setDepthStencilState((mFlags & FLAG_DEPTH_STATE) != 0 ? 3 : 0);
    Zarnik::setRasterizerState(0);
    const sGraphics::PARAM_T param;
    // The shader is chosen before its parameters are set, because setShaderParams needs the kind
    // returned here. An alpha of 255 selects mode 0 and anything lower mode 2.
    const int32_t kind = graphics->setTextureShader(color.a() == 255 ? 0 : 2, texture, param);
    graphics->setShaderParams(kind, is2D(), param);
}

void cPrim2Line::draw() {
    if (!canDraw()) return;
    // The bitwise AND has an alpha of 255 only if both ends do, so one translucent end is enough
    // to select blending: 0xFF & 0x80 is 0x80.
    setRenderStates(Color(mStartColor.value & mEndColor.value), nullptr);
    const COLOR_VERTEX_T v[2] = {vertex2d(mStart.x, mStart.y, mStartColor),
                                 vertex2d(mEnd.x, mEnd.y, mEndColor)};
    drawVertices(v, 2, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrim2Rect::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    // The strip order is a row at mY and then a row at mY + mHeight, each from left to right, so
    // the two triangles share the diagonal between the second and third corner.
    const COLOR_VERTEX_T v[4] = {vertex2d(mX, mY, mColor), vertex2d(mX + mWidth, mY, mColor),
                                 vertex2d(mX, mY + mHeight, mColor),
                                 vertex2d(mX + mWidth, mY + mHeight, mColor)};
    drawVertices(v, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void cPrim2RectTex::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, mpTexture);
    // The colour vertex with texture coordinates appended: 12 + 4 + 8 = 24 bytes, which has to
    // agree with kTexturedFormat. It is local because no other primitive here is textured.
    struct VERTEX_T {
        float x, y, z;
        uint8_t rgba[4];
        float u, v;
    };
    static_assert(sizeof(VERTEX_T) == 24);
    const float s = screenScale();
    const float x0 = mX * s;
    const float y0 = mY * s;
    const float x1 = (mX + mWidth) * s;
    const float y1 = (mY + mHeight) * s;
    const Color c = mColor;
    // The coordinates run from 0 to 1 across the rectangle, so the whole texture is stretched to
    // its size.
    const VERTEX_T v[4] = {{x0, y0, 0.0f, {c.r(), c.g(), c.b(), c.a()}, 0.0f, 0.0f},
                           {x1, y0, 0.0f, {c.r(), c.g(), c.b(), c.a()}, 1.0f, 0.0f},
                           {x0, y1, 0.0f, {c.r(), c.g(), c.b(), c.a()}, 0.0f, 1.0f},
                           {x1, y1, 0.0f, {c.r(), c.g(), c.b(), c.a()}, 1.0f, 1.0f}};
    void* room = Zarnik::allocVertices(kTexturedFormat, 4);
    std::memcpy(room, v, sizeof(v));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void cPrim2Quad::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    COLOR_VERTEX_T v[4];
    // Corners are taken in strip order, forming triangles (0, 1, 2) and (1, 2, 3). Corners listed
    // round the perimeter would make the two triangles overlap instead of filling the quad.
    for (int i = 0; i < 4; ++i) v[i] = vertex2d(mCorners[i].x, mCorners[i].y, mColor);
    drawVertices(v, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void cPrim2QuadWire::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    COLOR_VERTEX_T v[5];
    // Strip order zigzags, so the outline visits the corners in perimeter order and ends on the
    // first. For (0,0), (0,1), (1,0), (1,1) it goes (0,0), (1,0), (1,1), (0,1), (0,0).
    const int order[5] = {0, 2, 3, 1, 0};
    for (int i = 0; i < 5; ++i) v[i] = vertex2d(mCorners[order[i]].x, mCorners[order[i]].y, mColor);
    drawStrip(v, 5);
}

void cPrim2Cross::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    const float x = mCenter.x;
    const float y = mCenter.y;
    // The size is the reach from the centre, so each line is twice as long: size 5 at x = 100 runs
    // from 95 to 105.
    const COLOR_VERTEX_T v[4] = {vertex2d(x - mSize, y, mColor), vertex2d(x + mSize, y, mColor),
                                 vertex2d(x, y - mSize, mColor), vertex2d(x, y + mSize, mColor)};
    drawVertices(v, 4, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimLine::draw() {
    if (!canDraw()) return;
    // As for the 2D line, the combined alpha selects blending if either end is translucent.
    setRenderStates(Color(mStartColor.value & mEndColor.value), nullptr);
    const COLOR_VERTEX_T v[2] = {vertex(mStart, mStartColor), vertex(mEnd, mEndColor)};
    drawVertices(v, 2, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimPivot::draw() {
    if (!canDraw()) return;
    // An alpha of 0 picks the blending state; the vertices carry opaque colours.
    setRenderStates(Color(0x00FFFFFFu), nullptr);
    const Vec3 axes[3] = {mX, mY, mZ};
    // The packed values hold alpha in the top byte, then red, green and blue.
    const Color colors[3] = {Color(0xFFFF0000u), Color(0xFF00FF00u), Color(0xFF0000FFu)};
    COLOR_VERTEX_T v[6];
    for (int i = 0; i < 3; ++i) {
        v[i * 2] = vertex(mOrigin, colors[i]);
        // Normalising makes the three lines equally long whatever the scale of the axes. A zero
        // axis gives a line of no length at the origin.
        v[i * 2 + 1] = vertex(mOrigin + safeNormalize(axes[i]) * mLength, colors[i]);
    }
    drawVertices(v, 6, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimCross::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    Vec3 right;
    Vec3 up;
    cameraAxes(right, up);
    // Both lines lie in the camera's view plane, so the cross keeps its shape from any viewing
    // angle.
    const COLOR_VERTEX_T v[4] = {vertex(mCenter - right * mSize, mColor),
                                 vertex(mCenter + right * mSize, mColor),
                                 vertex(mCenter - up * mSize, mColor), vertex(mCenter + up * mSize, mColor)};
    drawVertices(v, 4, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimCircle::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    // The segment count is checked in drawCircle, where 0 draws nothing.
    drawCircle(mCenter, mRadius, mColor, mSegments, (mFlags & FLAG_FILL) != 0);
}

void cPrimCapsule::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    const bool filled = (mFlags & FLAG_FILL) != 0;
    const Vec3 axis = mB - mA;
    // Centres this close give no usable direction to normalise, so the capsule is drawn as a
    // circle of 16 segments round mA.
    if (axis.length() < 1e-5f) {
        drawCircle(mA, mRadius, mColor, 16, filled);
        return;
    }
    const Vec3 along = Vec3::normalize(axis);
    // The offset from the axis to the silhouette is perpendicular to both the axis and the view
    // direction, and has the length of the radius.
    const Vec3 side = safeNormalize(Vec3::cross(along, cameraForward())) * mRadius;
    // Each end: its two side points and six points between them at steps of pi / 7 ... the
    // half circle bulging away from the other end.
    constexpr float kStep = 0.44879895f;
    // Sweeps from one side point through the outward direction to the opposite side point. The
    // angle passes from 0 to pi in seven steps, giving eight points; the first and last are added
    // directly, so they coincide exactly with the ends of the straight sides.
    auto halfCircle = [&](const Vec3& center, const Vec3& out, const Vec3& from, std::vector<Vec3>& points) {
        points.push_back(center + from);
        for (int i = 1; i <= 6; ++i) {
            const float a = kStep * static_cast<float>(i);
            points.push_back(center + from * std::cos(a) + out * (mRadius * std::sin(a)));
        }
        points.push_back(center - from);
    };
    std::vector<Vec3> endB;
    std::vector<Vec3> endA;
    halfCircle(mB, along, side, endB);
    // Both directions are negated so this end runs from -side back to +side. The B end finishes at
    // -side, so joining the two lists yields the straight sides without crossing lines.
    halfCircle(mA, along * -1.0f, side * -1.0f, endA);
    if (!filled) {
        std::vector<COLOR_VERTEX_T> outline;
        for (const Vec3& p : endB) outline.push_back(vertex(p, mColor));
        for (const Vec3& p : endA) outline.push_back(vertex(p, mColor));
        // Repeating the first point draws the second straight side and closes the loop: 8 + 8 + 1
        // = 17 points.
        outline.push_back(vertex(endB.front(), mColor));
        drawStrip(outline.data(), static_cast<uint32_t>(outline.size()));
        return;
    }
    // The fill is a rectangle between the centres plus a half disc at each end. They meet along
    // the diameters without overlapping, so a translucent colour is not blended twice there.
    const COLOR_VERTEX_T body[4] = {vertex(mA + side, mColor), vertex(mB + side, mColor),
                                    vertex(mA - side, mColor), vertex(mB - side, mColor)};
    drawVertices(body, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    for (const std::vector<Vec3>* end : {&endB, &endA}) {
        const Vec3 center = end == &endB ? mB : mA;
        std::vector<COLOR_VERTEX_T> fan{vertex(center, mColor)};
        for (const Vec3& p : *end) fan.push_back(vertex(p, mColor));
        std::vector<uint16_t> indices;
        // Each triangle joins the centre to two neighbouring arc points. The nine vertices of an
        // end give i = 1 to 7, so seven triangles and 21 indices.
        for (uint16_t i = 1; i + 1u < fan.size(); ++i) indices.insert(indices.end(), {0, i, uint16_t(i + 1)});
        drawIndexedVertices(fan.data(), static_cast<uint32_t>(fan.size()), indices.data(),
                            static_cast<uint32_t>(indices.size()), Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }
}

void cPrimBoxWire::draw() {
    if (!canDraw()) return;
    const sPrim* prim = sPrim::get();
    // The edge indices are shared and belong to sPrim. Without them nothing can be drawn, so this
    // is tested before states are changed or vertices allocated.
    if (!prim || !prim->getWireBoxIndices()) return;
    setRenderStates(mColor, nullptr);
    COLOR_VERTEX_T v[8];
    for (int i = 0; i < 8; ++i) v[i] = vertex(mCorners[i], mColor);
    void* room = Zarnik::allocVertices(kColorFormat, 8);
    std::memcpy(room, v, sizeof(v));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    // Only the vertices are new for each box. The 24 indices are two for each of the twelve edges,
    // and they address the corners by position, so the order of mCorners must match the shared
    // buffer.
    Zarnik::bindIndexBuffer(prim->getWireBoxIndices().get(), 0);
    Zarnik::drawIndexed(24, Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimPlane::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    COLOR_VERTEX_T v[4];
    for (int i = 0; i < 4; ++i) v[i] = vertex(mCorners[i], mColor);
    drawVertices(v, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void cPrimPlaneWire::draw() {
    if (!canDraw()) return;
    setRenderStates(mColor, nullptr);
    COLOR_VERTEX_T v[5];
    // The same perimeter walk as for the 2D quad outline, since plane corners are also stored in
    // strip order.
    const int order[5] = {0, 2, 3, 1, 0};
    for (int i = 0; i < 5; ++i) v[i] = vertex(mCorners[order[i]], mColor);
    drawStrip(v, 5);
}

void cPrimCircleDirection::draw() {
    if (!canDraw() || mSegments == 0) return;
    setRenderStates(mColor, nullptr);
    // The direction becomes the second row of the matrix, so rows 0 and 2 span the plane of the
    // ring.
    const Matrix m = Matrix::fromDirection(AxisY, mDirection);
    const Vec3 a{m.r0.x, m.r0.y, m.r0.z};
    const Vec3 b{m.r2.x, m.r2.y, m.r2.z};
    std::vector<COLOR_VERTEX_T> points;
    // The centre is added only for a fill, where it must be vertex 0 because the fan indices refer
    // to it.
    if (mFilled) points.push_back(vertex(mCenter, mColor));
    // The loop includes k = mSegments, which repeats the starting point and closes the ring. Eight
    // segments give nine rim points, and with the centre ten vertices and eight triangles.
    for (uint32_t k = 0; k <= mSegments; ++k) {
        const float t = kTwoPi * static_cast<float>(k) / static_cast<float>(mSegments);
        // Only the first axis is stretched: radius 2 with ellipse 0.5 reaches 3 along a and 2
        // along b.
        points.push_back(vertex(
            mCenter + a * (mRadius * std::sin(t) * (1.0f + mEllipse)) + b * (mRadius * std::cos(t)), mColor));
    }
    if (!mFilled) {
        drawStrip(points.data(), static_cast<uint32_t>(points.size()));
        return;
    }
    std::vector<uint16_t> indices;
    // The 8-bit segment count allows at most 257 points, so 16-bit indices are wide enough.
    for (uint16_t i = 1; i + 1u < points.size(); ++i) indices.insert(indices.end(), {0, i, uint16_t(i + 1)});
    drawIndexedVertices(points.data(), static_cast<uint32_t>(points.size()), indices.data(),
                        static_cast<uint32_t>(indices.size()), Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

void cPrimCylinder::draw() {
    if (!canDraw() || mSegments == 0) return;
    setRenderStates(mColor, nullptr);
    const Matrix m = Matrix::fromDirection(AxisY, mAxis);
    const Vec3 a{m.r0.x, m.r0.y, m.r0.z};
    const Vec3 b{m.r2.x, m.r2.y, m.r2.z};
    // Half the height to each side of the centre. The axis length does not matter, and a zero axis
    // puts both rings in the same place.
    const Vec3 half = safeNormalize(mAxis) * (mHeight * 0.5f);
    const uint32_t n = mSegments;
    std::vector<COLOR_VERTEX_T> points;
    for (uint32_t k = 0; k < n; ++k) {
        const float t = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
        const Vec3 ring = a * (mRadius * std::sin(t) * (1.0f + mEllipse)) + b * (mRadius * std::cos(t));
        // The rings are interleaved: vertex 2k is on the +half ring and 2k + 1 lies opposite it on
        // the other.
        points.push_back(vertex(mCenter + ring + half, mColor));
        points.push_back(vertex(mCenter + ring - half, mColor));
    }
    std::vector<uint16_t> indices;
    for (uint32_t k = 0; k < n; ++k) {
        const auto top = static_cast<uint16_t>(2 * k);
        // The remainder joins the last segment to the first, so no closing points are stored. With
        // n = 8 and k = 7, top is 14 and next is 0.
        const auto next = static_cast<uint16_t>(2 * ((k + 1) % n));
        // Three lines per segment: an edge of each ring and the line joining them. Eight segments
        // use 16 vertices and 48 indices.
        indices.insert(indices.end(),
                       {top, next, uint16_t(top + 1), uint16_t(next + 1), top, uint16_t(top + 1)});
    }
    drawIndexedVertices(points.data(), static_cast<uint32_t>(points.size()), indices.data(),
                        static_cast<uint32_t>(indices.size()), Zarnik::TOPOLOGY_LINE_LIST);
}

void cPrimArrow::draw() {
    if (!canDraw()) return;
    setRenderStates(mLineColor, nullptr);
    // The head spreads 5 world units to each side whatever the arrow's length, and the cross
    // product with the view direction turns it towards the camera.
    const Vec3 side = safeNormalize(Vec3::cross(mDirection, cameraForward())) * 5.0f;
    const Vec3 tail = mTip - mDirection * mLength;
    // The head takes the last fifth of the shaft. The direction is used as given, so with a unit
    // direction and length 10 the tail is 10 units behind the tip and the head base 2.
    const Vec3 headBase = mTip - mDirection * (0.2f * mLength);
    const COLOR_VERTEX_T outline[8] = {vertex(tail, mLineColor),
                                       vertex(mTip, mLineColor),
                                       vertex(mTip, mLineColor),
                                       vertex(headBase + side, mLineColor),
                                       vertex(headBase + side, mLineColor),
                                       vertex(headBase - side, mLineColor),
                                       vertex(headBase - side, mLineColor),
                                       vertex(mTip, mLineColor)};
    drawVertices(outline, 8, Zarnik::TOPOLOGY_LINE_LIST);
    if (mFillColor.a() == 0) return;
    // The states were set from the line colour, so a translucent fill needs them chosen again from
    // its own alpha.
    if (mFillColor.a() != 255) setRenderStates(mFillColor, nullptr);
    const COLOR_VERTEX_T fill[7] = {vertex(mTip, mFillColor),
                                    vertex(headBase + side, mFillColor),
                                    vertex(headBase, mFillColor),
                                    vertex(headBase - side, mFillColor),
                                    vertex(headBase + side * 0.5f, mFillColor),
                                    vertex(headBase - side * 0.5f, mFillColor),
                                    vertex(mTip - mDirection * (0.1f * mLength), mFillColor)};
    // The first two triangles are the halves of the head on either side of its midline; the third
    // is a narrower one with the same tip, laid over them.
    const uint16_t indices[9] = {0, 1, 2, 0, 2, 3, 0, 4, 5};
    drawIndexedVertices(fill, 7, indices, 9, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

// The size is a half extent, and the rows are not normalised, so any scale in the matrix enlarges
// the plane. With an identity matrix and size (2, 1) the corners span x from -2 to 2 and z from -1
// to 1.
cPrimPlane::cPrimPlane(const Matrix& matrix, const Vec2& size, Color color, uint32_t flags)
    : iPrim(flags), mColor(color) {
    const Vec3 t = matrix.getTranslation();
    const Vec3 a{matrix.r0.x, matrix.r0.y, matrix.r0.z};
    const Vec3 b{matrix.r2.x, matrix.r2.y, matrix.r2.z};
    mCorners[0] = t - a * size.x - b * size.y;
    mCorners[1] = t - a * size.x + b * size.y;
    mCorners[2] = t + a * size.x - b * size.y;
    mCorners[3] = t + a * size.x + b * size.y;
}

cPrimPlane::cPrimPlane(const Vec3& center, const Vec3& direction, const Vec2& size, Color color,
                       uint32_t flags)
    : iPrim(flags), mColor(color) {
    const Matrix m = Matrix::fromDirection(AxisY, direction);
    const Vec3 a{m.r0.x, m.r0.y, m.r0.z};
    const Vec3 b{m.r2.x, m.r2.y, m.r2.z};
    // The sign order matches the other constructor, as the fill and the outline depend on it. With
    // size (2, 1) the first corner is center - a - b * 2.
    mCorners[0] = center - a * size.y - b * size.x;
    mCorners[1] = center - a * size.y + b * size.x;
    mCorners[2] = center + a * size.y - b * size.x;
    mCorners[3] = center + a * size.y + b * size.x;
}

}  // namespace Vx
