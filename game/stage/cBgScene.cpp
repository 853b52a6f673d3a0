/*
 * Runs the ambience of one stage: lights, fog, colour grading, vignette, ambient sound, weather,
 * and the season's textures. start sets up the shared light, fog and filter state and the looping
 * sounds; update then advances everything once a frame, scene tables first and a waiting season
 * set last. A season change goes through a ring of two texture sets: the new one loads while the
 * old one stays in use, and the swap waits for idle files and, unless the stage forbids it, a
 * covering fade. Filter pointers are cached and looked up again through findFilters before use. On
 * destruction, environment sounds are either handed to the next stage through sAction or stopped.
 */
#include "stage/cBgScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "device/Files.h"
#include "event/sCinema.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/FilterGeneration.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/cColorGradient.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cToneMap.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "particle/tVignette.h"
#include "platform/Clock.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

constexpr const char* kFilterWho = "cBgScene::readFilter";

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// The low two bits of the month number choose the season, so month 5 gives 1. Without a date the
// season is 0.
uint8_t currentSeason() {
    const cSpecDate* date = currentDate();
    return date ? static_cast<uint8_t>(date->mDate.mMonth & 3) : 0;
}

bool isDaytimeNow() {
    const cSpecDate* date = currentDate();
    // No date counts as day, which keeps the night vignettes away.
    return date ? date->isDaytime() : true;
}

bool playerHasLight() {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* character = spec ? spec->getCharacter() : nullptr;
    return character && (character->mFlags & cSpecCharacter::FLAG_ILLUMINATE) != 0;
}

// Without an action no flag is set, so the steps that a flag can hold back go ahead.
uint32_t sceneFlags() {
    const sAction* action = sAction::getAction();
    return action ? action->mScene.mSceneFlags : 0;
}

Vx::cAudioChannel* findChannel(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    return audio ? audio->findChannel(key) : nullptr;
}

// Waits on the calling thread, 1 ms a try, until no file is loading.
void waitForFiles() {
    const Vx::sFile* files = Vx::sFile::get();
    while (files && !files->isIdle()) platform::sleepMs(1);
}

// Smoothstep for x in 0..1: the slope is zero at both ends, 0.25 gives about 0.16 and 0.5 stays
// 0.5. Callers clamp x first.
float smooth(float x) {
    return (3.0f - 2.0f * x) * x * x;
}

}  // namespace

cBgScene::cBgScene(tBg* stage) : mpStage(stage) {
    mStageVolume.setValue(1.0f);
    mLutBlend.setValue(0.0f);
    // Mode 0 is day, 1 is night with the player's light and 2 is night without it. The previous
    // mode starts out equal, so the first frames do not blend from another look.
    mVignetteMode = isDaytimeNow() ? 0 : (playerHasLight() ? 1 : 2);
    mVignettePrevious = mVignetteMode;
    mVignetteStrength = kVignetteStrength[mVignetteMode];
    mVignetteTone = kVignetteTone[mVignetteMode];
    if (mpStage) {
        const cBgDatabase& database = mpStage->getDatabase();
        // Read once and kept: season archives are requested and freed by this level, so both sides
        // have to use the same value.
        mHomeLevel = database.getSeasonLevel();
    }
}

