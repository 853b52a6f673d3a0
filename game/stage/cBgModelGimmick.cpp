/*
 * Gives some stage models behaviour of their own: a sky dome driven by the calendar, gates that
 * open or knock, and a mushroom that wobbles. The sky dome caches its joint and material slots
 * when built; update turns the joint and sets the cloud scroll times, and the pre-draw step reads
 * the stored joint rotation back to place the light shaft, so it depends on update having run.
 * Gates and mushroom change state in their hit callbacks: an opened gate is not closed again here,
 * while a mushroom hit sets up a swing that later updates play out.
 */
#include "stage/cBgModelGimmick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/cAudioChannel.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/Quaternion.h"
#include "math/cAttachment.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

using Vx::Vec3;

namespace {

// Compared with plain lengths and squared lengths alike; against a squared length it stands for a
// length of about 0.003.
constexpr float kEpsilon = 1e-5f;

const cSpecDate* calendar() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// Plays a pool-0 sound placed at a point; the channel or null.
Vx::cAudioChannel* playAt(uint16_t id, const Vec3& position, float distance) {
    sAudio* audio = sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, id) : nullptr;
    if (channel) channel->setAttachment(Vx::cAttachment(position), distance, 3.0f, 0);
    return channel;
}

}  // namespace

// --- sky dome ---

const char* const cBgModelSkydome::kTopCloudNames[kTopClouds] = {"Cloud_Top_1_Mat", "Cloud_Top_2_Mat",
                                                                 "Cloud_Top_3_Mat"};
const char* const cBgModelSkydome::kHorizonCloudNames[kHorizonClouds] = {
    "Cld_Hrz_Seki_Mat", "Cld_Hrz_Souseki_Mat", "Cld_Hrz_Seki_Shadow_Mat", "Cld_Hrz_Souseki_Shadow_Mat"};

// Authored scroll times have to be cached here, because update overwrites the materials' periods
// with wind-scaled values.
cBgModelSkydome::cBgModelSkydome(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model)
    : cBgModel(stage, std::move(path), std::move(model)) {
    mSunScreen[0] = mSunScreen[1] = std::numeric_limits<float>::quiet_NaN();
    Vx::cModel* instance = getModel();
    const int32_t joint = instance->findJointIndex("Rotate_Sky");
    // Storing a default offset creates the record that findSkyOffset looks up. Without the joint
    // the id stays -1, and both the turning and the light shaft are skipped.
    if (joint >= 0) {
        Vx::cModel::TRANSFORM_OFFSET_T offset;
        offset.mId = joint;
        instance->setTransformOffset(offset);
        mSkyOffsetId = joint;
    }
    for (uint32_t i = 0; i < kTopClouds; ++i) mTopClouds[i] = findMaterialSlot(kTopCloudNames[i]);
    for (uint32_t i = 0; i < kHorizonClouds; ++i) mHorizonClouds[i] = findMaterialSlot(kHorizonCloudNames[i]);
}

cBgModelSkydome::MATERIAL_SLOT_T cBgModelSkydome::findMaterialSlot(const char* name) const {
    const Vx::cModel* instance = getModel();
    for (size_t i = 0; instance && i < instance->mMaterials.size(); ++i) {
        if (instance->mMaterials[i].mName.view() == name)
            return {static_cast<int32_t>(i), instance->mMaterials[i].mParam.mScrollPeriods[0]};
    }
    return {};
}

const Vx::cModel::TRANSFORM_OFFSET_T* cBgModelSkydome::findSkyOffset() const {
    if (mSkyOffsetId < 0) return nullptr;
    for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : getModel()->getTransformOffsets()) {
        if (offset.mId == mSkyOffsetId) return &offset;
    }
    return nullptr;
}

