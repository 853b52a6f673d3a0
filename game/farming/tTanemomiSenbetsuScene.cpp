// What the seed-selection scene shows and sounds: the seed drawing, the tub, jar and jewel,
// the water surface with its look and disturbances, the pour effects and the three sounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <picojson.h>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/tYoruneFarm.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "farming/tTanemomiSenbetsu.h"
#include "graphics/ShaderFile.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "particle/tWaterBump.h"
#include "render/ModelShaderSupport.h"
#include "sound/sAudio.h"
#include "stage/BgParamBlock.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kPlayFlags = 8;
constexpr int32_t kDepthWrite = 3;
constexpr int32_t kCullNone = 0;
constexpr int32_t kOpaque = 0;
constexpr uint32_t kWriteAll = 15;
constexpr uint32_t kSeedTextureSlot = 0;
constexpr uint32_t kHeightSlot = 1;
// The ease of the water's look toward the kind's: curve kind 2 over the concentration.
constexpr uint8_t kLookCurve = 2;
constexpr const char* kWho = "tTanemomiSenbetsu::start";
constexpr const char* kKindNames[3] = {"Default", "Doro", "Shio"};

void putVec4(float* out, const Vx::Vec4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// The scene keeps sound serials rather than channel pointers and looks them up at every use. A key
// of 0 (nothing started), no audio engine or a channel that is no longer live gives null, and
// callers then skip the sound.
Vx::cAudioChannel* findLive(int32_t key) {
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::cAudioChannel* channel = engine && key != 0 ? engine->findChannel(key) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

Vx::cEftGroup* findGroup(uint32_t id) {
    Vx::sEffect* effects = Vx::sEffect::get();
    return effects && id != 0 ? effects->findGroup(id) : nullptr;
}

Vx::cEftGroup* spawnEffect(const char* path, const Vx::cAttachment& at) {
    ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    // Two managers take part: the global sEffect finds the resource by the hash of its path, and
    // the Vx one spawns a group from it. If either is absent or the resource isn't found the
    // result is null, so callers test it before touching the group.
    const Vx::cEftResChain* resource = resources ? resources->findResource(Vx::hashString(path)) : nullptr;
    return effects && resource ? effects->spawn(resource, Vx::cAttachmentRot(at, Vx::Vec3())) : nullptr;
}

// A look member that is present must be text or a number.
bool scalarOrAbsent(const picojson::object& object, const char* key, const std::string& path) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value || value->is<std::string>() || value->is<double>()) return true;
    VX_ERROR("%s: Json type error : \"%s\" is not a value (%s)", kWho, key, path.c_str());
    return false;
}

}  // namespace

const char* const tTanemomiSenbetsu::kModelPaths[MODEL_COUNT] = {
    "Model/Bg/Mura/Naya/WorkTaneSenbetsu/Oke/Oke.zkmdl",
    "Model/Bg/Mura/Naya/WorkTaneSenbetsu/Tsubo_Doro/Tsubo_Doro.zkmdl",
    "Model/Bg/Mura/Naya/WorkTaneSenbetsu/Tsubo_Shio/Tsubo_Shio.zkmdl",
    "Model/Object/Item/Magatama_M/Magatama_M.zkmdl",
};