cBgScene::~cBgScene() {
    mSeasons.clear();
    // The stage task no longer reaches this scene while it goes, so the hand-over is decided
    // here, once, for the weather sounds and the ambient slots. A scene holding no sound (one
    // never started, such as a stage built on a file thread and dropped) asks nothing of the
    // game, which may be going away on another thread.
    const bool holdsSound =
        std::any_of(mWeathers.begin(), mWeathers.end(),
                    [](const std::unique_ptr<iBgWeather>& state) { return !state->mSounds.empty(); }) ||
        std::any_of(std::begin(mAmbient), std::end(mAmbient),
                    [](const AMBIENT_SLOT_T& slot) { return slot.mKey != 0; });
    const bool keep = holdsSound && keepsEnvSound();
    // From here on a null action means that nothing is handed over, whether the sound should not
    // be kept or there is no action to take it.
    sAction* action = keep ? sAction::getAction() : nullptr;
    for (const std::unique_ptr<iBgWeather>& state : mWeathers) {
        // A channel handed over is erased from its state, or the state would stop it when it is
        // destroyed just below. Sounds whose channel is gone stay in the list.
        std::erase_if(state->mSounds, [action](const iBgWeather::SOUND_T& sound) {
            if (!action || !findChannel(sound.mKey)) return false;
            action->addCarriedChannel(sound.mIndex, sound.mKey);
            return true;
        });
    }
    // Each state stops what it still holds as it goes.
    mWeathers.clear();
    // Same choice for the ambient slots: hand over or kill. A key whose channel has already ended
    // is simply cleared.
    for (AMBIENT_SLOT_T& slot : mAmbient) {
        if (Vx::cAudioChannel* channel = slot.mKey ? findChannel(slot.mKey) : nullptr) {
            if (action) {
                action->addCarriedChannel(slot.mSound, slot.mKey);
            } else {
                channel->kill();
            }
        }
        slot = AMBIENT_SLOT_T();
    }
    mSceneParams.clear();
    for (uint8_t entry = 0; entry < kSetRingSize; ++entry) releaseSeasonSet(entry);
    // The renderer may have rebuilt its filters since the last frame, so the tone map pointer is
    // refreshed before the modifier is taken off it.
    findFilters();
    if (mpToneMap) mpToneMap->eraseModifier(kToneMapKey);
    if (mpVignette) {
        // A vignette that no task list accepted belongs to this scene and is deleted here;
        // otherwise it is asked to end and must not be deleted.
        if (mbOwnsVignette) {
            delete mpVignette;
        } else {
            mpVignette->kill();
        }
        mpVignette = nullptr;
    }
}

// The cached filter pointers hold for one renderer and one filter generation. When either changes
// they are looked up again, and they become null if the renderer or the filter is absent, so users
// must still check them.
void cBgScene::findFilters() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    const uint32_t generation = Vx::getFilterGeneration();
    if (renderer == mpRenderer && generation == mFilterGeneration) return;
    mpRenderer = renderer;
    mFilterGeneration = generation;
    mpGradient =
        renderer ? dynamic_cast<Vx::cColorGradient*>(renderer->findFilterByName("ColorGradient")) : nullptr;
    mpToneMap = renderer ? dynamic_cast<Vx::cToneMap*>(renderer->findFilterByName("ToneMap")) : nullptr;
}

std::string cBgScene::resourcePath(uint8_t index) const {
    // Two steps of lookup: the index picks a slot, and the slot holds a position in the resource
    // list. A negative or too large position gives an empty path, which callers treat as no
    // resource.
    if (!mpStage || index >= cBgDatabase::kResourceIndexCount) return std::string();
    const cBgDatabase& database = mpStage->getDatabase();
    const int16_t at = database.mResourceIndex[index];
    if (at < 0 || static_cast<size_t>(at) >= database.mResources.size()) return std::string();
    return database.mResources[static_cast<size_t>(at)];
}

// --- start ---

