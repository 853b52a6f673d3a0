/*
 * Keeps a field of snow flakes moving and draws it as points, by one of two paths fixed at
 * construction. The processor path steps an array of particles in simulate and uploads it on each
 * draw. On the GPU path simulate only records the centre, spread and height, and render steps the
 * flakes itself with full-screen passes that read one pair of state textures and write the other,
 * then draws from the pair written last. Programs and constant blocks sit in one shared set, so
 * setupShared has to run before any instance can draw.
 */
#include "stage/tWRSnow.h"

#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sTimer.h"

// The order has to follow the Shader enum, since setupShared loads and stores each program by that
// index.
const char* const tWRSnow::kShaderPaths[SHADER_COUNT] = {
    "Shader/Bg/Bg_Snow_GS.zkshd",
    "Shader/Bg/Bg_SnowGpuInitializeWorld.zkshd",
    "Shader/Bg/Bg_SnowGpuInitializeLocal.zkshd",
    "Shader/Bg/Bg_SnowGpuUpdateLocal.zkshd",
    "Shader/Bg/Bg_SnowGpuUpdateWorld.zkshd",
    "Shader/Bg/Bg_SnowGpuRender_GS.zkshd",
};

namespace {

constexpr int32_t kDepthOff = 0;
constexpr int32_t kDepthTest = 1;
constexpr int32_t kCullNone = 0;
constexpr int32_t kOpaque = 0;
constexpr uint32_t kWriteAll = 15;
constexpr int32_t kStateFormat = 2;  // four 16-bit floats
constexpr int32_t kPointFilter = 0;
constexpr int32_t kClamp = 1;
constexpr uint32_t kCpuVertexFloats = 4;

struct SHARED_T {
    std::shared_ptr<Zarnik::CShader> mShaders[tWRSnow::SHADER_COUNT];
    std::shared_ptr<Zarnik::CConstantBuffer> mCpuDraw;
    std::shared_ptr<Zarnik::CConstantBuffer> mUpdate;
    std::shared_ptr<Zarnik::CConstantBuffer> mGpuDraw;
};
// Null before setupShared and after releaseShared; both render paths check for this and draw
// nothing then.
std::unique_ptr<SHARED_T> gShared;

bool stageMoves3D(const tBg* stage) {
    return stage && stage->getDatabase().hasStageFlag(cBgDatabase::FLAG_3D_MOVE);
}

// Puts the renderer's targets and viewport back when it goes.
class cKeepTargets {
public:
    cKeepTargets()
        : mColor(Zarnik::getCurrentState().colorTarget), mDepth(Zarnik::getCurrentState().depthTarget) {}
    // When neither a colour nor a depth target was bound before, there is no target to take a size
    // from, so the viewport is set from the camera manager's render size. Otherwise the passes'
    // 128 x 128 viewport could stay in force.
    ~cKeepTargets() {
        Zarnik::setRenderTarget(mColor, mDepth);
        if (!mColor && !mDepth) {
            if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
                Zarnik::setViewport(static_cast<uint32_t>(cameras->getRenderWidth()),
                                    static_cast<uint32_t>(cameras->getRenderHeight()));
            }
        }
    }
    cKeepTargets(const cKeepTargets&) = delete;
    cKeepTargets& operator=(const cKeepTargets&) = delete;

private:
    Zarnik::CRenderTarget* mColor;
    Zarnik::CDepthTarget* mDepth;
};

void putMatrix(float* out, const Vx::Matrix& m) {
    m.storeFloats(out);
}

}  // namespace

// A null owner counts as not moving in three dimensions, so a renderer made without a stage takes
// the GPU path.
tWRSnow::tWRSnow(tBg* owner) : tWRSnow(owner, !stageMoves3D(owner)) {}

tWRSnow::tWRSnow(tBg* owner, bool gpu) : iWeatherRenderer(owner), mbGpu(gpu) {
    if (mbGpu) {
        mGridSize = kGridSize;
        // 128 x 128 gives 16384 flakes, one for each texel of a state target. On the processor
        // path the grid size stays 0 and no targets are made.
        mFlakeCount = uint32_t{kGridSize} * kGridSize;
        if (Zarnik::hasGpuContext()) createGpuResources();
    } else {
        mFlakeCount = kCpuFlakeCount;
        mFlakes.resize(kCpuFlakeCount);
    }
}

