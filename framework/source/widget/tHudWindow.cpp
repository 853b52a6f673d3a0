/*
 * Draws a framed panel in passes that share one set of sixteen vertices, and keeps a title picture
 * and text placed along its top. setup copies textures and sizes from the preset, updateA moves
 * the title with the window, and render computes the vertices once, then changes UVs, textures and
 * index buffers between passes. Missing mask textures fall back to the plain picture draw, and
 * missing frame textures skip the frame. createIndexBuffers has to run before the first render,
 * since the frame passes draw through those shared buffers.
 */
#include "widget/tHudWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/LifeRecord.h"
#include "widget/HudMaskShaders.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace Vx {

// Indexed by FrameTexture, like mFrameTextures and the id list in setup; the three have to keep
// the same order.
const char* const tHudWindow::kFrameTextureNames[FRAME_TEXTURE_COUNT] = {
    "TextureFrameCorner", "TextureFrameSideU", "TextureFrameSideV",
    "TextureMaskCorner",  "TextureMaskSideU",  "TextureMaskSideV",
};

namespace {

std::array<std::shared_ptr<Zarnik::CImmutableBuffer>, tHudWindow::INDEX_BUFFER_COUNT> gIndexBuffers;

constexpr int32_t kTexturedFormat = sGraphics::kTexturedVertexFormat;
// Below this area a corner square is no frame at all.
constexpr float kMinCornerArea = 1e-5f;
// Where the four corner squares sit in the corner atlas, and the UV steps of a square's
// vertices in their order (top-left, top-right, bottom-right, bottom-left).
constexpr float kAtlasOffset[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}};
constexpr float kVertexStep[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}};
// Attach places of the window's outer corners: left-top, right-top, right-bottom, left-bottom.
constexpr uint8_t kCornerPlaces[4] = {tHudBase::LT, tHudBase::RT, tHudBase::RB, tHudBase::LB};
// Which way each square reaches inward from its outer corner, per vertex (x, y): +1 right or
// down, -1 left or up.
constexpr float kInward[4][4][2] = {
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
    {{-1, 0}, {0, 0}, {0, 1}, {-1, 1}},
    {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}},
    {{0, -1}, {1, -1}, {1, 0}, {0, 0}},
};

// Treats the point as a row vector with w = 1, so r3 is the translation. There is no divide by w,
// which suits world and layout matrices but not a projection.
inline Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

float distance(const tHudWindow::VERTEX_T& a, const tHudWindow::VERTEX_T& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Repeats of a side texture along a strip: its length in layout units over one repeat,
// nearest whole number. A side size of 0 (or less) would divide by it: one repeat then.
float tileCount(float length, float screenScale, float side) {
    // Written as a negated comparison so that a NaN side size also takes the single repeat.
    if (!(side > 0.0f)) return 1.0f;
    const float units = screenScale > 0.0f ? length / screenScale : length;
    // Whole repeats let the texture end on a full tile at both squares. A strip of 640 pixels at
    // scale 2 is 320 units, and a side of 32 gives 10 repeats; 330 units would still give 10.
    return std::round(units / side);
}

const cHudPresetWindow* findWindowPreset(uint8_t index) {
    const sHud* hud = sHud::get();
    // The cast is unchecked and relies on presets of KIND_WINDOW being cHudPresetWindow. Without a
    // HUD manager the result is null, and callers then keep the values they have.
    return hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, index))
               : nullptr;
}

// A layer takes the texture of an id in every language, with its view when it is registered.
void setLayerTexture(tHudTexture::cTextureInfo& layer, uint32_t id) {
    const sTexture* textures = sTexture::get();
    layer.setTexture(textures ? textures->getTextureView(id) : nullptr, id);
}

// With no buffer made, nothing is bound and the previous index buffer stays in place.
void bindIndices(uint32_t buffer) {
    if (const Zarnik::CImmutableBuffer* indices = tHudWindow::getIndexBuffer(buffer)) {
        Zarnik::bindIndexBuffer(indices, 0);
    }
}

// Call this after the last write through a pointer from allocVertices and before the draw that
// reads those vertices.
void unmapVertices() {
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
}

// Without a texture or view the slot keeps whatever was bound before.
void bindView(const cTexture* texture, uint32_t slot) {
    if (texture && texture->getView()) texture->getView()->bindPs(slot);
}

}  // namespace