void cBgScene::start() {
    // Can run without a stage or without any of the systems it touches; each block checks what it
    // needs and is skipped otherwise.
    ++mStartCount;
    const cBgDatabase* database = mpStage ? &mpStage->getDatabase() : nullptr;
    if (sSpec* spec = sSpec::get(); spec && spec->getDate() && database) {
        cSpecDate* date = spec->getDate();
        date->mSkyRotation = static_cast<float>(database->mSunAngle);
        date->updateSun();
    }

    if (Vx::sLight* lights = Vx::sLight::get()) {
        auto group = std::make_unique<Vx::cLightGroup>();
        // The stage's own group: the scene tables write into it.
        group->mTag = 0;
        auto light = std::make_unique<Vx::cDirectionalLight>();
        light->mColor = Vx::ColorF(1.0f, 1.0f, 1.0f, 0.5f);
        light->mDirection = Vx::Vec3(-0.28f, -0.03f, 0.96f);
        group->mDirectionalLights.push_back(std::move(light));
        // The group is built in full before the lock is taken, so other holders of the lock see
        // either the old groups or the finished new one.
        Vx::cScopedLock lock(lights);
        lights->mGroups.clear();
        lights->mGroups.push_back(std::move(group));
    }
    if (Vx::sFog* fogs = Vx::sFog::get()) {
        fogs->clearGroups();
        auto group = std::make_unique<Vx::cFogGroup>();
        group->mHeight.mbRelative = database && database->hasStageFlag(cBgDatabase::FLAG_HEIGHT_FOG_RELATIVE);
        fogs->addGroup(std::move(group));
    }

    const std::string cube = resourcePath(0);
    const Vx::sTexture* textures = Vx::sTexture::get();
    mpEnvCube = textures && !cube.empty() ? textures->findTexture(Vx::sTexture::nameToId(cube)) : nullptr;

    findFilters();
    if (mpGradient && database) {
        // Mode 0 switches the grading off. In other modes a missing table leaves id 0, which
        // onSeasonChanged reads as having nothing to fade from.
        mpGradient->setEnabled(database->mLutMode != 0);
        if (database->mLutMode != 0) {
            const std::string table = resourcePath(1);
            mpGradient->mGradientA = table.empty() ? 0 : Vx::sTexture::nameToId(table);
        }
    }

    const bool vignette = database && database->mStage != "Home" && database->mStage != "Miyako" &&
                          !database->hasStageFlag(cBgDatabase::FLAG_NO_VIGNETTE);
    // An existing vignette is kept, so a second start does not add another task.
    if (vignette && !mpVignette) {
        auto* task = new tVignette();
        task->mInnerRadius = 200.0f;
        task->mInnerColor = 0x00000000u;
        task->mOuterRadius = 1200.0f;
        // The outer colour's bits read as a float are -2^65.
        task->mOuterColor = 0xE0000000u;
        task->mStrength.setValue(kVignetteStrength[mVignetteMode]);
        Vx::sTask* tasks = Vx::sTask::get();
        // Ownership passes to the task list only if it accepts the task. The destructor relies on
        // this flag to choose between delete and kill.
        mbOwnsVignette = !(tasks && tasks->add(task, kVignetteTaskList));
        mpVignette = task;
    }

    startAmbient();
    readFilter();
}

void cBgScene::startAmbient() {
    const uint8_t group = mpStage ? mpStage->getDatabase().mEnvSound : 0;
    // Keeps the row index into kEnvSounds below 4. A missing stage uses group 0.
    if (group >= 4) return;
    sAction* action = sAction::getAction();
    ::sAudio* sounds = ::sAudio::get();
    for (int slot = 0; slot < 2; ++slot) {
        const int16_t index = kEnvSounds[group][slot];
        if (index < 0) continue;
        AMBIENT_SLOT_T& ambient = mAmbient[slot];
        // A channel carried over from the last stage is taken first, so the same sound runs on
        // instead of starting again. The flag makes updateAmbient hold it at full volume rather
        // than fade it in.
        int32_t key = action ? action->takeCarriedChannel(index) : 0;
        if (key != 0) {
            ambient.mFlags |= AMBIENT_SLOT_T::FLAG_CARRIED;
        } else if (Vx::cAudioChannel* channel =
                       sounds ? sounds->play(0, static_cast<uint16_t>(index), 8, 0) : nullptr) {
            // The slot stores the serial, not the pointer: channels can end at any time, and a
            // later lookup by key then finds null.
            key = channel->getSerial();
            addAudioChannel(key);
        }
        Vx::cAudioChannel* channel = key ? findChannel(key) : nullptr;
        // If the channel is already gone, the slot keeps its zero key and updateAmbient skips it.
        if (!channel) continue;
        channel->setBalance(-0.5f, 0);
        ambient.mKey = key;
        ambient.mSound = index;
    }
}

void cBgScene::readFilter() {
    if (!mpStage) return;
    const std::string path = mpStage->getDatabase().mFolder + "/BgObject.json";
    const Vx::sFile* files = Vx::sFile::get();
    // A stage without the file keeps its filters as they are.
    if (!files || (!files->find(path) && !Zarnik::fileExists(Vx::makeFullPath(path)))) return;
    // Must stay alive to the end of the function, as the filter pointer below points into its JSON
    // tree.
    const Vx::cJsonUtil held(path.c_str());
    const Vx::cResourceJson* json = held.getJson();
    if (!json) return;
    const picojson::object* filter = nullptr;
    if (json->getRoot().is<picojson::object>()) {
        const picojson::object& root = json->getRoot().get<picojson::object>();
        const auto found = root.find("Filter");
        if (found != root.end() && found->second.is<picojson::object>())
            filter = &found->second.get<picojson::object>();
    }
    if (!filter) {
        VX_ERROR("%s: Json type error : \"Filter\" is not an object (%s)", kFilterWho, path.c_str());
        return;
    }
    findFilters();
    if (mpToneMap) {
        mpToneMap->readJson(*filter);
        mpToneMap->getBloom().readJson(*filter);
    }
    if (Vx::sShadow* shadow = Vx::sShadow::get()) shadow->readJson(*filter);
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    auto* dof =
        renderer ? dynamic_cast<Vx::cDepthOfField*>(renderer->findFilterByName("DepthOfField")) : nullptr;
    if (dof) {
        dof->readJson(*filter);
        // The targets are copied after the filter has read the file, so the effects' utility and
        // the filter work from the same numbers.
        if (::sEffect* effects = ::sEffect::get()) {
            cDofUtility& utility = effects->mDof;
            utility.mTargets[cDofUtility::NEAR] = dof->mDepthNear;
            utility.mTargets[cDofUtility::FAR] = dof->mDepthFar;
            utility.mTargets[cDofUtility::FADE] = dof->mDepthFade;
            utility.mTargets[cDofUtility::GAUSS] = dof->mBlur.mDispersion;
            utility.startEasing(0.0f);
        }
    }
}

