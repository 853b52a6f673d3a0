// The GPU side of iWater: the shared programs and blocks, the wave steps with the hit presses,
// and the surface draw.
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
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "particle/iWater.h"
#include "particle/sEffect.h"
#include "render/ModelShaderSupport.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sConfig.h"
#include "system/sMain.h"
#include "system/sPause.h"
#include "system/sTask.h"

namespace {

// The depth, cull and blend numbers below are passed straight to the device's state calls, and the
// format numbers name the vertex layouts. A layout number has to agree with the floats written for
// it: four per grid vertex, fourteen per sphere vertex.
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kGridFormat = 9;     // x, z and u, v
constexpr int32_t kSphereFormat = 11;  // position, normal, tangent, binormal and u, v
constexpr int32_t kPressFormat = 5;    // x, y and a colour
constexpr int32_t kDepthOff = 0;
constexpr int32_t kDepthTestNoWrite = 1;
constexpr int32_t kCullNone = 0;
constexpr int32_t kCullBack = 2;
constexpr int32_t kOpaque = 0;
constexpr int32_t kAlphaBlend = 2;
constexpr int32_t kPressBlend = 3;  // adds source x alpha to the target
constexpr uint32_t kWriteAll = 15;
constexpr uint32_t kWaterSlot = 1;
constexpr uint32_t kDepthTextureId = 3;
constexpr uint8_t kPlainKind = 1;
constexpr uint8_t kNormalKind = 3;
constexpr uint8_t kTimingList = 11;

// An entry can be null when its program did not load, so the drawing code tests a program before
// applying it.
struct SHARED_T {
    std::shared_ptr<Zarnik::CShader> mSurfaces[iWater::kSurfaceProgramCount];
    std::shared_ptr<Zarnik::CShader> mWave;
    std::shared_ptr<Zarnik::CShader> mWaveDampening;
    std::shared_ptr<Zarnik::CShader> mPress;
    std::shared_ptr<Zarnik::CConstantBuffer> mWaterBlock;
    std::shared_ptr<Zarnik::CConstantBuffer> mWaveBlock;
    std::shared_ptr<Zarnik::CConstantBuffer> mPressBlock;
};
// Null until loadSharedResources has run with a GPU context, and null again after
// releaseSharedResources. Both simulate and drawSurface return at once while it is null.
std::unique_ptr<SHARED_T> gShared;

// The alpha sits in the top byte of mColor, hence the shift by 24 and the 0x7F000000 (alpha 127)
// in the press functions.
struct PRESS_VERTEX_T {
    float x, y;
    uint32_t mColor;
};
static_assert(sizeof(PRESS_VERTEX_T) == 12);

// Binds the targets of before again when it goes.
class cKeepTargets {
public:
    // The state is read at construction, so the guard must exist before the first target change.
    // It holds plain pointers, so both targets have to outlive it.
    cKeepTargets()
        : mColor(Zarnik::getCurrentState().colorTarget), mDepth(Zarnik::getCurrentState().depthTarget) {}
    ~cKeepTargets() { Zarnik::setRenderTarget(mColor, mDepth); }
    cKeepTargets(const cKeepTargets&) = delete;
    cKeepTargets& operator=(const cKeepTargets&) = delete;

private:
    Zarnik::CRenderTarget* mColor;
    Zarnik::CDepthTarget* mDepth;
};

// Id 0 stands for "no texture" and gives null, as does a missing texture manager; callers use the
// null to leave a feature out.
const Zarnik::CViewBase* findView(uint32_t id) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    return textures && id != 0 ? textures->getTextureView(id) : nullptr;
}

const Zarnik::CViewBase* graphicsTexture(uint32_t index) {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    return graphics ? graphics->getTexture(index) : nullptr;
}

void bindOr(uint32_t slot, const Zarnik::CViewBase* view, const Zarnik::CViewBase* fallback, uint8_t kind) {
    model_shaders::bindView(slot, view ? view : fallback, kind);
}