std::span<const uint16_t> tHudWindow::getIndices(uint32_t buffer) {
    switch (buffer) {
        case INDEX_CORNERS:
            return kCornerIndices;
        case INDEX_SIDE_U:
            return kSideUIndices;
        case INDEX_SIDE_V:
            return kSideVIndices;
        default:
            return {};
    }
}

void tHudWindow::createIndexBuffers() {
    releaseIndexBuffers();
    for (uint32_t buffer = 0; buffer < INDEX_BUFFER_COUNT; ++buffer) {
        const std::span<const uint16_t> indices = getIndices(buffer);
        gIndexBuffers[buffer] =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                          static_cast<uint32_t>(indices.size_bytes()));
    }
    VX_RECORD_LIFE("Vx::tHudWindow index buffers", true);
}

void tHudWindow::releaseIndexBuffers() {
    // Buffer 0 is made first, so testing it alone also finds a set left partial by an exception in
    // createIndexBuffers. With nothing made, no release is recorded.
    if (!gIndexBuffers[0]) return;
    for (auto& buffer : gIndexBuffers) buffer.reset();
    VX_RECORD_LIFE("Vx::tHudWindow index buffers", false);
}

const Zarnik::CImmutableBuffer* tHudWindow::getIndexBuffer(uint32_t buffer) {
    return buffer < INDEX_BUFFER_COUNT ? gIndexBuffers[buffer].get() : nullptr;
}

tHudWindow::tHudWindow() {
    // The background shows its texture at texel size, centred.
    mLayers[LAYER_BASE].mFlags = cTextureInfo::FLAG_UV_SCALE | cTextureInfo::FLAG_UV_SCALE_CENTER;
}

float tHudWindow::getScreenScale() {
    const sGraphics* graphics = sGraphics::get();
    if (!graphics) return 1.0f;
    const int32_t reference = graphics->getVirtualWidth();
    const int32_t width = graphics->getRenderWidth();
    // A width of zero or less on either side gives 1, so callers can divide by the result.
    // Rendering 1920 across a reference of 1280 gives 1.5.
    return reference > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(reference) : 1.0f;
}

float tHudWindow::getTitleHeight() const {
    return mpTitleTexture ? mpTitleTexture->mHeight + mTitleTextOffset : 0.0f;
}

bool tHudWindow::hasFrameTextures() const {
    return mFrameTextures[FRAME_CORNER] && mFrameTextures[FRAME_SIDE_U] && mFrameTextures[FRAME_SIDE_V];
}

bool tHudWindow::hasMaskTextures() const {
    return mFrameTextures[MASK_CORNER] && mFrameTextures[MASK_SIDE_U] && mFrameTextures[MASK_SIDE_V];
}

// ---- title bar ----

void tHudWindow::createTitle() {
    if (!mpTitleTexture) {
        cHudCreatorParent creator(hashString("Texture"), this);
        tHudBase* made = creator.create();
        mpTitleTexture = dynamic_cast<tHudTexture*>(made);
        // If the creator returns some other widget type, the cast fails and the widget is killed
        // here, because no member would refer to it afterwards.
        if (made && !mpTitleTexture) made->kill();
        if (mpTitleTexture) mpTitleTexture->mState |= STATE_GENERATED | STATE_WINDOW_FRAME;
    }
    if (!mpTitleFont) {
        cHudCreatorParent creator(hashString("Font"), this);
        tHudBase* made = creator.create();
        mpTitleFont = dynamic_cast<tHudFont*>(made);
        if (made && !mpTitleFont) made->kill();
        if (mpTitleFont) mpTitleFont->mState |= STATE_GENERATED | STATE_WINDOW_FRAME;
    }
    mbTitle = true;
    // Before setup has run, the preset is left to setup, which applies it because mbTitle is now
    // set.
    if (mState & STATE_STARTED) applyTitlePreset();
}

void tHudWindow::removeTitle() {
    if (mpTitleTexture) mpTitleTexture->kill();
    if (mpTitleFont) mpTitleFont->kill();
    // The task system deletes killed widgets, so a pointer kept past this point would dangle.
    mpTitleTexture = nullptr;
    mpTitleFont = nullptr;
    mbTitle = false;
}