void tTanemomiSenbetsu::start() {
    mShader = Vx::ShaderFile::load(kShaderPath);
    mConstants = Zarnik::createConstantBuffer(kConstantBytes);
    for (uint8_t i = 0; i < MODEL_COUNT; ++i) mModels[i] = Vx::cModel::createFromFile(kModelPaths[i]);
    if (mModels[MODEL_JEWEL]) mModels[MODEL_JEWEL]->mScale = Vx::Vec3(kJewelScale, kJewelScale, kJewelScale);

    // An owner that is missing or isn't a tBg gives a null stage and an empty path. Both reads of
    // the definition file are then skipped, and mLooks and mBottomColor keep their defaults.
    const auto* stage = dynamic_cast<const tBg*>(mpOwner);
    const std::string define = stage ? stage->getDatabase().getDefinePath() : std::string();

    auto water = std::make_unique<tWaterBump>(this);
    if (!define.empty()) water->readJsonFile(define, "Water");
    water->setEnvironmentTexture(kEnvironmentPath);
    water->setMaskTexture(kMaskPath);
    Vx::Matrix surface = mWorld;
    surface.r3.y += kSurfaceHeight;
    water->setWorldMatrix(surface);
    mpWater = water.get();
    Vx::sTask* scheduler = Vx::sTask::get();
    const uint8_t list = getList() != kNoList ? getList() : kTaskList;
    // Ownership splits here. Once the scheduler has accepted the water, the unique_ptr must let go
    // or the surface would be deleted twice; if it is refused or there is no scheduler, mOwnWater
    // keeps it. mpWater points to it in both cases.
    if (scheduler && scheduler->add(water.get(), list)) {
        water.release();
    } else {
        mOwnWater = std::move(water);
    }
    if (!define.empty()) readDefine(define);

    ::sAudio* audio = ::sAudio::get();
    const Vx::Vec3 above = mWorld.getTranslation() + Vx::Vec3(0.0f, kSurfaceHeight, 0.0f);
    for (uint8_t i = 0; i < SOUND_COUNT; ++i) {
        Vx::cAudioChannel* channel = audio ? audio->play(0, kSoundIds[i], kPlayFlags, 0) : nullptr;
        if (!channel) continue;
        // numeric_limits<float>::min() is the smallest positive normal float, not the most
        // negative value, so this argument is practically zero without being zero.
        channel->setAttachment(Vx::cAttachment(above), kSoundDistances[i], std::numeric_limits<float>::min(),
                               0);
        mSoundKeys[i] = channel->getSerial();
    }
}

void tTanemomiSenbetsu::readDefine(const std::string& path) {
    bool first = true;
    readBgParamBlock(path, "Water", kWho, [&](const picojson::object& element) {
        if (first && scalarOrAbsent(element, "mTanemomiColorBottom", path))
            Vx::jsonGetVec4(mBottomColor, element, "mTanemomiColorBottom");
        // Cleared even when the first element has no colour, so a colour in a later element is
        // ignored. The looks below are read from each element, and a later entry of the same kind
        // overwrites the members it gives.
        first = false;
        for (uint8_t kind = 0; kind < 3; ++kind) {
            const picojson::value* member = Vx::jsonFind(element, kKindNames[kind]);
            if (!member) continue;
            if (!member->is<picojson::array>()) {
                VX_ERROR("%s: Json type error : \"%s\" is not an array (%s)", kWho, kKindNames[kind],
                         path.c_str());
                continue;
            }
            for (const picojson::value& entry : member->get<picojson::array>()) {
                if (!entry.is<picojson::object>()) {
                    VX_ERROR("%s: Json type error : a \"%s\" element is not an object (%s)", kWho,
                             kKindNames[kind], path.c_str());
                    continue;
                }
                const picojson::object& look = entry.get<picojson::object>();
                LOOK_T& out = mLooks[kind];
                if (scalarOrAbsent(look, "mDiffuseColor", path))
                    Vx::jsonGetVec4(out.mDiffuseColor, look, "mDiffuseColor");
                if (scalarOrAbsent(look, "mFresnelRangeAlpha", path))
                    Vx::jsonGetVec2(out.mFresnelRangeAlpha, look, "mFresnelRangeAlpha");
                if (scalarOrAbsent(look, "mCurvePower", path))
                    Vx::jsonGetFloat(out.mCurvePower, look, "mCurvePower");
            }
        }
    });
}

