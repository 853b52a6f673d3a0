/*
 * Holds the shared resources for 2D drawing and puts shader, textures and constants in place for a
 * draw. The shader kind links the steps: it is chosen from the parameters or given by the caller,
 * applyShader activates it, and setShaderParams uses it again to pick the buffer and its layout,
 * so both must get the same kind. The line index helpers fill the device's transient ring and
 * leave the draw to the caller. Draw requests pass through a replaceable hook that by default ends
 * in mDrawList. createGraphics builds this manager and its companions.
 */
#include "graphics/sGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/ShaderImage.h"
#include "device/TransientBuffer.h"
#include "graphics/BuiltinTextures.h"
#include "graphics/Graphics2dShaders.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"

namespace Vx {

namespace {

using Zarnik::INPUT_ELEMENT_RECORD_T;

constexpr float kParamDegToRad = 0.017453292f;
constexpr int32_t kAddressClamp = 1;
// Vertex format of the full-screen triangle: position x, y; colour; texture coordinates.
constexpr int32_t kScreenColorFormat = 13;

uint32_t gPackedRenderSize = 0;

constexpr INPUT_ELEMENT_RECORD_T element(int32_t semantic, int32_t index, int32_t format) {
    return INPUT_ELEMENT_RECORD_T{semantic, index, format, 0, -1};
}
constexpr INPUT_ELEMENT_RECORD_T kEnd{-1, 0, 0, 0, 0};

std::shared_ptr<Zarnik::CInputLayoutData> makeLayout(int32_t layout) {
    using namespace Zarnik;
    const INPUT_ELEMENT_RECORD_T position3 = element(SEMANTIC_POSITION, 0, ELEMENT_FLOAT3);
    const INPUT_ELEMENT_RECORD_T position4 = element(SEMANTIC_POSITION, 0, ELEMENT_FLOAT4);
    const INPUT_ELEMENT_RECORD_T color = element(SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM);
    const INPUT_ELEMENT_RECORD_T tex0 = element(SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2);
    const INPUT_ELEMENT_RECORD_T tex1 = element(SEMANTIC_TEXCOORD, 1, ELEMENT_FLOAT2);
    const INPUT_ELEMENT_RECORD_T tex2 = element(SEMANTIC_TEXCOORD, 2, ELEMENT_FLOAT2);
    std::vector<INPUT_ELEMENT_RECORD_T> records;
    switch (layout) {
        case 0:
            records = {position3, tex0, tex1, kEnd};
            break;
        case 1:
            records = {position3, color, tex0, tex1, kEnd};
            break;
        case 2:
            records = {position3, color, tex0, tex1, tex2, kEnd};
            break;
        case 3:
            records = {position4, color, tex0, tex1, kEnd};
            break;
        case 4:
            records = {position4, color, tex0, tex1, tex2, kEnd};
            break;
        case 5:
            records = {element(SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT1), kEnd};
            break;
        // Layout 6, and any number outside 0 to 5, ends up here; it differs from layout 2 in its
        // second texture coordinate, which has three floats instead of two.
        default:
            records = {position3, color, tex0, element(SEMANTIC_TEXCOORD, 1, ELEMENT_FLOAT3), tex2, kEnd};
            break;
    }
    return std::make_shared<CInputLayoutData>(records.data(), 1);
}

// The vertex layout a kind is made with (-1: the device's standard formats).
int32_t kindLayout(int32_t kind) {
    switch (kind) {
        case 10:
        case 13:
            return 1;
        case 11:
        case 14:
            return 2;
        case 12:
            return 6;
        default:
            return -1;
    }
}

}  // namespace

sGraphics::sGraphics(int32_t renderWidth, int32_t renderHeight) : mDrawList(&getMutex()) {
    mScreen.mRenderWidth = renderWidth;
    mScreen.mRenderHeight = renderHeight;
    // The default hook must be in place before the first addDraw, which returns false without one.
    resetAddHook();
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) mLayouts[layout] = makeLayout(layout);
    // Kinds 0 and 1 are left empty because applyShader takes those from the device. The layouts
    // have to exist by now, since kinds 10 to 14 are made with pointers to them.
    for (int32_t kind = 2; kind < kShaderKindCount; ++kind) {
        const int32_t layout = kindLayout(kind);
        const graphics2d::IMAGE_T image = graphics2d::image(kind);
        mShaders[kind] =
            Zarnik::createShader(image.data, image.size, layout >= 0 ? mLayouts[layout].get() : nullptr);
    }
    for (int32_t buffer = 0; buffer < kBufferKindCount; ++buffer) {
        mBuffers[buffer] = Zarnik::createConstantBuffer(kBufferSizes[buffer]);
    }
    std::vector<uint16_t> indices(static_cast<size_t>(kQuadCount) * 6);
    for (uint32_t q = 0; q < kQuadCount; ++q) quadIndices(q, &indices[static_cast<size_t>(q) * 6]);
    mQuadIndices = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    for (uint32_t i = 0; i < kTextureCount; ++i) {
        const std::vector<uint8_t> image = builtin_textures::image(i);
        auto data = Zarnik::createTexture(image.data(), image.size());
        mTextures[i] = std::make_shared<Zarnik::CFileTexture>(std::move(data), builtin_textures::filter(i),
                                                              kAddressClamp, kAddressClamp, kAddressClamp);
    }
    mWireframe = std::make_shared<Zarnik::CRasterizerState>(Zarnik::CRasterizerState::FILL_WIREFRAME, 0.0f);
    const graphics2d::IMAGE_T composite = graphics2d::compositeImage();
    mCompositeShader = Zarnik::createShader(composite.data, composite.size);
    mCompositeBuffer = Zarnik::createConstantBuffer(16);
}

