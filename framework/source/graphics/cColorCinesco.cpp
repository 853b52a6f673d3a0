/*
 * Lays two coloured masks over the scene, such as gradient bars, half rings, or a disc with a
 * surrounding annulus. setMesh creates a pair of masks of one kind; render asks each whether it
 * would show and lets the visible ones build their vertices and draw into the scene target. The
 * masks read the shared rotation, spacing and radius from the filter and keep their own scale,
 * colours and blend mode. In the bar and ring kinds the second mask is the first turned by half a
 * turn.
 */
#include "graphics/cColorCinesco.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/FilterPasses.h"
#include "graphics/sGraphics.h"
#include "math/ScalarMath.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

constexpr float kMinWidth = 1e-5f;
// Position x, y; colour; texture coordinates.
constexpr int32_t kColorVertexFormat = 13;
// Position x, y only.
constexpr int32_t kPositionFormat = 1;
constexpr int32_t kDiscShader = 15;
constexpr int32_t kAnnulusShader = 16;
constexpr int32_t kRingBuffer = 8;
// Half a turn over the 63 steps between 64 pairs.
constexpr float kRingStep = 0.04986655f;

struct COLOR_VERTEX_T {
    float x, y;
    uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(COLOR_VERTEX_T) == 20);

// Splits a packed ARGB value into red, green, blue, alpha bytes: 0x80FF0000 becomes 255, 0, 0,
// 128.
COLOR_VERTEX_T colorVertex(float x, float y, uint32_t argb) {
    return {x,
            y,
            {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
             static_cast<uint8_t>(argb >> 24)},
            0.0f,
            0.0f};
}

bool hasAlpha(uint32_t argb) {
    return (argb >> 24) != 0;
}