void cBgModelSkydome::update(float step) {
    ++mUpdateCount;
    Vx::cModel* instance = getModel();
    const cSpecDate* date = calendar();
    if (const Vx::cModel::TRANSFORM_OFFSET_T* stored = findSkyOffset()) {
        // 0.408 radians becomes -23.4 degrees so that the tilt can share one vector with the sun
        // angles; kDegToRad then turns all three into radians.
        static const float kTilt = 0.40840703f * -57.295776f;
        const float stageSun = mpStage ? static_cast<float>(mpStage->getDatabase().mSunAngle) : 0.0f;
        const float sun = date ? date->mSunAngle : 0.0f;
        const Vx::Quaternion q = Vx::Quaternion::fromEuler(Vec3(kTilt, stageSun, sun - 90.0f) * kDegToRad);
        // Works on a copy of the stored record so that its other fields survive the new rotation.
        Vx::cModel::TRANSFORM_OFFSET_T offset = *stored;
        offset.mRot[0] = q.x;
        offset.mRot[1] = q.y;
        offset.mRot[2] = q.z;
        offset.mRot[3] = q.w;
        instance->setTransformOffset(offset);
    }

    const Vec3 wind = date ? date->mWindCurrent : Vec3();
    // The scroll times are divided by the reversed wind, so stronger wind gives a shorter time: an
    // authored 10 with wind.x 2 becomes -5. A component near zero is replaced by kEpsilon, which
    // keeps the division finite and the clouds practically still on that axis.
    float wx = -wind.x, wz = -wind.z;
    if (std::fabs(wx) < kEpsilon) wx = kEpsilon;
    if (std::fabs(wz) < kEpsilon) wz = kEpsilon;
    for (const MATERIAL_SLOT_T& slot : mTopClouds) {
        if (slot.mIndex < 0) continue;
        float* periods = instance->mMaterials[static_cast<size_t>(slot.mIndex)].mParam.mScrollPeriods;
        periods[0] = slot.mAuthored / wx;
        periods[1] = slot.mAuthored / wz;
    }
    // In a near calm the horizon clouds keep their last scroll time, since the wind's length is
    // part of the divisor.
    if (Vec3::lengthSq(wind) >= kEpsilon) {
        const float target = wind.z > 0.0f ? -1.0f : 1.0f;
        Vx::sTimer* timer = Vx::sTimer::get();
        const float dt = timer ? timer->getDeltaTime() : 1.0f;
        // Eases towards the new direction instead of jumping: from 1 towards -1 with dt 1, the
        // factor becomes 0.98, then about 0.96.
        mHorizonFactor += (target - mHorizonFactor) * (dt * 0.01f);
        const float s = Vec3::length(wind) * mHorizonFactor;
        for (const MATERIAL_SLOT_T& slot : mHorizonClouds) {
            if (slot.mIndex >= 0)
                instance->mMaterials[static_cast<size_t>(slot.mIndex)].mParam.mScrollPeriods[0] = slot.mAuthored / s;
        }
    }

    Vx::Matrix m;
    m.scaleAxes(mScale);
    m = m * makeMatrix();
    m.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    instance->update(m, step);
}