void tHudWindow::applyTitlePreset() {
    if (mpTitleTexture) {
        tHudTexture& bar = *mpTitleTexture;
        bar.setParent(this);
        bar.inheritParentDisplay();
        bar.mAlign = CT;
        bar.mAttachPlace = CT;
        bar.mLayers[LAYER_BASE].mFlags |= cTextureInfo::FLAG_UV_SCALE | cTextureInfo::FLAG_UV_SCALE_CENTER;
    }
    if (mpTitleFont) {
        mpTitleFont->setParent(this);
        mpTitleFont->inheritParentDisplay();
        mpTitleFont->mAttachPlace = CT;
    }
    // Parenting and anchoring above need no preset and are done either way; the sizes, texture and
    // colours below do need one.
    const cHudPresetWindow* preset = findWindowPreset(mPreset);
    if (!preset) return;
    if (mpTitleTexture) {
        tHudTexture& bar = *mpTitleTexture;
        bar.mHeight = preset->mTitleBgHeight;
        // An eased size has its own value, so the new height goes there too and the two agree.
        // updateA does the same for the width.
        if (bar.hasSizeEasing()) bar.getSizeEasing().setValue(Vec2(bar.mWidth, bar.mHeight));
        cTextureInfo& layer = bar.mLayers[LAYER_BASE];
        setLayerTexture(layer, preset->mTitleBgTexture);
        layer.mTV.setValue(preset->mTitleBgTVH.x);
        layer.mTH.setValue(preset->mTitleBgTVH.y);
    }
    mTitleTextOffset = preset->mTitleTextOffset;
    if (mpTitleFont) {
        for (auto& scale : mpTitleFont->mScale) scale.setValue(preset->mTitleTextScale);
        mpTitleFont->mColor[0].setValue(preset->mFontColor);
        mpTitleFont->mOutlineColor.setValue(preset->mFontOutlineColor);
    }
}

void tHudWindow::updateA() {
    tHudTexture::updateA();
    // The base update can leave the window dying, and the title is then no longer moved or faded.
    if (getState() >= STATE_DYING) return;
    // A title widget killed from elsewhere (a script, its group) is let go while the task
    // system still holds it.
    if (mpTitleTexture && mpTitleTexture->getState() >= STATE_DYING) mpTitleTexture = nullptr;
    if (mpTitleFont && mpTitleFont->getState() >= STATE_DYING) mpTitleFont = nullptr;
    if (!mbTitle) return;
    // The offsets below count downward from the top edge. Local y runs up in 3D, so 8 units down
    // is +8 on screen and -8 there.
    const float flip = is3d() ? -1.0f : 1.0f;
    if (mpTitleTexture) {
        mpTitleTexture->mPos[1].setValue(mFrameOutSize * flip);
        // The bar fits between the outer frame margins: a window 400 wide with an out size of 8
        // gets a bar of 384.
        mpTitleTexture->mWidth = mWidth - 2.0f * mFrameOutSize;
        if (mpTitleTexture->hasSizeEasing()) {
            mpTitleTexture->getSizeEasing().setValue(Vec2(mpTitleTexture->mWidth, mpTitleTexture->mHeight));
        }
        mpTitleTexture->mAlpha.setValue(mAlpha.mCurrent);
    }
    if (mpTitleFont) {
        const float barHeight = mpTitleTexture ? mpTitleTexture->mHeight : 0.0f;
        const float barY = mpTitleTexture ? mFrameOutSize : 0.0f;
        // The text is placed from the middle of the bar: a height of 40, an out size of 8 and an
        // offset of 2 give 20 + 8 + 2 = 30. Without a bar only the offset counts.
        mpTitleFont->mPos[1].setValue((barHeight * 0.5f + barY + mTitleTextOffset) * flip);
        mpTitleFont->mAlpha.setValue(mAlpha.mCurrent);
    }
}

// The title widgets are separate tasks, so they have to be killed along with the window. Unlike
// removeTitle, this leaves mbTitle as it was.
void tHudWindow::kill() {
    tHudTexture::kill();
    if (mpTitleTexture) mpTitleTexture->kill();
    if (mpTitleFont) mpTitleFont->kill();
    mpTitleTexture = nullptr;
    mpTitleFont = nullptr;
}

