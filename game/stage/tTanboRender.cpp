// The rice passes of tTanbo: the resources every field shares, the distance bins, the
// template's vertex arrays and the draws per standing hill.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "stage/tTanbo.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using Vx::Vec3;

namespace {

constexpr uint32_t kMaterialSlot = 1;
constexpr uint32_t kHillSlot = 2;
constexpr uint32_t kEnvironmentSlot = 4;
constexpr uint8_t kEnvironmentKind = 6;
// Indexed by texture slot 0 to 3, in the order setMaterialConstants binds diffuse, normal,
// specular and fresnel-roughness. The values are not in slot order: slot 1 passes kind 3 and slot
// 2 passes kind 2.
constexpr uint8_t kTextureKinds[4] = {1, 3, 2, 4};
// The number of plants the stem and tip index buffers cover. The draw counts come from the visible
// plants of the template, so that list must not hold more than 16 or the draws would read past the
// indices. kRibbons sets the same kind of limit, 48, for leaves and ears.
constexpr uint32_t kStemSlots = 16;
constexpr uint32_t kStemIndices = 18;
constexpr uint32_t kTipIndices = 9;
constexpr uint32_t kRibbons = 48;
// Both limits are compared with squared lengths, which spares a square root per hill.
constexpr float kNearBin = 160000.0f;  // 400 squared
constexpr float kFarBin = 490000.0f;   // 700 squared
constexpr int32_t kDepthLessEqualWrite = 3;
constexpr int32_t kCullNone = 0;
constexpr int32_t kCullBack = 2;
constexpr int32_t kStemBlend = 0;
constexpr int32_t kLeafBlend = 1;
constexpr uint32_t kWriteAll = 15;
// The task list whose draw counter times the passes.
constexpr uint8_t kTimingList = 5;

const char* const kLevelNames[tTanbo::kBinCount] = {"High", "Middle", "Low"};
const char* const kTextureBases[tTanbo::PART_COUNT] = {"Model/Bg/Mura/Tanbo/Common/TA_Ine_Stem",
                                                       "Model/Bg/Mura/Tanbo/Common/TA_Ine_Leaf",
                                                       "Model/Bg/Mura/Tanbo/Common/TA_Ine_Ear"};
// The looks in set order; "_Sick" is built and nothing chooses it yet.
constexpr uint8_t kLookCount = 4;
const char* const kLooks[kLookCount] = {"_Ripe", "_Fresh", "_Dead", "_Sick"};
constexpr const char* kSpecularTexture = "Model/Bg/Mura/Tanbo/Common/TA_Ine_Specular.zktex";

// The per-hill block at slot 2 (160 bytes).
struct HILL_CB_T {
    float mLocal[16];
    float mCascade[16];
    float mWind[3];
    float mWindAngle;
    float mWindStrength;
    float mTime;
    float mStemLength;
    float mUnused156;
};
// The two matrices take 128 bytes, so mWind starts on a 16-byte register and mWindAngle fills its
// fourth float. The four floats after it complete the tenth register, which gives 160. A change to
// the field order has to be matched in the shaders that read slot 2.
static_assert(sizeof(HILL_CB_T) == 160 && offsetof(HILL_CB_T, mWind) == 128 &&
              offsetof(HILL_CB_T, mStemLength) == 152);

struct TEXTURE_SET_T {
    uint32_t mDiffuse = 0;
    uint32_t mNormal = 0;
    uint32_t mSpecular = 0;
    uint32_t mFresnelRoughness = 0;
};

// One set serves all the fields. The passes test gShared once in render and then dereference it
// freely, so it must stay alive until the draws are done.
struct SHARED_T {
    std::unique_ptr<Zarnik::CInputLayoutData> mFormats;
    std::shared_ptr<Zarnik::CConstantBuffer> mHillBuffer;
    std::shared_ptr<Zarnik::CConstantBuffer> mMaterialBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mStemIndices;
    std::shared_ptr<Zarnik::CImmutableBuffer> mTipIndices;
    std::shared_ptr<Zarnik::CImmutableBuffer> mLeafIndices[tTanbo::kBinCount];
    std::shared_ptr<Zarnik::CShader> mStem[tTanbo::kBinCount];
    std::shared_ptr<Zarnik::CShader> mLeaf[tTanbo::kBinCount];
    std::shared_ptr<Zarnik::CShader> mStemDepth;
    std::shared_ptr<Zarnik::CShader> mLeafDepth;
    TEXTURE_SET_T mSets[tTanbo::PART_COUNT][kLookCount];
};
// Null until setupSharedResources runs and again after releaseSharedResources.
std::unique_ptr<SHARED_T> gShared;

// The same layout object goes to the shader loads and to the transient vertex allocations, so both
// agree on the vertex. Its elements add up to 4 + 3 + 3 + 2 = 12 floats, or 48 bytes.
// RICE_VERTEX_T must keep that order and size, because vertices are copied into the ring as raw
// bytes.
const Zarnik::CInputLayoutData& riceFormats() {
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT4, 0, -1},
        {Zarnik::SEMANTIC_NORMAL, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
        {Zarnik::SEMANTIC_TANGENT, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData formats(kRecords, 1);
    return formats;
}

std::shared_ptr<Zarnik::CImmutableBuffer> makeIndices(const std::vector<uint16_t>& indices,
                                                      uint32_t vertexCount, const char* overflow) {
    // Indices are 16 bits wide, so a larger vertex count would wrap when cast. The overflow text
    // is a format string that receives the count.
    if (vertexCount > 0xFFFF) VX_ERROR(overflow, static_cast<int>(vertexCount));
    return Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                         static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
}

void putMatrix(float out[16], const Vx::Matrix& m) {
    m.storeFloats(out);
}

void putVec4(float out[4], const Vx::Vec4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// Falls back to a default Vec3 when the spec or its date does not exist, so callers need no check
// of their own.
Vec3 windVector() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->mWind.mVector : Vec3();
}

// An id of 0 stands for no texture. It is passed on as a null texture together with the kind, as
// is the case where the texture system does not exist.
void bindTextureId(uint32_t slot, uint32_t id, uint8_t kind) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    model_shaders::bindTexture(slot, textures && id != 0 ? textures->findTexture(id) : nullptr, kind);
}

}  // namespace

