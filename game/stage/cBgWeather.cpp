/*
 * Runs one spell of rain or snow on a stage, from fading in to fading out. The base class holds
 * the renderer task, the effect groups and the sound channels, and its update moves the state on:
 * it calls start once, then leave as soon as the stage's current weather is no longer getKind().
 * Rain and snow call that base update first and then move their renderer's intensity according to
 * the state it left behind. Once leaving, a spell doesn't return to running; checkFinished reports
 * when what it started has died away.
 */
#include "stage/cBgWeather.h"

#include <algorithm>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgScene.h"
#include "stage/tBg.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace {

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// Without a spec or a date it counts as day.
bool isDaytimeNow() {
    const cSpecDate* date = currentDate();
    return date ? date->isDaytime() : true;
}

// Whether the first screen transition (the colour fade) shows anything now.
bool firstTransitionActive() {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    return fade && fade->isVisible();
}

}  // namespace

// --- the base ---

iBgWeather::iBgWeather(tBg* stage, Vx::Task* renderer)
    : mpStage(stage), mpRenderer(renderer), mbOwnsRenderer(true) {
    // A renderer the task manager took is its to delete once killed.
    Vx::sTask* tasks = Vx::sTask::get();
    // With no task manager, or when add refuses, mbOwnsRenderer stays true and the destructor
    // deletes the renderer itself.
    if (renderer && tasks && tasks->add(renderer, tBg::kTaskList)) mbOwnsRenderer = false;
}

// Effect groups are killed outright here, with no fade. stopSounds still reads mpStage, so the
// stage must outlive this object.
iBgWeather::~iBgWeather() {
    if (mpRenderer) {
        if (mbOwnsRenderer) {
            delete mpRenderer;
        } else {
            mpRenderer->kill();
        }
    }
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (const uint32_t id : mEffectGroups) effects->killGroup(id);
    }
    stopSounds(0);
}

uint8_t iBgWeather::currentWeather(const tBg* stage) {
    if (const cBgScene* scene = stage ? stage->getScene() : nullptr) {
        // An override of 0 to 2 wins over the stage flag and the date; a larger value means there
        // is none. With an override of 1, for example, both rain (2) and snow (3) leave at their
        // next update.
        if (scene->mWeatherOverride <= 2) return scene->mWeatherOverride;
    }
    if (stage && stage->getDatabase().hasStageFlag(cBgDatabase::FLAG_TIME_DISABLE)) return 0;
    const cSpecDate* date = currentDate();
    return date ? date->getWeather() : 0;
}

// start comes before the weather test, so a spell whose weather has already passed starts and
// leaves within one update. leave is called on each update while the weather differs and relies on
// its own state test to act once.
void iBgWeather::update() {
    if (mState == STATE_NEW) start();
    if (currentWeather(mpStage) != getKind()) leave();
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        // Groups and channels that ended by themselves are dropped here, so the lists hold only
        // what may still be playing.
        std::erase_if(mEffectGroups, [effects](uint32_t id) { return !effects->findGroup(id); });
    } else {
        mEffectGroups.clear();
    }
    Vx::sAudio* audio = Vx::sAudio::get();
    std::erase_if(mSounds,
                  [audio](const SOUND_T& sound) { return !audio || !audio->findChannel(sound.mKey); });
}

bool iBgWeather::checkFinished() {
    const bool finished = isFinished();
    if (finished) mState = STATE_FINISHED;
    return finished;
}

// Does nothing before the spell is leaving; after that it ends the sound fade at once.
void iBgWeather::cut() {
    if (mState >= STATE_LEAVING) stopSounds(0);
}

void iBgWeather::leave() {
    if (mState >= STATE_LEAVING) return;
    mState = STATE_LEAVING;
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (const uint32_t id : mEffectGroups) effects->fadeOutGroup(id, false);
    }
    stopSounds(kFadeFrames);
}

// Waits for the groups and channels to disappear; a missing manager counts as nothing left to wait
// for. The renderer's intensity isn't looked at here, snow adds that test itself.
bool iBgWeather::isFinished() const {
    if (mState < STATE_LEAVING) return false;
    const Vx::sEffect* effects = Vx::sEffect::get();
    for (const uint32_t id : mEffectGroups) {
        if (effects && effects->findGroup(id)) return false;
    }
    Vx::sAudio* audio = Vx::sAudio::get();
    for (const SOUND_T& sound : mSounds) {
        if (audio && audio->findChannel(sound.mKey)) return false;
    }
    return true;
}

void iBgWeather::start() {
    if (mState == STATE_NEW) mState = STATE_RUNNING;
}

