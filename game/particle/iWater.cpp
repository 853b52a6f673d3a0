// The task and receiver side of iWater: construction, settings, meshes, hits and the frame's
// step count. The GPU side lives in iWaterRender.cpp.
#include "particle/iWater.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <picojson.h>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/MainThread.h"
#include "device/RenderTarget.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "particle/tWaterBump.h"
#include "particle/tWaterSphere.h"
#include "stage/BgParamBlock.h"
#include "stage/tWaterFlat.h"
#include "state/iSpecWorld.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr int32_t kHeightFamily = 2;  // four 16-bit floats
constexpr int32_t kLinearFilter = 7;
constexpr int32_t kWrap = 0;
constexpr int32_t kClamp = 1;
constexpr const char* kReadWho = "iWater::readJson";

// Height targets of every surface are made under one lock: surfaces start from job threads.
std::mutex& targetMutex() {
    static std::mutex mutex;
    return mutex;
}

// Indexed in step with mTextureIds by readJson and writeJson, so the order must follow the texture
// slots. The brackets are part of the key's text, not an array index.
const char* const kTextureKeys[iWater::TEXTURE_COUNT] = {
    "mTextureHash[TEXTUREHASH_ENV]",         "mTextureHash[TEXTUREHASH_ENV2]",
    "mTextureHash[TEXTUREHASH_MASK]",        "mTextureHash[TEXTUREHASH_ALGA_DIFFUSE]",
    "mTextureHash[TEXTUREHASH_ALGA_NORMAL]", "mTextureHash[TEXTUREHASH_ALGA_ROUGHNESS]",
    "mTextureHash[TEXTUREHASH_ALGA_MASK]"};

}  // namespace

// Flags combine by OR, as the names show: 0x02 point light, 0x04 shadow, 0x08 mask, 0x10 dual
// environment, 0x20 Ssr, 0x40 alga. The two sphere rows carry 0x80, the others 0x01. So 0x37 is
// 0x01 + 0x02 + 0x04 + 0x10 + 0x20. Not each mix exists: no mask row has shadow, dual environment
// or alga.
const iWater::SURFACE_PROGRAM_T iWater::kSurfacePrograms[kSurfaceProgramCount] = {
    {0x01, "Shader/Other/Obj_Water.zkshd"},
    {0x11, "Shader/Other/Obj_Water_DualEnv.zkshd"},
    {0x09, "Shader/Other/Obj_Water_Mask.zkshd"},
    {0x03, "Shader/Other/Obj_Water_PointLight.zkshd"},
    {0x13, "Shader/Other/Obj_Water_PointLight_DualEnv.zkshd"},
    {0x0B, "Shader/Other/Obj_Water_PointLight_Mask.zkshd"},
    {0x05, "Shader/Other/Obj_Water_Shadow.zkshd"},
    {0x15, "Shader/Other/Obj_Water_Shadow_DualEnv.zkshd"},
    {0x07, "Shader/Other/Obj_Water_Shadow_PointLight.zkshd"},
    {0x17, "Shader/Other/Obj_Water_Shadow_PointLight_DualEnv.zkshd"},
    {0x41, "Shader/Other/Obj_Water_Alga.zkshd"},
    {0x51, "Shader/Other/Obj_Water_Alga_DualEnv.zkshd"},
    {0x45, "Shader/Other/Obj_Water_Alga_Shadow.zkshd"},
    {0x55, "Shader/Other/Obj_Water_Alga_Shadow_DualEnv.zkshd"},
    {0x21, "Shader/Other/Obj_Water_Ssr.zkshd"},
    {0x31, "Shader/Other/Obj_Water_DualEnv_Ssr.zkshd"},
    {0x29, "Shader/Other/Obj_Water_Mask_Ssr.zkshd"},
    {0x23, "Shader/Other/Obj_Water_PointLight_Ssr.zkshd"},
    {0x33, "Shader/Other/Obj_Water_PointLight_DualEnv_Ssr.zkshd"},
    {0x2B, "Shader/Other/Obj_Water_PointLight_Mask_Ssr.zkshd"},
    {0x25, "Shader/Other/Obj_Water_Shadow_Ssr.zkshd"},
    {0x35, "Shader/Other/Obj_Water_Shadow_DualEnv_Ssr.zkshd"},
    {0x27, "Shader/Other/Obj_Water_Shadow_PointLight_Ssr.zkshd"},
    {0x37, "Shader/Other/Obj_Water_Shadow_PointLight_DualEnv_Ssr.zkshd"},
    {0x61, "Shader/Other/Obj_Water_Alga_Ssr.zkshd"},
    {0x71, "Shader/Other/Obj_Water_Alga_DualEnv_Ssr.zkshd"},
    {0x65, "Shader/Other/Obj_Water_Alga_Shadow_Ssr.zkshd"},
    {0x75, "Shader/Other/Obj_Water_Alga_Shadow_DualEnv_Ssr.zkshd"},
    {0x80, "Shader/Other/Obj_WaterSphere.zkshd"},
    {0x82, "Shader/Other/Obj_WaterSphere_PointLight.zkshd"},
};

