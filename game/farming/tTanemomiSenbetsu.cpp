#include "farming/tTanemomiSenbetsu.h"

#include <algorithm>
#include <cmath>

#include "character/tYoruneFarm.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmVarious.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "particle/tWaterBump.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint8_t kInputStir = 1;
constexpr uint8_t kInputPour = 2;
// Stir speeds below this are still water.
constexpr float kStill = 1e-20f;
// Pad types: the keyboard pad has no sticks; 255 is no active pad.
constexpr uint8_t kPadKeyboard = 0;
constexpr uint8_t kNoPad = 255;
constexpr float kMouseStirRate = 0.015f;
constexpr float kStickStirRate = 4.0f * kPi / 180.0f;
// The jewel can reach the surface once the water is this much denser than plain water.
constexpr float kJewelSpan = 0.1f;
// Above the lightest quarter the jewel turns over within this density.
constexpr float kJewelTurnSpan = 0.05f;

cSoilworkSenbetsu* seedSelectionStep() {
    const sSpec* spec = sSpec::get();
    return spec ? dynamic_cast<cSoilworkSenbetsu*>(spec->getTanbo()->getSoilwork(iSoilwork::TYPE_SENBETSU))
                : nullptr;
}

// The density of seed i of n: the lightest quarter from 1.0 to 1.13, up to 1.3 by four fifths,
// the rest at 1.3.
float seedDensity(uint32_t i, uint32_t n) {
    const float b = static_cast<float>(i) / static_cast<float>(n - 1);
    if (b < 0.25f) return 1.0f + 0.52f * b;
    if (b < 0.8f) return 1.13f + (b - 0.25f) / 0.55f * 0.17f;
    return 1.3f;
}

// Keyboard play: the keyboard pad is active, or none is.
bool isKeyboardPlay() {
    Vx::sPad* pad = Vx::sPad::get();
    if (!pad) return true;
    const uint8_t type = pad->getActivePadType();
    return type == kPadKeyboard || type == kNoPad;
}

}  // namespace

cTanemomi::cTanemomi()
    : mAngle(Vx::randomFloat(-kPi, kPi)),
      mSwirl(Vx::randomFloat(0.01f, 0.9f)),
      mSpin(Vx::randomFloat(-kPi, kPi)) {}

void cTanemomi::update(const tTanemomiSenbetsu& task) {
    move(task.getFrameDelta(), task.mDensity, task.mSmoothStirSpeed);
}

tTanemomiSenbetsu::tTanemomiSenbetsu(const Vx::Matrix& world) : mWorld(world) {
    setPausable(true);
    setMessageId(-1);
    if (const sBg* stages = sBg::get()) mpOwner = stages->getCurrentTask();
    mbHadOwner = mpOwner != nullptr;
    if (mpOwner) mOwnerDelta = mpOwner->getFrameDelta();
    if (const cSoilworkSenbetsu* step = seedSelectionStep()) {
        mKind = step->mTool == cSoilworkSenbetsu::kToolDoroTsubo   ? KIND_DORO
                : step->mTool == cSoilworkSenbetsu::kToolShioTsubo ? KIND_SHIO
                                                                   : KIND_PLAIN;
    }
    const sSpec* spec = sSpec::get();
    const uint32_t seedlings = spec ? spec->getTanbo()->mNaeSourceCount : 0;
    // Kept in 16 bits, as the count is stored.
    setupSeeds(static_cast<uint16_t>(seedlings * kSeedsPerSeedling));
}

void tTanemomiSenbetsu::setupSeeds(uint16_t n) {
    mSeedCount = n;
    mSeeds.clear();
    if (n < 2) return;
    mSeeds.resize(n);
    for (uint32_t i = 0; i < n; ++i) mSeeds[i].mDensity = seedDensity(i, n);
}

tTanemomiSenbetsu::~tTanemomiSenbetsu() {
    leaveStep();
    releaseScene();
}

