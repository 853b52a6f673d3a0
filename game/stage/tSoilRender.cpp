// The GPU side of tSoil: the shared grid and programs, the plough mask, the presses into the
// height targets, the normal pass and the surface.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "stage/tSoil.h"
#include "state/sSpec.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"

namespace {

constexpr const char* kSurfacePath = "Shader/Bg/Bg_Soil.zkshd";
constexpr const char* kPressPath = "Shader/Other/Obj_HeightPressTex.zkshd";
constexpr const char* kNormalPath = "Shader/Other/Obj_HeightCalcNormal.zkshd";
constexpr int32_t kGridFormat = 9;    // position (x, z) and texture coordinates
constexpr int32_t kPressFormat = 13;  // position (x, y), colour, texture coordinates
constexpr int32_t kPointFormat = 4;   // position and colour
constexpr int32_t kMaskShaderKind = 4;
constexpr int32_t kHeightFormat = 2;  // four 16-bit floats
constexpr int32_t kMaskFormat = 4;    // one 8-bit channel
constexpr int32_t kLinearFilter = 7;
constexpr int32_t kClamp = 1;
constexpr int32_t kDepthOff = 0;
constexpr int32_t kDepthWrite = 3;
constexpr int32_t kCullNone = 0;
constexpr int32_t kCullBack = 2;
constexpr int32_t kPressBlend = 3;  // adds source x alpha to the target
constexpr int32_t kOpaque = 0;
constexpr uint32_t kWriteAll = 15;
constexpr uint32_t kMaterialSlot = 1;
constexpr uint32_t kDetailSlot = 2;
constexpr uint32_t kSoilSlot = 3;
constexpr uint32_t kHeightSlot = 10;
constexpr uint32_t kMaskSlot = 11;
constexpr uint32_t kEnvironmentSlot = 4;
constexpr uint8_t kEnvironmentKind = 6;
constexpr uint8_t kTimingList = 5;

// One set of GPU objects serves every soil. The constant blocks hold no lasting state:
// renderSurface rewrites all three just before its draw, so several soils drawn one after another
// can share them.
struct SHARED_T {
    std::shared_ptr<Zarnik::CImmutableBuffer> mGridIndices;
    std::shared_ptr<Zarnik::CShader> mSurface;
    std::shared_ptr<Zarnik::CConstantBuffer> mSoilBlock;
    std::shared_ptr<Zarnik::CConstantBuffer> mMaterialBlock;
    std::shared_ptr<Zarnik::CConstantBuffer> mDetailBlock;
};
// Null until the set-up has run and again after the release. Presses and normals use each soil's
// own programs and go on without it, but renderSurface draws nothing while it is null.
std::unique_ptr<SHARED_T> gShared;

// Its 20 bytes must agree with kPressFormat, and four of them make the 80-byte quad stride that
// updateHeightField uses for its buffer offsets.
struct PRESS_VERTEX_T {
    float x, y;
    uint32_t mColor;
    float u, v;
};
static_assert(sizeof(PRESS_VERTEX_T) == 20);

// Must agree with kPointFormat. The plough value travels in rgba[0], the red channel, which is the
// one the single-channel mask keeps.
struct POINT_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
static_assert(sizeof(POINT_VERTEX_T) == 16);

void putVec4(float* out, const Vx::Vec4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// An id of 0, or no texture manager, still reaches bindTexture with null instead of skipping the
// call, so the slot is not left to whatever an earlier draw bound.
void bindTextureId(uint32_t slot, uint32_t id, uint8_t kind) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    model_shaders::bindTexture(slot, textures && id != 0 ? textures->findTexture(id) : nullptr, kind);
}

// Binds the renderer's targets of before again when it goes.
class cKeepTargets {
public:
    // Reads the current targets at construction, so it has to be declared before a pass sets its
    // own. It holds plain pointers and owns neither target; both must outlive the scope.
    cKeepTargets()
        : mColor(Zarnik::getCurrentState().colorTarget), mDepth(Zarnik::getCurrentState().depthTarget) {}
    ~cKeepTargets() { Zarnik::setRenderTarget(mColor, mDepth); }
    cKeepTargets(const cKeepTargets&) = delete;
    cKeepTargets& operator=(const cKeepTargets&) = delete;

private:
    Zarnik::CRenderTarget* mColor;
    Zarnik::CDepthTarget* mDepth;
};

}  // namespace

// --- resources ---