// When the scene keeps its environment sounds, the channels go to the action and frames is
// ignored. Otherwise they are told to stop but stay listed, so that isFinished can wait for the
// fade.
void iBgWeather::stopSounds(int32_t frames) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio) return;
    // While the scene itself goes the stage no longer reaches it; it hands the sounds over
    // before it deletes its states.
    const cBgScene* scene = mpStage ? mpStage->getScene() : nullptr;
    sAction* action = scene && scene->keepsEnvSound() ? sAction::getAction() : nullptr;
    std::erase_if(mSounds, [&](const SOUND_T& sound) {
        Vx::cAudioChannel* channel = audio->findChannel(sound.mKey);
        if (!channel) return false;
        if (action) {
            // The entry is removed once handed over, so a later stopSounds can't stop a channel
            // the action now carries.
            action->addCarriedChannel(sound.mIndex, sound.mKey);
            return true;
        }
        // stop un-pauses, ends the loop and lowers the level by 1/frames a frame; 0 kills.
        channel->stop(frames);
        return false;
    });
}

void iBgWeather::fadeOutEffectGroups(const std::vector<uint32_t>& ids, bool detach) {
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!effects) return;
    for (const uint32_t id : ids) effects->fadeOutGroup(id, detach);
}

// Moves up while new or running and down afterwards, kept within 0 to 1. With a frame delta of 1
// the whole way takes kFadeFrames updates, with a delta of 2 half as many.
float iBgWeather::stepIntensity(float intensity) const {
    const float step = (mpStage ? mpStage->getDeltaTime() : 1.0f) * (1.0f / static_cast<float>(kFadeFrames));
    return mState <= STATE_RUNNING ? std::min(intensity + step, 1.0f) : std::max(intensity - step, 0.0f);
}

// --- rain ---

namespace {

// Runs before the base is constructed, as its result is the base constructor's argument; the base
// then settles who deletes it. Intensity begins at 0 for stepIntensity to raise.
tWRRain* makeRain(tBg* stage) {
    auto* rain = new tWRRain(stage);
    rain->mColorRange = Vx::cRangeValue<uint32_t>(cBgWeatherRain::kColorMin, cBgWeatherRain::kColorMax);
    rain->mIntensity = 0.0f;
    return rain;
}

tWRSnow* makeSnow(tBg* stage) {
    auto* snow = new tWRSnow(stage);
    snow->mIntensity = 0.0f;
    return snow;
}

}  // namespace

cBgWeatherRain::cBgWeatherRain(tBg* stage) : iBgWeather(stage, makeRain(stage)) {}

tWRRain* cBgWeatherRain::getRain() const {
    // The cast holds because the constructor gives the base nothing but makeRain's result.
    return static_cast<tWRRain*>(getRenderer());
}

EFFECT_HIT_T cBgWeatherRain::makeDropHit() {
    EFFECT_HIT_T hit;
    hit.mKind = 3;
    hit.mSize = 10.0f;
    hit.mStrength = 6.0f;
    hit.mAngle = 0.0f;
    hit.mForce = 0;
    return hit;
}

// A loop carried over from the previous stage is preferred and goes on at its present level. Only
// when there is none is a new one played, faded in and added to the scene's channels.
void cBgWeatherRain::start() {
    if (mState != STATE_NEW) return;
    mState = STATE_RUNNING;
    sAction* action = sAction::getAction();
    if (const int32_t carried = action ? action->takeCarriedChannel(kSound) : 0) {
        mSounds.push_back({kSound, carried});
    } else if (::sAudio* sounds = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = sounds->play(0, static_cast<uint16_t>(kSound), 8, 0)) {
            channel->startVolumeFade(channel->mVolume.mCurrent, 1.0f, kFadeFrames);
            mSounds.push_back({kSound, channel->getSerial()});
            if (cBgScene* scene = mpStage ? mpStage->getScene() : nullptr)
                scene->addAudioChannel(channel->getSerial());
        }
    }
    // While the colour fade shows, the ramp is skipped and the rain stands at full intensity from
    // its first frame.
    if (firstTransitionActive() && getRain()) getRain()->mIntensity = 1.0f;
}