// Matches the whole flag word, not a subset: 0x19, mask with dual environment, has no row and
// gives -1, which must be tested before indexing the table.
int32_t iWater::findSurfaceProgram(uint32_t flags) {
    for (uint32_t i = 0; i < kSurfaceProgramCount; ++i) {
        if (kSurfacePrograms[i].mFlags == flags) return static_cast<int32_t>(i);
    }
    return -1;
}

iWater::iWater(Vx::Task* owner, HitFilter filter) : mpOwner(owner), mHitFilter(std::move(filter)) {
    mWorld = Vx::Matrix();
    mInverseWorld = Vx::inverseMatrix(mWorld);
    if (sEffect* effects = sEffect::get()) effects->addReceiver(this);
}

// Delegating registers the copy as a receiver of its own. Only settings and placement are copied:
// the owner, hit filter, enabled byte, shape, stored hits, GPU objects and wave timing are not, so
// the copy needs its own start().
iWater::iWater(const iWater& source, HitFilter filter) : iWater(nullptr, std::move(filter)) {
    mQuality = source.mQuality;
    mDrawLayer = source.mDrawLayer;
    mDrawPriority = source.mDrawPriority;
    mCameraMask = source.mCameraMask;
    mSize = source.mSize;
    mWaveHeight = source.mWaveHeight;
    mWaveSpeed = source.mWaveSpeed;
    mWaveDecay = source.mWaveDecay;
    mWaveStep = source.mWaveStep;
    mMaterial = source.mMaterial;
    mAlpha = source.mAlpha;
    mTextureIds = source.mTextureIds;
    mSegments = source.mSegments;
    mWaveResolution = source.mWaveResolution;
    mWorld = source.mWorld;
    mInverseWorld = source.mInverseWorld;
    mPosition = source.mPosition;
}

iWater::~iWater() {
    // The constructor registered this object; taking it out here keeps the manager from holding a
    // pointer to a destroyed surface.
    if (sEffect* effects = sEffect::get()) effects->removeReceiver(this);
}

std::unique_ptr<iWater> iWater::clone() const {
    switch (getKind()) {
        case 0:
            return std::make_unique<tWaterFlat>(*this, HitFilter());
        case 1:
            return std::make_unique<tWaterBump>(*this, HitFilter());
        case 2: {
            auto sphere = std::make_unique<tWaterSphere>(*this, HitFilter());
            // The copying constructor of iWater leaves out the shape and copies the priority as it
            // stands, so both are settled here.
            sphere->mShape = SHAPE_ROUND;
            sphere->mDrawPriority = kSpherePriority;
            return sphere;
        }
        default:
            return nullptr;
    }
}

// --- receiver ---

bool iWater::acceptsHit(const EFFECT_HIT_T& hit) const {
    (void)hit;
    // mbCulled comes from the last updateA, so a surface out of view takes no unforced hits.
    if (mbEnabled == 0 || mbCulled != 0) return false;
    // Written as "not at least" so that a NaN alpha or size is refused too.
    if (!(mAlpha >= 1e-5f)) return false;
    if (!(mSize.x * mSize.x + mSize.y * mSize.y >= 1e-5f)) return false;
    if (const iGame* game = iGame::get();
        game && (game->mScriptFlags[0] & iGame::SCRIPT_HIDE_VIEW_EFFECTS) != 0)
        return false;
    return !mHitFilter || mHitFilter();
}

float iWater::getKindFactor(uint32_t kind) const {
    return kind <= 4 || kind == kTypeId ? 1.0f : 0.0f;
}