// --- shared resources ---

void tTanbo::setupSharedResources() {
    gShared = std::make_unique<SHARED_T>();
    SHARED_T& shared = *gShared;
    shared.mHillBuffer = Zarnik::createConstantBuffer(sizeof(HILL_CB_T));
    shared.mMaterialBuffer = Zarnik::createConstantBuffer(sizeof(Vx::cbLambert));

    std::vector<uint16_t> indices;
    for (uint32_t s = 0; s < kStemSlots; ++s) {
        // Each stem is a three-sided tube of 6 vertices: 0 to 2 form one ring and 3 to 5 the
        // other. Every side gives two triangles, hence 18 indices per stem. For s = 1 and i = 2, b
        // is 8 and c wraps round to 6, giving 8, 6, 11 and 6, 9, 11.
        for (uint32_t i = 0; i < 3; ++i) {
            const auto b = static_cast<uint16_t>(6 * s + i);
            const auto c = static_cast<uint16_t>(6 * s + (i + 1) % 3);
            indices.insert(indices.end(), {b, c, static_cast<uint16_t>(b + 3), c,
                                           static_cast<uint16_t>(c + 3), static_cast<uint16_t>(b + 3)});
        }
    }
    shared.mStemIndices = makeIndices(indices, kStemSlots * 6, "tTanbo: Stem Vertex Overflow (%d)");
    indices.clear();
    // A tip has 4 vertices, the first shared by its three triangles: 0-1-2, 0-2-3 and 0-3-1 for
    // the first plant. That makes the 9 indices of kTipIndices.
    for (uint32_t s = 0; s < kStemSlots; ++s) {
        const auto a = static_cast<uint16_t>(4 * s);
        indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), a,
                                       static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3), a,
                                       static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 1)});
    }
    shared.mTipIndices = makeIndices(indices, kStemSlots * 4, "tTanbo: Stem Vertex Overflow (%d)");
    for (uint8_t level = 0; level < kBinCount; ++level) {
        const uint32_t pairs = kRicePairs[level];
        indices.clear();
        for (uint32_t r = 0; r < kRibbons; ++r) {
            // A ribbon is a strip of vertex pairs, and each step between neighbouring pairs is a
            // quad of two triangles. With 4 pairs, a ribbon uses 8 vertices and 3 quads, or 18
            // indices, which is the pairs * 6 - 6 that the leaf and ear draws count with.
            for (uint32_t q = 0; q + 1 < pairs; ++q) {
                const auto i = static_cast<uint16_t>(r * 2 * pairs + 2 * q);
                indices.insert(indices.end(), {i, static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 1),
                                               static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 3),
                                               static_cast<uint16_t>(i + 1)});
            }
        }
        shared.mLeafIndices[level] =
            makeIndices(indices, kRibbons * 2 * pairs, "tTanbo: Leaf Vertex Overflow (%d)");
    }
    loadShaders();
    setupTextureSet();
}