// --- frame ---

void cBgScene::update() {
    ++mUpdateCount;
    const float dt = mpStage ? mpStage->getDeltaTime() : 1.0f;
    // A request that was held back is tried again each frame; requestSeasonSet clears the flag
    // once it gets through.
    if (mbReloadPending) requestSeasonSet(currentSeason());
    applyParams();

    const uint8_t season = currentSeason();
    if (season != mSeason) {
        mSeason = season;
        onSeasonChanged();
    }

    // The state is tested before the update, so an object that finishes in this frame is removed
    // in the next one. The weather states below follow the same pattern.
    std::erase_if(mSeasons, [](const std::unique_ptr<iBgSeason>& object) {
        if (object->mState == iBgSeason::STATE_FINISHED) return true;
        object->update();
        object->checkFinished();
        return false;
    });

    const uint8_t weather = iBgWeather::currentWeather(mpStage);
    if (weather != mWeather) {
        mWeather = weather;
        if (mpStage) mpStage->createWeather();
    }
    std::erase_if(mWeathers, [](const std::unique_ptr<iBgWeather>& state) {
        if (state->mState == iBgWeather::STATE_FINISHED) return true;
        state->update();
        state->checkFinished();
        return false;
    });

    updateAmbient();
    updateStageGain(dt);

    const cBgDatabase* database = mpStage ? &mpStage->getDatabase() : nullptr;
    if (database && database->mLutMode != 0) {
        mLutBlend.update(dt);
        findFilters();
        if (mpGradient) mpGradient->mBlend = mLutBlend.mCurrent;
    }
    if (mpVignette) updateVignette(dt);

    // Testing for idle files here means the wait inside applySeasonSet normally has nothing to
    // wait for and the frame does not stall.
    if (mbApplyPending && !(sceneFlags() & sAction::SCENE_SEASON_APPLY_HELD)) {
        const Vx::sFile* files = Vx::sFile::get();
        if (!files || files->isIdle()) applySeasonSet();
    }
}

// Cross-fades two wind sounds by wind length. Length 0.5 gives light 0.5 and strong 0, length 1
// gives 1 and 0, length 2 gives 0.5 and 0.5, and from length 3 on only the strong one is left. The
// strong part starts where the light one peaks, so light never goes below 0.
void cBgScene::calcWindMix(float windLength, float& light, float& strong) {
    const float s = windLength / 3.0f;
    const float a = std::clamp((s - 1.0f / 3.0f) / (2.0f / 3.0f), 0.0f, 1.0f);
    const float b = std::clamp(s / (1.0f / 3.0f), 0.0f, 1.0f);
    light = smooth(b) - smooth(a);
    strong = smooth(a);
}