void tSoil::setupSharedResources() {
    // Everything is built in a local object and moved into gShared last, so hasSharedResources
    // turns true only when the whole set is there.
    auto shared = std::make_unique<SHARED_T>();
    std::vector<uint16_t> indices;
    indices.reserve(kGridIndexCount);
    // Here i is the row and j the column, the same row-major order in which createGrid writes its
    // vertices; changing one side means changing the other. The first cell gives the triangles (0,
    // 255, 1) and (1, 255, 256).
    for (uint32_t i = 0; i + 1 < kGridSide; ++i) {
        for (uint32_t j = 0; j + 1 < kGridSide; ++j) {
            // Sixteen bits are enough because the last vertex is 255 * 255 - 1 = 65024. A grid
            // side above 256 would wrap these casts and needs 32-bit indices.
            const auto a = static_cast<uint16_t>(kGridSide * i + j);
            const auto down = static_cast<uint16_t>(a + kGridSide);
            indices.insert(indices.end(),
                           {a, down, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), down,
                            static_cast<uint16_t>(down + 1)});
        }
    }
    shared->mGridIndices =
        Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                      static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    shared->mSurface = Vx::ShaderFile::load(kSurfacePath);
    shared->mSoilBlock = Zarnik::createConstantBuffer(kSoilBlockBytes);
    shared->mMaterialBlock = Zarnik::createConstantBuffer(sizeof(Vx::cbLambert));
    shared->mDetailBlock = Zarnik::createConstantBuffer(sizeof(Vx::cbDetail));
    gShared = std::move(shared);
}

void tSoil::releaseSharedResources() {
    gShared.reset();
}

bool tSoil::hasSharedResources() {
    return gShared != nullptr;
}

// The reference points into gShared while that exists, so it must not be kept across
// releaseSharedResources. Without the set-up it refers to a lasting empty pointer instead.
const std::shared_ptr<Zarnik::CConstantBuffer>& tSoil::getSoilBlock() {
    static const std::shared_ptr<Zarnik::CConstantBuffer> kNone;
    return gShared ? gShared->mSoilBlock : kNone;
}

void tSoil::createResources() {
    mPressShader = Vx::ShaderFile::load(kPressPath);
    mPressConstants = Zarnik::createConstantBuffer(16);
    // Both targets have the same side and format because they swap roles after each pass.
    // mHeightSide has to be settled before this runs; updateHeightField later derives its texel
    // steps from it.
    for (auto& target : mHeightTargets) {
        target =
            Zarnik::createRenderTarget(static_cast<int32_t>(mHeightSide), static_cast<int32_t>(mHeightSide),
                                       kHeightFormat, kLinearFilter, kClamp, kClamp);
    }
    mNormalShader = Vx::ShaderFile::load(kNormalPath);
    mNormalConstants = Zarnik::createConstantBuffer(48);
    mPlowMask = Zarnik::createRenderTarget(kMaskSide, kMaskSide, kMaskFormat, kLinearFilter, kClamp, kClamp);
}

// Lays the grid out centred on the origin from mParam.mSize, so the size must be read from the
// parameters first; a later change of size does not move these vertices. With a width of 500,
// column 0 lies at -250, column 127 at 0 and column 254 at 250.
void tSoil::createGrid() {
    std::vector<float> vertices;
    vertices.reserve(size_t{kGridSide} * kGridSide * 4);
    const Vx::Vec2& size = mParam.mSize;
    const float last = static_cast<float>(kGridSide - 1);
    for (uint32_t j = 0; j < kGridSide; ++j) {
        for (uint32_t k = 0; k < kGridSide; ++k) {
            vertices.push_back(static_cast<float>(k) * size.x / last - size.x * 0.5f);
            vertices.push_back(static_cast<float>(j) * size.y / last - size.y * 0.5f);
            vertices.push_back(static_cast<float>(k) / last);
            // v runs against the rows: row 0 has v = 1 and the last row v = 0.
            vertices.push_back(1.0f - static_cast<float>(j) / last);
        }
    }
    mGridVertices = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, vertices.data(),
                                                  static_cast<uint32_t>(vertices.size() * sizeof(float)));
}

// --- helpers the passes and the tests share ---