void tHudWindow::collectChildren(std::vector<tHudBase*>& list) {
    if (mpTitleTexture) list.push_back(mpTitleTexture);
    if (mpTitleFont) list.push_back(mpTitleFont);
}

void tHudWindow::setup() {
    // Makes a repeated call harmless once the window has started, which lets readJson call setup
    // itself.
    if (mState & STATE_STARTED) return;
    tHudTexture::setup();
    if (const cHudPresetWindow* preset = findWindowPreset(mPreset)) {
        setLayerTexture(mLayers[LAYER_BASE], preset->mBgTexture);
        const uint32_t ids[FRAME_TEXTURE_COUNT] = {
            preset->mFrameCornerTexture, preset->mFrameSideUTexture, preset->mFrameSideVTexture,
            preset->mMaskCornerTexture,  preset->mMaskSideUTexture,  preset->mMaskSideVTexture,
        };
        const sTexture* textures = sTexture::get();
        for (uint32_t i = 0; i < FRAME_TEXTURE_COUNT; ++i) {
            // Without the texture registry the entries become null, and hasFrameTextures and
            // hasMaskTextures then turn the matching passes off.
            mFrameTextures[i] = textures ? textures->findTexture(ids[i]) : nullptr;
        }
        mFrameCornerSize = preset->mFrameCornerSize;
        mFrameSideSize = preset->mFrameSideSize;
        mFrameOutSize = preset->mFrameOutSize;
        mFrameMargin = preset->mFrameMargin;
    }
    if (mbTitle) applyTitlePreset();
}

// ---- layout keys ----

void tHudWindow::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    tHudTexture::writeJson(text, depth, inner);
    if (mbTitle) {
        // The picture is stored under the hash and the text under the hash plus one, matching
        // indices 0 and 1 in readJson. Each keeps its own key even when the other is absent.
        const uint32_t key = hashString("Window");
        if (mpTitleTexture) inner.push_back({mpTitleTexture, key});
        if (mpTitleFont) inner.push_back({mpTitleFont, key + 1});
        jsonWriteU8(text, "mbTitle", 1, depth, ",");
    }
    if (mFooterSize != 0.0f) jsonWriteFloat(text, "mFooterSize", mFooterSize, depth, ",");
}

void tHudWindow::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    int32_t title = 0;
    if (jsonGetS32(title, object, "mbTitle")) mbTitle = title != 0;
    jsonGetFloat(mFooterSize, object, "mFooterSize");
    if (!mbTitle) return;
    // The order matters: the widgets must exist before setup applies the preset to them, and the
    // layout's own keys are read afterwards so that they override the preset.
    createTitle();
    setup();
    // Only the common keys: the title picture comes from the preset, its text from the game.
    if (mpTitleTexture) {
        if (const picojson::object* inner = findInnerHudJson(object, "Window", 0)) {
            mpTitleTexture->readJsonCommon(*inner, true, false);
        }
        mpTitleTexture->DrawPriority = DrawPriority;
    }
    if (mpTitleFont) {
        if (const picojson::object* inner = findInnerHudJson(object, "Window", 1)) {
            mpTitleFont->readJsonCommon(*inner, true, false);
        }
        // The text gets a priority one below the window's. At 0 it stays 0, because subtracting
        // would wrap the 16-bit value to 65535.
        mpTitleFont->DrawPriority = DrawPriority > 0 ? static_cast<uint16_t>(DrawPriority - 1u) : 0;
    }
}

// ---- geometry ----

Matrix tHudWindow::calcRenderMatrix() const {
    Matrix m = mWorldMatrix;
    if (!is3d()) {
        const float s = getScreenScale();
        m.r0 = m.r0 * s;
        m.r1 = m.r1 * s;
        m.r2 = m.r2 * s;
        // The translation is scaled with the axes, so the whole widget scales about the layout
        // origin: x 100 lands at 150 with a scale of 1.5. The w component is kept unscaled.
        m.r3 = Vec4(m.r3.x * s, m.r3.y * s, m.r3.z * s, m.r3.w);
    }
    return m;
}

float tHudWindow::calcCornerSize() const {
    // Halving the window's sides keeps opposite squares from overlapping: a corner of 32 in a
    // window 50 wide becomes 25, and the squares just meet. A negative size ends up as 0.
    return std::max(0.0f, std::min({mFrameCornerSize, mWidth * 0.5f, mHeight * 0.5f}));
}

