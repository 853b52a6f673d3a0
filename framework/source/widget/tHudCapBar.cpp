/*
 * Draws a textured bar as one triangle strip of eight vertices, three quads long, so that the end
 * caps keep their size while the body stretches. updateA may first take the width from the parent
 * and cancel its scale; render then lets buildStrip cut the widget's quad and copies the result
 * into transient vertex memory. Without a texture view on the base layer the drawing is left to
 * tHudTexture. The JSON methods handle the bar's own keys and pass the rest to the same base
 * class.
 */
#include "widget/tHudCapBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Below this on-screen length an edge has no direction to lay the caps along.
constexpr float kMinEdge = 0.00001f;

float edgeLength(const tHudCapBar::VERTEX_T& a, const tHudCapBar::VERTEX_T& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point a fraction t along the edge from a to b, its colour mixed by the same fraction.
tHudCapBar::VERTEX_T along(const tHudCapBar::VERTEX_T& a, const tHudCapBar::VERTEX_T& b, float t) {
    // The copy also takes a's texture coordinates, which are not mixed, so the caller has to set
    // them afterwards.
    tHudCapBar::VERTEX_T v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.z = a.z + (b.z - a.z) * t;
    for (int c = 0; c < 4; ++c) {
        const float mixed = static_cast<float>(a.rgba[c]) + (static_cast<float>(b.rgba[c]) - a.rgba[c]) * t;
        // Rounded, then held to a byte: from 0 to 255 at a quarter of the way gives 63.75 and so
        // 64. The limits matter when t lies outside 0 to 1, as with a negative cap size.
        v.rgba[c] = static_cast<uint8_t>(std::clamp(std::lround(mixed), 0L, 255L));
    }
    return v;
}

void setUv(tHudCapBar::VERTEX_T& v, float u, float w) {
    v.u = u;
    v.v = w;
}

}  // namespace

void tHudCapBar::updateA() {
    // The base class goes first, because the values taken from the parent have to replace what it
    // leaves in the scale and width.
    tHudTexture::updateA();
    if (!mbParentSyncWidth || !mpParent || getState() >= STATE_DYING) return;
    // The parent's scale is cancelled so the bar keeps its own size inside it.
    for (size_t i = 0; i < mScale.size(); ++i) {
        const float s = mpParent->mScale[i].mCurrent;
        // A parent scale of 2 gives 0.5 here. Near zero the reciprocal would explode, so the bar
        // keeps the scale it had.
        if (std::fabs(s) >= 1e-5f) mScale[i].setValue(1.0f / s);
    }
    // A parent 100 wide at scale 1.5 with an offset of -10 gives a width of 140.
    mWidth = mpParent->mWidth * mpParent->mScale[0].mCurrent + static_cast<float>(mParentSyncWidthOffset);
}

// Cap sizes are in layout units while the quad is measured as drawn, so they are converted by the
// ratio of the two. A bar 200 wide drawn 400 long has a ratio of 2: a cap of 32 takes 64, which
// puts the splits at 0.16 and 0.84. On false the output is left unset.
bool tHudCapBar::buildStrip(VERTEX_T v[kStripVertexCount]) const {
    // Corners left-top, left-bottom, right-top, right-bottom, with their colours.
    VERTEX_T quad[4];
    buildQuadVertices(quad, sizeof(VERTEX_T));
    const float top = edgeLength(quad[0], quad[2]);
    const float left = edgeLength(quad[0], quad[1]);
    if (top < kMinEdge || left < kMinEdge) return false;

    const cTextureInfo& layer = mLayers[LAYER_BASE];
    const float tu = layer.mTU.mCurrent;
    const float tv = layer.mTV.mCurrent;
    const float tw = layer.mTW.mCurrent;
    const float th = layer.mTH.mCurrent;
    const float endFar = mUvEndCoord + mUvEndSize;
    const bool vertical = mAxis == AXIS_VERTICAL;

    const float length = vertical ? left : top;
    const float units = vertical ? mHeight : mWidth;
    // A layout size of zero gives no ratio, and both caps shrink to nothing instead of dividing by
    // zero.
    const float perUnit = std::fabs(units) > 0.0f ? length / units : 0.0f;
    // Neither cap may pass the middle, so the split points can meet but not cross. On a length of
    // 40, two caps that want 64 each get 20, and both splits fall at 0.5.
    const float cap0 = std::min(length * 0.5f, perUnit * mCapSize[0]);
    const float cap1 = std::min(length * 0.5f, perUnit * mCapSize[1]);
    const float t0 = cap0 / length;
    const float t1 = 1.0f - cap1 / length;

    if (!vertical) {
        // Long edges: top (left-top to right-top) and bottom (left-bottom to right-bottom).
        v[0] = quad[0];
        v[1] = quad[1];
        v[2] = along(quad[0], quad[2], t0);
        v[3] = along(quad[1], quad[3], t0);
        v[4] = along(quad[0], quad[2], t1);
        v[5] = along(quad[1], quad[3], t1);
        v[6] = quad[2];
        v[7] = quad[3];
        // One value for each pair of vertices: i / 2 picks the pair and an odd i is the bottom
        // edge. The body runs from the end of the begin cap's window to mUvEndCoord, so it can
        // cover any stretch of the texture.
        const float u[4] = {tu, tu + tw, mUvEndCoord, endFar};
        for (uint32_t i = 0; i < kStripVertexCount; ++i) setUv(v[i], u[i / 2], (i & 1u) ? tv + th : tv);
    } else {
        // Long edges: left (left-top to left-bottom) and right (right-top to right-bottom).
        v[0] = quad[0];
        v[1] = quad[2];
        v[2] = along(quad[0], quad[1], t0);
        v[3] = along(quad[2], quad[3], t0);
        v[4] = along(quad[0], quad[1], t1);
        v[5] = along(quad[2], quad[3], t1);
        v[6] = quad[1];
        v[7] = quad[3];
        const float w[4] = {tv, tv + th, mUvEndCoord, endFar};
        // The roles are swapped here: the pair picks v, and an odd i is the right edge.
        for (uint32_t i = 0; i < kStripVertexCount; ++i) setUv(v[i], (i & 1u) ? tu + tw : tu, w[i / 2]);
    }
    return true;
}

