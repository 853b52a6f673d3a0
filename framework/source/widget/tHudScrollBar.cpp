/*
 * Fits a bar into its parent window and draws it as two textured strips, the track and then the
 * thumb. On setup the look is copied from the window preset before the fit, since the fit uses the
 * margin and width. Each render derives the thumb from the total, visible and position values the
 * owner has set, then sends both parts through the same path: vertices are built on the stack, the
 * shader is bound, and the strip is copied into transient vertex memory and drawn.
 */
#include "widget/tHudScrollBar.h"

#include <algorithm>
#include <cstring>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/sTexture.h"
#include "widget/sHud.h"
#include "widget/tHudWindow.h"

namespace Vx {

namespace {

// Row vector times matrix with w taken as 1: r3 is the translation and there is no perspective
// divide.
inline Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

}  // namespace

void tHudScrollBar::setup() {
    if (mState & STATE_STARTED) return;
    tHudTexture::setup();
    const sHud* hud = sHud::get();
    const auto* preset =
        hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, mPreset))
            : nullptr;
    // Without a preset the member defaults stay, and the fit below still runs.
    if (preset) {
        mMargin = preset->mScrollBarMargin;
        mWidth = preset->mScrollBarWidth;
        mCapHeight = preset->mScrollBarCapHeight;
        const sTexture* textures = sTexture::get();
        mLayers[LAYER_BASE].setTexture(
            textures ? textures->getTextureView(preset->mScrollBarTexture) : nullptr,
            preset->mScrollBarTexture);
        mTrackPart = preset->mScrollBarBg;
        mThumbPart = preset->mScrollBarBody;
    }
    fitToParent();
}

void tHudScrollBar::fitToParent() {
    const auto* window = dynamic_cast<const tHudWindow*>(mpParent);
    if (!window) return;
    const float titleHeight = window->getTitleHeight();
    // The vertical shift is half the difference of what is taken above and below: a title of 40
    // and a footer of 20 move the centre by 10.
    const Vec2 offset(-window->mFrameOutSize - mWidth - mMargin,
                      (titleHeight - window->mFooterSize + mTopOffset) * 0.5f);
    // The offset of the previous call is taken out first, so repeated fits don't add up: at 100
    // with -20 applied, a new offset of -24 gives 96.
    mPos[0].setValue(mPos[0].mCurrent - mAppliedOffset.x + offset.x);
    mPos[1].setValue(mPos[1].mCurrent - mAppliedOffset.y + offset.y);
    mAppliedOffset = offset;
    mHeight = window->mHeight - 2.0f * (window->mFrameMargin.y + window->mFrameOutSize) - titleHeight -
              window->mFooterSize - mTopOffset;
    if (hasSizeEasing()) getSizeEasing().setValue(Vec2(mWidth, mHeight));
}

void tHudScrollBar::calcThumb(float total, float visible, float position, float height, float* offset,
                              float* length) {
    // Here total - visible is above 0, so the division holds. On a track of 200 with total 50,
    // visible 10 and position 20, the length is 40, the travel e is 80 and the offset 0, the
    // middle; positions 0 and 40 give -80 and 80.
    if (visible < total) {
        const float l = height * visible / total;
        const float e = height * 0.5f - l * 0.5f;
        *length = l;
        *offset = position / (total - visible) * 2.0f * e - e;
    } else {
        *length = height;
        *offset = 0.0f;
    }
}

void tHudScrollBar::buildSlice(VERTEX_T v[kSliceVertexCount], float o, float l,
                               const BAR_PART_T& part) const {
    const float h = mWidth * 0.5f;
    // Caps shrink on a short strip so the body keeps at least half of it: length 8 with caps of 4
    // gives 2 + 4 + 2.
    const float c = std::min(l * 0.25f, mCapHeight);
    const float y0 = o - l * 0.5f;
    const float y1 = y0 + c;
    const float y2 = y1 + (l - 2.0f * c);
    const float y3 = y2 + c;
    const float ys[4] = {y0, y1, y2, y3};
    const float vs[4] = {part.mBegin.y, part.mBegin.y + part.mH_Cap,
                         part.mBegin.y + part.mH_Cap + part.mH_Body,
                         part.mBegin.y + 2.0f * part.mH_Cap + part.mH_Body};
    const Matrix m = getDisplayMatrix();
    Color color = mColor[0].mCurrent;
    if (mFinalColor.value != 0xFFFFFFFFu) color = modulateColor(color, mFinalColor);
    if (mHudF & HUDF_HSV) color = hsvToRgb(color);
    // In 3D the vertical axis is negated so the first pair stays the top one.
    const float flip = is3d() ? -1.0f : 1.0f;
    for (uint32_t i = 0; i < kSliceVertexCount; ++i) {
        // Even vertices are on the right, odd ones on the left, and i / 2 picks the row.
        const bool right = (i & 1u) == 0;
        const Vec3 p = transformPoint(Vec3(right ? h : -h, ys[i / 2] * flip, 0.0f), m);
        v[i] = VERTEX_T{p.x,
                        p.y,
                        p.z,
                        {color.r(), color.g(), color.b(), color.a()},
                        right ? part.mBegin.x + part.mW : part.mBegin.x,
                        vs[i / 2]};
    }
}

void tHudScrollBar::drawSlice(float offset, float length, const BAR_PART_T& part) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    VERTEX_T strip[kSliceVertexCount];
    buildSlice(strip, offset, length, part);
    const sGraphics::PARAM_T param = makeShaderParams();
    const int32_t kind = graphics->setTextureShader(mBlend, mLayers[LAYER_BASE].mpView, param);
    graphics->setShaderParams(kind, !is3d(), param);
    void* room = Zarnik::allocVertices(sGraphics::kTexturedVertexFormat, kSliceVertexCount);
    if (!room) return;
    std::memcpy(room, strip, sizeof(strip));
    // The ring is unmapped after the copy and before the draw that reads it.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(kSliceVertexCount, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void tHudScrollBar::render() {
    if (!mLayers[LAYER_BASE].mpView) return;
    drawSlice(0.0f, mHeight, mTrackPart);
    float offset = 0.0f;
    float length = 0.0f;
    calcThumb(mTotal, mVisible, mPosition, mHeight, &offset, &length);
    drawSlice(offset, length, mThumbPart);
}

}  // namespace Vx