bool iWater::isOutsideView() const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(mCameraMask) : nullptr;
    if (!camera) return false;
    const Vx::Vec3 centre = mWorld.getTranslation();
    // The radius is half the diagonal of a square on the longer side: 10 by 4 gives about 7.07,
    // more than the true 5.39, so a visible corner is not culled.
    return camera->cullSphere(centre, std::sqrt(2.0f) * std::max(mSize.x, mSize.y) * 0.5f);
}

void iWater::randomRipple(bool force) {
    const float v = Vx::randomFloat(-1.0f, 1.0f);
    const float u = Vx::randomFloat(-1.0f, 1.0f);
    const float diagonal = std::sqrt(mSize.x * mSize.x + mSize.y * mSize.y);
    EFFECT_HIT_T hit;
    hit.mKind = 2;
    // receiveLocal divides the size by the diagonal again, so the mark's radius is 0.04 whatever
    // the surface's dimensions, while the strength grows with them: 0.02 for 6 by 8.
    hit.mSize = 0.02f * diagonal;
    hit.mStrength = 0.002f * diagonal;
    hit.mAngle = 0.0f;
    hit.mForce = force ? 1 : 0;
    receiveLocal(hit, u, v);
}

// --- task ---

float iWater::getDeltaTime() {
    float dt = Vx::Task::getDeltaTime();
    // Scaling here slows the clock, the ripple timer and the wave steps of updateA together.
    if (const iGame* game = iGame::get()) dt *= hitStop_getTimeScale(game->mTime);
    return dt;
}

void iWater::start() {
    // The counts come first because buildIndices reserves from mIndexCount. Vertices are left to
    // updateA, which builds them when mbMeshDirty is set.
    mVertexCount = getVertexCount();
    mIndexCount = getIndexCount();
    createHeightTargets();
    buildIndices();
}

void iWater::createHeightTargets() {
    if (!Zarnik::hasGpuContext()) return;
    std::lock_guard lock(targetMutex());
    const int32_t n = mWaveResolution;
    for (auto& target : mHeightTargets) {
        // A sphere's u runs round its body, so its first address mode wraps and the seam joins up;
        // other surfaces end at their edges and clamp.
        target = Zarnik::createRenderTarget(n, n, kHeightFamily, kLinearFilter, isSphere() ? kWrap : kClamp,
                                            kClamp);
    }
}

void iWater::resizeHeightTargets() {
    if (!mHeightTargets[0] || !Zarnik::hasGpuContext()) return;
    std::lock_guard lock(targetMutex());
    for (auto& target : mHeightTargets) {
        if (target && target->getRenderTargetData())
            target->getRenderTargetData()->resize(mWaveResolution, mWaveResolution);
    }
}

void iWater::updateA() {
    // Runs before the enabled test below, so a disabled surface still gets its mesh.
    if (mbMeshDirty) {
        mVertices.clear();
        buildVertices();
        mbMeshDirty = false;
        if (!mVertices.empty() && Zarnik::hasGpuContext()) {
            mVertexBuffer.reset();
            mVertexBuffer =
                Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, mVertices.data(),
                                              static_cast<uint32_t>(mVertices.size() * sizeof(float)));
        }
        // Seed ripples: one per 500 units of width, stored even on a disabled surface.
        const auto seeds = static_cast<uint32_t>(static_cast<int32_t>(mSize.x / 500.0f));
        // Truncation gives a width of 1200 two seeds and a width under 500 none; they are sown
        // again at each mesh rebuild.
        for (uint32_t i = 0; i < seeds; ++i) randomRipple(true);
    }
    const float dt = getDeltaTime();
    if (mbEnabled == 0 || dt < 1e-5f) return;

    const Vx::sTimer* timer = Vx::sTimer::get();
    const float fps = timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
    // dt counts frames at the base rate, so dividing gives seconds. Keeping whole seconds apart
    // holds the fraction below 1 and its precision steady: 0.99 + 1/60 adds one second and leaves
    // about 0.0067.
    const double x = static_cast<double>(dt) / fps + mSecondFraction;
    const auto whole = static_cast<int32_t>(x);
    mWholeSeconds += static_cast<uint32_t>(whole);
    mSecondFraction = x - whole;

    // Counted in frames too: 15 to 90 is 0.25 to 1.5 seconds at 60. The ripple is tested against
    // the culled state of the previous update, since mbCulled is set further down, and the timer
    // restarts even if it is refused.
    mRippleTimer -= dt;
    if (mRippleTimer <= 0.0f) {
        randomRipple(false);
        mRippleTimer = Vx::randomFloat(15.0f, 90.0f);
    }
    mbCulled = isOutsideView() ? 1 : 0;
    mMaterial.updateLightFactor();

    // The tick is truncated as counted; the small allowance keeps the sum of frame times of
    // exactly one step from falling a hair short of it.
    const double time = static_cast<double>(mWholeSeconds) + mSecondFraction;
    // Total steps due so far: 1.5 seconds at 60 with mWaveStep 2 gives 180. This frame runs the
    // difference to mLastTick, held at 0 or more because lowering mWaveStep makes the total fall.
    const auto tick = static_cast<int32_t>(time * fps * mWaveStep + 1e-6);
    mStepsThisFrame =
        static_cast<uint8_t>(std::clamp(tick - mLastTick, 0, static_cast<int32_t>(kMaxStepsPerFrame)));
    // Takes the full tick, so steps above kMaxStepsPerFrame are dropped after a long frame instead
    // of piling up.
    mLastTick = tick;
}