sGraphics::~sGraphics() {
    mCompositeShader.reset();
    mCompositeBuffer.reset();
    mWireframe.reset();
    for (auto& texture : mTextures) texture.reset();
    mQuadIndices.reset();
    for (auto& layout : mLayouts) layout.reset();
    for (auto& buffer : mBuffers) buffer.reset();
    for (auto& shader : mShaders) shader.reset();
}

bool sGraphics::addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback,
                        void* object) {
    AddHook hook;
    {
        cScopedLock lock(this);
        // Copied under the lock and called after this scope releases it, so setAddHook can swap
        // the original while the copy is still running.
        hook = mAddHook;
    }
    return hook ? hook(layer, priority, cameraMask, callback, object) : false;
}

void sGraphics::setAddHook(AddHook hook) {
    cScopedLock lock(this);
    mAddHook = std::move(hook);
}

void sGraphics::resetAddHook() {
    // The default hook drops the layer, so requests share one list whatever layer they name. It
    // captures this and must not outlive the manager.
    setAddHook(
        [this](uint8_t, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback, void* object) {
            cScopedLock lock(this);
            return mDrawList.add(priority, cameraMask, callback, object);
        });
}

int32_t sGraphics::getVirtualWidth() const {
    // A height of 720 gives 1280; the factor is 16/9 rounded up, so the cast, which cuts off
    // fractions, does not fall to 1279.
    return static_cast<int32_t>(static_cast<float>(mScreen.mVirtualHeight) * 1.7777778f);
}

int32_t sGraphics::getRenderWidth() const {
    return mScreen.mRenderWidth != 0 ? mScreen.mRenderWidth : Zarnik::getClientWidth();
}

int32_t sGraphics::getRenderHeight() const {
    return mScreen.mRenderHeight != 0 ? mScreen.mRenderHeight : Zarnik::getClientHeight();
}