void cBgScene::updateAmbient() {
    // Climbs from 0 to 1 over the first kAmbientRiseFrames of stage time and then stays at 1;
    // without a stage it is 1 at once.
    const float rise = std::min(mpStage ? mpStage->getElapsedTime() / kAmbientRiseFrames : 1.0f, 1.0f);
    Vx::cAudioChannel* channels[2] = {nullptr, nullptr};
    for (int slot = 0; slot < 2; ++slot) {
        const AMBIENT_SLOT_T& ambient = mAmbient[slot];
        if (!ambient.mKey) continue;
        channels[slot] = findChannel(ambient.mKey);
        if (!channels[slot]) continue;
        channels[slot]->setVolume((ambient.mFlags & AMBIENT_SLOT_T::FLAG_CARRIED) ? 1.0f : rise, 0);
    }
    // Other groups are done here; only the wind group is mixed further by wind strength.
    if (!mpStage || mpStage->getDatabase().mEnvSound != kWindGroup) return;
    const cSpecDate* date = currentDate();
    float light = 0.0f;
    float strong = 0.0f;
    calcWindMix(date ? date->mWindCurrent.length() : 0.0f, light, strong);
    const float mix[2] = {light, strong};
    for (int slot = 0; slot < 2; ++slot) {
        Vx::cAudioChannel* channel = channels[slot];
        if (!channel) continue;
        // The channel's current volume is one of the factors, and the loop above resets it each
        // frame. Without that reset the factors would multiply up from frame to frame and the
        // sound would fade away.
        channel->setVolume(std::clamp(mix[slot] * channel->mVolume.mCurrent * mAmbientScale, 0.0f, 1.0f), 0);
    }
}

void cBgScene::updateStageGain(float dt) {
    mStageVolume.update(dt);
    const float gain = mStageVolume.mCurrent;
    Vx::sAudio* audio = Vx::sAudio::get();
    platform::RecursiveMutex* mutex = mpStage ? &mpStage->getStageMutex() : nullptr;
    // The key list is also reached through addAudioChannel and getAudioKeys, so it is pruned under
    // the stage mutex. Without a stage there is no mutex to take.
    if (mutex) mutex->lock();
    std::erase_if(mAudioKeys, [audio, gain](int32_t key) {
        Vx::cAudioChannel* channel = audio ? audio->findChannel(key) : nullptr;
        // Keys of ended channels are dropped here, which keeps the list from growing.
        if (!channel) return true;
        channel->mStageGain.store(gain, std::memory_order_relaxed);
        return false;
    });
    if (mutex) mutex->unlock();
}

void cBgScene::setStageVolume(float volume, float frames) {
    // Less than one frame means at once; otherwise the change runs linearly from the present
    // value, so a call during a fade does not jump.
    if (frames < 1.0f) {
        mStageVolume.setValue(volume);
    } else {
        mStageVolume.playFromCurrent(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, volume, false);
    }
}

void cBgScene::addAudioChannel(int32_t key) {
    // Key 0 stands for no channel. A key already listed is not added twice.
    if (key == 0) return;
    platform::RecursiveMutex* mutex = mpStage ? &mpStage->getStageMutex() : nullptr;
    if (mutex) mutex->lock();
    if (std::find(mAudioKeys.begin(), mAudioKeys.end(), key) == mAudioKeys.end()) mAudioKeys.push_back(key);
    if (mutex) mutex->unlock();
}

std::vector<int32_t> cBgScene::getAudioKeys() const {
    if (!mpStage) return mAudioKeys;
    // The copy is made while the lock is held, so the caller can walk it without the mutex.
    platform::ScopedLock lock(mpStage->getStageMutex());
    return mAudioKeys;
}

// True only if the next stage is known and its database names the same non-zero sound group; an
// unknown next stage counts as no, and the sounds are then stopped.
bool cBgScene::keepsEnvSound() const {
    const sAction* action = sAction::getAction();
    if (!action || !mpStage) return false;
    const std::string next = action->getNextBgName();
    if (next.empty()) return false;
    const uint8_t group = mpStage->getDatabase().mEnvSound;
    if (group == 0) return false;
    const sBg* stages = sBg::get();
    const cBgDatabase* database = stages ? stages->getDatabase(Vx::hashString(next)) : nullptr;
    return database && database->mEnvSound == group;
}

// --- vignette ---

uint8_t cBgScene::pickVignetteMode() const {
    // A forced value of 0, 1 or 2 wins over time of day and light; larger values leave the choice
    // automatic.
    if (mForcedVignette <= 2) return mForcedVignette;
    if (isDaytimeNow()) return 0;
    return playerHasLight() ? 1 : 2;
}

// Full effect up to 500 units, none from 1200 on. At 500 strength is 0.2 and tone 0; at 850,
// halfway, strength is 0.6 and tone -0.5. When it returns false, both outputs are left untouched.
bool cBgScene::calcNearLight(float distance, float& strength, float& tone) {
    const float l = 1.0f - std::clamp((distance - 500.0f) / 700.0f, 0.0f, 1.0f);
    if (l < 1e-5f) return false;
    strength = 1.0f - 0.8f * l;
    tone = l - 1.0f;
    return true;
}