void tHudWindow::calcCornerQuad(VERTEX_T vertices[kFrameVertexCount], const Matrix& matrix, float e) const {
    Color color = modulateColor(mColor[0].mCurrent, mFinalColor);
    if (mHudF & HUDF_HSV) color = hsvToRgb(color);
    const uint8_t rgba[4] = {color.r(), color.g(), color.b(), color.a()};
    // Local y runs up in a 3D widget: inward from a top corner is then downward in -y.
    const float down = is3d() ? -1.0f : 1.0f;
    for (uint32_t k = 0; k < 4; ++k) {
        const Vec3 outer = getAttachPoint(kCornerPlaces[k]);
        for (uint32_t i = 0; i < 4; ++i) {
            // With the right-top corner at (400, 0) and e = 32, vertex 3 of square 1 has the
            // inward step (-1, 1) and lands at (368, 32), or at (368, -32) in 3D.
            const Vec3 local(outer.x + kInward[k][i][0] * e, outer.y + kInward[k][i][1] * e * down, 0.0f);
            Vec3 p = transformPoint(local, matrix);
            if (!is3d()) p.z = 0.0f;
            VERTEX_T& v = vertices[k * 4 + i];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            std::memcpy(v.rgba, rgba, 4);
            // Each square takes one quarter of the corner atlas: square 2, at the right bottom,
            // runs from (0.5, 0.5) at its first vertex to (1, 1) at its third.
            v.u = kAtlasOffset[k][0] + kVertexStep[i][0];
            v.v = kAtlasOffset[k][1] + kVertexStep[i][1];
        }
    }
}

Vec2 tHudWindow::calcTileCounts(const VERTEX_T vertices[kFrameVertexCount], float screenScale,
                                float e) const {
    // Half of e squared is the area of one of a square's two triangles, so the limit is reached at
    // an edge of about 0.0045. render and renderMaskedBackground test the same value and must stay
    // in step.
    if (e * e * 0.5f < kMinCornerArea) return {};
    // Vertices 1 and 4 bound the top strip, 3 and 12 the left one. The bottom and right strips
    // reuse these counts because opposite sides of the rectangle are equally long.
    return {tileCount(distance(vertices[4], vertices[1]), screenScale, mFrameSideSize.x),
            tileCount(distance(vertices[3], vertices[12]), screenScale, mFrameSideSize.y)};
}

void tHudWindow::spreadFrameUv(Vec2 uv[kFrameVertexCount], const Vec2& leftTop, const Vec2& rightBottom,
                               float rx, float ry) {
    const float du = rightBottom.x - leftTop.x;
    const float dv = rightBottom.y - leftTop.y;
    // The inner lines sit at the corner ratio from each end: a range of 0 to 1 with rx = 0.1 gives
    // 0, 0.1, 0.9 and 1. Vertex 7, inner right and inner top, then gets u = 0.9 and v = ry.
    const float u[4] = {leftTop.x, leftTop.x + rx * du, leftTop.x + (1.0f - rx) * du, rightBottom.x};
    const float v[4] = {leftTop.y, leftTop.y + ry * dv, leftTop.y + (1.0f - ry) * dv, rightBottom.y};
    // Column (outer left, inner left, inner right, outer right) and row (outer top, inner
    // top, inner bottom, outer bottom) of each of the sixteen vertices.
    static constexpr uint8_t kColumn[kFrameVertexCount] = {0, 1, 1, 0, 2, 3, 3, 2, 2, 3, 3, 2, 0, 1, 1, 0};
    static constexpr uint8_t kRow[kFrameVertexCount] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};
    for (uint32_t i = 0; i < kFrameVertexCount; ++i) uv[i] = Vec2(u[kColumn[i]], v[kRow[i]]);
}

void tHudWindow::setSideU(Vec2 uv[kFrameVertexCount], float tiles) {
    // These are the right edges of the left squares, and the next line takes the left edges of the
    // right squares. v is left alone, so with the atlas UVs of renderFrame the top strip reads the
    // upper half of the side texture and the bottom strip the lower half.
    for (const uint32_t i : {1u, 2u, 13u, 14u}) uv[i].x = 0.0f;
    for (const uint32_t i : {4u, 7u, 8u, 11u}) uv[i].x = tiles;
}