void tTanbo::releaseSharedResources() {
    gShared.reset();
}

bool tTanbo::hasSharedResources() {
    return gShared != nullptr;
}

// A complete set counts two depth shaders plus a stem and a leaf shader per bin, so 8 with three
// bins. A lower number means that some shader pointer is null.
size_t tTanbo::countSharedShaders() {
    if (!gShared) return 0;
    size_t count = (gShared->mStemDepth ? 1 : 0) + (gShared->mLeafDepth ? 1 : 0);
    for (uint8_t level = 0; level < kBinCount; ++level)
        count += (gShared->mStem[level] ? 1 : 0) + (gShared->mLeaf[level] ? 1 : 0);
    return count;
}

// Can be called again to replace the shaders while the buffers and texture ids stay. A null shader
// is tolerated later: the passes skip the bins that would have used it.
void tTanbo::loadShaders() {
    if (!gShared) return;
    SHARED_T& shared = *gShared;
    const Zarnik::CInputLayoutData& formats = riceFormats();
    for (uint8_t level = 0; level < kBinCount; ++level) {
        shared.mStem[level] = Vx::ShaderFile::load(
            Vx::formatString("Shader/Bg/Bg_IneStem_%s.zkshd", kLevelNames[level]), &formats);
        shared.mLeaf[level] = Vx::ShaderFile::load(
            Vx::formatString("Shader/Bg/Bg_IneLeaf_%s.zkshd", kLevelNames[level]), &formats);
    }
    shared.mStemDepth = Vx::ShaderFile::load("Shader/Bg/Bg_IneStemDepth.zkshd", &formats);
    shared.mLeafDepth = Vx::ShaderFile::load("Shader/Bg/Bg_IneLeafDepth.zkshd", &formats);
}

// Resolves names to ids; the textures themselves are looked up at each bind. Only the diffuse map
// differs by look, as in TA_Ine_Stem_Ripe_Diffuse, while the normal and fresnel-roughness maps are
// per part and the specular map is common to all.
void tTanbo::setupTextureSet() {
    if (!gShared) return;
    const uint32_t specular = Vx::sTexture::nameToId(kSpecularTexture);
    for (uint8_t part = 0; part < PART_COUNT; ++part) {
        const char* base = kTextureBases[part];
        for (uint8_t look = 0; look < kLookCount; ++look) {
            TEXTURE_SET_T& set = gShared->mSets[part][look];
            set.mDiffuse =
                Vx::sTexture::nameToId(Vx::formatString("%s%s_%s.zktex", base, kLooks[look], "Diffuse"));
            set.mNormal = Vx::sTexture::nameToId(Vx::formatString("%s_%s.zktex", base, "Normal"));
            set.mSpecular = specular;
            set.mFresnelRoughness = Vx::sTexture::nameToId(Vx::formatString("%s_%s.zktex", base, "FrsRgh"));
        }
    }
}