void cBgScene::updateVignette(float dt) {
    const uint8_t target = pickVignetteMode();
    if (target == mVignetteMode) {
        mVignetteElapsed += dt;
    } else {
        mVignettePrevious = mVignetteMode;
        mVignetteMode = target;
        // A switch between the two night modes, as when the player's light goes on or off, takes
        // 10 frames; a change to or from day takes 300.
        const bool betweenNights =
            (mVignettePrevious == 1 && target == 2) || (mVignettePrevious == 2 && target == 1);
        mVignetteFrames = betweenNights ? 10 : 300;
        mVignetteElapsed = 0.0f;
    }

    float strength = 0.0f;
    float tone = 0.0f;
    bool near = false;
    if (mVignetteMode == 2 && mpStage) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const Vx::tCamera* camera =
            cameras ? cameras->findById(static_cast<uint8_t>(cameras->getCurrent())) : nullptr;
        // Starting at the largest float makes a missing camera or an empty list count as too far,
        // so calcNearLight returns false and the timed blend applies.
        float distance = std::numeric_limits<float>::max();
        if (camera) {
            // Distances are measured from the point the camera looks at, not from where it stands.
            const Vx::Vec3 eye = camera->mTarget;
            // Registration lists change only while loading and killing, on this thread.
            for (void* entry : mpStage->getRegistration(10)) {
                // The list holds untyped pointers, so this cast is valid only while its entries
                // are registered as iBgObject pointers.
                const Vx::Vec3& p = static_cast<const iBgObject*>(entry)->mPosition;
                const Vx::Vec3 d(p.x - eye.x, p.y - eye.y, p.z - eye.z);
                distance = std::min(distance, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            }
        }
        near = calcNearLight(distance, strength, tone);
    }
    // A near light replaces the timed blend altogether. The elapsed time runs on meanwhile, so on
    // leaving the light the blend is picked up at its current point, not from its start.
    if (!near) {
        const float f = std::min(mVignetteElapsed / static_cast<float>(mVignetteFrames), 1.0f);
        strength = kVignetteStrength[mVignettePrevious] +
                   (kVignetteStrength[mVignetteMode] - kVignetteStrength[mVignettePrevious]) * f;
        tone = kVignetteTone[mVignettePrevious] +
               (kVignetteTone[mVignetteMode] - kVignetteTone[mVignettePrevious]) * f;
    }
    mVignetteStrength = strength;
    mVignetteTone = tone;
    mpVignette->mStrength.setValue(strength);
    findFilters();
    // The modifier sits under one fixed key, so each frame overwrites the last value instead of
    // adding to it, and the destructor can remove it.
    if (mpToneMap) mpToneMap->takeModifier(kToneMapKey).mValue = tone;
}

// --- seasons ---

void cBgScene::onSeasonChanged() {
    ++mSeasonChangeCount;
    if (mpStage) mpStage->createSeason();
    const cBgDatabase* database = mpStage ? &mpStage->getDatabase() : nullptr;
    const uint8_t season = currentSeason();
    // Only mode 2 has a table for each season, at resource indices 2 to 5 for seasons 0 to 3.
    if (database && database->mLutMode == 2) {
        findFilters();
        const std::string table = resourcePath(static_cast<uint8_t>(2 + season));
        const uint32_t id = table.empty() ? 0 : Vx::sTexture::nameToId(table);
        if (mpGradient && mpGradient->mGradientA != 0) {
            // The table last faded to becomes the starting side before the new one takes its
            // place, so successive changes chain: after A to B, the next fade is B to C.
            if (mpGradient->mGradientB != 0) mpGradient->mGradientA = mpGradient->mGradientB;
            mpGradient->mGradientB = id;
            mLutBlend.play(Vx::iEasing::Normal, kLutFadeFrames, Vx::iEasing::Linear, -1.0f, 0.0f, 1.0f, true);
        } else {
            // With no table to fade from, the new one goes in directly and the blend is held at 0.
            if (mpGradient) mpGradient->mGradientA = id;
            mLutBlend.setValue(0.0f);
        }
    }
    requestSeasonSet(season);
}