void tTanemomiSenbetsu::updatePour(const tYoruneFarm* heroine) {
    if (mPourRate >= kTiny) {
        // The test below subtracts dt from mClock, so it takes the clock as already advanced for
        // this frame. With a clock of 6.5 and a dt of 1 it compares floor(2.17) = 2 with
        // floor(1.83) = 1 and splashes; at 7.5 both sides are 2 and nothing is spawned.
        const float dt = getFrameDelta();
        // The clock reached a multiple of the interval since the last frame.
        if (std::floor(mClock / kSplashInterval) > std::floor((mClock - dt) / kSplashInterval)) {
            const Vx::Vec3 above = mWorld.getTranslation() + Vx::Vec3(0.0f, kSurfaceHeight, 0.0f);
            if (Vx::cEftGroup* splash = spawnEffect(kSplashEffect, Vx::cAttachment(above))) {
                const float strength = std::max(mPourRate, kMinSplash);
                for (float& intensity : splash->mHeader.mIntensity) intensity = strength;
            }
        }
        if (mpWater) {
            // A random direction and distance place the drop in a disc whose radius grows with the
            // pour: at a rate of 0.4 it falls at most 0.2 from the centre, at full rate 0.5.
            const float a = Vx::randomFloat(-kPi, kPi);
            const float r = Vx::randomFloat(0.0f, mPourRate * 0.5f);
            mpWater->addDisturbance(kDropDisturbance, mPourRate * 3.0f, mPourRate * 2.0f, 0.0f, 0,
                                    r * std::sin(a), r * std::cos(a));
        }
        // The hand effect is started only when no group is found under the id, so one runs at a
        // time, and if it ends by itself while she still pours, the next call starts another.
        // Without a heroine the splashes and drops go on alone.
        if (!findGroup(mPourEffect) && heroine) {
            const Vx::cAttachment hand =
                heroine->createJointAttachment(kPourJoint, Vx::Vec3(-4.0f, 46.0f, -12.0f));
            Vx::cEftGroup* group = spawnEffect(mKind == KIND_DORO ? kDoroEffect : kShioEffect, hand);
            mPourEffect = group ? group->mId : 0;
        }
        return;
    }
    if (Vx::cEftGroup* group = findGroup(mPourEffect)) {
        group->detach();
        group->fadeOut();
    }
    // With the id at 0 the fading group is forgotten, so pouring again starts a new effect instead
    // of finding the old one.
    mPourEffect = 0;
}

void tTanemomiSenbetsu::updateWater(float dt) {
    if (!mpWater) return;
    const LOOK_T& plain = mLooks[KIND_PLAIN];
    const LOOK_T& look = mLooks[std::min<uint8_t>(mKind, 2)];
    // e is the weight of the kind's look, eased from the concentration. If plain red is 1.0 and
    // the kind's is 0.4, an e of 0.5 gives 0.7. For plain water both looks are the same object, so
    // the differences are zero and e has no effect.
    const float e =
        Vx::cEasing<float>::calcValue(1.0f, mConcentration, kLookCurve, look.mCurvePower, 0.0f, 1.0f);
    mpWater->mDiffuseColor = plain.mDiffuseColor + (look.mDiffuseColor - plain.mDiffuseColor) * e;
    mpWater->mFresnelRangeAlpha =
        plain.mFresnelRangeAlpha + (look.mFresnelRangeAlpha - plain.mFresnelRangeAlpha) * e;
    // The surface draws with its material: the look is its colour and fresnel alpha.
    const Vx::Vec4& color = mpWater->mDiffuseColor;
    mpWater->mMaterial.mDiffuseColor = Vx::ColorF(color.x, color.y, color.z, color.w);
    mpWater->mMaterial.mFresnelRangeAlpha =
        Vx::cRangeValue<float>(mpWater->mFresnelRangeAlpha.x, mpWater->mFresnelRangeAlpha.y);
    Vx::Matrix surface = mWorld;
    surface.r3.y += kSurfaceHeight;
    mpWater->setWorldMatrix(surface);
    if (std::abs(mStirSpeed) >= kTiny) {
        // The wake lies at (sin a, cos a) * 0.5, and a quarter turn further is the way that point
        // moves as the angle grows. At a = 0 a positive speed gives the point (0, 0.5) a direction
        // of pi/2, a negative one -pi/2. The sign is used up here, so the third argument takes the
        // absolute speed: 0.1 over a dt of 1 gives -5.
        const float across = mStirAngle + (mStirSpeed > 0.0f ? kPi * 0.5f : -kPi * 0.5f);
        mpWater->addDisturbance(kWakeDisturbance, 3.0f, -50.0f * std::abs(mStirSpeed * dt), across, 0,
                                std::sin(mStirAngle) * 0.5f, std::cos(mStirAngle) * 0.5f);
    }
}