// The base update may switch to leaving, so it has to come before stepIntensity for the fade to
// begin in the same frame.
void cBgWeatherRain::update() {
    iBgWeather::update();
    tWRRain* rain = getRain();
    if (rain) rain->mIntensity = stepIntensity(rain->mIntensity);
    ::sEffect* effects = ::sEffect::get();
    if (!effects) return;
    // Each drop draws one u, v pair and gives the same pair to every receiver, each with a fresh
    // hit.
    for (int drop = 0; drop < kDropsPerFrame; ++drop) {
        const float u = Vx::randomFloat(-1.0f, 1.0f);
        const float v = Vx::randomFloat(-1.0f, 1.0f);
        effects->forEachReceiver([u, v](iEffectReceiver& receiver) {
            EFFECT_HIT_T hit = makeDropHit();
            receiver.receiveLocal(hit, u, v);
        });
    }
}

// Besides the sounds, this drops the intensity to 0 at once instead of letting it ramp down.
void cBgWeatherRain::cut() {
    if (mState < STATE_LEAVING) return;
    stopSounds(0);
    if (tWRRain* rain = getRain()) rain->mIntensity = 0.0f;
}

// --- snow ---

cBgWeatherSnow::cBgWeatherSnow(tBg* stage) : iBgWeather(stage, makeSnow(stage)) {
    // Set directly, so snow that begins at night doesn't first ease down from daylight.
    mDayLight.setValue(isDaytimeNow() ? 1.0f : 0.0f);
}

tWRSnow* cBgWeatherSnow::getSnow() const {
    return static_cast<tWRSnow*>(getRenderer());
}

void cBgWeatherSnow::start() {
    if (mState != STATE_NEW) return;
    mState = STATE_RUNNING;
    if (firstTransitionActive() && getSnow()) getSnow()->mIntensity = 1.0f;
}

// Snow starts no sound of its own, so the base test could pass while the intensity is still coming
// down.
bool cBgWeatherSnow::isFinished() const {
    if (!iBgWeather::isFinished()) return false;
    const tWRSnow* snow = getSnow();
    return !snow || snow->mIntensity < 1e-5f;
}

// The result is white with only the top byte varying: 48 to 96 at night, 96 to 180 by day, and 72
// to 138 at a dayLight of 0.5.
void cBgWeatherSnow::calcTint(float dayLight, uint32_t& min, uint32_t& max) {
    const uint32_t low = static_cast<uint32_t>(dayLight * 48.0f + 48.0f);
    const uint32_t high = static_cast<uint32_t>(dayLight * 84.0f + 96.0f);
    min = (std::min(low, 255u) << 24) | 0x00FFFFFFu;
    max = (std::min(high, 255u) << 24) | 0x00FFFFFFu;
}

void cBgWeatherSnow::calcFlakeSize(float distance, float& min, float& max) {
    const float w = std::clamp((distance - 400.0f) / 400.0f, 0.0f, 1.0f);
    const float s = (3.0f - 2.0f * w) * w * w;
    min = 1.6f + (2.8f - 1.6f) * s;
    max = 4.0f + (6.4f - 4.0f) * s;
}

void cBgWeatherSnow::update() {
    iBgWeather::update();
    tWRSnow* snow = getSnow();
    if (!snow) return;
    const float dt = mpStage ? mpStage->getDeltaTime() : 1.0f;
    const bool day = isDaytimeNow();
    auto easeTo = [this](float target) {
        if (mDayLight.mCurrent == target) {
            mDayLight.setValue(target);
        } else {
            mDayLight.playFromCurrent(Vx::iEasing::Normal, kDayLightFrames, Vx::iEasing::Linear, -1.0f,
                                      target, false);
        }
    };
    // Tests where the easing is heading, not where it stands, so a change of day starts one ease
    // and the following frames don't restart it.
    if (day && mDayLight.mEnd < 0.99999f) {
        easeTo(1.0f);
    } else if (!day && mDayLight.mEnd > 1e-5f) {
        easeTo(0.0f);
    }
    mDayLight.update(dt);

    uint32_t min = 0;
    uint32_t max = 0;
    calcTint(mDayLight.mCurrent, min, max);
    snow->mColorRange = Vx::cRangeValue<uint32_t>(min, max);
    snow->mIntensity = stepIntensity(snow->mIntensity);

    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera =
        cameras ? cameras->findById(static_cast<uint8_t>(cameras->getCurrent())) : nullptr;
    // Without a camera the distance stays 0, which gives the smallest flakes.
    float distance = 0.0f;
    if (camera) {
        const Vx::Vec3 d(camera->mPosition.x - camera->mTarget.x, camera->mPosition.y - camera->mTarget.y,
                         camera->mPosition.z - camera->mTarget.z);
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    float low = 0.0f;
    float high = 0.0f;
    calcFlakeSize(distance, low, high);
    snow->mFlakeSize = Vx::cRangeValue<float>(low, high);
}