// --- binning and vertices ---

void tTanbo::binHills(const Vx::tCamera& camera) {
    for (BIN_T& bin : mBins) bin.mCount = 0;
    const Vec3 view = camera.getDirection();
    const Vx::Matrix toField = Vx::inverseMatrix(mWorld);
    const Vec3 eye = Vec3::transform(camera.getWorldMatrix().getTranslation(), toField);
    const Vx::sShadow* shadow = Vx::sShadow::get();
    // Each hill enters at most one bin, so this cap also bounds the entries of any single bin to
    // kMaxHills.
    const size_t count = std::min(mSnapshot.mHills.size(), kMaxHills);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 p = mSnapshot.mHills[i].mMatrix.getTranslation();
        const Vec3 rel = p - eye;
        if (Vec3::dot(rel, view) <= 0.0f) continue;
        const float d2 = Vec3::lengthSq(rel);
        // The limits belong to the farther bin: a hill at exactly 400 units has d2 = 160000 and
        // goes to bin 1, and one at exactly 700 goes to bin 2.
        const uint8_t b = d2 >= kFarBin ? 2 : (d2 >= kNearBin ? 1 : 0);
        // Holds one bit per shadow cascade, tested in drawBinHills. It stays 0 without a shadow
        // system, so such a hill is drawn in no cascade.
        uint8_t mask = 0;
        if (shadow) {
            const Vec3 lo = Vec3::transform(p + Vec3(-40.0f, 0.0f, -40.0f), mWorld);
            const Vec3 hi = Vec3::transform(p + Vec3(40.0f, 130.0f, 40.0f), mWorld);
            mask = shadow->cullBox(lo, hi);
        }
        BIN_T& bin = mBins[b];
        bin.mEntries[bin.mCount++] = BIN_ENTRY_T{static_cast<uint16_t>(i), mask, d2};
    }
    // Orders each bin from near to far. Hills at equal distance keep their snapshot order, so they
    // do not swap places from frame to frame. Only the filled part of the array is sorted; entries
    // beyond mCount are left over from earlier frames.
    for (BIN_T& bin : mBins) {
        std::stable_sort(
            bin.mEntries.begin(), bin.mEntries.begin() + bin.mCount,
            [](const BIN_ENTRY_T& a, const BIN_ENTRY_T& b) { return a.mDistanceSq < b.mDistanceSq; });
    }
}

// Spreads the rebuilding of the template over three frames: stems when the counter is a multiple
// of 3, leaves one frame later, ears after that. Frame 7 gives turn 1 and rebuilds leaves. An
// empty array is filled whatever the turn, so a bin used for the first time has something to draw.
// Bins without hills cost nothing.
void tTanbo::refreshVertices(uint64_t frameCounter) {
    const uint64_t turn = frameCounter % 3;
    const std::vector<cIne*>& plants = mTemplate.mVisible;
    for (uint8_t level = 0; level < kBinCount; ++level) {
        BIN_T& bin = mBins[level];
        if (bin.mCount == 0) continue;
        const size_t pairs = kRicePairs[level];
        if (turn == 0 || bin.mStems.empty() || mbGeometryDirty) {
            bin.mStems.resize(plants.size() * 6);
            for (size_t k = 0; k < plants.size(); ++k) plants[k]->buildStem(&bin.mStems[k * 6]);
        }
        if (turn == 1 || bin.mLeaves.empty() || mbGeometryDirty) {
            // The array is sized from countVisibleLeaves but filled by stepping through each
            // plant's mLeaves. The count must therefore equal the sum of those sizes, or the
            // writes would run past the end.
            bin.mLeaves.resize(mTemplate.countVisibleLeaves() * 2 * pairs);
            RICE_VERTEX_T* out = bin.mLeaves.data();
            for (const cIne* plant : plants) {
                plant->buildLeaves(out, level);
                out += plant->mLeaves.size() * 2 * pairs;
            }
        }
        if (turn == 2 || bin.mEars.empty() || mbGeometryDirty) {
            bin.mEars.resize(plants.size() * 2 * pairs);
            for (size_t k = 0; k < plants.size(); ++k) plants[k]->buildEar(&bin.mEars[k * 2 * pairs], level);
        }
    }
    mbGeometryDirty = false;
}