void cBgModelSkydome::updateLightShaft() {
    const Vx::cModel::TRANSFORM_OFFSET_T* offset = findSkyOffset();
    if (!offset) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    auto* filter = renderer ? dynamic_cast<Vx::cGodRay*>(renderer->findFilterByName("GodRay")) : nullptr;
    if (!filter || !filter->isEnabled()) return;
    const cSpecDate* date = calendar();
    // While the calendar stands still, the pass is skipped if the filter's centre still equals the
    // one last written here. The NaN start value or a centre changed elsewhere forces a new pass.
    const bool still = !date || date->mFrameAdvance == 0.0;
    if (still && !std::isnan(mSunScreen[0]) && mSunScreen[0] == filter->mCenter[0] &&
        mSunScreen[1] == filter->mCenter[1])
        return;
    const Vx::Quaternion q{offset->mRot[0], offset->mRot[1], offset->mRot[2], offset->mRot[3]};
    const Vx::Matrix rotation = Vx::Quaternion::toMatrix(q);
    // The joint's rotated Y axis serves as the sun direction; one pointing below the horizon is
    // mirrored to the upper side.
    Vec3 s(rotation.r1.x, rotation.r1.y, rotation.r1.z);
    if (s.y < 0.0f) s = -s;
    const float elevation = std::clamp(s.y / 0.05f, 0.0f, 1.0f);
    const Vec3 sun = s * kSunDistance;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // A camera found here also proves that cameras is not null, which the height lookups below
    // rely on.
    if (!camera) return;
    const Vec3 v = Vec3::normalize(sun - camera->mPosition);
    const Vec3 f = camera->getDirection();
    // Strength follows the cosine between view and sun: 0.2 or less gives 0, 0.475 gives 0.5, and
    // 0.75 or more gives 1, before the horizon fade scales it.
    filter->mForce = std::clamp((Vec3::dot(f, v) - 0.2f) / 0.55f, 0.0f, 1.0f) * elevation;
    const Vx::cViewport& viewport = camera->getViewport();
    Vec3 screen = Vx::projectToScreen(sun, viewport.mWidth, viewport.mHeight, camera->getProjectionMatrix(),
                                      camera->getViewMatrix());
    const float renderHeight = static_cast<float>(cameras->getRenderHeight());
    const float reference = static_cast<float>(cameras->getReferenceHeight());
    if (renderHeight > 0.0f && reference > 0.0f) screen = screen / (renderHeight / reference);
    mSunScreen[0] = filter->mCenter[0] = screen.x;
    mSunScreen[1] = filter->mCenter[1] = screen.y;
}

// --- gates ---

bool iBgModelGate::isOpenSide(const iBgObject& object, const STRIKER_T* striker) const {
    // An open gate answers false, so later hits on it take the knock path in onHit.
    if (mbOpen || !striker || striker->mKind != STRIKER_T::KIND_CHARACTER) return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* character = characters ? characters->findCharacter(striker->mId) : nullptr;
    if (!character) return false;
    const float bx = -object.mMatrix.r0.x, bz = -object.mMatrix.r0.z;
    const float d = std::sqrt(bx * bx + bz * bz);
    if (d < kEpsilon) return false;
    const Vec3 point = Vec3::transform(getCenterInModel(), object.mMatrix);
    const float vx = character->getPosition().x - point.x, vz = character->getPosition().z - point.z;
    const float m = std::sqrt(vx * vx + vz * vz);
    if (m < kEpsilon) return false;
    // Rounding can push the cosine past 1, where acos gives NaN, hence the clamp. With the door
    // facing (1, 0) and the character offset by (3, 4), c is 0.6 and the angle about 53 degrees,
    // within the 90-degree limit.
    const float c = std::clamp((vx / m) * (bx / d) + (vz / m) * (bz / d), -1.0f, 1.0f);
    return std::acos(c) < 1.5707964f;
}

void iBgModelGate::onHit(iBgObject& object, const STRIKER_T* striker, const CONTACT_T* contact) {
    if (!contact) return;
    if (isOpenSide(object, striker)) {
        open(object);
        return;
    }
    mLastSound = kKnockSound;
    mLastPitch = std::clamp(Vx::randomFloat(0.8f, 1.2f), 0.01f, 2.0f);
    Vx::cAudioChannel* channel = playAt(kKnockSound, contact->mPosition, kSoundDistance);
    if (channel && channel->mChannelState.load() <= Vx::cAudioChannel::CH_PAUSED) channel->setPitch(mLastPitch);
}