tTanemomiSenbetsu* tTanemomiSenbetsu::create(const Vx::Vec3& position) {
    Vx::sTask* scheduler = Vx::sTask::get();
    if (!scheduler) {
        VX_WARNING("tTanemomiSenbetsu::create: No task scheduler");
        return nullptr;
    }
    Vx::Matrix world = Vx::Matrix::identity;
    world.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
    auto* task = new tTanemomiSenbetsu(world);
    scheduler->add(task, kTaskList);
    if (cSoilworkSenbetsu* step = seedSelectionStep()) step->mpTask = task;
    return task;
}

void tTanemomiSenbetsu::leaveStep() {
    if (cSoilworkSenbetsu* step = seedSelectionStep(); step && step->mpTask == this) step->mpTask = nullptr;
}

float tTanemomiSenbetsu::getMaxDensity() const {
    if (mKind == KIND_PLAIN) return kPlainDensity;
    const sSpec* spec = sSpec::get();
    if (!spec) return kPlainDensity;
    const float max = spec->getTanbo()->getVarious().getFloat(
        mKind == KIND_DORO ? Vx::hashStringConst("Work_Senbetsu_DoroWeightMax")
                           : Vx::hashStringConst("Work_Senbetsu_ShioWeightMax"));
    // A missing or lighter-than-water row would thin the water below plain water: it pours
    // nothing instead.
    return max > kPlainDensity ? max : kPlainDensity;
}

void tTanemomiSenbetsu::updateA() {
    const float dt = getFrameDelta();
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    const uint8_t input = heroine ? heroine->mWorkInput : 0;

    mStirAngle += dt * mStirSpeed;
    float targetStir = 0.0f;
    if (input == kInputStir) {
        if (isKeyboardPlay()) {
            const Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
            targetStir = mouse ? mouse->mAngularSpeed * kMouseStirRate : 0.0f;
        } else if (heroine->mInput->mStick.x * heroine->mInput->mStick.x +
                       heroine->mInput->mStick.y * heroine->mInput->mStick.y >=
                   kTiny) {
            targetStir = sSpec::getWorld().getLeftStickRotation() * kStickStirRate;
        }
    }
    mStirSpeed += (targetStir - mStirSpeed) * dt * 0.1f;
    mSmoothStirSpeed += (mStirSpeed - mSmoothStirSpeed) * dt * 0.01f;
    // A stir dying away would otherwise sink into denormal numbers, which every seed would then
    // multiply slowly for a thousand frames.
    if (std::abs(mStirSpeed) < kStill) mStirSpeed = 0.0f;
    if (std::abs(mSmoothStirSpeed) < kStill) mSmoothStirSpeed = 0.0f;

    const float max = getMaxDensity();
    mPourRate = 0.0f;
    float pourPerFrame = 0.0f;
    if (const sSpec* spec = sSpec::get()) {
        const cSwPrmVarious& various = spec->getTanbo()->getVarious();
        if (mPourable >= kTiny && input == kInputPour) {
            const uint32_t range = Vx::hashStringConst("Work_Senbetsu_TipAnmRange");
            const float lo = various.getFloatElement(range, 0);
            const float hi = various.getFloatElement(range, 1);
            mPourRate =
                lo == hi ? 0.0f : std::clamp((heroine->getAnimationFrame() - lo) / (hi - lo), 0.0f, 1.0f);
        }
        const Vx::sTimer* timer = Vx::sTimer::get();
        const float fps = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
        // The whole jar pours in this many frames at the full rate; none without a time.
        const float pourFrames =
            static_cast<float>(various.getInt(Vx::hashStringConst("Work_Senbetsu_TsuboTotalSec"))) * fps;
        if (pourFrames > 0.0f) pourPerFrame = (max - kPlainDensity) / pourFrames;
    }
    mTargetDensity = std::min(max, mTargetDensity + pourPerFrame * mPourRate * dt);
    updatePour(heroine);

    // The poured matter dissolves only while she stirs.
    if (std::abs(mDensity - mTargetDensity) >= kTiny) {
        const float step = std::abs(mStirSpeed) * 0.003f * dt;
        mDensity = mDensity < mTargetDensity ? std::min(mTargetDensity, mDensity + step)
                                             : std::max(mTargetDensity, mDensity - step);
        mConcentration = std::clamp((mDensity - kPlainDensity) / kConcentrationSpan, 0.0f, 1.0f);
    }

    const float top = std::clamp((mDensity - kPlainDensity) / kJewelSpan, 0.0f, 1.0f);
    mJewelLevel = std::clamp(mJewelLevel + mJewelRise * dt, 0.0f, top);
    mJewelRise += (mConcentration * 0.01f - mJewelRise) * dt * 0.1f;
    Vx::Vec3 turned(90.0f, 0.0f, 0.0f);
    if (mDensity > kQuarterDensity) {
        const float t = std::clamp((mDensity - kQuarterDensity) / kJewelTurnSpan, 0.0f, 1.0f);
        turned = Vx::Vec3(90.0f + 90.0f * t, 0.0f, 180.0f * t);
    }
    mJewelAngles += (turned - mJewelAngles) * (dt * 0.01f);

    const float poured =
        max > kPlainDensity ? std::clamp((mTargetDensity - kPlainDensity) / (max - kPlainDensity), 0.0f, 1.0f)
                            : 0.0f;
    mPourable = 1.0f - poured;
    updateWater(dt);

    // Each seed's update, with the tub's values read once for all of them.
    const float water = mDensity;
    const float stir = mSmoothStirSpeed;
    for (cTanemomi& seed : mSeeds) seed.move(dt, water, stir);
    updateModels(heroine, dt);
    updateSounds();
    mClock += dt;
}

