/*
 * Runs a rice paddy: its models and materials, the growth of its rice, four ambience sounds and
 * the queuing of its draws. Each updateA first copies the farming state into a snapshot under the
 * paddy's mutex, then extends the hill matrices from it; the growth, the ambience and the rice
 * drawing work from these copies without the lock. The order is fixed, since the ambience and the
 * drawing pair hills with matrices by index. start has to follow the placing of the object,
 * because the sounds are positioned from its world matrix, and kill stops them again. The rack
 * query asks the paddy directly instead of the snapshot.
 */
#include "stage/tTanbo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <utility>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "collision/cCollisionObb.h"
#include "farming/cSpecTanbo.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "stage/BgParamBlock.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

using Vx::Vec3;

// Static, so all paddies share one set of materials: reading the parameters for one changes the
// look of every other, and the last file read wins.
std::array<tTanbo::MATERIAL_T, tTanbo::PART_COUNT> tTanbo::sMaterials;

const char* const tTanbo::kModelPaths[kModelCount] = {
    "Model/Bg/Mura/Tanbo/TA_IneFix_Root/TA_IneFix_Root.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_IneYama/TA_IneYama.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_TaokoshiIshi_A/TA_TaokoshiIshi_A.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_TaokoshiIshi_B/TA_TaokoshiIshi_B.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_TaokoshiIshi_C/TA_TaokoshiIshi_C.zkmdl",
    "",
    "Model/Bg/Mura/Tanbo/TA_Zassou_4/TA_Zassou_4.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_Zassou_1/TA_Zassou_1.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_Zassou_3/TA_Zassou_3.zkmdl",
    "Model/Bg/Mura/Tanbo/TA_Zassou_2/TA_Zassou_2.zkmdl",
};