void tHudWindow::setSideV(Vec2 uv[kFrameVertexCount], float tiles) {
    // Works like setSideU turned by a quarter: u is kept, so in renderFrame the left strip reads
    // the left half of the side texture and the right strip the right half.
    for (const uint32_t i : {3u, 2u, 7u, 6u}) uv[i].y = 0.0f;
    for (const uint32_t i : {12u, 13u, 8u, 9u}) uv[i].y = tiles;
}

// ---- drawing ----

void tHudWindow::render() {
    const float s = getScreenScale();
    const Matrix matrix = calcRenderMatrix();
    const float e = calcCornerSize();
    VERTEX_T vertices[kFrameVertexCount];
    calcCornerQuad(vertices, matrix, e);
    const Vec2 tiles = calcTileCounts(vertices, s, e);

    if (hasMaskTextures()) {
        renderMaskedBackground(vertices, e, tiles);
    } else {
        tHudTexture::render();
    }
    // The window draws its title itself, between background and frame, so the frame pass comes
    // after both. An empty text is skipped.
    if (mpTitleTexture) mpTitleTexture->render();
    if (mpTitleFont && !mpTitleFont->getText().empty()) mpTitleFont->render();
    if (e * e * 0.5f >= kMinCornerArea && hasFrameTextures()) renderFrame(vertices, tiles);
}

void tHudWindow::renderFrame(const VERTEX_T vertices[kFrameVertexCount], const Vec2& tiles) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    const cTexture* corner = mFrameTextures[FRAME_CORNER];
    // Needs the corner texture to be present, which render checks through hasFrameTextures. The
    // returned kind feeds setShaderParams, and the side passes keep this shader and swap just the
    // view in slot 0.
    const int32_t kind = graphics->setTextureShader(mBlend, corner->getView().get(), param);
    graphics->setShaderParams(kind, !is3d(), param);

    auto* room = static_cast<VERTEX_T*>(Zarnik::allocVertices(kTexturedFormat, kFrameVertexCount));
    if (!room) return;
    std::memcpy(room, vertices, sizeof(VERTEX_T) * kFrameVertexCount);
    unmapVertices();
    bindIndices(INDEX_CORNERS);
    Zarnik::drawIndexed(static_cast<uint32_t>(kCornerIndices.size()), Zarnik::TOPOLOGY_TRIANGLE_LIST);

    const struct {
        uint32_t texture;
        uint32_t buffer;
        uint32_t count;
        bool alongU;
    } sides[2] = {{FRAME_SIDE_U, INDEX_SIDE_U, static_cast<uint32_t>(kSideUIndices.size()), true},
                  {FRAME_SIDE_V, INDEX_SIDE_V, static_cast<uint32_t>(kSideVIndices.size()), false}};
    for (const auto& side : sides) {
        Vec2 uv[kFrameVertexCount];
        for (uint32_t i = 0; i < kFrameVertexCount; ++i) uv[i] = Vec2(vertices[i].u, vertices[i].v);
        if (side.alongU) {
            setSideU(uv, tiles.x);
        } else {
            setSideV(uv, tiles.y);
        }
        // The UVs differ from the corner pass, so each side writes fresh vertices. A strip pair
        // uses eight of them, but all sixteen are written because the shared indices number the
        // full set.
        room = static_cast<VERTEX_T*>(Zarnik::allocVertices(kTexturedFormat, kFrameVertexCount));
        if (!room) return;
        for (uint32_t i = 0; i < kFrameVertexCount; ++i) {
            room[i] = vertices[i];
            room[i].u = uv[i].x;
            room[i].v = uv[i].y;
        }
        unmapVertices();
        bindView(mFrameTextures[side.texture], 0);
        bindIndices(side.buffer);
        Zarnik::drawIndexed(side.count, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }
}