// The front of a directional mark gets alpha up to 255, its back 127.
uint8_t stripAlpha(float hitAngle, float theta) {
    // Wraps the angle between the hit direction and theta into -pi to pi, with a separate branch
    // for negative d because fmod keeps the sign of its first argument. A difference of 0 gives
    // 128 + 127 = 255, a quarter turn 64 + 127 = 191 and a half turn 127, so the result fits the
    // byte.
    const float d = hitAngle - theta + kPi;
    const float w = d >= 0.0f ? std::fmod(d, 2.0f * kPi) - kPi : kPi - std::fmod(-d, 2.0f * kPi);
    return static_cast<uint8_t>(static_cast<int32_t>((1.0f - std::fabs(w) / kPi) * 128.0f) + 127);
}

void pressStrip(const RECEIVED_HIT_T& hit) {
    // The strip alternates centre and rim: 16 pairs make 32 vertices. The centre is repeated
    // because its alpha changes with the direction of its pair, while the rim stays at 127. When
    // the ring gives no memory the hit leaves no mark.
    auto* v = static_cast<PRESS_VERTEX_T*>(Zarnik::allocVertices(kPressFormat, 32));
    if (!v) return;
    for (uint32_t j = 0; j < 16; ++j) {
        const float theta = static_cast<float>(j) * kPi / 8.0f - kPi;
        v[2 * j] = {hit.mU, hit.mV, static_cast<uint32_t>(stripAlpha(hit.mAngle, theta)) << 24};
        v[2 * j + 1] = {hit.mU + std::cos(theta) * hit.mRadius, hit.mV + std::sin(theta) * hit.mRadius,
                        0x7F000000u};
    }
    // The ring's memory is written through a mapped pointer, so it is unmapped before the draw
    // reads it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(32, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void pressDisc(const RECEIVED_HIT_T& hit) {
    // One centre at full alpha and 16 rim points 22.5 degrees apart make the 17 vertices. Unlike
    // the strip, the mark is the same in all directions.
    auto* v = static_cast<PRESS_VERTEX_T*>(Zarnik::allocVertices(kPressFormat, 17));
    if (!v) return;
    v[0] = {hit.mU, hit.mV, 0xFFFFFFFFu};
    for (uint32_t j = 0; j < 16; ++j) {
        const float a = static_cast<float>(j) * kPi / 8.0f;
        v[1 + j] = {hit.mU + std::cos(a) * hit.mRadius, hit.mV + std::sin(a) * hit.mRadius, 0x7F000000u};
    }
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    uint32_t count = 0;
    // Both branches give the index count for a fan over the 17 vertices. Without the graphics
    // manager the indices are written here, and their ring must be unmapped before drawIndexed.
    if (graphics) {
        count = graphics->drawLineFan(17);
    } else {
        auto* out = static_cast<uint16_t*>(Zarnik::allocIndices(34));
        count = Vx::sGraphics::writeLineFanIndices(out, 17);
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    }
    Zarnik::drawIndexed(count, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

}  // namespace

// --- shared resources ---

void iWater::loadSharedResources() {
    // Without a context nothing is created and gShared stays as it was. The set is built in a
    // local and moved over at the end, so gShared does not hold a half-filled set; a further call
    // replaces the old one.
    if (!Zarnik::hasGpuContext()) return;
    auto shared = std::make_unique<SHARED_T>();
    // Program i comes from table entry i, so the index from findSurfaceProgram can be used
    // directly on mSurfaces.
    for (uint32_t i = 0; i < kSurfaceProgramCount; ++i)
        shared->mSurfaces[i] = Vx::ShaderFile::load(kSurfacePrograms[i].mPath);
    shared->mWave = Vx::ShaderFile::load(kWavePath);
    shared->mWaveDampening = Vx::ShaderFile::load(kWaveDampeningPath);
    shared->mPress = Vx::ShaderFile::load(kPressPath);
    shared->mWaterBlock = Zarnik::createConstantBuffer(kWaterBlockBytes);
    shared->mWaveBlock = Zarnik::createConstantBuffer(kWaveBlockBytes);
    shared->mPressBlock = Zarnik::createConstantBuffer(16);
    gShared = std::move(shared);
}

void iWater::releaseSharedResources() {
    gShared.reset();
}

bool iWater::hasSharedResources() {
    return gShared != nullptr;
}

// --- blocks ---

void iWater::fillWaveBlock(float (&out)[kWaveBlockBytes / 4]) const {
    // The first eight floats are four texture offsets to the neighbours left, right, above and
    // below, one texel away. With a resolution of 128 the step is 1 / 128 = 0.0078125. The
    // resolution must not be 0, since it is a divisor.
    const float n = static_cast<float>(mWaveResolution);
    const float step = 1.0f / n;
    out[0] = -step;
    out[1] = 0.0f;
    out[2] = step;
    out[3] = 0.0f;
    out[4] = 0.0f;
    out[5] = -step;
    out[6] = 0.0f;
    out[7] = step;
    // The two factors differ by 1 whatever the decay is: the default 0.9 gives 1.9979 and 0.9979.
    // Changing one constant without the other breaks that relation.
    out[8] = 1.9799f + 0.02f * mWaveDecay;
    out[9] = 0.9799f + 0.02f * mWaveDecay;
    out[10] = mWaveSpeed;
    // The extent of one height texel on the surface: 500 / 128 = 3.90625 by default. Elements 11
    // and 15 are not written, so the caller clears the array first.
    out[12] = mSize.x / n;
    out[13] = 0.0f;
    out[14] = mSize.y / n;
}

// Three matrices of 16 floats fill elements 0 to 47, then come wave height and alpha. Elements 50
// and 51 are left to the caller.
void iWater::fillWaterBlock(float (&out)[kWaterBlockBytes / 4], const Vx::Matrix& projection) const {
    projection.storeFloats(out);
    Vx::inverseMatrix(projection).storeFloats(out + 16);
    mWorld.storeFloats(out + 32);
    out[48] = getDrawnWaveHeight();
    out[49] = mAlpha;
}

uint32_t iWater::computeFlags(const FEATURES_T& features, bool* env2Replaces) const {
    bool env2 = features.mbEnv2;
    bool replaces = false;
    // Decides whether the second environment map is blended, ignored or takes over. A blend of 0.5
    // sets FLAG_DUAL_ENV, 0 drops the second map, and 1 reports a replacement so that one lookup
    // is enough. The same-texture test comes first, as blending a map with itself would change
    // nothing.
    if (env2) {
        if (features.mbEnv2SameAsEnv || mMaterial.mEnvBlend < 1e-5f) {
            env2 = false;
        } else if (mMaterial.mEnvBlend > 0.99999f) {
            replaces = true;
            env2 = false;
        }
    }
    if (env2Replaces) *env2Replaces = replaces;
    // The word must equal a table entry exactly, so a new bit here needs matching programs. A flat
    // surface of quality 2 with a mask and no lights gives 0x01 + 0x04 + 0x08 = 0x0D.
    uint32_t flags = 0;
    if (!isSphere()) flags |= FLAG_PLANAR;
    if (mQuality == 2) flags |= FLAG_SHADOW;
    if (features.mbPointLight) flags |= FLAG_POINT_LIGHT;
    if (features.mbMask) flags |= FLAG_MASK;
    if (env2) flags |= FLAG_DUAL_ENV;
    if (features.mbAlgaMask && usesAlga()) flags |= FLAG_ALGA;
    if (isSphere()) flags |= FLAG_SPHERE;
    return flags;
}

// --- the draw job ---

void iWater::drawJob(void* object) {
    // The object must have been registered as an iWater pointer, because the cast from void*
    // cannot check it. simulate goes first since it advances mStepCounter, which picks the height
    // target that drawSurface binds.
    auto* water = static_cast<iWater*>(object);
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        // A list number outside the task manager's range is timed under list 11 instead of
        // indexing past the end.
        const uint8_t list = water->getList() < Vx::sTask::kListCount ? water->getList() : kTimingList;
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(list).mDraw);
    }
    water->simulate();
    water->drawSurface();
}