// --- the passes ---

uint8_t tTanbo::chooseTextureSet(uint8_t cropPhase) {
    if (cropPhase >= 8) return 2;
    return cropPhase == 7 ? 0 : 1;
}

bool tTanbo::areShadowsOn() {
    const Vx::sShadow* shadow = Vx::sShadow::get();
    return shadow && shadow->isActive();
}

// The object must be a tTanbo passed as void*, since the cast checks nothing.
void tTanbo::renderCallback(void* object) {
    static_cast<tTanbo*>(object)->render();
}

// Serves both the colour pass and the shadow pass, told apart by the renderer's current layer. The
// early returns guarantee gShared and a GPU context for everything called below. binHills and
// refreshVertices must have run beforehand, as the draws read the bins they fill.
void tTanbo::render() {
    if (!mbVisible || mPhase == 0 || !gShared || !Zarnik::hasGpuContext()) return;
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const bool shadowPass = renderer && renderer->getCurrentLayer() == Vx::sRenderer::kShadowLayer;
    if (shadowPass && !areShadowsOn()) return;
    // Declared at function scope so that it lives until render returns and its time covers all
    // three parts. Without a task system it stays null and nothing is timed.
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTimingList).mDraw);
    Zarnik::setDepthStencilState(kDepthLessEqualWrite);
    Vx::sShader::bindDefaultScene();
    renderStems(shadowPass);
    renderLeaves(shadowPass);
    renderEars(shadowPass);
}