// Returns true only when the HUD target was bound, which needs a size different from that of the
// scene target or back buffer, and only then may endHudTarget follow. One previous pair of targets
// is kept, so a second begin before the end would overwrite it.
bool sGraphics::beginHudTarget() {
    if (!mpHudTarget || !Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return false;
    const sRenderer* renderer = sRenderer::get();
    const Zarnik::CRenderTarget* screen = renderer && renderer->getSceneTarget()
                                              ? renderer->getSceneTarget().get()
                                              : Zarnik::getBackBuffer().get();
    if (!screen) return false;
    const Zarnik::CTextureData* hud = mpHudTarget->getData();
    const Zarnik::CTextureData* own = screen->getData();
    if (hud->getWidth() == own->getWidth() && hud->getHeight() == own->getHeight()) return false;
    const Zarnik::CURRENT_STATE_T& current = Zarnik::getCurrentState();
    mpPreviousTarget = current.colorTarget;
    mpPreviousDepth = current.depthTarget;
    Zarnik::setRenderTarget(mpHudTarget.get(), mpHudTarget->getDepthTarget().get());
    return true;
}

void sGraphics::endHudTarget() {
    Zarnik::setRenderTarget(mpPreviousTarget, mpPreviousDepth);
    mpPreviousTarget = nullptr;
    mpPreviousDepth = nullptr;
}

void sGraphics::applyShader(int32_t kind, int32_t blendMode) {
    if (kind == 0 || kind == 1) {
        if (const auto& shader = Zarnik::getBuiltinShader(kind)) shader->apply(blendMode, 15);
        return;
    }
    if (kind > 1 && kind < kShaderKindCount && mShaders[kind]) mShaders[kind]->apply(blendMode, 15);
}

// Tests contrast, then colour, then angle, and the first that is not neutral decides. With a
// texture, param[3] = 1, white and an angle of 30 in param[7] give kind 2; a red colour instead
// gives 7, whose buffer carries both colour and angle. param[10] counts only when the others are
// neutral, as kind 3's buffer alone holds it.
int32_t sGraphics::chooseTextureShader(bool hasTexture, const PARAM_T& param) {
    const bool neutralContrast = std::fabs(param[3] - 1.0f) < 1e-5f;
    const bool white = param[0] == 1.0f && param[1] == 1.0f && param[2] == 1.0f;
    if (hasTexture) {
        if (!neutralContrast) return 9;
        if (!white) return 7;
        if (std::fabs(param[7]) >= 1e-5f) return 2;
        return param[10] >= 1e-5f ? 3 : 1;
    }
    if (!neutralContrast) return 8;
    return white ? 0 : 6;
}

int32_t sGraphics::setTextureShader(int32_t blendMode, const Zarnik::CViewBase* texture,
                                    const PARAM_T& param) {
    const int32_t kind = chooseTextureShader(texture != nullptr, param);
    applyShader(kind, blendMode);
    if (texture) texture->bindPs(0);
    return kind;
}

// Prepares state, shader, texture and constants; the caller supplies the vertices and the draw.
// The screen matrix is used, so positions are in pixels of the render size or of the active
// camera's own target.
void sGraphics::beginTexturedQuads(int32_t blendMode, const Zarnik::CViewBase* texture) {
    static_assert(sizeof(TEXTURED_VERTEX_T) == 24);
    static_assert(kTexturedVertexFormat == (Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD));
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    const PARAM_T param;
    const int32_t kind = setTextureShader(blendMode, texture, param);
    setShaderParams(kind, true, param);
}

const Zarnik::CViewBase* sGraphics::getTexture(uint32_t index) const {
    if (index >= kTextureCount) return nullptr;
    // An override hides the built-in texture until it is null again. The acquire load lets another
    // thread publish one with a release store and have its contents seen here.
    const Zarnik::CViewBase* view = mOverrides[index].load(std::memory_order_acquire);
    return view ? view : mTextures[index].get();
}

uint32_t sGraphics::defaultTextureIndex(uint8_t kind) {
    switch (kind) {
        case 3:
            return 3;
        case 6:
            return 5;
        case 7:
            return 6;
        default:
            return 0;
    }
}

const Zarnik::CViewBase* sGraphics::getDefaultTexture(uint8_t kind) const {
    return getTexture(defaultTextureIndex(kind));
}

// Applies the shader and fills three texture slots without issuing a draw. Missing views are
// replaced by textures 0, 0 and 1, so the shader does not sample what an earlier draw left bound.
int32_t sGraphics::drawScreenTexture(int32_t blendMode, const Zarnik::CViewBase* first,
                                     const Zarnik::CViewBase* second, const Zarnik::CViewBase* third,
                                     int32_t kind) {
    applyShader(kind, blendMode);
    if (const Zarnik::CViewBase* view = first ? first : getTexture(0)) view->bindPs(0);
    if (const Zarnik::CViewBase* view = second ? second : getTexture(0)) view->bindPs(1);
    if (const Zarnik::CViewBase* view = third ? third : getTexture(1)) view->bindPs(2);
    return kind;
}

int32_t sGraphics::bufferKind(int32_t kind) {
    // One entry per shader kind: 6 and 7 share buffer 2, 8 and 9 share buffer 3, and 4 and 5 take
    // no constants, so setShaderParams skips them.
    static constexpr int32_t kKinds[kShaderKindCount] = {
        kDeviceBuffer, kDeviceBuffer, 0, 1, kNoBuffer, kNoBuffer, 2, 2, 3, 3, 4, 5, 5, 4, 5};
    return kind >= 0 && kind < kShaderKindCount ? kKinds[kind] : kNoBuffer;
}

// Writes the matrix into the first 16 floats and the kind's values after it, and returns the byte
// count, 0 for a kind without constants. out needs room for the whole buffer size, not just for
// the values set.
uint32_t sGraphics::fillShaderParams(int32_t kind, const Matrix& matrix, const PARAM_T& p, float* out) {
    const int32_t buffer = bufferKind(kind);
    if (buffer == kNoBuffer) return 0;
    const uint32_t bytes = buffer == kDeviceBuffer ? 80 : kBufferSizes[buffer];
    // Clears the padding too, which would otherwise carry leftover stack contents to the shader.
    std::memset(out, 0, bytes);
    matrix.storeFloats(out);
    float* v = out + 16;
    switch (buffer) {
        case kDeviceBuffer:
            v[0] = v[1] = v[2] = v[3] = 1.0f;
            break;
        case 0:
            // Angles arrive in degrees and leave in radians: 90 becomes about 1.5708.
            v[0] = p[7] * kParamDegToRad;
            break;
        case 1:
            v[0] = p[10];
            break;
        case 2:
            v[0] = p[0];
            v[1] = p[1];
            v[2] = p[2];
            v[3] = p[7] * kParamDegToRad;
            break;
        case 3:
            for (int i = 0; i < 4; ++i) v[i] = p[i];
            v[4] = p[7] * kParamDegToRad;
            break;
        case 4:
            for (int i = 0; i < 6; ++i) v[i] = p[i];
            v[6] = p[7] * kParamDegToRad;
            v[7] = p[8] * kParamDegToRad;
            break;
        default:
            for (int i = 0; i < 7; ++i) v[i] = p[i];
            v[7] = p[7] * kParamDegToRad;
            v[8] = p[8] * kParamDegToRad;
            v[9] = p[9] * kParamDegToRad;
            break;
    }
    return bytes;
}

void sGraphics::setShaderParams(int32_t kind, bool screen, const PARAM_T& param) {
    const int32_t buffer = bufferKind(kind);
    if (buffer == kNoBuffer) return;
    const std::shared_ptr<Zarnik::CConstantBuffer>& target =
        buffer == kDeviceBuffer ? Zarnik::getBuiltinConstantBuffer(0) : mBuffers[buffer];
    if (!target) return;
    const sCamera* cameras = sCamera::get();
    const Matrix matrix = cameras ? cameras->getCurrentMatrix(screen) : Matrix::identity;
    // Room for 16 matrix floats and the 10 values of the largest kind, rounded up to whole groups
    // of four.
    float values[28];
    const uint32_t bytes = fillShaderParams(kind, matrix, param, values);
    void* mapped = target->mapVsPs(0);
    // The smaller size wins, so the copy does not run past the mapped buffer.
    std::memcpy(mapped, values, std::min(bytes, target->getByteSize()));
    target->unmap();
}

// Four vertices give 0 1, 1 2, 2 3: six indices, so out needs room for 2 x (vertexCount - 1).
uint32_t sGraphics::writeLineStripIndices(uint16_t* out, uint32_t vertexCount) {
    if (vertexCount < 2) return 0;
    for (uint32_t i = 0; i + 1 < vertexCount; ++i) {
        out[i * 2] = static_cast<uint16_t>(i);
        out[i * 2 + 1] = static_cast<uint16_t>(i + 1);
    }
    return 2 * (vertexCount - 1);
}

uint32_t sGraphics::buildLineStripIndices(uint32_t vertexCount) {
    if (vertexCount < 2) return 0;
    auto* out = static_cast<uint16_t*>(Zarnik::allocIndices(2 * (vertexCount - 1)));
    const uint32_t count = writeLineStripIndices(out, vertexCount);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    return count;
}

// Joins vertex 0 to each other vertex; four vertices give 0 1, 0 2, 0 3 and a closing 0 1, which
// repeats the first spoke. out needs room for 2 x vertexCount, two more than the strip.
uint32_t sGraphics::writeLineFanIndices(uint16_t* out, uint32_t vertexCount) {
    if (vertexCount < 2) return 0;
    for (uint32_t j = 0; j + 1 < vertexCount; ++j) {
        out[j * 2] = 0;
        out[j * 2 + 1] = static_cast<uint16_t>(j + 1);
    }
    out[2 * (vertexCount - 1)] = 0;
    out[2 * (vertexCount - 1) + 1] = 1;
    return 2 * vertexCount;
}

// Writes the indices and unmaps the ring; the returned count is for the caller's own draw.
uint32_t sGraphics::drawLineFan(uint32_t vertexCount) {
    // Fewer than two vertices have no spoke to close the fan with.
    if (vertexCount < 2) return 0;
    auto* out = static_cast<uint16_t*>(Zarnik::allocIndices(2 * vertexCount));
    const uint32_t count = writeLineFanIndices(out, vertexCount);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    return count;
}

// Quad 1 gives 4 5 7 and 5 6 7, two triangles sharing the diagonal 5-7, so the four vertices must
// run around the edge. With 16-bit indices the last quad that fits is 16383.
void sGraphics::quadIndices(uint32_t quad, uint16_t out[6]) {
    const auto base = static_cast<uint16_t>(quad * 4);
    out[0] = base;
    out[1] = static_cast<uint16_t>(base + 1);
    out[2] = static_cast<uint16_t>(base + 3);
    out[3] = static_cast<uint16_t>(base + 1);
    out[4] = static_cast<uint16_t>(base + 2);
    out[5] = static_cast<uint16_t>(base + 3);
}

void sGraphics::drawFullScreenColor(uint32_t color, const Zarnik::CViewBase* texture, int32_t kind) {
    if (kind >= 0) applyShader(kind, 2);
    if (texture) texture->bindPs(0);
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    struct VERTEX_T {
        float x, y;
        uint8_t rgba[4];
        float u, v;
    };
    static_assert(sizeof(VERTEX_T) == 20);
    // color is packed as alpha, red, green, blue from the top byte down: 0x80FF4020 becomes FF 40
    // 20 80.
    const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24)};
    // One oversized triangle covers the -1 to 1 clip square with no diagonal seam. Texture
    // coordinates run to 2 so that they reach 1 at the screen's far edges, halfway from x = -1 to
    // 3.
    const VERTEX_T vertices[3] = {{-1.0f, 1.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0.0f, 0.0f},
                                  {3.0f, 1.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2.0f, 0.0f},
                                  {-1.0f, -3.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0.0f, 2.0f}};
    void* room = Zarnik::allocVertices(kScreenColorFormat, 3);
    std::memcpy(room, vertices, sizeof(vertices));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

void createGraphics(uint32_t packedSize) {
    gPackedRenderSize = packedSize;
    const auto width = static_cast<int32_t>(packedSize & 0xFFFF);
    const auto height = static_cast<int32_t>(packedSize >> 16);
    // A zero side means the client size: sGraphics resolves it at each call, sCamera once in its
    // constructor. The pointers are dropped, since other code reaches these objects through their
    // get functions.
    new sGraphics(width, height);
    new sPrint();
    (new sPrim())->createIndexBuffers();
    new sCamera(width, height);
}

void initGraphics(int32_t renderWidth, int32_t renderHeight) {
    // The mask keeps the width out of the height's bits; 1280 x 720 packs to 0x02D00500. Each side
    // must fit in 16 bits.
    createGraphics((static_cast<uint32_t>(renderWidth) & 0xFFFF) |
                   (static_cast<uint32_t>(renderHeight) << 16));
}

uint32_t getPackedRenderSize() {
    return gPackedRenderSize;
}

}  // namespace Vx