tWRSnow::~tWRSnow() = default;

void tWRSnow::createGpuResources() {
    // Entry i holds the value i, so the buffer gives the draw one 4-byte vertex for each flake
    // while the real state stays in the textures.
    std::vector<uint32_t> indices(mFlakeCount);
    for (uint32_t i = 0; i < mFlakeCount; ++i) indices[i] = i;
    mIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, indices.data(),
                                                 static_cast<uint32_t>(indices.size() * sizeof(uint32_t)));
    // Two pairs are needed because a pass cannot sample the texture it is rendering to; one pair
    // is read while the other is written.
    for (auto& pair : mTargets) {
        for (auto& target : pair) {
            target =
                Zarnik::createRenderTarget(mGridSize, mGridSize, kStateFormat, kPointFilter, kClamp, kClamp);
        }
    }
}

// --- shared ---

const Zarnik::CInputLayoutData& tWRSnow::getCpuFormats() {
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, 0},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT1, 0, 12},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData kFormats(kRecords, 1);
    return kFormats;
}

const Zarnik::CInputLayoutData& tWRSnow::getIndexFormats() {
    // The flake index as one 32-bit element; the program takes the index from the vertex id.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT1, 0, 0},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData kFormats(kRecords, 1);
    return kFormats;
}

void tWRSnow::setupShared() {
    // The set is filled locally and moved into gShared at the end, so a repeated call replaces the
    // whole set at once and drops the old one.
    auto shared = std::make_unique<SHARED_T>();
    for (uint8_t i = 0; i < SHADER_COUNT; ++i) {
        const Zarnik::CInputLayoutData* formats = nullptr;
        // Only the two programs that draw flakes read a vertex buffer. The initialise and update
        // programs run through drawFullScreen and are loaded with no layout.
        if (i == SHADER_CPU) formats = &getCpuFormats();
        if (i == SHADER_GPU_RENDER) formats = &getIndexFormats();
        shared->mShaders[i] = Vx::ShaderFile::load(kShaderPaths[i], formats);
    }
    if (Zarnik::hasGpuContext()) {
        shared->mCpuDraw = Zarnik::createConstantBuffer(kDrawBytes);
        shared->mUpdate = Zarnik::createConstantBuffer(sizeof(Vx::cbSnowGpuUpdate));
        shared->mGpuDraw = Zarnik::createConstantBuffer(kDrawBytes);
    }
    gShared = std::move(shared);
}

void tWRSnow::releaseShared() {
    gShared.reset();
}

const std::shared_ptr<Zarnik::CShader>& tWRSnow::getSharedShader(uint8_t index) {
    // The result is a reference, so an empty pointer with static lifetime stands in when there is
    // no set or the index is out of range. A reference into the set ends with releaseShared; copy
    // the pointer to hold a program longer.
    static const std::shared_ptr<Zarnik::CShader> kNone;
    return gShared && index < SHADER_COUNT ? gShared->mShaders[index] : kNone;
}

Zarnik::CRenderTarget* tWRSnow::getTarget(uint8_t pair, uint8_t target) const {
    return pair < 2 && target < 2 ? mTargets[pair][target].get() : nullptr;
}

// --- simulation ---

void tWRSnow::simulate(const FRAME_CONTEXT_T& context) {
    // Both paths record these values, but the GPU path depends on them: fillUpdateBlock passes the
    // spread and height to the update passes and falls back on the centre when there is no camera.
    mCentre = context.mCentre;
    mSpreadLength = context.mSpreadLength;
    mHeight = context.mHeight;
    if (!mbGpu) stepParticles(mFlakes.data(), mFlakeCount, context);
}

// --- blocks ---

void tWRSnow::fillCpuConstants(const Vx::Matrix& transform, const Vx::Matrix& viewProjection,
                               float out[kDrawBytes / 4]) const {
    // The block has 44 floats: the matrices take 0 to 31, the colours 32 to 39 and the sizes 40
    // and 41. Clearing first leaves the last two at zero instead of undefined.
    std::memset(out, 0, kDrawBytes);
    putMatrix(out, transform);
    putMatrix(out + 16, viewProjection);
    colorToFloats(mColorRange.mMin, mIntensity, true, out + 32);
    colorToFloats(mColorRange.mMax, mIntensity, true, out + 36);
    out[40] = mFlakeSize.mMin;
    out[41] = mFlakeSize.mMax;
}