void iWater::draw() {
    EFFECT_HIT_T probe;
    // acceptsHit here looks at the surface and not at the hit, so an empty hit serves as a probe;
    // a hit filter that answers false thus stops drawing too.
    if (!mbVisible || !acceptsHit(probe)) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    uint32_t mask = mCameraMask;
    if (mask == 0) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        // No mask means the current camera alone; the remainder keeps the shift below 32, from
        // where on it would be undefined.
        mask = 1u << ((cameras ? cameras->getCurrent() : 0u) % 32u);
    }
    renderer->addDraw(mDrawLayer, mDrawPriority, mask, &iWater::drawJob, this);
}

// --- meshes ---

void iWater::buildGrid(uint32_t n) {
    mVertices.clear();
    if (n < 2) return;
    mVertices.reserve(size_t{n} * n * kGridVertexFloats);
    const float last = static_cast<float>(n - 1);
    for (uint32_t j = 0; j < n; ++j) {
        for (uint32_t k = 0; k < n; ++k) {
            // Four floats a vertex: place across, place in depth, then both again as 0..1. With n
            // = 3 and a width of 10 the first runs -5, 0, 5; the second falls from positive to
            // negative while its 0..1 value rises.
            mVertices.push_back(static_cast<float>(k) * mSize.x / last - mSize.x * 0.5f);
            mVertices.push_back(mSize.y * 0.5f - static_cast<float>(j) * mSize.y / last);
            mVertices.push_back(static_cast<float>(k) / last);
            mVertices.push_back(static_cast<float>(j) / last);
        }
    }
}