void cBgScene::requestSeasonSet(uint8_t season) {
    if (!mpStage) return;
    cBgDatabase& database = mpStage->getDatabase();
    // With tag type 1 at level 1 just two sets are used: winter keeps its own and the other three
    // seasons share spring's. Otherwise each season has its own index.
    const uint8_t index =
        database.mSeasonTagType == 1 && mHomeLevel == 1
            ? static_cast<uint8_t>(season == cBgDatabase::SEASON_WINTER ? cBgDatabase::SEASON_WINTER
                                                                    : cBgDatabase::SEASON_SPRING)
            : static_cast<uint8_t>(season & 3);
    // While reloading is held the ring is left untouched, and update asks again with the season
    // current at that time.
    if (sceneFlags() & sAction::SCENE_SEASON_RELOAD_HELD) {
        mbReloadPending = true;
        return;
    }
    mbReloadPending = false;
    const SEASON_SET_T& head = mSets[mSetHead];
    if (head.mIndex == index && head.mLevel == mHomeLevel) return;
    // With spring in entry 0 as head, a request for summer empties entry 1, makes it the head and
    // loads into it. Spring stays loaded, because the models go on using it until applySeasonSet
    // runs.
    releaseSeasonSet(static_cast<uint8_t>(mSetHead ^ 1));
    mSetHead ^= 1;
    mSets[mSetHead] = SEASON_SET_T();
    database.readSeasonArchives(index, mHomeLevel);
    mSets[mSetHead].mIndex = index;
    mSets[mSetHead].mLevel = mHomeLevel;
    mbApplyPending = true;
}

void cBgScene::releaseSeasonSet(uint8_t entry) {
    SEASON_SET_T& set = mSets[entry % kSetRingSize];
    // An empty entry has nothing to free, so releasing twice does no harm.
    if (set.mIndex == kNone) return;
    // A set that is still to be applied may have files loading, and those have to finish before
    // its archives are freed. This can block the calling thread.
    if (mbApplyPending) waitForFiles();
    if (mpStage) mpStage->getDatabase().freeSeasonArchives(set.mIndex, set.mLevel);
    set = SEASON_SET_T();
}

std::string cBgScene::makeSeasonTag(uint8_t index, uint8_t level) {
    std::string tag;
    // Level 0 gives the bare season name; level 2 puts "2-" in front of it.
    if (level != 0) tag = std::to_string(level) + "-";
    return tag + cBgDatabase::kSeasonNames[index & 3];
}

void cBgScene::startCoverTransition(float frames) {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (Vx::cCaptureFade* capture = renderer ? renderer->getCaptureFade() : nullptr)
        capture->mAlpha.play(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, true);
}

void cBgScene::applySeasonSet() {
    // Returning early leaves mbApplyPending set, so update tries again in a later frame. The stage
    // must have run at least two frames.
    const SEASON_SET_T head = mSets[mSetHead];
    if (!mbApplyPending || head.mIndex == kNone || !mpStage || mpStage->getFrameCount() < 2) return;
    if (!(mpStage->getStageState() & kStateNoCover)) {
        const Vx::sRenderer* renderer = Vx::sRenderer::get();
        const Vx::iTransition* first = renderer ? renderer->getColorFade() : nullptr;
        const Vx::iTransition* second = renderer ? renderer->getCaptureFade() : nullptr;
        // The swap should happen behind a visible fade. If neither one is showing, the capture
        // fade is started and the work is left to a later frame, when it can be seen to cover the
        // picture.
        if (!(first && first->isVisible()) && !(second && second->isVisible())) {
            startCoverTransition(kCoverFrames);
            return;
        }
    }
    waitForFiles();
    // The old season's set is given up here, which leaves the head as the only set held.
    releaseSeasonSet(static_cast<uint8_t>(mSetHead ^ 1));
    const std::string tag = makeSeasonTag(head.mIndex, head.mLevel);
    for (const std::shared_ptr<cBgModel>& stageModel : mpStage->getModels()) {
        Vx::cModel* model = stageModel->mbActive ? stageModel->getModel() : nullptr;
        if (!model) continue;
        // From the model's own textures each time, so a texture without this season's
        // variant goes back to its own.
        const size_t count = model->mMaterials.size();
        std::unique_ptr<Vx::cModel::MATERIAL_OW_T[]> records = model->createMaterialOw();
        if (const Vx::cModel::MATERIAL_OW_T* own = model->getMaterialOwSnapshot()) {
            for (size_t i = 0; i < count; ++i) records[i].mTextures = own[i].mTextures;
        }
        // The tag picks the seasonal variants within the records; nothing reaches the model until
        // the records are applied on the next line.
        model->MaterialOw_registTaggedTexture(records.get(), count, tag);
        model->applyMaterialOw(records.get(), count);
    }
    // The stage objects' seasonal textures come with their textured kinds.
    mbApplyPending = false;
}