namespace {

constexpr const char* kParamWho = "tTanbo::readParamJson";
// Fractions of the field's size along its own X and Z axes, one point per quarter. A field of 500
// by 500 has its sounds at 150 units either way from the centre.
constexpr float kAmbienceOffsets[tTanbo::kAmbienceCount][2] = {
    {-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
constexpr float kAmbienceDistance = 1400.0f;
constexpr int32_t kAmbienceFadeFrames = 60;  // a fade step of -1/60 a frame
constexpr uint8_t kAmbienceEmitterCurve = 2;
// Only every eighth hill is tested for nearness: 400 hills cost at most 50 distance checks per
// sound.
constexpr size_t kNearSampleStep = 8;
constexpr float kNearFactor = 0.3f;

cSpecTanbo* currentPaddy() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Eases in and out between 0 and 1, for example 0.25 to 0.15625 and 0.5 to 0.5. It does not clamp,
// so the caller must pass a value from 0 to 1.
float smooth(float x) {
    return x * x * (3.0f - 2.0f * x);
}

Vec3 windVector() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->mWind.mVector : Vec3();
}

// Sounds are kept by serial and looked up at each use instead of held by pointer, so callers must
// expect null once a channel is gone. Key 0 means that no sound was started.
Vx::cAudioChannel* findAmbience(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    return audio && key != 0 ? audio->findChannel(key) : nullptr;
}

}  // namespace

// A size of practically zero falls back to the default square. The test is on the squared length
// of both sides together, so a size of (500, 0) is kept as it is.
tTanbo::tTanbo(uint8_t kind, Vx::Vec2 size) : mKind(kind), mSize(size) {
    setPausable(true);
    setMessageId(-1);
    setFrameDelta(1.0f);
    if (size.x * size.x + size.y * size.y < 1e-5f) mSize = Vx::Vec2{kDefaultSize, kDefaultSize};
}

tTanbo::~tTanbo() = default;

// --- the "Tanbo" block ---

void tTanbo::readParamJson(const std::string& path) {
    readBgParamBlock(path, "Tanbo", kParamWho,
                     [this, &path](const picojson::object& element) { applyParamJson(element, path); });
}

void tTanbo::applyParamJson(const picojson::object& element, const std::string& file) {
    (void)file;
    Vx::jsonGetVec2(mMarkerSize, element, "mYohaMarker_Size");
    Vx::jsonGetFloat(mMarkerFadeTime, element, "mYohaMarker_FadeTime");
    Vx::jsonGetVec2(mMarkerScale, element, "mYohaMarker_Scale");
    Vx::jsonGetU32(mMarkerFadeColors[0], element, "mYohaMarker_FadeColor0");
    Vx::jsonGetU32(mMarkerFadeColors[1], element, "mYohaMarker_FadeColor1");
    // In the order of the part indices. The prefix and the field name are passed on as a single
    // key, such as "mMaterialStem.mColor".
    static constexpr const char* kPrefixes[PART_COUNT] = {"mMaterialStem.", "mMaterialLeaf.", "mMaterialHo."};
    for (uint8_t part = 0; part < PART_COUNT; ++part) {
        MATERIAL_T& material = sMaterials[part];
        const std::string prefix = kPrefixes[part];
        Vx::jsonGetVec4(material.mColor, element, (prefix + "mColor").c_str());
        Vx::jsonGetVec4(material.mRimColor, element, (prefix + "mRimColor").c_str());
        Vx::jsonGetFloat(material.mRoughness, element, (prefix + "mRoughness").c_str());
        Vx::jsonGetFloat(material.mFresnel, element, (prefix + "mFresnel").c_str());
        Vx::jsonGetFloat(material.mMetallic, element, (prefix + "mMetallic").c_str());
    }
}

// --- start ---

void tTanbo::start() {
    for (uint8_t slot = 0; slot < kModelCount; ++slot) {
        mModels[slot].reset();
        // A slot without a path stays null yet keeps its place, so the indices of the slots after
        // it do not shift. Users of mModels have to allow for null.
        if (kModelPaths[slot][0] != '\0') mModels[slot] = Vx::cModel::createFromFile(kModelPaths[slot]);
    }
    if (sSpec::getWorld().hasGameProcess()) startAmbience();
}

// Starts the sounds and pauses them at once; they become audible when updateAmbience finds
// standing rice near their point. A sound that fails to start is skipped and its record keeps no
// key.
void tTanbo::startAmbience() {
    ::sAudio* audio = ::sAudio::get();
    if (!audio) return;
    const Vec3 origin = mWorld.getTranslation();
    const Vec3 axisX(mWorld.r0.x, mWorld.r0.y, mWorld.r0.z);
    const Vec3 axisZ(mWorld.r2.x, mWorld.r2.y, mWorld.r2.z);
    for (uint8_t i = 0; i < kAmbienceCount; ++i) {
        Vx::cAudioChannel* channel = audio->play(0, kAmbienceSound, kAmbiencePlayFlags, 0);
        if (!channel) continue;
        const Vec3 point =
            origin + axisX * (kAmbienceOffsets[i][0] * mSize.x) + axisZ * (kAmbienceOffsets[i][1] * mSize.y);
        // A point practically at the world's origin gets a default attachment instead of one made
        // from the point.
        const Vx::cAttachment at =
            Vec3::lengthSq(point) >= 1e-5f ? Vx::cAttachment(point) : Vx::cAttachment();
        channel->setAttachment(at, kAmbienceDistance, FLT_MIN, 0);
        channel->setEmitterCurve(kAmbienceEmitterCurve);
        if (channel->mChannelState.load() < Vx::cAudioChannel::CH_ENDED) channel->pause(0);
        mAmbience[i].mKey = channel->getSerial();
        mAmbience[i].mbNear = false;
        // The serial is kept twice: the record is for the frame's updates, the list for kill.
        mAmbienceKeys.push_back(channel->getSerial());
    }
}

// --- the frame ---

void tTanbo::takeSnapshot() {
    // Clears the validity, the hills and the counts before looking for the paddy, so without soil
    // the snapshot is marked invalid and has no hills to draw.
    PADDY_SNAPSHOT_T& s = mSnapshot;
    s.mbValid = false;
    s.mHills.clear();
    s.mStandingCount = 0;
    s.mBundleCount = 0;
    cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil) return;
    // Held for the whole copy, so that the hills, the counts and the crop's state come from the
    // same moment.
    std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
    s.mbValid = true;
    s.mHills.reserve(soil->Inakabus.size());
    for (const cSpecTanboInakabu& hill : soil->Inakabus) s.mHills.push_back(HILL_T{hill.mMatrix, hill.mbCut});
    s.mStandingCount = soil->getStandingHillCount();
    s.mStepType = paddy->getCurrentSoilwork();
    const cSpecTanboIneGrow& crop = soil->getIneGrow();
    s.mCropPhase = crop.getPhase();
    s.mGrowth = crop.mProgress;
    s.mbSeedlings = crop.mbIkubyo;
    s.mBundleCount = soil->getBundles().size();
}

void tTanbo::updateHillMatrices() {
    const std::vector<HILL_T>& hills = mSnapshot.mHills;
    // An equal count is taken as no change. The matrices hold the world matrix of the time they
    // were made, so moving the field later does not move hills already in the list.
    if (mHillMatrices.size() == hills.size()) return;
    if (hills.empty()) {
        mHillMatrices.clear();
        return;
    }
    // A shorter list lost hills somewhere: nothing kept can be trusted. A longer one only
    // gained hills at its end.
    if (hills.size() < mHillMatrices.size()) mHillMatrices.clear();
    // Only the new tail is computed: with 10 matrices kept and 12 hills now, just hills 10 and 11
    // are added. With 8 hills the list was cleared above and all 8 are made again.
    for (size_t i = mHillMatrices.size(); i < hills.size(); ++i)
        mHillMatrices.push_back(hills[i].mMatrix * mWorld);
}