void iWater::simulate() {
    // These early exits leave mStepsThisFrame and the waiting hits untouched. The water stands
    // still during a halt, when the application is inactive without mbBgExec, and when the delta
    // time is nearly 0.
    if (!gShared || !Zarnik::hasGpuContext() || !mHeightTargets[0]) return;
    if (Vx::sPause::isHaltedNow()) return;
    const Vx::sConfig* config = Vx::sConfig::get();
    if (!Vx::isApplicationActive() && !(config && config->mbBgExec)) return;
    if (getDeltaTime() < 1e-5f) return;

    // The steps draw into the height targets, so the targets bound before must be back when
    // drawSurface runs.
    cKeepTargets keep;
    static constexpr float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The first steps read targets that no step has written yet, so the three are zeroed once to
    // start from still water.
    if (!mbTargetsCleared) {
        for (const auto& target : mHeightTargets) {
            Zarnik::setRenderTarget(target.get(), nullptr);
            Zarnik::clearRenderTarget(kZero);
        }
        mbTargetsCleared = 1;
    }
    const Zarnik::CViewBase* mask = findView(mTextureIds[TEXTURE_MASK]);
    const Zarnik::CShader* wave =
        mask && gShared->mWaveDampening ? gShared->mWaveDampening.get() : gShared->mWave.get();
    for (uint8_t i = 0; i < mStepsThisFrame; ++i) {
        // The three targets rotate by the step counter. With c = 4 the step writes target 1 and
        // reads targets 2 and 0, the results of steps 2 and 3. The output must not be one of the
        // inputs.
        const uint8_t c = mStepCounter;
        Zarnik::setRenderTarget(mHeightTargets[c % 3].get(), nullptr);
        Zarnik::clearRenderTarget(kZero);
        if (wave) {
            wave->apply(kOpaque, kWriteAll);
            {
                Vx::cScopedMapCB<float> block(*gShared->mWaveBlock, 0);
                // Zeroed first because fillWaveBlock leaves two elements unwritten and the whole
                // array is copied.
                float values[kWaveBlockBytes / 4] = {};
                fillWaveBlock(values);
                std::memcpy(block.get(), values, sizeof(values));
            }
            mHeightTargets[(c + 1) % 3]->bindPs(0);
            mHeightTargets[(c + 2) % 3]->bindPs(1);
            if (mask) mask->bindPs(2);
            Zarnik::setDepthStencilState(kDepthOff);
            Zarnik::setRasterizerState(kCullNone);
            Zarnik::drawFullScreen();
        }
        // Hits go into the first step's output only; the later steps spread them.
        std::vector<RECEIVED_HIT_T> hits = takeHits();
        // takeHits has already emptied the queue, so without a press program these hits are
        // dropped. The press blend adds to the wave result still bound as target.
        if (!hits.empty() && gShared->mPress) {
            gShared->mPress->apply(kPressBlend, kWriteAll);
            for (const RECEIVED_HIT_T& hit : hits) {
                // Directional marks are pressed on flat surfaces alone; other kinds press a disc
                // on a sphere too.
                if (hit.mKind == 1 && isSphere()) continue;
                {
                    Vx::cScopedMapCB<float> block(*gShared->mPressBlock, 0);
                    std::memset(block.get(), 0, 16);
                    block.get()[0] = hit.mStrength;
                }
                if (hit.mKind == 1)
                    pressStrip(hit);
                else
                    pressDisc(hit);
            }
        }
        ++mStepCounter;
    }
    // A second simulate call before new steps are set then runs no steps.
    mStepsThisFrame = 0;
}