void tHudCapBar::render() {
    if (!mLayers[LAYER_BASE].mpView) {
        tHudTexture::render();
        return;
    }
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    VERTEX_T strip[kStripVertexCount];
    // Built in local memory first, so a bar too short to draw leaves before any shader is set or
    // vertex room taken.
    if (!buildStrip(strip)) return;
    markSplits(strip);
    const sGraphics::PARAM_T param = makeShaderParams();
    const int32_t kind = graphics->setTextureShader(mBlend, mLayers[LAYER_BASE].mpView, param);
    graphics->setShaderParams(kind, !is3d(), param);
    void* room = Zarnik::allocVertices(sGraphics::kTexturedVertexFormat, kStripVertexCount);
    if (!room) return;
    std::memcpy(room, strip, sizeof(strip));
    // The copy must be complete and the ring unmapped before the draw call uses the vertices.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(kStripVertexCount, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void tHudCapBar::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    // Each key ends in a comma because more always follows, at the latest the "mHash" that
    // writeJsonCommon puts last.
    jsonWriteU8(text, "mAxis", mAxis, depth, ",");
    jsonWriteFloat(text, "mCapSize[0]", mCapSize[0], depth, ",");
    jsonWriteFloat(text, "mCapSize[1]", mCapSize[1], depth, ",");
    jsonWriteFloat(text, "mUvEndCoord", mUvEndCoord, depth, ",");
    jsonWriteFloat(text, "mUvEndSize", mUvEndSize, depth, ",");
    if (mbParentSyncWidth != 0) jsonWriteU8(text, "mbParentSyncWidth", mbParentSyncWidth, depth, ",");
    if (mParentSyncWidthOffset != 0) {
        jsonWriteS16(text, "mParentSyncWidthOffset", mParentSyncWidthOffset, depth, ",");
    }
    tHudTexture::writeJson(text, depth, inner);
}

void tHudCapBar::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    // Read into a local, so that a bad number leaves mAxis at one of its two valid values.
    int8_t axis = 0;
    if (jsonGetS8(axis, object, "mAxis")) {
        if (axis == AXIS_HORIZONTAL || axis == AXIS_VERTICAL) {
            mAxis = static_cast<uint8_t>(axis);
        } else {
            VX_WARNING("tHudCapBar::readJson: mAxis %d is neither 0 nor 1, kept %d (%s)",
                       static_cast<int>(axis), static_cast<int>(mAxis), mName.c_str());
        }
    }
    jsonGetFloat(mCapSize[0], object, "mCapSize[0]");
    jsonGetFloat(mCapSize[1], object, "mCapSize[1]");
    jsonGetFloat(mUvEndCoord, object, "mUvEndCoord");
    jsonGetFloat(mUvEndSize, object, "mUvEndSize");
    bool sync = mbParentSyncWidth != 0;
    if (jsonGetBool(sync, object, "mbParentSyncWidth")) mbParentSyncWidth = sync ? 1 : 0;
    jsonGetS16(mParentSyncWidthOffset, object, "mParentSyncWidthOffset");
}

}  // namespace Vx