Vx::cModel* tTanemomiSenbetsu::getJarModel() const {
    if (mKind == KIND_DORO) return mModels[MODEL_DORO_JAR].get();
    if (mKind == KIND_SHIO) return mModels[MODEL_SHIO_JAR].get();
    return nullptr;
}

Vx::Matrix tTanemomiSenbetsu::getJewelMatrix() const {
    // The jewel's own turn is applied before the tub's matrix, so it spins about its own origin;
    // the lift is added afterwards and stays along the world's y axis however the tub is turned.
    // Level 0.5 lifts it 5.1 + 17.9 * 0.5 = 14.05. The bob scales with the smoothed stir, 0.02
    // giving up to 0.2 either way, and vanishes in still water.
    Vx::Matrix jewel = Vx::Matrix::multiply(Vx::Matrix::fromEulerDegrees(mJewelAngles), mWorld);
    jewel.r3.y += kBottomHeight + (kSurfaceHeight - kBottomHeight) * mJewelLevel +
                  std::sin(mClock * 0.1f) * std::abs(mSmoothStirSpeed) * 10.0f;
    return jewel;
}

void tTanemomiSenbetsu::updateModels(const tYoruneFarm* heroine, float dt) {
    if (mModels[MODEL_TUB]) mModels[MODEL_TUB]->update(mWorld, dt);
    if (Vx::cModel* jar = getJarModel()) {
        Vx::Matrix at = Vx::Matrix::identity;
        at.r3 = Vx::Vec4(mJarPosition.x, mJarPosition.y, mJarPosition.z, 1.0f);
        jar->update(at, dt);
    }
    const tYoruneFarm::ATTACHED_T* held = heroine ? heroine->findAttached(kJarAttachKind) : nullptr;
    // draw() reads this to leave out the standing jar while she holds one. With no heroine or no
    // such attachment the jar shows.
    mbJarShown = !(held && held->mFlag != 0);
    if (mModels[MODEL_JEWEL]) mModels[MODEL_JEWEL]->update(getJewelMatrix(), dt);
}

void tTanemomiSenbetsu::updateSounds() {
    // y^2 (3 - 2y) over y = clamp(x, 0, 1).
    const auto smooth = [](float x) {
        // Half the range gives half the volume, but the ends are gentle: a stir speed of 0.03 is a
        // quarter of 0.12 and gives 0.0625 * 2.5 = 0.156.
        const float y = std::clamp(x, 0.0f, 1.0f);
        return y * y * (3.0f - 2.0f * y);
    };
    const float volumes[SOUND_COUNT] = {smooth(std::abs(mStirSpeed) / 0.12f),
                                        smooth(std::abs(mSmoothStirSpeed) / 0.02f),
                                        std::clamp(mPourRate, 0.0f, 1.0f)};
    for (uint8_t i = 0; i < SOUND_COUNT; ++i) {
        if (Vx::cAudioChannel* channel = findLive(mSoundKeys[i])) channel->setVolume(volumes[i], 0);
    }
}

void tTanemomiSenbetsu::releaseScene() {
    if (Vx::cEftGroup* group = findGroup(mPourEffect)) group->kill();
    mPourEffect = 0;
    for (int32_t& key : mSoundKeys) {
        if (Vx::cAudioChannel* channel = findLive(key)) channel->stop(0);
        key = 0;
    }
    for (auto& model : mModels) model.reset();
    // The kill comes before mOwnWater.reset(), which may free the same object. A null mpWater then
    // makes updatePour, updateWater and renderSeeds leave the water alone.
    if (mpWater) mpWater->kill();
    mpWater = nullptr;
    mOwnWater.reset();
}