// --- the scene tables ---

cBgSceneParam* cBgScene::addSceneParam(const std::string& path) {
    // The table must already be loaded, as this does not start a load for a missing one: it logs a
    // warning and returns null. The returned pointer belongs to the scene and ends with
    // mSceneParams.
    Vx::sFile* files = Vx::sFile::get();
    Vx::cFileContents* entry = files ? files->find(path) : nullptr;
    const auto* table = entry ? entry->getResource<cResourceCsvBgScene>() : nullptr;
    if (!table) {
        VX_WARNING("cBgScene::addSceneParam: %s is not loaded", path.c_str());
        return nullptr;
    }
    // One more reference on the entry: the table lives as long as the parameter.
    const int32_t handle = files->read(Vx::cPath(path.c_str()));
    mSceneParams.push_back(std::make_unique<cBgSceneParam>(handle, *table));
    return mSceneParams.back().get();
}

// The first parameter marked as main is used if several are, and null is returned if none is.
cBgSceneParam* cBgScene::findMainParam() const {
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) {
        if (param->mbMain) return param.get();
    }
    return nullptr;
}

// Lets a settled scene skip the table work. It is needed during the first frames, during a fade,
// after a refresh request or a changed overwrite, and while the clock runs outside a playing
// cinema.
bool cBgScene::needsApply() const {
    if (mSceneParams.empty()) return false;
    if (mRefreshMode == REFRESH_ALWAYS || mRefreshMode == REFRESH_NEXT) return true;
    if (!mpStage || mpStage->getFrameCount() < kFreeApplyFrames) return true;
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) {
        if (param->isFading()) return true;
    }
    if (mOverwrite.mbChanged) return true;
    const cSpecDate* date = currentDate();
    const sCinema* cinema = sCinema::get();
    return date && !date->isClockStill() && !(cinema && cinema->isPlaying());
}

void cBgScene::applyParams() {
    if (!needsApply()) return;
    Vx::Vec3 sun{0.0f, 0.0f, 0.0f};
    const cSpecDate* date = currentDate();
    if (date && mpStage && mpStage->getDatabase().hasStageFlag(cBgDatabase::FLAG_DIR_LIGHT_SUN)) {
        sun = date->mSunDirection;
        // A sun below the horizon is turned to the opposite direction, so the light still comes
        // from above: (0.6, -0.8, 0) becomes (-0.6, 0.8, 0).
        if (sun.y < 0.0f) sun = {-sun.x, -sun.y, -sun.z};
    }
    // Read once, so every table in this pass works from the same keys.
    const cBgSceneParam::FRAME_KEYS_T keys = cBgSceneParam::readFrameKeys(mpStage);
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) param->update(mpStage, sun, keys);
    // Runs after the tables so that its values are not overwritten by them.
    mOverwrite.apply();
    // A single refresh is used up here, whereas REFRESH_ALWAYS stays until it is changed.
    if (mRefreshMode == REFRESH_NEXT) mRefreshMode = REFRESH_NONE;
    ++mApplyCount;
}

void cBgScene::setOverrideTime(uint8_t season, uint8_t weather, uint8_t slot) {
    // Without a main parameter the call has no effect.
    if (cBgSceneParam* main = findMainParam()) main->setOverrideTime(season, weather, slot);
}

void cBgScene::setExRow(const std::string& to, float frames) {
    cBgSceneParam* main = findMainParam();
    // Rows are found by the hash of their name. The refresh is requested only if the table reports
    // success, so that the new row is applied even when the scene is otherwise settled.
    if (main && main->setExRow(Vx::hashString(to), frames)) mRefreshMode = REFRESH_NEXT;
}

void cBgScene::setExRows(const std::string& from, const std::string& to, float frames) {
    cBgSceneParam* main = findMainParam();
    if (main && main->setExRows(Vx::hashString(from), Vx::hashString(to), frames))
        mRefreshMode = REFRESH_NEXT;
}