void tSoil::pressCorners(float x, float y, float size, float angle, float out[8]) {
    // The size is the distance from the centre to a corner, not half a side, so the quad's side is
    // size times the square root of 2. With angle 0 and size 1 around the origin, c0 is (-0.707,
    // 0.707), c1 (0.707, 0.707), c2 (0.707, -0.707) and c3 (-0.707, -0.707).
    static constexpr float kQuarter = 1.57079633f;
    float corners[4][2];
    for (int i = 0; i < 4; ++i) {
        const float a = angle - kQuarter * 0.5f + static_cast<float>(i) * kQuarter;
        corners[i][0] = x + std::sin(a) * size;
        corners[i][1] = y + std::cos(a) * size;
    }
    // Strip order makes two triangles that share the edge c3-c1. The texture coordinates in
    // updateHeightField are listed in this same order, so both tables have to change together.
    static constexpr int kStrip[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        out[i * 2] = corners[kStrip[i]][0];
        out[i * 2 + 1] = corners[kStrip[i]][1];
    }
}

// The positions are the shader's layout in rows of four floats. Clearing first gives the gaps at
// 7, 22 and 23 a defined zero, since no line below writes them.
void tSoil::fillSoilBlock(float out[kSoilBlockBytes / 4]) const {
    std::memset(out, 0, kSoilBlockBytes);
    const MATERIAL_T& current = mParam.mMaterials[MATERIAL_CURRENT];
    putVec4(out + 0, mParam.mPlowColor);
    out[4] = mParam.mPlowGlow.x;
    out[5] = mParam.mPlowGlow.y;
    out[6] = mParam.mPlowGlow.z;
    putVec4(out + 8, mParam.mHeightColorLow);
    putVec4(out + 12, mParam.mHeightColorHigh);
    out[16] = mParam.mHeightRange.x;
    out[17] = mParam.mHeightRange.y;
    out[18] = mParam.mHeight;
    out[19] = 0.003921569f;
    out[20] = current.mNormalFlat;
    out[21] = current.mDetailIntensity;
}

// --- the passes ---

void tSoil::render() {
    // The order matters: updateHeightField may swap the height targets, and renderSurface must
    // read the one that is current afterwards. The timing object lives to the end of the method
    // and so covers all three passes.
    if (!Zarnik::hasGpuContext()) return;
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTimingList).mDraw);
    if (mbMaskDirty) renderPlowMask();
    updateHeightField();
    renderSurface();
}