// --- drawing ---

void tTanemomiSenbetsu::draw() {
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
        // The renderer gets a bare pointer to this task for a later callback, so the task has to
        // outlive the queued draw.
        renderer->addDraw(kSeedLayer, kSeedPriority, mask, &tTanemomiSenbetsu::renderCallback, this);
    }
    if (mModels[MODEL_TUB]) mModels[MODEL_TUB]->registerDraw(kTubPriority);
    if (Vx::cModel* jar = getJarModel(); jar && mbJarShown) jar->registerDraw(kJarPriority);
    if (mModels[MODEL_JEWEL]) mModels[MODEL_JEWEL]->registerDraw(kJewelPriority);
}

void tTanemomiSenbetsu::renderCallback(void* object) {
    static_cast<tTanemomiSenbetsu*>(object)->renderSeeds();
}

void tTanemomiSenbetsu::fillConstants(const Vx::Matrix& camera, float out[kConstantBytes / 4]) const {
    // The block is 48 floats, of which 0 to 44 are filled: camera at 0, world at 16, tint at 32,
    // bottom colour at 36, measures from 40. Clearing first gives the last three a defined value.
    // The order has to match what the seed shader reads.
    std::memset(out, 0, kConstantBytes);
    camera.storeFloats(out);
    mWorld.storeFloats(out + 16);
    putVec4(out + 32, Vx::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    putVec4(out + 36, mBottomColor);
    out[40] = kTubRadius;
    out[41] = kBottomHeight;
    out[42] = kSurfaceHeight;
    out[43] = kSeedSize;
    out[44] = kOrbitShare;
}

void tTanemomiSenbetsu::fillSeedVertices(float* out) const {
    for (const cTanemomi& seed : mSeeds) {
        out[0] = seed.mAngle;
        out[1] = seed.mDepth;
        out[2] = seed.mSwirl;
        out[3] = seed.mSpin;
        out += kSeedVertexFloats;
    }
}

void tTanemomiSenbetsu::renderSeeds() {
    if (!mpWater || mSeeds.size() < 2 || !mShader || !mConstants || !Zarnik::hasGpuContext()) return;
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTaskList).mDraw);

    // First, since making a flat map binds and clears its target.
    Zarnik::CRenderTarget* height = mpWater->getCurrentHeightMap();
    Zarnik::setDepthStencilState(kDepthWrite);
    Zarnik::setRasterizerState(kCullNone);
    mShader->apply(kOpaque, kWriteAll);
    if (height) height->bindPs(kHeightSlot);
    const Vx::sTexture* textures = Vx::sTexture::get();
    model_shaders::bindTexture(
        kSeedTextureSlot,
        textures ? textures->findTexture(Vx::sTexture::nameToId(kSeedTexturePath)) : nullptr, 1);

    const Vx::sCamera* cameras = Vx::sCamera::get();
    // The camera the renderer draws with, else the current one.
    const Vx::tCamera* view = cameras ? cameras->getActiveCamera() : nullptr;
    if (!view && cameras) view = cameras->findCamera(0);
    const Vx::Matrix camera = view ? view->getViewProjectionMatrix() : Vx::Matrix::identity;
    fillConstants(camera, static_cast<float*>(mConstants->mapVsGsPs(0)));
    mConstants->unmap();

    // Taken from the vector, not from mSeedCount, because fillSeedVertices walks the vector: the
    // room reserved, the vertices written and the points drawn must agree.
    const auto count = static_cast<uint32_t>(mSeeds.size());
    fillSeedVertices(static_cast<float*>(Zarnik::allocVertices(kSeedVertexFormat, count)));
    // The ring must be unmapped before the draw, as the GPU can't read from a buffer still mapped
    // for writing.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(count, Zarnik::TOPOLOGY_POINT_LIST);
}