// The rice stands still while hidden, while the game's time is stopped and while there is no crop
// (phase 0). A seedling box also needs the paddy to be at soilwork step 3.
bool tTanbo::isRiceUpdating() const {
    if (!mbVisible) return false;
    const iGame* game = iGame::get();
    if (game && game->mTime.isStopped()) return false;
    if (mSnapshot.mCropPhase == 0) return false;
    return mKind != KIND_SEEDLING_BOX || mSnapshot.mStepType == 3;
}

// Needs both grown rice and wind: silent up to a growth of 0.3 or without wind, and full from a
// growth of 0.6 with a wind length of 2. Growth 0.45 and wind 1 ease to 0.5 each and give 0.25.
float tTanbo::calcAmbienceVolume(float growth, float windLength) {
    const float a = std::clamp((growth - 0.3f) / 0.3f, 0.0f, 1.0f);
    const float b = std::clamp(windLength * 0.5f, 0.0f, 1.0f);
    return smooth(a) * smooth(b);
}

void tTanbo::updateA() {
    takeSnapshot();
    // Runs even when the rice is not updating, because draw still relies on the matrices matching
    // the snapshot.
    updateHillMatrices();
    if (!isRiceUpdating()) {
        silenceAmbience();
        return;
    }
    mPrevPhase = mPhase;
    // The phase can only rise here; a lower phase in the snapshot does not take it back.
    mPhase = std::max(mPhase, mSnapshot.mCropPhase);
    mGrowth = mSnapshot.mGrowth;
    mTemplate.update(*this);
    updateAmbience();
    mTime += getFrameDelta();
    // Comes after updateAmbience, which compares the old value with the new count. Frames that
    // return early leave it alone, so a harvest during them is noticed on the next full update.
    mStandingSeen = mSnapshot.mStandingCount;
}

void tTanbo::updateAmbience() {
    const float volume = calcAmbienceVolume(mGrowth, Vec3::length(windVector()));
    // Nearness is worked out again only when the number of standing hills has changed; otherwise
    // the record's last answer holds.
    const bool recount = mSnapshot.mStandingCount != mStandingSeen;
    const Vec3 origin = mWorld.getTranslation();
    const Vec3 axisX(mWorld.r0.x, mWorld.r0.y, mWorld.r0.z);
    const Vec3 axisZ(mWorld.r2.x, mWorld.r2.y, mWorld.r2.z);
    // The reach is 0.3 of the field's diagonal: about 212 for a field of 500 by 500.
    const float nearDistance = kNearFactor * std::sqrt(mSize.x * mSize.x + mSize.y * mSize.y);
    for (uint8_t i = 0; i < kAmbienceCount; ++i) {
        AMBIENCE_T& record = mAmbience[i];
        Vx::cAudioChannel* channel = findAmbience(record.mKey);
        if (!channel) continue;
        if (recount) {
            const Vec3 point = origin + axisX * (kAmbienceOffsets[i][0] * mSize.x) +
                               axisZ * (kAmbienceOffsets[i][1] * mSize.y);
            record.mbNear = false;
            const size_t count = std::min(mSnapshot.mHills.size(), mHillMatrices.size());
            for (size_t h = 0; h < count && !record.mbNear; h += kNearSampleStep) {
                if (mSnapshot.mHills[h].mbCut) continue;
                // The first uncut hill within reach ends the search, as one is enough to keep the
                // sound going.
                record.mbNear = Vec3::distance(mHillMatrices[h].getTranslation(), point) < nearDistance;
            }
        }
        const uint8_t state = channel->mChannelState.load();
        if (record.mbNear && state <= Vx::cAudioChannel::CH_PAUSED) {
            channel->setVolume(volume, 0);
            // The volume is set before the resume, so the sound does not come back at an old
            // level. The flag tells whether a pause is in effect; without the check in the other
            // branch, the 60-frame fade would be started anew each frame.
            if (channel->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE) channel->resume(0);
        } else if (!record.mbNear && !(channel->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE) &&
                   state < Vx::cAudioChannel::CH_ENDED) {
            channel->pause(kAmbienceFadeFrames);
        }
    }
}

// Pauses without a fade. It is called on every frame in which the rice is not updating, so
// channels past the playing state are left out.
void tTanbo::silenceAmbience() {
    for (const AMBIENCE_T& record : mAmbience) {
        Vx::cAudioChannel* channel = findAmbience(record.mKey);
        if (channel && channel->mChannelState.load() <= Vx::cAudioChannel::CH_PLAYING) channel->pause(0);
    }
}