// Leaving early for want of the mask or the graphics object keeps mbMaskDirty set, so the next
// render tries again. With no paddy the grid stays zero, and that empty mask is still drawn and
// counts as done.
void tSoil::renderPlowMask() {
    if (!mPlowMask) return;
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    uint8_t grid[cSpecTanboSoil::kPlowSize] = {};
    if (sSpec* spec = sSpec::get()) {
        if (cSpecTanbo* paddy = spec->getTanbo(); paddy && paddy->getSoil()) {
            // The lock covers just the copy; the drawing below works from the local grid and does
            // not hold up whoever changes the paddy.
            std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
            std::memcpy(grid, paddy->getSoil()->Plow, sizeof(grid));
        }
    }
    cKeepTargets keep;
    Zarnik::setRenderTarget(mPlowMask.get(), nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    graphics->applyShader(kMaskShaderKind, kOpaque);
    graphics->setShaderParams(kMaskShaderKind, false, Vx::sGraphics::PARAM_T());
    // The loops fill 32 * 32 = 1024 points while the allocation, the copy and the draw all use
    // kPlowSize, so the two sizes must stay equal.
    void* room = Zarnik::allocVertices(kPointFormat, cSpecTanboSoil::kPlowSize);
    auto* points = static_cast<POINT_VERTEX_T*>(room);
    // Each cell's point at its texel's centre, so every cell lands in a texel of its own
    // (a point on a texel edge may light either texel or none).
    const float step = 2.0f / static_cast<float>(kMaskSide);
    for (uint32_t j = 0; j < kMaskSide; ++j) {
        for (uint32_t k = 0; k < kMaskSide; ++k) {
            POINT_VERTEX_T& p = points[j * kMaskSide + k];
            // With a step of 1/16, column 0 lands at -0.96875 and column 31 at 0.96875. y is
            // mirrored so that row 0 of the grid is the top row of the mask.
            p.x = (static_cast<float>(k) + 0.5f) * step - 1.0f;
            p.y = 1.0f - (static_cast<float>(j) + 0.5f) * step;
            p.z = 0.0f;
            p.rgba[0] = grid[j * kMaskSide + k];
            p.rgba[1] = 0;
            p.rgba[2] = 0;
            p.rgba[3] = 255;
        }
    }
    // The points must be unmapped before the draw reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(cSpecTanboSoil::kPlowSize, Zarnik::TOPOLOGY_POINT_LIST);
    mbMaskDirty = false;
}

// Presses this frame's hits into the current target, derives the normals into the other and makes
// that one current. With a program or target missing it returns before takeHits, so the waiting
// hits are not taken.
void tSoil::updateHeightField() {
    if (!mPressShader || !mNormalShader || !mHeightTargets[0] || !mHeightTargets[1]) return;
    cKeepTargets keep;
    // The first pass, or the first after a reset, fills both targets alike. Each is cleared before
    // the height texture is drawn because the press blend adds to what is there; without the
    // clear, old marks would stay under the new height.
    if (!mbInitialised) {
        static constexpr float kCleared[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (const auto& target : mHeightTargets) {
            Zarnik::setRenderTarget(target.get(), nullptr);
            Zarnik::clearRenderTarget(kCleared);
            mPressShader->apply(kPressBlend, kWriteAll);
            bindTextureId(0, mTextureIds[TEXTURE_HEIGHT], 1);
            {
                Vx::cScopedMapCB<float> constants(*mPressConstants, 0);
                std::memset(constants.get(), 0, 16);
                constants.get()[0] = mParam.mDefaultHeightScale;
            }
            Zarnik::drawFullScreen();
        }
    }
    std::vector<RECEIVED_HIT_T> hits = takeHits();
    // The first pass goes on even without hits, because the freshly filled targets still need
    // their normals. Later a frame without hits stops here and the surface keeps reading the last
    // result.
    if (mbInitialised && hits.empty()) return;

    // This is the target the surface has been reading. New presses are added on top of it, so the
    // marks of earlier frames build up.
    const uint8_t from = mCurrent % 2;
    Zarnik::CRenderTarget* pressed = mHeightTargets[from].get();
    Zarnik::setRenderTarget(pressed, nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    mPressShader->apply(kPressBlend, kWriteAll);
    Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    if (!hits.empty() && ring) {
        // Every quad of the frame goes into one piece of the vertex ring, mapped once; each
        // press then only points the vertex buffer at its four vertices, sets its strength and
        // draws. The brush is bound again only when the kind of hit changes.
        static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        // One quad takes 4 * 20 = 80 bytes, so press h starts 80 * h bytes into the piece: the
        // third press is at room.offset + 160.
        static constexpr uint32_t kQuadBytes = 4 * sizeof(PRESS_VERTEX_T);
        const auto room =
            Zarnik::CSubdivisionBuffer::allocate(*ring, static_cast<uint32_t>(hits.size()) * kQuadBytes);
        auto* quads = static_cast<PRESS_VERTEX_T*>(room.pointer);
        for (size_t h = 0; h < hits.size(); ++h) {
            const RECEIVED_HIT_T& hit = hits[h];
            float corners[8];
            pressCorners(hit.mU, hit.mV, hit.mRadius, hit.mAngle, corners);
            for (int i = 0; i < 4; ++i) {
                quads[h * 4 + static_cast<size_t>(i)] =
                    PRESS_VERTEX_T{corners[i * 2], corners[i * 2 + 1], 0xFFFFFFFFu, kUv[i][0], kUv[i][1]};
            }
        }
        room.block->unmap();
        // TEXTURE_COUNT matches neither brush, so the first press is sure to bind its own.
        uint32_t bound = TEXTURE_COUNT;
        for (size_t h = 0; h < hits.size(); ++h) {
            const RECEIVED_HIT_T& hit = hits[h];
            {
                // The strength is a constant and not part of the vertex, which is why each hit
                // needs its own draw and the quads cannot go out in one call.
                Vx::cScopedMapCB<float> constants(*mPressConstants, 0);
                std::memset(constants.get(), 0, 16);
                constants.get()[0] = hit.mStrength;
            }
            // A hit whose kind is this class's own type id is a plough stroke; every other kind
            // leaves a footprint.
            const uint32_t brush = hit.mKind == kTypeId ? TEXTURE_BRUSH_PLOW : TEXTURE_BRUSH_FOOTPRINT;
            if (brush != bound) {
                bindTextureId(0, mTextureIds[brush], 1);
                bound = brush;
            }
            Zarnik::bindVertexBufferAt(room.block, kPressFormat,
                                       room.offset + static_cast<uint32_t>(h) * kQuadBytes);
            Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        }
    }

    // The output has to change before the pressed target is bound as a texture, since one texture
    // cannot be written and read in the same pass.
    Zarnik::setRenderTarget(mHeightTargets[1 - from].get(), nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    mNormalShader->apply(kOpaque, kWriteAll);
    pressed->bindPs(0);
    {
        Vx::cScopedMapCB<float> constants(*mNormalConstants, 0);
        float* c = constants.get();
        std::memset(c, 0, 48);
        const float n = static_cast<float>(mHeightSide);
        // The size of one texel on the ground, then its size in texture coordinates. For a soil of
        // 500 by 500 and a side of 512 these are about 0.977 and 0.00195.
        c[0] = mParam.mSize.x / n;
        c[2] = mParam.mSize.y / n;
        c[4] = 1.0f / n;
        c[7] = 1.0f / n;
        c[8] = mParam.mHeightRange.x;
        c[9] = mParam.mHeightRange.y;
    }
    Zarnik::drawFullScreen();
    // Set only after the normals exist, so the filling above and this pass always belong together.
    mbInitialised = true;
    // Turns the target just written into the one getReadTarget returns. The 8-bit counter may wrap
    // from 255 to 0, because the parity still alternates.
    ++mCurrent;
    ++mPressedFrames;
}

// Draws into the targets that were bound before the passes, as their cKeepTargets have put them
// back by now.
void tSoil::renderSurface() {
    if (!gShared || !gShared->mSurface || !gShared->mGridIndices || !mGridVertices) return;
    Zarnik::setDepthStencilState(kDepthWrite);
    Zarnik::setRasterizerState(kCullBack);
    gShared->mSurface->apply(kOpaque, kWriteAll);
    Vx::sShader::bindDefaultScene();
    const MATERIAL_T& current = mParam.mMaterials[MATERIAL_CURRENT];
    {
        Vx::cScopedMapCB<Vx::cbLambert> out(*gShared->mMaterialBlock, kMaterialSlot);
        // The block has more fields than are set here, so it is cleared to keep the rest from
        // carrying undefined values into the shader.
        std::memset(out.get(), 0, sizeof(Vx::cbLambert));
        mWorld.storeFloats(out->mWorld);
        putVec4(out->mColor, current.mColor);
        const Vx::sShadow* shadow = Vx::sShadow::get();
        // A shadow object that exists but is not active counts as no shadow.
        out->mReceiveShadow = shadow && shadow->isActive() ? 1.0f : 0.0f;
        putVec4(out->mVector1, current.mRimColor);
        putVec4(out->mVector2, current.mSpecularColor);
        out->mScalar1 = current.mRoughness;
        out->mScalar2 = current.mFresnel;
    }
    {
        Vx::cScopedMapCB<Vx::cbDetail> out(*gShared->mDetailBlock, kDetailSlot);
        out->mParam[0] = mParam.mDetailDistanceRange.x;
        out->mParam[1] = mParam.mDetailDistanceRange.y;
        out->mParam[2] = mParam.mDetailTextureRepeat;
        out->mUnused = 0.0f;
    }
    {
        Vx::cScopedMapCB<float> out(*gShared->mSoilBlock, kSoilSlot);
        fillSoilBlock(out.get());
    }
    bindTextureId(0, mTextureIds[TEXTURE_DIFFUSE], 1);
    bindTextureId(2, mTextureIds[TEXTURE_SPECULAR], 2);
    bindTextureId(3, mTextureIds[TEXTURE_FRESNEL_ROUGHNESS], 4);
    model_shaders::bindView(kEnvironmentSlot, nullptr, kEnvironmentKind);
    model_shaders::bindShadowMap();
    bindTextureId(9, mTextureIds[TEXTURE_DETAIL_NORMAL], 3);
    // Must come after updateHeightField in the frame; bound earlier, this would be the target from
    // before the swap.
    if (const auto& height = getReadTarget()) height->bindPs(kHeightSlot);
    if (mPlowMask) mPlowMask->bindPs(kMaskSlot);
    // The vertices are this soil's own, sized by its parameters, while the indices are shared;
    // that works because every soil's grid has the same 255 by 255 order.
    const Zarnik::CBufferBase* vertices = mGridVertices.get();
    const uint32_t offset = 0;
    Zarnik::bindVertexBuffers(&vertices, 1, kGridFormat, &offset);
    Zarnik::bindIndexBuffer(gShared->mGridIndices.get(), 0);
    Zarnik::drawIndexed(kGridIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}