void tTanbo::setMaterialConstants(PART part, bool shadowPass) {
    const MATERIAL_T& material = sMaterials[part];
    {
        Vx::cScopedMapCB<Vx::cbLambert> out(*gShared->mMaterialBuffer, kMaterialSlot);
        // Clears the whole block first, since only some of the fields of cbLambert are set here
        // and the rest should read as zero.
        std::memset(out.get(), 0, sizeof(Vx::cbLambert));
        putMatrix(out->mWorld, mWorld);
        putVec4(out->mColor, material.mColor);
        out->mReceiveShadow = areShadowsOn() ? 1.0f : 0.0f;
        putVec4(out->mVector1, material.mRimColor);
        putVec4(out->mVector2, Vx::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
        out->mScalar1 = material.mRoughness;
        out->mScalar2 = material.mFresnel;
        out->mScalar3 = material.mMetallic;
    }
    const TEXTURE_SET_T& set = gShared->mSets[part][chooseTextureSet(mSnapshot.mCropPhase)];
    bindTextureId(0, set.mDiffuse, kTextureKinds[0]);
    // The shadow pass needs no more than the diffuse texture; the lighting maps, the environment
    // and the shadow map itself are bound for the colour pass only.
    if (shadowPass) return;
    bindTextureId(1, set.mNormal, kTextureKinds[1]);
    bindTextureId(2, set.mSpecular, kTextureKinds[2]);
    bindTextureId(3, set.mFresnelRoughness, kTextureKinds[3]);
    // The stage scene's environment texture once scenes carry one; the renderer's fallback
    // of kind 6 until then.
    model_shaders::bindView(kEnvironmentSlot, nullptr, kEnvironmentKind);
    model_shaders::bindShadowMap();
}

// Rewrites the one shared hill block, so it has to run right before each hill's draw. The mapping
// ends when the function returns, ahead of drawIndexed. Every field is assigned, and mCascade is
// zeroed outside the shadow pass, so nothing from an earlier hill remains.
void tTanbo::setHillConstants(const HILL_T& hill, bool shadowPass) {
    Vx::cScopedMapCB<HILL_CB_T> out(*gShared->mHillBuffer, kHillSlot);
    putMatrix(out->mLocal, hill.mMatrix);
    if (shadowPass) {
        const Vx::sShadow* shadow = Vx::sShadow::get();
        putMatrix(out->mCascade,
                  shadow ? shadow->getLightViewProjection(shadow->mCurrentCascade) : Vx::Matrix());
    } else {
        std::memset(out->mCascade, 0, sizeof(out->mCascade));
    }
    const Vec3 wind = windVector();
    out->mWind[0] = wind.x;
    out->mWind[1] = wind.y;
    out->mWind[2] = wind.z;
    out->mWindAngle = std::atan2(wind.y, wind.x);
    // The local value is what is left of the way to full wind, and the stored strength is 1 minus
    // its square, which rises fast and then flattens. A wind of length 1.5 leaves 0.5 and stores
    // 0.75; lengths of 3 and more store 1, and no wind stores 0.
    const float strength = 1.0f - std::min(Vec3::length(wind) / 3.0f, 1.0f);
    out->mWindStrength = 1.0f - strength * strength;
    out->mTime = mTime;
    // The first visible plant stands for the whole template here, and an empty template gives 0.
    out->mStemLength = mTemplate.mVisible.empty() ? 0.0f : mTemplate.mVisible.front()->mLength.mNow;
    out->mUnused156 = 0.0f;
}

// Issues one draw per hill with the shader, vertices and indices the caller has already bound;
// only the hill block changes between draws.
void tTanbo::drawBinHills(uint8_t bin, uint32_t indexCount, bool shadowPass) {
    const BIN_T& entries = mBins[bin];
    const Vx::sShadow* shadow = Vx::sShadow::get();
    // Cascade 2 gives bit 4. Masking with 31 keeps the shift within the 32 bits of the value.
    const uint32_t cascadeBit = shadow ? 1u << (shadow->mCurrentCascade & 31u) : 0u;
    for (uint16_t k = 0; k < entries.mCount; ++k) {
        const BIN_ENTRY_T& entry = entries.mEntries[k];
        if (shadowPass && (entry.mShadowMask & cascadeBit) == 0) continue;
        // The bin stores an index from the time of binning, so it is checked again in case the
        // snapshot has become shorter since.
        if (entry.mHill >= mSnapshot.mHills.size()) continue;
        const HILL_T& hill = mSnapshot.mHills[entry.mHill];
        // Cut hills are left out here and not during binning, so mCount can be above the number of
        // hills drawn.
        if (hill.mbCut) continue;
        setHillConstants(hill, shadowPass);
        Zarnik::drawIndexed(indexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }
}

namespace {

// The bin's template vertices into the transient ring, bound for the bin's draws.
bool uploadVertices(const std::vector<RICE_VERTEX_T>& vertices) {
    if (vertices.empty()) return false;
    void* room = Zarnik::allocVertices(riceFormats(), 0, static_cast<uint32_t>(vertices.size()));
    if (!room) return false;
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(RICE_VERTEX_T));
    // The ring has to be unmapped after the copy and before the draw that reads it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    return true;
}

}  // namespace

void tTanbo::renderStems(bool shadowPass) {
    Zarnik::setRasterizerState(kCullBack);
    setMaterialConstants(PART_STEM, shadowPass);
    // The stem indices are the same at every level, so one bind before the loop is enough. Leaves
    // and ears bind theirs per bin because the number of pairs varies.
    Zarnik::bindIndexBuffer(gShared->mStemIndices.get(), 0);
    const auto plants = static_cast<uint32_t>(mTemplate.mVisible.size());
    for (uint8_t b = 0; b < kBinCount; ++b) {
        if (mBins[b].mCount == 0) continue;
        const std::shared_ptr<Zarnik::CShader>& shader = shadowPass ? gShared->mStemDepth : gShared->mStem[b];
        if (!shader) continue;
        shader->apply(kStemBlend, kWriteAll);
        // Has to follow apply, which would otherwise set the shader's programs again. Stems then
        // write depth alone in the shadow pass; leaves and ears keep their pixel program.
        if (shadowPass) Zarnik::clearPixelProgram();
        if (!uploadVertices(mBins[b].mStems)) continue;
        drawBinHills(b, plants * kStemIndices, shadowPass);
    }
    // Tips are drawn for the nearest bin in the colour pass only. Unlike the other parts they have
    // no array in the bin: they are built straight into the ring on every call, 4 vertices per
    // plant.
    if (shadowPass || mBins[0].mCount == 0 || !gShared->mStem[0] || plants == 0) return;
    void* room = Zarnik::allocVertices(riceFormats(), 0, plants * 4);
    if (!room) return;
    auto* tips = static_cast<RICE_VERTEX_T*>(room);
    for (uint32_t k = 0; k < plants; ++k) mTemplate.mVisible[k]->buildTip(tips + 4 * k);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(gShared->mTipIndices.get(), 0);
    // The loop above may have ended with another level's shader bound, so the near one is applied
    // again.
    gShared->mStem[0]->apply(kStemBlend, kWriteAll);
    drawBinHills(0, plants * kTipIndices, shadowPass);
}

// Leaves are drawn without culling, since a flat ribbon has to show from both sides. Each bin uses
// its own index buffer, whose pair count must match the one its vertices were built with.
void tTanbo::renderLeaves(bool shadowPass) {
    Zarnik::setRasterizerState(kCullNone);
    setMaterialConstants(PART_LEAF, shadowPass);
    const auto leaves = static_cast<uint32_t>(mTemplate.countVisibleLeaves());
    for (uint8_t b = 0; b < kBinCount; ++b) {
        if (mBins[b].mCount == 0) continue;
        const std::shared_ptr<Zarnik::CShader>& shader = shadowPass ? gShared->mLeafDepth : gShared->mLeaf[b];
        if (!shader) continue;
        shader->apply(kLeafBlend, kWriteAll);
        Zarnik::bindIndexBuffer(gShared->mLeafIndices[b].get(), 0);
        if (!uploadVertices(mBins[b].mLeaves)) continue;
        drawBinHills(b, (kRicePairs[b] * 6u - 6u) * leaves, shadowPass);
    }
}

// Ears appear from mPhase 6 on. They reuse the leaf shaders and leaf indices with one ribbon per
// plant, so the count is multiplied by plants instead of leaves, and only the material and
// textures differ.
void tTanbo::renderEars(bool shadowPass) {
    if (mPhase < 6) return;
    Zarnik::setRasterizerState(kCullNone);
    setMaterialConstants(PART_EAR, shadowPass);
    const auto plants = static_cast<uint32_t>(mTemplate.mVisible.size());
    for (uint8_t b = 0; b < kBinCount; ++b) {
        if (mBins[b].mCount == 0) continue;
        const std::shared_ptr<Zarnik::CShader>& shader = shadowPass ? gShared->mLeafDepth : gShared->mLeaf[b];
        if (!shader) continue;
        shader->apply(kLeafBlend, kWriteAll);
        Zarnik::bindIndexBuffer(gShared->mLeafIndices[b].get(), 0);
        if (!uploadVertices(mBins[b].mEars)) continue;
        drawBinHills(b, (kRicePairs[b] * 6u - 6u) * plants, shadowPass);
    }
}