// The 2D coloured shader with its parameters for vertices already in clip space.
void applyColorShader(int32_t blendMode) {
    sGraphics* graphics = sGraphics::get();
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    if (!graphics || !buffer) return;
    // An identity matrix, which leaves clip-space positions as they are, followed by a row of
    // ones.
    static constexpr float kRows[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(buffer->mapVsPs(0), kRows, sizeof(kRows));
    buffer->unmap();
    graphics->applyShader(0, blendMode);
}

// T must have exactly the layout of the format, because the vertices are copied as raw bytes.
template <class T>
void drawVertices(int32_t format, const T* vertices, uint32_t count, int32_t topology) {
    void* room = Zarnik::allocVertices(format, count);
    if (!room) return;
    std::memcpy(room, vertices, sizeof(T) * count);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(count, topology);
}

// Hue (a full turn in 256 steps), saturation and value of a colour's channels, and back.
void rgbToHsv(uint32_t argb, int& h, int& s, int& v) {
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    v = max;
    // Black has no saturation, and the test also avoids dividing by zero.
    s = max == 0 ? 0 : (max - min) * 255 / max;
    int degrees = 0;
    if (max != min) {
        const int range = max - min;
        if (r == max) {
            // The added 360 lifts negative hues into range. For 255, 0, 128 the quotient is -30,
            // which gives 330 degrees and a hue step of 234.
            degrees = ((g - b) * 60 / range + 360) % 360;
        } else if (g == max) {
            degrees = (b - r) * 60 / range + 120;
        } else {
            degrees = (r - g) * 60 / range + 240;
        }
    }
    h = degrees * 256 / 360;
}

// The hue is split into six sectors, and f is the position within one. Integer hue steps make the
// round trip inexact: pure green becomes step 85, sector 1 with f about 0.992, and comes back as
// 2, 255, 0.
uint32_t hsvToRgb(int h, int s, int v, uint32_t alpha) {
    const float value = static_cast<float>(v) / 255.0f;
    const float saturation = static_cast<float>(s) / 255.0f;
    const float sector = static_cast<float>(h & 0xFF) / 256.0f * 6.0f;
    const int i = static_cast<int>(sector);
    const float f = sector - static_cast<float>(i);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    // These starting values are already the result for sector 0, which the switch leaves alone.
    float r = value, g = t, b = p;
    switch (i) {
        case 1:
            r = q, g = value, b = p;
            break;
        case 2:
            r = p, g = value, b = t;
            break;
        case 3:
            r = p, g = q, b = value;
            break;
        case 4:
            r = t, g = p, b = value;
            break;
        case 5:
            r = value, g = p, b = q;
            break;
        default:
            break;
    }
    auto byte = [](float x) { return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (alpha << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void colorToFloats(uint32_t argb, float* out) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Falls back to 1 when the height is zero, so callers can divide by it.
float renderAspect() {
    const int32_t height = filterpass::renderHeight();
    return height > 0 ? static_cast<float>(filterpass::renderWidth()) / static_cast<float>(height) : 1.0f;
}

}  // namespace

// ---- masks ----

bool cColorCinesco::iMesh::isVisible(const cColorCinesco& cinesco) const {
    // The spacing eats into the scale, so a mask with scale 0.5 and spacing 0.5 has no width left
    // and is skipped.
    return mScale - cinesco.mSpace >= kMinWidth;
}

// The first three colours belong to the screen edge and the last three to the inner side. The
// default keeps white throughout and drops only the alpha, so the bar fades out without a change
// of tint.
cColorCinesco::cMeshPlane::cMeshPlane(uint8_t index)
    : iMesh(index), mColors{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu} {}

bool cColorCinesco::cMeshPlane::isVisible(const cColorCinesco& cinesco) const {
    return iMesh::isVisible(cinesco) && std::any_of(std::begin(mColors), std::end(mColors), hasAlpha);
}

// Builds a band from the screen edge towards the centre. Angle 0 points up: with scale 0.5 and no
// spacing the edge middle is (0, 1), the inner middle (0, 0.5), and the band covers the top
// quarter of the screen from x -1 to 1.
void cColorCinesco::cMeshPlane::calcStrip(const cColorCinesco& cinesco, float out[6][2]) const {
    const float angle = cinesco.mRotate + (mIndex == 1 ? kPi : 0.0f);
    const float dx = std::sin(angle);
    const float dy = std::cos(angle);
    // Where the ray from the centre leaves the clip square.
    const float reach = std::max(std::fabs(dx), std::fabs(dy));
    float ex = 0.0f;
    float ey = 0.0f;
    if (reach > 0.0f && std::isfinite(reach)) {
        // Dividing by the larger component pushes the point onto the square's border; at 45
        // degrees it lands on the corner (1, 1).
        ex = dx / reach;
        ey = dy / reach;
    }
    const float k = mScale - cinesco.mSpace;
    const float ix = ex - k * dx;
    const float iy = ey - k * dy;
    // A unit vector a quarter turn from the band's direction, used to widen it to both sides.
    const float sx = std::sin(angle - kPi * 0.5f);
    const float sy = std::cos(angle - kPi * 0.5f);
    const float points[6][2] = {{ex + sx, ey + sy}, {ix + sx, iy + sy}, {ex, ey},
                                {ix, iy},           {ex - sx, ey - sy}, {ix - sx, iy - sy}};
    std::memcpy(out, points, sizeof(points));
}

void cColorCinesco::cMeshPlane::draw(const cColorCinesco& cinesco) {
    float points[6][2];
    calcStrip(cinesco, points);
    // Strip order: edge side, inner side, edge middle, inner middle, edge far side, inner.
    static constexpr int kColorOf[6] = {1, 4, 0, 3, 2, 5};
    COLOR_VERTEX_T vertices[6];
    for (int i = 0; i < 6; ++i) vertices[i] = colorVertex(points[i][0], points[i][1], mColors[kColorOf[i]]);
    applyColorShader(mBlendMode);
    drawVertices(kColorVertexFormat, vertices, 6, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

cColorCinesco::cMeshRing::cMeshRing(uint8_t index) : iMesh(index) {}

bool cColorCinesco::cMeshRing::isVisible(const cColorCinesco& cinesco) const {
    return iMesh::isVisible(cinesco) && (hasAlpha(mEdgeColor) || hasAlpha(mInnerColor));
}

// Colours one pair of the half ring. Alpha rises from zero at the first pair to the middle and
// falls back to zero at the last, so the ring has no hard ends; pair 31 of 64 keeps 250 of 255.
void cColorCinesco::cMeshRing::calcPairColors(uint32_t pair, uint32_t& outer, uint32_t& inner) const {
    const float t = static_cast<float>(pair) / static_cast<float>(kPairs - 1);
    const float r = 1.0f - std::fabs(2.0f * t - 1.0f);
    auto shade = [&](uint32_t argb) {
        // With no hue range the conversion is skipped, so the colour keeps its exact value.
        if (mHueRange.mMin != 0.0f || mHueRange.mMax != 0.0f) {
            int h = 0, s = 0, v = 0;
            rgbToHsv(argb, h, s, v);
            // The shift is mMin at the start, fades to nothing in the middle and grows to mMax at
            // the end.
            const float shift =
                t < 0.5f ? mHueRange.mMin * (1.0f - 2.0f * t) : mHueRange.mMax * (2.0f * t - 1.0f);
            // The mask wraps the hue in both directions. A shift of -0.25 is -63 steps and takes
            // hue 10 to 203.
            h = (h + static_cast<int>(shift * 255.0f)) & 0xFF;
            argb = hsvToRgb(h, s, v, argb >> 24);
        }
        const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * r);
        return (argb & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
    };
    outer = shade(mEdgeColor);
    inner = shade(mInnerColor);
}

// Draws a half turn centred on the rotation angle. It works in plain clip space without the aspect
// ratio, so the ring is oval on a wide screen.
void cColorCinesco::cMeshRing::draw(const cColorCinesco& cinesco) {
    COLOR_VERTEX_T vertices[kPairs * 2];
    const float start = cinesco.mRotate - kPi * 0.5f + (mIndex == 1 ? kPi : 0.0f);
    // The inner radius as a fraction of the outer one: scale 0.5 and spacing 0.1 leave 0.6.
    const float inward = 1.0f - (mScale - cinesco.mSpace);
    for (uint32_t j = 0; j < kPairs; ++j) {
        const float angle = start + kRingStep * static_cast<float>(j);
        // The square root of two is the distance to the clip square's corners, so the outer rim
        // lies on or beyond the screen's border.
        const float ox = std::sqrt(2.0f) * std::sin(angle);
        const float oy = std::sqrt(2.0f) * std::cos(angle);
        uint32_t outer = 0;
        uint32_t inner = 0;
        calcPairColors(j, outer, inner);
        vertices[2 * j] = colorVertex(ox, oy, outer);
        vertices[2 * j + 1] = colorVertex(ox * inward, oy * inward, inner);
    }
    applyColorShader(mBlendMode);
    drawVertices(kColorVertexFormat, vertices, kPairs * 2, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

cColorCinesco::cMeshFlipRing::cMeshFlipRing(uint8_t index) : iMesh(index) {
    // Mesh 0 is the disc, from opaque to clear white; mesh 1 is the annulus, from clear to opaque
    // black.
    if (index == 0) {
        mColors[0] = 0xFFFFFFFFu;
        mColors[1] = 0x00FFFFFFu;
        mBlendMode = 7;
        mScale = 1.0f;
    } else {
        mColors[0] = 0x00000000u;
        mColors[1] = 0xFF000000u;
        mBlendMode = 5;
        mScale = 0.5f;
    }
}

void cColorCinesco::cMeshFlipRing::fillParams(const cColorCinesco& cinesco, float out[kParamFloats]) const {
    const float aspect = renderAspect();
    const float radius = cinesco.mRotateRadius;
    const float theta = cinesco.mRotate;
    // The annulus takes its size from the disc's scale, so it follows when the disc grows or
    // shrinks.
    const iMesh* disc = cinesco.getMesh(0);
    const float discScale = disc ? disc->mScale : mScale;
    out[0] = static_cast<float>(filterpass::renderWidth());
    out[1] = static_cast<float>(filterpass::renderHeight());
    out[2] = aspect;
    out[3] = 0.0f;
    colorToFloats(mColors[0], out + 4);
    colorToFloats(mColors[1], out + 8);
    // The centre in units of the screen height, with y pointing down. At aspect 1.778, radius 0.5
    // and a quarter turn it is (1.139, 0.5).
    out[12] = 0.5f * radius * std::sin(theta) + 0.5f * aspect;
    out[13] = -0.5f * radius * std::cos(theta) + 0.5f;
    out[14] = mScale;
    out[15] = mIndex == 0 ? 0.0f : discScale + cinesco.mSpace;
}

void cColorCinesco::cMeshFlipRing::draw(const cColorCinesco& cinesco) {
    float params[kParamFloats];
    fillParams(cinesco, params);
    const float aspect = renderAspect();
    // The same centre as in fillParams, but in clip space; a change to one formula has to be made
    // in the other too.
    const float radius = cinesco.mRotateRadius;
    const float theta = cinesco.mRotate;
    struct POSITION_T {
        float x, y;
    };
    // The shader comes first, and if it cannot be applied neither the parameters nor the vertices
    // are sent.
    if (!filterpass::applyShader(mIndex == 0 ? kDiscShader : kAnnulusShader, mBlendMode)) return;
    filterpass::setBuffer(kRingBuffer, 0, params, sizeof(params));
    if (mIndex == 0) {
        const float s = mScale;
        const POSITION_T centre{radius * std::sin(theta) / aspect, radius * std::cos(theta)};
        POSITION_T rim[16];
        for (int i = 0; i < 16; ++i) {
            const float angle = static_cast<float>(i) * kPi / 8.0f;
            // Multiplying y by the aspect makes the shape round on screen. The factor 1.15 leaves
            // a margin: even at the middle of its sides the 16-sided shape reaches about 1.128
            // times the scale.
            rim[i] = {centre.x + 1.15f * s * std::sin(angle),
                      centre.y + 1.15f * s * aspect * std::cos(angle)};
        }
        POSITION_T triangles[48];
        for (int i = 0; i < 16; ++i) {
            triangles[3 * i] = centre;
            triangles[3 * i + 1] = rim[i];
            // The remainder joins the last triangle to the first rim point and closes the shape.
            triangles[3 * i + 2] = rim[(i + 1) % 16];
        }
        drawVertices(kPositionFormat, triangles, 48, Zarnik::TOPOLOGY_TRIANGLE_LIST);
        return;
    }
    // Taken from the shader's parameters so that the geometry and the shader use the same inner
    // size.
    const float a = params[15];
    const float cx = radius * std::sin(theta);
    const float cy = radius * std::cos(theta);
    POSITION_T strip[16];
    for (int k = 0; k < 8; ++k) {
        // Eight pairs over half a turn, from a quarter to three quarters past theta: the side
        // facing away from the direction in which the centre is moved.
        const float angle = theta + kPi * 0.5f + static_cast<float>(k) * kPi / 7.0f;
        const float sn = std::sin(angle);
        const float cs = std::cos(angle);
        // Lengths are in half screen heights, so only x is divided by the aspect. An inner size of
        // 1.1 puts the two rims at 2.2 and 4.2.
        strip[2 * k] = {(cx + 2.0f * a * sn) / aspect, cy + 2.0f * a * cs};
        strip[2 * k + 1] = {(cx + (2.0f * a + 2.0f) * sn) / aspect, cy + (2.0f * a + 2.0f) * cs};
    }
    drawVertices(kPositionFormat, strip, 16, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// ---- the filter ----

cColorCinesco::cColorCinesco(uint8_t meshType) {
    setMesh(meshType);
    // A new filter draws nothing until it is enabled.
    mbEnabled = 0;
}

void cColorCinesco::setMesh(uint8_t type) {
    // Asking for the current kind keeps the meshes and their settings. Any other kind replaces
    // both with defaults, and pointers to the old meshes become invalid.
    if (type == mMeshType) return;
    mMeshType = type;
    for (uint8_t i = 0; i < 2; ++i) {
        switch (type) {
            case MESH_PLANE:
                mpMeshes[i] = std::make_unique<cMeshPlane>(i);
                break;
            case MESH_RING:
                mpMeshes[i] = std::make_unique<cMeshRing>(i);
                break;
            case MESH_FLIP_RING:
                mpMeshes[i] = std::make_unique<cMeshFlipRing>(i);
                break;
            default:
                mpMeshes[i].reset();
                break;
        }
    }
}

void cColorCinesco::render() {
    const sConfig* config = sConfig::get();
    // Without a config the colour filter setting counts as on.
    if (skipsPass(config == nullptr || config->mbColorFilter, 1.0f) || mMeshType >= MESH_NONE ||
        !filterpass::hasGpu()) {
        return;
    }
    bool visible[2] = {false, false};
    // Both masks are tested before the target is bound, so a filter with nothing to show changes
    // no render state. Mesh 1 is drawn after mesh 0 and blends over it.
    for (int i = 0; i < 2; ++i) visible[i] = mpMeshes[i] && mpMeshes[i]->isVisible(*this);
    if (!visible[0] && !visible[1]) return;
    filterpass::bindTarget(filterpass::sceneTarget());
    for (int i = 0; i < 2; ++i) {
        if (visible[i]) mpMeshes[i]->draw(*this);
    }
}

}  // namespace Vx