void tTanbo::draw() {
    // The cast gives null for a missing game as well as for one that is not an sAction, and the
    // scene flag is then not looked at.
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    if (action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN)) return;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (stage && (stage->getStageState() & tBg::STATE_HIDDEN)) return;
    drawRice();
    drawRiceHeaps();
    drawFieldObjects();
    drawFarmMarkers();
}

void tTanbo::drawRice() {
    if (!mbVisible || mSnapshot.mHills.empty() || mHillMatrices.empty()) return;
    // A paddy whose crop has begun draws no rice until the soilwork has passed step 3.
    if (mKind == KIND_PADDY && mPhase > 0 && mSnapshot.mStepType <= 3) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findById(mCameraId) : nullptr;
    // Binning measures from the camera: without it nothing is drawn.
    if (!camera) return;
    // The sphere around the field has half its diagonal as radius, about 354 for 500 by 500, and
    // so reaches the corners.
    if (camera->cullSphere(mPosition, std::sqrt(mSize.x * mSize.x + mSize.y * mSize.y) * 0.5f)) return;
    mTemplate.refreshVisible();
    if (mTemplate.mVisible.empty()) return;
    // Too many hills drop the rice for the whole frame instead of drawing a part of it; the
    // counter records how often.
    if (mSnapshot.mHills.size() > kMaxHills) {
        VX_WARNING("%s", kOverflowWarning);
        ++mOverflowFrames;
        return;
    }
    binHills(*camera);
    const Vx::sTimer* timer = Vx::sTimer::get();
    refreshVertices(timer ? timer->mFrameCount : 0);
    if (mSnapshot.mStandingCount == 0) return;
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // Limits the draws to the camera used for the binning. The masking keeps the shift below
        // 32, so camera 33 uses bit 1.
        const uint32_t mask = 1u << (mCameraId & 31u);
        // The renderer gets a plain pointer to this object, which must still exist when the
        // callback runs. The second entry puts the same rice into the shadow layer.
        renderer->addDraw(2, mDrawPriority, mask, &tTanbo::renderCallback, this);
        renderer->addDraw(Vx::sRenderer::kShadowLayer, mDrawPriority, mask, &tTanbo::renderCallback, this);
    }
}

// The base kill runs only if dying has not begun, but the sounds are stopped either way. The lists
// are emptied, so a second call finds nothing left to stop.
void tTanbo::kill() {
    if (getState() < STATE_DYING) Vx::Task::kill();
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        for (const int32_t key : mAmbienceKeys) audio->stop(key, 0);
    }
    mAmbienceKeys.clear();
    for (AMBIENCE_T& record : mAmbience) record = AMBIENCE_T{};
}

// --- the landed field services ---

void tTanbo::addWaterEffect(const char* tag, int32_t value, float strength, float directionX,
                            float directionY) {
    // Kept to a frame's worth: nothing plays them yet, and a paddy left running must not grow
    // the list without end.
    static constexpr size_t kMaxPending = 64;
    // Drops the oldest entry to make room: the 65th effect pushes out the first and the list stays
    // at 64.
    if (mWaterEffects.size() >= kMaxPending) mWaterEffects.erase(mWaterEffects.begin());
    WATER_EFFECT_T effect;
    effect.mTag = tag ? tag : "";
    effect.mValue = value;
    effect.mStrength = strength;
    effect.mDirection[0] = directionX;
    effect.mDirection[1] = directionY;
    mWaterEffects.push_back(std::move(effect));
}

bool tTanbo::isRackFree(int16_t index) const {
    // The range is checked before the cast to 8 bits below, where -1 would become 255 and 256
    // would pass for rack 0.
    if (index < 0 || index >= cSpecTanboSoil::kHasaCount) return false;
    const cSpecTanbo* tanbo = currentPaddy();
    if (!tanbo) return false;
    const auto rack = std::find_if(mRacks.begin(), mRacks.end(), [index](const RACK_T& r) {
        return r.mIndex == static_cast<uint8_t>(index);
    });
    // The rack must have been placed in this field, and its entry in the paddy's soil must still
    // be below 2.
    return rack != mRacks.end() && tanbo->getSoil()->HasaInataba[index] < 2;
}

bool tTanbo::hitTestField(const Vx::Vec3& point, const Vx::Vec2& margin) const {
    static constexpr float kHalfHeight = 50.0f;
    // The margin is the total added to each dimension, half of it on either side: size 500 with
    // margin 20 reaches 260 from the centre. The height is a fixed 50 up and down, and the box is
    // attached to the field's world matrix.
    const Vx::Vec3 half((mSize.x + margin.x) * 0.5f, kHalfHeight, (mSize.y + margin.y) * 0.5f);
    Vx::cCollisionObb box;
    box.setBox(Vx::cAttachment(&mWorld, Vx::Vec3()), Vx::Vec3(-half.x, -half.y, -half.z), half);
    return box.containsPoint(point, true);
}