void tWRSnow::fillCpuVertices(float* out) const {
    // Dividing by the count less one makes the last flake reach exactly 1: with 2048 flakes, flake
    // 2047 gives 2047 / 2047. The fallback of 1 avoids a division by zero for a single flake.
    const float last = mFlakeCount > 1 ? static_cast<float>(mFlakeCount - 1) : 1.0f;
    for (uint32_t i = 0; i < mFlakeCount; ++i) {
        const PARTICLE_T& flake = mFlakes[i];
        out[0] = flake.mPosition.x;
        out[1] = flake.mPosition.y;
        out[2] = flake.mPosition.z;
        out[3] = static_cast<float>(i) / last;
        out += kCpuVertexFloats;
    }
}

void tWRSnow::fillGpuConstants(const Vx::Matrix& viewProjection, const Vx::Matrix& transform,
                               float out[kDrawBytes / 4]) const {
    std::memset(out, 0, kDrawBytes);
    // The matrices come in the opposite order to fillCpuConstants, view-projection first, and the
    // sizes move to 42 and 43 to make room for the grid dimensions. The two blocks have equal size
    // but cannot be swapped.
    putMatrix(out, viewProjection);
    putMatrix(out + 16, transform);
    colorToFloats(mColorRange.mMin, mIntensity, false, out + 32);
    colorToFloats(mColorRange.mMax, mIntensity, false, out + 36);
    out[40] = static_cast<float>(mGridSize);
    out[41] = static_cast<float>(mGridSize);
    out[42] = mFlakeSize.mMin;
    out[43] = mFlakeSize.mMax;
}

void tWRSnow::fillUpdateBlock(Vx::cbSnowGpuUpdate& out) const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // The flakes follow the look-at point of camera 0; the centre from the last simulate call
    // serves when there is no camera.
    const Vx::Vec3 lookAt = camera ? camera->mTarget : mCentre;
    out.mLookAt[0] = lookAt.x;
    out.mLookAt[1] = lookAt.y;
    out.mLookAt[2] = lookAt.z;
    out.mSpread = mSpreadLength;
    // The context is built anew here because simulate does not store the wind or the time step.
    // The drift is scaled by getWindFactor, so a drift of 1.5 goes in as 3.
    const FRAME_CONTEXT_T wind = buildFrameContext();
    out.mWind[0] = wind.mWindDrift.x * getWindFactor();
    out.mWind[1] = wind.mWindDrift.y * getWindFactor();
    out.mWind[2] = wind.mWindDrift.z * getWindFactor();
    out.mHeight = mHeight;
    const Vx::cRangeValue<float> life = getLifeRange();
    out.mLifeMin = life.mMin;
    out.mLifeMax = life.mMax;
    const Vx::sTimer* timer = Vx::sTimer::get();
    out.mElapsed = timer ? timer->mTotalTime : 0.0f;
    out.mDelta = wind.mDelta;
}

bool tWRSnow::isGpuPaused() const {
    // The first draw is never held back, even in a pause, so the freshly initialised state also
    // gets its first update step.
    if (mDrawCounter == 0) return false;
    const Vx::sPause* pause = Vx::sPause::get();
    if (pause && pause->isPaused()) return true;
    // A stage step this close to zero counts as standing still, so the update passes are skipped
    // and the last state is drawn again.
    return stageDelta() < 1e-5f;
}

// --- drawing ---

void tWRSnow::render() {
    if (mbGpu) {
        renderGpu();
    } else {
        renderCpu();
    }
}

void tWRSnow::renderCpu() {
    const std::shared_ptr<Zarnik::CShader>& shader = getSharedShader(SHADER_CPU);
    if (!shader) {
        if (!mbMissingLogged)
            VX_WARNING("tWRSnow: no snow program (%s); the snow is not drawn", kShaderPaths[0]);
        mbMissingLogged = true;
        return;
    }
    // A non-null shader can only have come from gShared, so the set is known to exist here. Its
    // block may still be null if setupShared ran without a GPU context.
    if (!gShared->mCpuDraw || !Zarnik::hasGpuContext()) return;
    Zarnik::setDepthStencilState(kDepthTest);
    Zarnik::setRasterizerState(kCullNone);
    shader->apply(kBlendMode, kWriteAll);
    {
        Vx::cScopedMapCB<float> out(*gShared->mCpuDraw, 0, true);
        fillCpuConstants(currentTransform(), currentViewProjection(), out.get());
    }
    fillCpuVertices(static_cast<float*>(Zarnik::allocVertices(getCpuFormats(), 0, mFlakeCount)));
    // The vertices have to be fully written before the ring is unmapped, and the ring unmapped
    // before the draw reads from it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(mFlakeCount, Zarnik::TOPOLOGY_POINT_LIST);
}

