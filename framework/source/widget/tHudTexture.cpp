/*
 * Draws a widget as one textured quad with a base layer and optional mask and flow layers. updateA
 * advances the layers in use; render binds a shader according to which layers are used, and the
 * kind that comes back decides the vertex stride and how many coordinate sets are written. Those
 * sets come from calcLayerUv, which turns a layer's window, scale and flip flags into four
 * corners. The remaining functions re-resolve texture views, list texture paths, pick digit cells
 * and load textures by path.
 */
#include "widget/tHudTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "system/sConfig.h"
#include "widget/sHud.h"

namespace Vx {

const char* const tHudTexture::kLayerMembers[LAYER_COUNT] = {"TextureBase", "TextureMask", "TextureFlow"};

namespace {

// Position, colour and one set of texture coordinates: 24 bytes.
constexpr int32_t kTexturedFormat = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
// The 2D set's input layouts of the masked kinds: two sets (32 bytes), three sets (40 bytes).
constexpr int32_t kMaskLayout = 1;
constexpr int32_t kMaskFlowLayout = 2;
constexpr int32_t kMaskKind = 13;
constexpr int32_t kMaskFlowKind = 14;
// Coordinates follow 12 bytes of position and 4 of colour. Each set adds 8 bytes, which gives the
// strides 24, 32 and 40 in vertexStride.
constexpr uint32_t kUvOffset = 16;

// The window [a, a + (b - a) s] hangs from a for the left (top) class, ends at a for the
// right (bottom) one and keeps its middle for the centre.
void scaleAbout(float& a, float& b, float s, uint32_t column) {
    // With the window 0 to 1 and s = 2, column 0 gives 0 to 2, column 2 gives -2 to 0 and the
    // centre gives -0.5 to 1.5.
    const float extent = (b - a) * s;
    switch (column) {
        case 0:
            b = a + extent;
            break;
        case 2:
            b = a;
            a -= extent;
            break;
        default: {
            const float mid = (a + b) * 0.5f;
            a = mid - extent * 0.5f;
            b = mid + extent * 0.5f;
            break;
        }
    }
}

}  // namespace

uint8_t hudTextLanguage() {
    const sConfig* config = sConfig::get();
    const uint8_t language = config ? config->mLanguage : sConfig::kLanguageEnglish;
    // A configured language outside the known count falls back to English, so callers get an index
    // below kLanguageCount.
    return language < tHudTexture::cTextureInfo::kLanguageCount ? language : sConfig::kLanguageEnglish;
}

void tHudTexture::updateA() {
    tHudBase::updateA();
    const float delta = getFrameDelta();
    for (cTextureInfo& layer : mLayers) {
        if (layer.isUsed()) layer.update(delta);
    }
}

bool tHudTexture::isDrawable() const {
    // A width or height below the threshold, zero and negative ones included, keeps the widget
    // from being drawn.
    return tHudBase::isDrawable() && mWidth >= 1e-5f && mHeight >= 1e-5f;
}

bool tHudTexture::hasLayerInUse() const {
    return mLayers[LAYER_BASE].isUsed() || mLayers[LAYER_MASK].isUsed() || mLayers[LAYER_FLOW].isUsed();
}

void tHudTexture::refresh(uint8_t code) {
    // Only code 0 is handled, and only layers flagged as language dependent are resolved again;
    // reloadTextures does the same for every layer regardless of flags.
    if (code != 0) return;
    const uint8_t language = hudTextLanguage();
    for (cTextureInfo& layer : mLayers) {
        if (layer.mFlags & cTextureInfo::FLAG_LANGUAGE) layer.resolveView(language);
    }
}

void tHudTexture::reloadTextures() {
    const uint8_t language = hudTextLanguage();
    for (cTextureInfo& layer : mLayers) layer.resolveView(language);
}

void tHudTexture::collectTexturePaths(std::vector<std::string>& list) {
    const sTexture* textures = sTexture::get();
    if (!textures) return;
    for (const cTextureInfo& layer : mLayers) {
        for (const uint32_t id : layer.mIds) {
            const cTexture* texture = textures->findTexture(id);
            if (!texture || !texture->getEntry()) continue;
            const std::string& path = texture->getEntry()->getPath().getFullPath();
            // The search covers what the caller's list already holds, so one list can be passed
            // through many widgets and still keep each path once.
            if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
                list.push_back(path);
        }
    }
}

void tHudTexture::calcLayerUv(uint32_t index, Vec2 uv[4]) const {
    // An index past the layers falls back to the base layer.
    const cTextureInfo& layer = mLayers[index < LAYER_COUNT ? index : 0];
    const float tu = layer.mTU.mCurrent;
    const float tv = layer.mTV.mCurrent;
    const float tw = layer.mTW.mCurrent;
    const float th = layer.mTH.mCurrent;
    float left = tu;
    float top = tv;
    float right = tu + tw;
    float bottom = tv + th;
    if (layer.mFlags & cTextureInfo::FLAG_UV_SCALE) {
        const Zarnik::CTextureData* data = layer.mpView ? layer.mpView->getData() : nullptr;
        // Without a view or a known texture size the window keeps its plain extent, but the widget
        // scale further down still applies.
        if (data && data->getWidth() > 0 && data->getHeight() > 0) {
            // The window grows with the ratio of widget to texture size, so the texture keeps its
            // texel size instead of stretching: a width of 300 over a 100 texel texture gives 3,
            // or 4.5 with HUDF_FHD.
            float sx = mWidth / static_cast<float>(data->getWidth());
            float sy = mHeight / static_cast<float>(data->getHeight());
            if (mHudF & HUDF_FHD) {
                sx *= 1.5f;
                sy *= 1.5f;
            }
            // With this flag mTU and mTV name the middle of the window; without it they are its
            // left top corner.
            if (layer.mFlags & cTextureInfo::FLAG_UV_SCALE_CENTER) {
                left = tu - tw * sx * 0.5f;
                right = tu + tw * sx * 0.5f;
                top = tv - th * sy * 0.5f;
                bottom = tv + th * sy * 0.5f;
            } else {
                right = tu + tw * sx;
                bottom = tv + th * sy;
            }
        }
        // The widget's own scale stretches the quad: the window grows with it about the
        // widget's origin, so texels keep their size.
        const uint32_t align = mAlign < 9 ? mAlign : static_cast<uint32_t>(CC);
        // The alignment is a 3 x 3 grid index: the remainder is the column, the quotient the row.
        // For example 5 is the right column of the middle row. The lower bound keeps a zero or
        // negative scale from collapsing or mirroring the window.
        scaleAbout(left, right, std::max(mScale[0].mCurrent, 1e-5f), align % 3);
        scaleAbout(top, bottom, std::max(mScale[1].mCurrent, 1e-5f), align / 3);
    }
    // Corners go left top, left bottom, right top, right bottom, the triangle strip order;
    // buildVertices pairs them with the quad's vertices by index.
    uv[0] = Vec2(left, top);
    uv[1] = Vec2(left, bottom);
    uv[2] = Vec2(right, top);
    uv[3] = Vec2(right, bottom);
    // Flips swap finished corners, so the scaling above always anchors on the unflipped window.
    if (layer.mFlags & cTextureInfo::FLAG_FLIP_U) {
        std::swap(uv[0].x, uv[2].x);
        std::swap(uv[1].x, uv[3].x);
    }
    if (layer.mFlags & cTextureInfo::FLAG_FLIP_V) {
        std::swap(uv[0].y, uv[1].y);
        std::swap(uv[2].y, uv[3].y);
    }
}

void tHudTexture::setDigitUv(uint32_t value, uint8_t place, uint8_t columns, const Vec2& base,
                             bool suppressZero) {
    uint64_t p = 1;
    // Places count from 1 for the units. The loop stops once p exceeds the value, which bounds p
    // at 10 to the 10th; that needs 64 bits, as the value can fill 32.
    for (uint8_t i = 1; i < place && p <= value; ++i) p *= 10u;
    // Hides leading zeros: value 7 at place 2 has p = 10 and is hidden. The units place is exempt,
    // so a value of 0 still shows one digit.
    if (place > 1 && suppressZero && value < p) {
        mHudF |= HUDF_HIDE;
        return;
    }
    mHudF &= ~HUDF_HIDE;
    cTextureInfo& layer = mLayers[LAYER_BASE];
    if (value == 0) {
        layer.mTU.setValue(base.x);
        layer.mTV.setValue(base.y);
        return;
    }
    // A grid of 0 columns comes from script values: it is one column wide.
    const uint32_t cells = columns != 0 ? columns : 1u;
    // For value 472 and place 2, p is 10 and the digit 7; with 5 columns that is column 2 of row
    // 1.
    const uint32_t digit = static_cast<uint32_t>((value / p) % 10u);
    layer.mTU.setValue(static_cast<float>(digit % cells) * layer.mTW.mCurrent + base.x);
    layer.mTV.setValue(static_cast<float>(digit / cells) * layer.mTH.mCurrent + base.y);
}

sGraphics::PARAM_T tHudTexture::makeShaderParams() const {
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    param[4] = 0.0f;
    param[5] = 0.04f;
    param[6] = 0.2f;
    // Slots 7 to 9 take the rotations of the base, mask and flow layers in that order.
    for (uint32_t i = 0; i < LAYER_COUNT; ++i) param[7 + static_cast<int>(i)] = mLayers[i].mUvRot.mCurrent;
    param[10] = 0.0f;
    return param;
}

int32_t tHudTexture::bindLayerShader(sGraphics& graphics, const sGraphics::PARAM_T& param) const {
    const bool flow = mLayers[LAYER_FLOW].isUsed();
    // A flow layer alone is enough for the masked path, and it selects the three-set kind even
    // when the mask layer is unused.
    if (mLayers[LAYER_MASK].isUsed() || flow) {
        return graphics.drawScreenTexture(mBlend, mLayers[LAYER_BASE].mpView, mLayers[LAYER_MASK].mpView,
                                          mLayers[LAYER_FLOW].mpView, flow ? kMaskFlowKind : kMaskKind);
    }
    return graphics.setTextureShader(mBlend, mLayers[LAYER_BASE].mpView, param);
}

uint32_t tHudTexture::vertexStride(int32_t kind) {
    if (kind == kMaskKind) return 32;
    if (kind == kMaskFlowKind) return 40;
    return 24;
}

void tHudTexture::buildVertices(void* vertices, int32_t kind) const {
    const uint32_t stride = vertexStride(kind);
    buildQuadVertices(vertices, stride);
    // The set count must agree with vertexStride: a set more than the stride has room for would
    // run into the next vertex.
    const uint32_t sets = kind == kMaskKind ? 2u : kind == kMaskFlowKind ? 3u : 1u;
    auto* out = static_cast<uint8_t*>(vertices);
    for (uint32_t layer = 0; layer < sets; ++layer) {
        Vec2 uv[4];
        calcLayerUv(layer, uv);
        for (uint32_t i = 0; i < 4; ++i) {
            const float pair[2] = {uv[i].x, uv[i].y};
            // For the three-set kind, layer 1 of vertex 2 lands at byte 2 * 40 + 16 + 8 = 104.
            std::memcpy(out + i * stride + kUvOffset + layer * sizeof(pair), pair, sizeof(pair));
        }
    }
}

void tHudTexture::render() {
    // With no layer in use the drawing is left to the base class.
    if (!hasLayerInUse()) {
        tHudBase::render();
        return;
    }
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    const sGraphics::PARAM_T param = makeShaderParams();
    // Binding comes first because the kind it returns, not the one asked for, picks the vertex
    // format, the room and the coordinate sets below.
    const int32_t kind = bindLayerShader(*graphics, param);
    graphics->setShaderParams(kind, !is3d(), param);
    void* room = nullptr;
    if (kind == kMaskKind || kind == kMaskFlowKind) {
        const auto& layout = graphics->getLayout(kind == kMaskKind ? kMaskLayout : kMaskFlowLayout);
        if (!layout) return;
        room = Zarnik::allocVertices(*layout, 0, 4);
    } else {
        room = Zarnik::allocVertices(kTexturedFormat, 4);
    }
    if (!room) return;
    buildVertices(room, kind);
    // Vertices are written straight into the ring's memory, so it is unmapped only once they are
    // complete and before the draw uses them.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

cTexture* loadHudTexture(const std::string& path) {
    const sTexture* textures = sTexture::get();
    if (!textures) return nullptr;
    const uint32_t id = sTexture::nameToId(path);
    // A texture already registered under this id is returned without another read.
    if (cTexture* texture = textures->findTexture(id)) return texture;
    sFile* file = sFile::get();
    if (!file) return nullptr;
    sFile::READ_PARAM_T param;
    // The read is requested as synchronous because the lookup at the end expects its result right
    // away.
    param.mSync = 1;
    const int32_t handle = file->read(cPath(path), param);
    // A negative handle is not recorded; the final lookup still runs and its result, possibly
    // null, goes to the caller.
    if (handle >= 0) {
        // Layouts also load on the file finalize thread.
        if (sHud* hud = sHud::get()) {
            cScopedLock lock(hud);
            hud->mTextureHandles.push_back(handle);
        }
    }
    return textures->findTexture(id);
}

}  // namespace Vx