void tTanemomiSenbetsu::followOwner() {
    if (!mpOwner) return;
    if (mpOwner->getState() > Vx::Task::STATE_LIVE) {
        mpOwner = nullptr;
        mbOwnerEnded = true;
        return;
    }
    mOwnerDelta = mpOwner->getFrameDelta();
}

void tTanemomiSenbetsu::updateB() {
    followOwner();
    if (mbOwnerEnded) kill();
}

void tTanemomiSenbetsu::kill() {
    // A dying task is still asked for its frame time; its owner may be deleted by then.
    followOwner();
    mpOwner = nullptr;
    commitResult();
    Vx::Task::kill();
    leaveStep();
    releaseScene();
    mSeeds.clear();
    mSeeds.shrink_to_fit();
}

float tTanemomiSenbetsu::getDeltaTime() {
    followOwner();
    return mbHadOwner ? mOwnerDelta : Vx::Task::getDeltaTime();
}

uint16_t tTanemomiSenbetsu::getSelectedCount() const {
    // Single precision throughout, in this order: the kept counts at the marked densities
    // (38 of 50 at 1.13, 10 at 1.3) depend on it.
    const float d = mDensity;
    const float keep = d < kQuarterDensity
                           ? 1.0f - (d - kPlainDensity) / 0.13f * 0.25f
                           : 0.75f - (d - kQuarterDensity) / (kHeaviestDensity - kQuarterDensity) * 0.55f;
    // The share of the seeds: a density past the heaviest seed keeps none, one below plain
    // water no more than all.
    const float share = std::clamp(keep, 0.0f, 1.0f);
    const float kept =
        std::ceil(static_cast<float>(mSeedCount) / static_cast<float>(kSeedsPerSeedling) * share);
    return kept > 0.0f ? static_cast<uint16_t>(kept) : 0;
}

void tTanemomiSenbetsu::commitResult() {
    if (mbCommitted) return;
    mbCommitted = true;
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    tanbo.mNaeSourceCount = getSelectedCount();
    cSpecTanboResult& result = *tanbo.getResult();
    result.mSenbetsu_Tool =
        mKind == KIND_SHIO ? cSoilworkSenbetsu::kToolShioTsubo : cSoilworkSenbetsu::kToolDoroTsubo;
    result.mSenbetsu_WeightRate = mConcentration;
}