void iBgModelGate::open(iBgObject& object) {
    // Sound, shake and animation start once however often open is called. A model without an
    // animation still opens and loses its collision.
    if (mbOpen) return;
    mbOpen = 1;
    mLastSound = getOpenSound();
    playAt(getOpenSound(), object.mMatrix.getTranslation(), kSoundDistance);
    if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
        if (Vx::tCamera* camera = cameras->findCamera(0)) camera->startShake(kShakeFrames, Vec3(15.0f, 8.0f, 0.0f), 2.0f);
    }
    if (Vx::cAnimation* animation = getModel()->getAnimation()) {
        Vx::cAnimation::PLAY_PARAM_T play;
        play.mId = 0;
        play.mbLoop = 0;
        play.mbKeepIfSame = 1;
        play.mSpeed = 1.0f;
        animation->play(play);
    }
    object.setState(iBgObject::STATE_NO_COLLISION);
}

// --- spring mushroom ---

void cBgModelGimSpring::update(float step) {
    Vx::cModel* instance = getModel();
    // The part pointers are looked up once and kept, but the lookup repeats while Mush0 is
    // missing. Missing parts stay null and are skipped below.
    if (!mParts[0]) {
        for (int i = 0; i < 3; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "Mush%d", i);
            const int32_t joint = instance->findJointIndex(name);
            mParts[static_cast<size_t>(i)] = joint >= 0 ? &instance->getJoint(static_cast<uint32_t>(joint)) : nullptr;
        }
    }
    if (mAmplitude >= kEpsilon) {
        // 0.349 radians is 20 degrees, so a full swing takes 18 units of mPhase, which grows by
        // step.
        const float angle = std::sin(mPhase * 0.34906584f) * mAmplitude;
        const Vx::Quaternion q = Vx::Quaternion::fromAxisAngle(mAxis, angle);
        for (Zarnik::JOINT_INSTANCE_T* part : mParts) {
            if (!part || part->kind == 2 || !part->local) continue;
            part->local[4] = q.x;
            part->local[5] = q.y;
            part->local[6] = q.z;
            part->local[7] = q.w;
        }
        // The decay ignores step: 95 % remains after each update, so a wobble starting at 1 ends
        // after about 225 updates, with the parts left at a negligible angle.
        mAmplitude += (0.0f - mAmplitude) * 0.05f;
        if (mAmplitude < kEpsilon) {
            mAmplitude = 0.0f;
            mPhase = 0.0f;
        } else {
            mPhase += step;
        }
    }
    cBgModel::update(step);
}

void cBgModelGimSpring::startWobble(const Vec3& contact, const Vec3& direction) {
    mAmplitude = 1.0f;
    mPhase = 0.0f;
    // The swing axis is horizontal and at right angles to the hit: direction (1, 0, 0) gives axis
    // (0, 0, -1). A vertical hit has no horizontal part to normalize, so it uses the Z axis.
    const Vec3 a(-direction.x, -0.0f, -direction.z);
    if (Vec3::lengthSq(a) < kEpsilon) {
        mAxis = Vec3(0.0f, 0.0f, 1.0f);
    } else {
        const Vec3 n = Vec3::normalize(a);
        mAxis = Vec3(-n.z, 0.0f, n.x);
    }
    playAt(kBoundSound, contact, kSoundDistance);
}

void cBgModelGimSpring::onEventHit(iBgObject& object, const Vec3& eventPosition, const Vec3& contact,
                                   const Vec3& direction) {
    (void)object;
    (void)eventPosition;
    // Unlike onHit, an event hit also sends a message to the event system, when there is one.
    startWobble(contact, direction);
    const sSpec* spec = sSpec::get();
    if (cSpecEvent* events = spec ? spec->getEvent() : nullptr)
        events->dispatchMessage(cRTTicketBgGimmick::cMessage(cRTTicketBgGimmick::TYPE_KINOKO_BOUND, 1));
}

void cBgModelGimSpring::onHit(iBgObject& object, const STRIKER_T* striker, const CONTACT_T* contact) {
    (void)object;
    (void)striker;
    if (contact) startWobble(contact->mPosition, contact->mDirection);
}