void tWRSnow::runPass(uint8_t shader, Zarnik::CRenderTarget* destination, Zarnik::CRenderTarget* sourceA,
                      Zarnik::CRenderTarget* sourceB) {
    // Expects gShared, the program and the update block to exist, which renderGpu checks before
    // its first pass. The targets it binds stay bound, so the caller has to restore them.
    Zarnik::setRenderTarget(destination, nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    gShared->mShaders[shader]->apply(kOpaque, kWriteAll);
    // Both halves of the old state go in: the position pass needs the life to respawn, and
    // the life pass the same decision.
    if (sourceA) sourceA->bindPs(0);
    if (sourceB) sourceB->bindPs(1);
    {
        Vx::cScopedMapCB<Vx::cbSnowGpuUpdate> out(*gShared->mUpdate, 0);
        fillUpdateBlock(*out);
    }
    Zarnik::drawFullScreen();
}

void tWRSnow::renderGpu() {
    if (!mTargets[0][0] || !gShared || !mIndexBuffer) return;
    for (uint8_t i = 0; i < SHADER_COUNT; ++i) {
        // The processor program is left out of the check because this path does not use it, so its
        // absence must not stop the GPU flakes.
        if (i != SHADER_CPU && !gShared->mShaders[i]) {
            if (!mbMissingLogged)
                VX_WARNING("tWRSnow: no snow program (%s); the snow is not drawn", kShaderPaths[i]);
            mbMissingLogged = true;
            return;
        }
    }
    if (!gShared->mUpdate || !gShared->mGpuDraw || !Zarnik::hasGpuContext()) return;
    const bool paused = isGpuPaused();
    {
        // The scope ends before the flakes are drawn, so the caller's targets are back in place
        // and the snow lands in the scene and not in a state texture.
        cKeepTargets keep;
        // The first draw seeds both halves of the current pair; the update below then reads them
        // as its old state.
        if (mDrawCounter == 0) {
            runPass(SHADER_INIT_WORLD, mTargets[mCurrentPair][TARGET_A].get(), nullptr, nullptr);
            runPass(SHADER_INIT_LOCAL, mTargets[mCurrentPair][TARGET_B].get(), nullptr, nullptr);
        }
        if (!paused) {
            const uint8_t old = mCurrentPair;
            // The flip comes before the passes so that both write the new pair and read the old
            // one. Starting from pair 0, they read pair 0, write pair 1, and the draw below binds
            // pair 1. While paused there is no flip, and the same pair is drawn again.
            mCurrentPair ^= 1;
            Zarnik::CRenderTarget* a = mTargets[old][TARGET_A].get();
            Zarnik::CRenderTarget* b = mTargets[old][TARGET_B].get();
            runPass(SHADER_UPDATE_LOCAL, mTargets[mCurrentPair][TARGET_A].get(), a, b);
            runPass(SHADER_UPDATE_WORLD, mTargets[mCurrentPair][TARGET_B].get(), a, b);
        }
    }
    Zarnik::setDepthStencilState(kDepthTest);
    Zarnik::setRasterizerState(kCullNone);
    gShared->mShaders[SHADER_GPU_RENDER]->apply(kBlendMode, kWriteAll);
    {
        Vx::cScopedMapCB<float> out(*gShared->mGpuDraw, 0, true);
        fillGpuConstants(currentViewProjection(), currentTransform(), out.get());
    }
    mTargets[mCurrentPair][TARGET_A]->bindVsGs(0);
    mTargets[mCurrentPair][TARGET_B]->bindVsGs(1);
    // The buffer is bound raw with a stride of one index, in place of the transient ring that the
    // processor path fills.
    Zarnik::bindVertexBufferRaw(0, mIndexBuffer->getBuffer(), 0, sizeof(uint32_t));
    Zarnik::setCurrentVertexFormat(0);
    Zarnik::draw(mFlakeCount, Zarnik::TOPOLOGY_POINT_LIST);
}
