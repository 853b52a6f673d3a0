/*
 * Covers the render target with a single four-vertex strip, either flat coloured or textured. Each
 * update refreshes the phase rate, which quadColor turns into the quad's alpha. At draw time
 * drawBody picks a vertex format from the base texture id, reserves four vertices, lets
 * writeVertices fill them and then draws. The format in drawBody and the struct in writeVertices
 * rest on the same test for id 0, so the two must change together.
 */
#include "effect/tEftBlur.h"

#include <algorithm>
#include <cstring>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"

namespace Vx {

namespace {

constexpr int32_t kFormatFlat = Zarnik::VF_COLOR;
constexpr int32_t kFormatScreen = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;

}  // namespace

void tEftBlur::updateA() {
    tEftBase::updateA();
    updatePhaseRate();
}

Color tEftBlur::quadColor() const {
    Color c(mpParam->mRgba);
    if (const cEftGroup* group = getGroup()) c = shiftHue(c, group->mHeader.mHueOfs);
    // Clamped before the cast, because converting a float outside 0 to 255 to uint8_t is
    // undefined. An alpha of 200 at a rate of 0.5 becomes 100.
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f)));
    return c;
}

uint32_t tEftBlur::writeVertices(void* out, float width, float height) const {
    const uint32_t baseId = mpParam->mTexBase.mHash;
    if (baseId > 2) return 0;
    const Color color = quadColor();
    if (baseId == 0) {
        const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, height}, {width, 0.0f}, {width, height}};
        auto* v = static_cast<VTX_T*>(out);
        for (int i = 0; i < 4; ++i) {
            v[i] = VTX_T{{corners[i][0], corners[i][1], 0.0f}, {}};
            writeColorBytes(v[i].mColor, color);
        }
        return 4;
    }
    const float* m = mpParam->mFBMag;
    // A magnification of 1 leaves its edge on the border, more pushes it outward and less pulls it
    // in. With a width of 1000 and m[0] at 1.25, left is -250. The coordinates stay 0 to 1, so the
    // image stretches with the quad.
    const float left = -(m[0] - 1.0f) * width;
    const float top = -(m[1] - 1.0f) * height;
    const float right = width + (m[2] - 1.0f) * width;
    const float bottom = height + (m[3] - 1.0f) * height;
    const float corners[4][4] = {{left, top, 0.0f, 0.0f},
                                 {left, bottom, 0.0f, 1.0f},
                                 {right, top, 1.0f, 0.0f},
                                 {right, bottom, 1.0f, 1.0f}};
    auto* v = static_cast<VTX_UV_T*>(out);
    for (int i = 0; i < 4; ++i) {
        v[i] = VTX_UV_T{{corners[i][0], corners[i][1], 0.0f}, {}, {corners[i][2], corners[i][3]}};
        writeColorBytes(v[i].mColor, color);
    }
    return 4;
}

void tEftBlur::drawBody() {
    const uint32_t baseId = mpParam->mTexBase.mHash;
    // Leaves before anything is reserved, for the same ids that writeVertices refuses, so the draw
    // below has four written vertices.
    if (baseId > 2) return;
    const sCamera* cameras = sCamera::get();
    if (!cameras) return;
    const float width = static_cast<float>(cameras->getRenderWidth());
    const float height = static_cast<float>(cameras->getRenderHeight());
    setBillboardParams(baseId == 0);
    void* vertices = Zarnik::allocVertices(Zarnik::CInputLayoutData::standard(),
                                           baseId == 0 ? kFormatFlat : kFormatScreen, 4);
    writeVertices(vertices, width, height);
    // The ring is unmapped after the last vertex is written and before the draw that reads it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

}  // namespace Vx