uint32_t iWater::drawSurface() {
    // Returns 0 when nothing is drawn. A drawn surface returns a non-zero word, since computeFlags
    // sets either the planar or the sphere bit.
    if (!gShared || !Zarnik::hasGpuContext() || !mVertexBuffer || !mIndexBuffer || mIndexCount == 0) return 0;
    const Zarnik::CViewBase* env = findView(mTextureIds[TEXTURE_ENV]);
    const Zarnik::CViewBase* env2 = findView(mTextureIds[TEXTURE_ENV2]);
    const Zarnik::CViewBase* mask = findView(mTextureIds[TEXTURE_MASK]);
    const Zarnik::CViewBase* alga[4] = {};
    if (usesAlga()) {
        // Relies on the four alga entries being consecutive in TEXTURE: diffuse, normal,
        // roughness, mask. So alga[3] is the mask, the one that switches the feature on.
        for (uint32_t i = 0; i < 4; ++i) alga[i] = findView(mTextureIds[TEXTURE_ALGA_DIFFUSE + i]);
    }

    Vx::sShader::SCENE_T scene = Vx::sShader::defaultScene();
    if (scene.mpLightGroup) {
        // Half the diagonal of a cube whose edge is the longer side, so the search sphere reaches
        // past the corners: 500 gives about 433.
        const float radius = std::sqrt(3.0f) * std::max(mSize.x, mSize.y) * 0.5f;
        Vx::sLight::gatherLights(*scene.mpLightGroup, scene.mPointLights, mWorld.getTranslation(), radius);
    }

    FEATURES_T features;
    features.mbEnv2 = env2 != nullptr;
    features.mbEnv2SameAsEnv = env2 != nullptr && env2 == env;
    features.mbMask = mask != nullptr;
    features.mbAlgaMask = alga[3] != nullptr;
    features.mbPointLight = !scene.mPointLights.empty();
    bool replaces = false;
    const uint32_t flags = computeFlags(features, &replaces);
    // A replacing second map moves to slot 1 and the single-map program is used; clearing env2
    // keeps slot 2 from being bound.
    if (replaces) env = env2;
    if (!(flags & FLAG_DUAL_ENV)) env2 = nullptr;
    const int32_t index = findSurfaceProgram(flags);
    if (index < 0 || !gShared->mSurfaces[index]) return 0;

    Zarnik::CRenderTarget* blurred = nullptr;
    // This must come before the state calls below: making the blurred image changes the targets
    // and ends with resetRenderStates, which would undo them.
    if (sEffect* effects = sEffect::get()) blurred = effects->getBlurredSceneTexture(isSphere() ? 1 : 0);
    const Zarnik::CViewBase* depth = isSphere() ? nullptr : findView(kDepthTextureId);

    Zarnik::setDepthStencilState(kDepthTestNoWrite);
    Zarnik::setRasterizerState(kCullBack);
    if (const Vx::sShader* shaders = Vx::sShader::get()) shaders->bindScene(scene);
    {
        Vx::Matrix projection;
        if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
            if (const Vx::tCamera* camera = cameras->getActiveCamera())
                projection = camera->getProjectionMatrix();
        }
        Vx::cScopedMapCB<float> block(*gShared->mWaterBlock, kWaterSlot);
        float values[kWaterBlockBytes / 4] = {};
        fillWaterBlock(values, projection);
        // The last pair is not the surface's: it stays as the buffer holds it.
        std::memcpy(block.get(), values, 50 * sizeof(float));
    }
    mMaterial.applyConstants();
    gShared->mSurfaces[index]->apply(kAlphaBlend, kWriteAll);

    if (Zarnik::CRenderTarget* height = getDrawnHeightTarget()) {
        // Bound for two stages because the heights both displace the vertices and shade the
        // pixels.
        height->bindPs(0);
        height->bindVsGs(0);
    }
    bindOr(1, env, graphicsTexture(0), kPlainKind);
    if (env2) model_shaders::bindView(2, env2, kPlainKind);
    if (mask) model_shaders::bindView(3, mask, kPlainKind);
    if (blurred) blurred->bindPs(4);
    if (flags & FLAG_SHADOW) model_shaders::bindShadowMap();
    if (depth) model_shaders::bindView(9, depth, kPlainKind);
    if (alga[3]) {
        bindOr(10, alga[0], graphicsTexture(0), kPlainKind);
        bindOr(11, alga[1], graphicsTexture(3), kNormalKind);
        bindOr(12, alga[2], graphicsTexture(0), kPlainKind);
        model_shaders::bindView(13, alga[3], kPlainKind);
    }
    const Zarnik::CBufferBase* vertices = mVertexBuffer.get();
    const uint32_t offset = 0;
    Zarnik::bindVertexBuffers(&vertices, 1, isSphere() ? kSphereFormat : kGridFormat, &offset);
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    return flags;
}