void iWater::buildIndices() {
    mIndices.clear();
    const uint32_t n = mSegments;
    if (n >= 2) {
        mIndices.reserve(mIndexCount);
        for (uint32_t i = 0; i + 1 < n; ++i) {
            for (uint32_t j = 0; j + 1 < n; ++j) {
                const uint32_t a = i * n + j;
                // Two triangles on the shared points of one cell: with n = 3 the first cell gives
                // 0, 1, 3 and 1, 4, 3. readJson cuts segments to 8 bits, so the highest index, 255
                // * 255 - 1 = 65024, fits 16 bits.
                for (uint32_t index : {a, a + 1, a + n, a + 1, a + n + 1, a + n})
                    mIndices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    mIndexBuffer.reset();
    if (!mIndices.empty() && Zarnik::hasGpuContext()) {
        mIndexBuffer =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, mIndices.data(),
                                          static_cast<uint32_t>(mIndices.size() * sizeof(uint16_t)));
    }
}

// --- settings ---

void iWater::readJsonFile(const std::string& path, const char* member) {
    readBgParamBlock(path, member, "iWater::readJsonFile",
                     [this](const picojson::object& element) { readJson(element); });
}

void iWater::readJson(const picojson::object& parent, const char* member) {
    const picojson::array* list = Vx::jsonShape::getArray(parent, member, kReadWho, std::string());
    if (!list || list->empty()) return;
    const picojson::object* block =
        Vx::jsonShape::elementObject(list->front(), member, kReadWho, std::string());
    if (block) readJson(*block);
}

void iWater::readJson(const picojson::object& object) {
    int32_t value = 0;
    if (Vx::jsonGetS32(value, object, "mQuality")) mQuality = static_cast<uint8_t>(value);
    Vx::Vec2 size = mSize;
    if (Vx::jsonGetVec2(size, object, "mSize")) setSize(size);
    const uint16_t oldResolution = mWaveResolution;
    if (Vx::jsonGetS32(value, object, "mWaveResolution")) {
        auto resolution = static_cast<uint16_t>(value);
        const int32_t largest = Zarnik::getMaxTextureSize();
        if (resolution == 0) {
            VX_WARNING("iWater::readJson: mWaveResolution 0 refused, %u kept", mWaveResolution);
        } else if (resolution > largest) {
            VX_WARNING("iWater::readJson: mWaveResolution %u above the largest texture side, %d used",
                       resolution, largest);
            mWaveResolution = static_cast<uint16_t>(largest);
        } else {
            mWaveResolution = resolution;
        }
    }
    Vx::jsonGetFloat(mWaveHeight, object, "mWaveHeight");
    Vx::jsonGetFloat(mWaveSpeed, object, "mWaveSpeed");
    Vx::jsonGetFloat(mWaveDecay, object, "mWaveDecay");
    if (Vx::jsonGetS32(value, object, "mWaveSimurateStep")) mWaveStep = static_cast<uint8_t>(value);
    Vx::jsonGetFloat(mAlpha, object, "mAlpha");
    for (uint8_t i = 0; i < TEXTURE_COUNT; ++i) Vx::jsonGetU32(mTextureIds[i], object, kTextureKeys[i]);
    if (Vx::jsonGetS32(value, object, "mSegment") && takesSegments()) {
        // A grid below the kind's least has no cells (or, for a sphere, no ring).
        const auto segments = std::max(static_cast<uint8_t>(value), minimumSegments());
        if (segments != mSegments) {
            mSegments = segments;
            mbMeshDirty = true;
        }
    }
    mMaterial.readJson(object, "Material", std::string());
    // Compared at the end because a refused or clamped value may equal the old one, and resizing
    // is then skipped. Before start there are no targets, and createHeightTargets picks up the new
    // side itself.
    if (mWaveResolution != oldResolution) resizeHeightTargets();
}

void iWater::writeJson(std::string& out, const char* member) const {
    constexpr uint8_t kDepth = 4;
    {
        Vx::cJsonWriteScope scope(out, member, 3);
        mMaterial.writeJson(out, "Material", kDepth);
        // A value equal to the literal beside it is left out, so these literals must stay equal to
        // the members' start values, or a reload yields something else.
        if (mQuality != 1) Vx::jsonWriteU8(out, "mQuality", mQuality, kDepth, ",");
        if (mWaveResolution != 128) Vx::jsonWriteU16(out, "mWaveResolution", mWaveResolution, kDepth, ",");
        if (mWaveHeight != 1.0f) Vx::jsonWriteFloat(out, "mWaveHeight", mWaveHeight, kDepth, ",");
        if (mWaveSpeed != 0.4f) Vx::jsonWriteFloat(out, "mWaveSpeed", mWaveSpeed, kDepth, ",");
        if (mWaveDecay != 0.9f) Vx::jsonWriteFloat(out, "mWaveDecay", mWaveDecay, kDepth, ",");
        if (mWaveStep != 1) Vx::jsonWriteU8(out, "mWaveSimurateStep", mWaveStep, kDepth, ",");
        if (mAlpha != 1.0f) Vx::jsonWriteFloat(out, "mAlpha", mAlpha, kDepth, ",");
        for (uint8_t i = 0; i < TEXTURE_COUNT; ++i) {
            if (mTextureIds[i] != 0) Vx::jsonWriteU32(out, kTextureKeys[i], mTextureIds[i], kDepth, ",");
        }
        if (mSegments != 0) Vx::jsonWriteU8(out, "mSegment", mSegments, kDepth, ",");
        // Written without condition and last, with no separator, so no trailing comma is left
        // whichever keys were skipped.
        Vx::jsonWriteVec2(out, "mSize", mSize, kDepth, "");
    }
}

void iWater::updateMatrices() {
    // Rebuilds from the position alone: a rotation given through setWorldMatrix is lost. The
    // inverse must follow each change, as receiveAt uses it to bring hits into local coordinates.
    mWorld = Vx::Matrix();
    mWorld.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    mInverseWorld = Vx::inverseMatrix(mWorld);
}

void iWater::setWorldMatrix(const Vx::Matrix& world) {
    mWorld = world;
    mInverseWorld = Vx::inverseMatrix(world);
    // Kept in step so that a later updateMatrices holds the same place.
    mPosition = world.getTranslation();
}