void tHudWindow::renderMaskedBackground(const VERTEX_T vertices[kFrameVertexCount], float e,
                                        const Vec2& tiles) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    Vec2 range[4];
    calcLayerUv(LAYER_BASE, range);
    // The corner edge as a share of the window, 0.08 for 32 in 400. These ratios place the inner
    // UV lines and are also handed to the mask shaders.
    const float rx = mWidth > 0.0f ? e / mWidth : 0.0f;
    const float ry = mHeight > 0.0f ? e / mHeight : 0.0f;
    Vec2 uv0[kFrameVertexCount];
    spreadFrameUv(uv0, range[0], range[3], rx, ry);

    // The inner rectangle, drawn plainly.
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    const Zarnik::CViewBase* base = mLayers[LAYER_BASE].mpView;
    const int32_t kind = graphics->setTextureShader(mBlend, base, param);
    graphics->setShaderParams(kind, !is3d(), param);
    auto* inner = static_cast<VERTEX_T*>(Zarnik::allocVertices(kTexturedFormat, 4));
    if (!inner) return;
    // The inner corners of the four squares in strip order: top-left, bottom-left, top-right,
    // bottom-right.
    const uint32_t strip[4] = {2, 13, 7, 8};
    for (uint32_t i = 0; i < 4; ++i) {
        inner[i] = vertices[strip[i]];
        inner[i].u = uv0[strip[i]].x;
        inner[i].v = uv0[strip[i]].y;
    }
    unmapVertices();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);

    // With corners this small the inner rectangle already fills practically the whole window, so
    // there is no border left to mask.
    if (e * e * 0.5f < kMinCornerArea) return;
    sHud* hud = sHud::get();
    if (!hud) return;
    const sCamera* cameras = sCamera::get();
    hud->setMaskParameters(cameras ? cameras->getCurrentMatrix(!is3d()) : Matrix::identity, rx, ry);
    Vec2 uv1[kFrameVertexCount];
    spreadFrameUv(uv1, Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), rx, ry);
    const Zarnik::CViewBase* background = base ? base : graphics->getTexture(0);

    const struct {
        uint32_t shader;
        uint32_t mask;
        uint32_t buffer;
        uint32_t count;
    } parts[3] = {
        {hudMaskShaders::KIND_CORNERS, MASK_CORNER, INDEX_CORNERS,
         static_cast<uint32_t>(kCornerIndices.size())},
        {hudMaskShaders::KIND_SIDE_U, MASK_SIDE_U, INDEX_SIDE_U, static_cast<uint32_t>(kSideUIndices.size())},
        {hudMaskShaders::KIND_SIDE_V, MASK_SIDE_V, INDEX_SIDE_V, static_cast<uint32_t>(kSideVIndices.size())},
    };
    for (const auto& part : parts) {
        const Zarnik::CShader* shader = hud->getMaskShader(part.shader);
        // A missing shader ends the masked parts here; the inner rectangle has already been drawn.
        if (!shader) return;
        Vec2 mask[kFrameVertexCount];
        // Every part starts from a fresh copy because setSideU and setSideV overwrite it. The
        // corners keep coordinates that run 0 to 1 over the whole window, while the side parts
        // tile along their strips.
        std::copy(uv1, uv1 + kFrameVertexCount, mask);
        if (part.shader == hudMaskShaders::KIND_SIDE_U) setSideU(mask, tiles.x);
        if (part.shader == hudMaskShaders::KIND_SIDE_V) setSideV(mask, tiles.y);
        shader->apply(mBlend, 15);
        if (background) background->bindPs(0);
        bindView(mFrameTextures[part.mask], 1);
        // Each vertex carries two UV sets. The first comes from the same spread as the inner
        // rectangle, so the background continues without a seam across the border; the second
        // addresses the mask in slot 1.
        auto* room = static_cast<hudMaskShaders::VERTEX_T*>(
            Zarnik::allocVertices(hudMaskShaders::formats(), 0, kFrameVertexCount));
        if (!room) return;
        for (uint32_t i = 0; i < kFrameVertexCount; ++i) {
            hudMaskShaders::VERTEX_T& v = room[i];
            v.mPos[0] = vertices[i].x;
            v.mPos[1] = vertices[i].y;
            v.mPos[2] = vertices[i].z;
            std::memcpy(v.mColor, vertices[i].rgba, 4);
            v.mUv0[0] = uv0[i].x;
            v.mUv0[1] = uv0[i].y;
            v.mUv1[0] = mask[i].x;
            v.mUv1[1] = mask[i].y;
        }
        unmapVertices();
        bindIndices(part.buffer);
        Zarnik::drawIndexed(part.count, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }
}

}  // namespace Vx
