/*
 * Drives a weather effect around the camera target. Each update gathers camera, wind and time step
 * into a frame context and passes it to simulate(); stepParticles moves falling particles with
 * such a context and respawns the expired ones. Drawing is deferred: draw() only queues a
 * callback, which later reaches render() through drawEntry().
 */
#include "stage/iWeatherRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "platform/Clock.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"
#include "system/sTimer.h"

using Vx::Vec3;

namespace {

const Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCamera(0) : nullptr;
}

float planeDot(const Vx::Vec4& plane, const Vec3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

bool gameClockStopped() {
    const iGame* game = iGame::get();
    return game && game->mTime.isStopped();
}

uint32_t timerSeed() {
    const int64_t ticks = platform::getCounter();
    // Folds the upper half of the counter into the lower, so both halves affect the 32-bit seed.
    return static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
}

}  // namespace

iWeatherRenderer::iWeatherRenderer(tBg* owner) : mpOwner(owner), mRandom(Vx::cRandom::TYPE_XOROSHIRO128) {
    mRandom.setSeed(timerSeed());
}

iWeatherRenderer::~iWeatherRenderer() = default;

float iWeatherRenderer::stageDelta() const {
    if (mpOwner) return mpOwner->getDeltaTime();
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

iWeatherRenderer::FRAME_CONTEXT_T iWeatherRenderer::buildFrameContext() const {
    FRAME_CONTEXT_T context;
    const Vx::tCamera* camera = currentCamera();
    context.mpCamera = camera;
    context.mLife = getLifeRange();
    context.mWindFactor = getWindFactor();
    context.mDelta = stageDelta();
    if (const sSpec* spec = sSpec::get(); spec && spec->getDate())
        context.mWindDrift = spec->getDate()->mWindCurrent;
    // Without a camera the life range, wind and time step are still filled in, but the volume
    // fields keep their defaults.
    if (!camera) return context;

    float b = kWorldMapDepthB;
    float h = kWorldMapDepthH;
    const bool worldMap = mpOwner && mpOwner->getDatabase().mStage == "WorldMap";
    if (!worldMap) {
        const Vx::Vec4* planes = camera->getFrustumPlanes();
        // The volume is sized from the target's signed distances to two frustum planes, so it
        // follows the view; the world map uses fixed depths instead.
        b = planeDot(planes[0], camera->mTarget);
        h = planeDot(planes[3], camera->mTarget);
    }
    const Vec3 up = camera->getUp();
    context.mHeight = std::max((up * (1.5f * b)).length(), kMinHeight);
    Vec3 spread = camera->getRight() * (-1.5f * h);
    float length = spread.length();
    // Widens a narrow spread to the minimum but keeps its direction. A length near zero is left
    // alone, since dividing by it would blow up.
    if (length >= 1e-5f && length < kMinSpread) {
        spread = spread * (kMinSpread / length);
        length = kMinSpread;
    }
    context.mSpread = spread;
    context.mSpreadLength = length;
    context.mCentre = camera->mTarget;
    // Shifts the centre by part of the camera's horizontal movement since its previous position;
    // the first simulated frame leaves this out.
    if (!mbFirstFrame) {
        context.mCentre.x += kCentreFollow * (camera->mPosition.x - camera->mPrevPosition.x);
        context.mCentre.z += kCentreFollow * (camera->mPosition.z - camera->mPrevPosition.z);
    }
    return context;
}

void iWeatherRenderer::stepParticles(PARTICLE_T* particles, uint32_t count, const FRAME_CONTEXT_T& context) {
    const float dt = context.mDelta;
    const float length = context.mSpreadLength;
    const float driftX = context.mWindDrift.x * context.mWindFactor + mWindOffsetX;
    const float driftZ = context.mWindDrift.z * context.mWindFactor + mWindOffsetZ;
    for (uint32_t i = 0; i < count; ++i) {
        PARTICLE_T& p = particles[i];
        // Expired particles are reused in place and also take this frame's step. Wind is read only
        // at respawn, so a change in drift reaches a particle when its next life begins.
        if (p.mLife < 1e-5f) {
            p.mLife = mRandom.rangeFloat(context.mLife.mMin, context.mLife.mMax);
            p.mPosition = context.mCentre;
            p.mPosition.z += length * mRandom.rangeFloat(-1.0f, 1.0f);
            p.mPosition.x += length * mRandom.rangeFloat(-1.0f, 1.0f);
            // Heights start from one volume height below the centre to one and a half above. The
            // speed then covers one height per life: height 300 and life 60 give -5 per time unit.
            p.mPosition.y += context.mHeight * mRandom.rangeFloat(-1.0f, 1.5f);
            // A life of 0 from an empty range would divide by zero: such a drop stands still.
            p.mVelocity.y = p.mLife > 0.0f ? -context.mHeight / p.mLife : 0.0f;
            p.mVelocity.x = driftX;
            p.mVelocity.z = driftZ;
        }
        p.mPosition.x += p.mVelocity.x * dt;
        p.mPosition.y += p.mVelocity.y * dt;
        p.mPosition.z += p.mVelocity.z * dt;
        p.mLife -= dt;
    }
}

void iWeatherRenderer::colorToFloats(uint32_t argb, float intensity, bool clamp, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFFu) / 255.0f;
    float alpha = static_cast<float>(argb >> 24) * intensity;
    // Alpha is limited on the 0 to 255 scale before the division: 0x80 at intensity 3 is 384,
    // which gives 1.0 clamped and about 1.51 otherwise.
    if (clamp) alpha = std::clamp(alpha, 0.0f, 255.0f);
    out[3] = alpha / 255.0f;
}

Vx::Matrix iWeatherRenderer::currentViewProjection() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras || !currentCamera()) return Vx::Matrix::identity;
    return cameras->getCurrentMatrix(false);
}

Vx::Matrix iWeatherRenderer::currentTransform() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix* transform = cameras ? cameras->getCurrentTransform() : nullptr;
    return transform ? *transform : Vx::Matrix::identity;
}

void iWeatherRenderer::updateA() {
    // Returning before the flag is cleared means a stopped clock or inactive effect does not use
    // up the first frame.
    if (!mbActive || gameClockStopped()) return;
    simulate(buildFrameContext());
    mbFirstFrame = 0;
}

void iWeatherRenderer::draw() {
    if (!mbActive) return;
    const sAction* action = sAction::getAction();
    if (action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN)) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const uint32_t mask = mpOwner ? mpOwner->getCameraMask() : 1u;
    // The queue holds a raw pointer to this object, so it must still be alive when the callback
    // runs.
    renderer->addDraw(kDrawLayer, mPriority, mask, &iWeatherRenderer::drawCallback, this);
}

void iWeatherRenderer::drawCallback(void* object) {
    static_cast<iWeatherRenderer*>(object)->drawEntry();
}

void iWeatherRenderer::drawEntry() {
    // Checked again because the effect may have been switched off after the draw was queued.
    if (!mbActive) return;
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        // An effect with no task list of its own is timed under list 5. The timer lives until the
        // function returns, so it spans render().
        const uint8_t list = getList() != kNoList ? getList() : 5;
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(list).mDraw);
    }
    render();
    ++mDrawCounter;
}
