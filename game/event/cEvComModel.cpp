/*
 * Places one model for an event script each frame, turning position, rotation, spin, scale and
 * axis offsets into a single matrix. In update, a bounce or a path first writes mPosition, then a
 * followed character that has gone is let go, then buildFrame makes the matrix (chopsticks are
 * posed on their diner instead), and only after that do the easings advance. The bounce also calls
 * buildFrame with a trial position, to find where the model's sphere would be. Without a model the
 * matrix goes to mpOwnMatrix, so loadModel leaves one of the two in place.
 */
#include "event/cEvComModel.h"

#include <algorithm>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/ChrPoseModel.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "file/cPath.h"
#include "flow/iGame.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "village/cDinner.h"

namespace {

constexpr float kNearlyZero = 1e-5f;

// -1, 0 or 1; a value within kNearlyZero of 0 counts as 0.
int signOf(float v) {
    if (std::fabs(v) < kNearlyZero) return 0;
    return v > 0.0f ? 1 : -1;
}

bool isOne(const Vx::Vec3& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f; }

Vx::Vec3 row(const Vx::Vec4& r) { return {r.x, r.y, r.z}; }

}  // namespace

cEvComModel::cEvComModel(cEventObject* object, const std::string& path) : iEventComponent(object) {
    mScale.setValue(Vx::Vec3(1.0f, 1.0f, 1.0f));
    if (!path.empty()) mModelPath = Vx::cPath(path).getFullPath();
    loadModel();
}

// mEffectIds and mSoundKeys are not copied, so destroying the copy leaves the source's effects and
// sounds running. mParent and mFollowId are left out as well: the copy is attached to nothing.
// loadModel has to come last, as it reads the copied mModelPath.
cEvComModel::cEvComModel(const cEvComModel& other)
    : iEventComponent(other),
      mFlags(other.mFlags),
      mModelPath(other.mModelPath),
      mSpinAxis(other.mSpinAxis),
      mpUprightFrame(other.mpUprightFrame ? std::make_unique<Vx::Matrix>(*other.mpUprightFrame) : nullptr) {
    mPosition.setValue(other.mPosition.mCurrent);
    mRotation.setValue(other.mRotation.mCurrent);
    mScale.setValue(other.mScale.mCurrent);
    mSpin.setValue(other.mSpin.mCurrent);
    loadModel();
}

cEvComModel::~cEvComModel() {
    killEffects();
    stopSounds(0);
}

void cEvComModel::loadModel() {
    if (!mModelPath.empty()) {
        mModel = Vx::cModel::createFromFile(mModelPath);
        if (mModel) {
            mModel->createAnimation();
        } else {
            VX_ERROR("cEvComModel: モデル生成失敗");
        }
    }
    // Covers both an empty path and a failed load. getWorldMatrix and makeJointAttachment hand out
    // this matrix's address when mModel is null, so it must exist by the end of construction.
    if (!mModel && !mpOwnMatrix) mpOwnMatrix = std::make_unique<Vx::Matrix>();
}

// --- Script operations -----------------------------------------------------------------------

Vx::cEasing<float>* cEvComModel::getOffsetEasing(uint8_t axis) {
    if (axis >= 3) return nullptr;
    if (!mpOffsets[axis]) mpOffsets[axis] = std::make_unique<Vx::cEasing<float>>();
    return mpOffsets[axis].get();
}

cEvComModel::BOUNCE_T& cEvComModel::getBounce() {
    if (!mpBounce) mpBounce = std::make_unique<BOUNCE_T>();
    return *mpBounce;
}

cEvComModel::PATH_T& cEvComModel::getPath() {
    if (!mpPath) mpPath = std::make_unique<PATH_T>();
    return *mpPath;
}

const Vx::Matrix* cEvComModel::getWorldMatrix() const {
    return mModel ? &mModel->mMatrix : mpOwnMatrix.get();
}

// The attachment is given addresses of matrices that belong to this component or its model, so
// both must stay in place for as long as something follows them.
Vx::cAttachment cEvComModel::makeJointAttachment(const std::string& joint, const Vx::Vec3& offset) const {
    if (!mModel) return Vx::cAttachment(mpOwnMatrix.get(), offset);
    const int32_t index = mModel->findJointIndex(joint);
    if (index < 0) return Vx::cAttachment(&mModel->mMatrix, offset);
    const Zarnik::JOINT_INSTANCE_T& instance = mModel->getJoint(static_cast<uint32_t>(index));
    return Vx::cAttachment(&mModel->mMatrix, reinterpret_cast<const Vx::Matrix*>(&instance.world), offset);
}

void cEvComModel::killEffects() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        // A group may have ended by itself since its id was recorded, so each id is looked up
        // before the kill; 0 stands for no effect.
        for (uint32_t id : mEffectIds) {
            if (id != 0 && effects->findGroup(id)) effects->killGroup(id);
        }
    }
}

void cEvComModel::stopSounds(int32_t frames) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (audio) {
        for (int32_t key : mSoundKeys) {
            Vx::cAudioChannel* channel = audio->findChannel(key);
            // stop resumes a paused channel, drops its hold and fades it by 1/frames a frame.
            if (channel && channel->isLiveChannel()) channel->stop(frames > 0 ? frames : 0);
        }
    }
    // During a fade the keys are kept, so a later stopSounds(0), such as the destructor's, can
    // still cut off channels that are fading.
    if (frames <= 0) mSoundKeys.clear();
}

// --- Transform -------------------------------------------------------------------------------

void cEvComModel::sumOffsets(Vx::Matrix& frame) const {
    const Vx::Vec4* rows[3] = {&frame.r0, &frame.r1, &frame.r2};
    Vx::Vec3 sum;
    for (uint8_t axis = 0; axis < 3; ++axis) {
        if (!mpOffsets[axis]) continue;
        const float value = mpOffsets[axis]->mCurrent;
        // The shift gives 2, 4 and 8 for axes 0, 1 and 2, so the three world flags must stay on
        // neighbouring bits in x, y, z order. The parent's matrix is applied after this, so on an
        // attached model it acts on these offsets too.
        if (mFlags & (FLAG_WORLD_OFFSET_X << axis)) {
            Vx::Vec3 unit;
            (&unit.x)[axis] = 1.0f;
            sum = sum + unit * value;
        } else {
            // The rows already carry the scale: an offset of 2 along an axis scaled by 3 moves the
            // model 6 units.
            sum = sum + row(*rows[axis]) * value;
        }
    }
    frame.r3.x += sum.x;
    frame.r3.y += sum.y;
    frame.r3.z += sum.z;
}

// The order matters. The spin turns about the model's own axis while the rows are still unscaled,
// the scale then stretches the rows, and the offsets are added to a translation that must already
// be set. The parent is multiplied in last, so it carries the whole result. An upright frame drops
// pitch, roll and spin but keeps scale, offsets and parent.
Vx::Matrix cEvComModel::buildFrame(const Vx::Vec3& position, bool upright) const {
    const Vx::Vec3& angles = mRotation.mCurrent;
    const Vx::Vec3 radians = upright ? Vx::Vec3(0.0f, angles.y * kDegreeToRadian, 0.0f)
                                     : Vx::Vec3(angles.x * kDegreeToRadian, angles.y * kDegreeToRadian,
                                                angles.z * kDegreeToRadian);
    Vx::Matrix m = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(radians));
    if (!upright && std::fabs(mSpin.mCurrent) >= kNearlyZero)
        m.rotateAxisDegrees(m.getAxis(static_cast<Vx::AxisCode>(mSpinAxis)), mSpin.mCurrent);
    const Vx::Vec3& s = mScale.mCurrent;
    if (!isOne(s)) {
        m.r0 = m.r0 * s.x;
        m.r1 = m.r1 * s.y;
        m.r2 = m.r2 * s.z;
    }
    m.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
    sumOffsets(m);
    // A parent frozen where its target was keeps the model there too.
    if (mParent.hasTarget() || !Vx::Vec3::isNearlyZero(mParent.getOffset())) m = m * mParent.getMatrix();
    return m;
}

Vx::Matrix cEvComModel::computeTransform() const { return buildFrame(mPosition.mCurrent, false); }

void cEvComModel::updateUprightFrame() {
    if (!mpUprightFrame) mpUprightFrame = std::make_unique<Vx::Matrix>();
    *mpUprightFrame = buildFrame(mPosition.mCurrent, true);
}

// --- Motions ---------------------------------------------------------------------------------

float cEvComModel::getOwnerFrameTime() const {
    if (mEventObject) {
        if (iBgObject* object = mEventObject->getBgObject()) {
            // A stage object without a stage falls through to the game clock below; the character
            // is asked only when the event has no stage object.
            if (object->mpStage) return object->mpStage->getDeltaTime();
        } else if (tCharacter* character = mEventObject->getCharacter()) {
            return character->getDeltaTime();
        }
    }
    if (const iGame* game = iGame::get()) return hitStop_getTimeScale(game->mTime);
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// Moves with the speeds held at the start of the step, then changes them: horizontal speed by its
// acceleration, vertical speed by gravity at the very end. The ground test sits between the two,
// so a bounce made in this step already feels this step's gravity.
void cEvComModel::stepBounce(float f) {
    BOUNCE_T& b = *mpBounce;
    const Vx::Vec3 start = mPosition.mCurrent;
    Vx::Vec3 p = start;
    p.x += std::sin(b.mAngle) * b.mSpeed * f;
    p.z += std::cos(b.mAngle) * b.mSpeed * f;
    const float speed = b.mSpeed + b.mAcceleration * f;
    // Deceleration ends in a stop and never turns the throw back. With f 1, speed 1 and
    // acceleration -0.4 the speeds run 1, 0.6, 0.2, and the next value, -0.2, becomes 0. A throw
    // starting at speed 0 is exempt, so it can still be accelerated.
    if (std::fabs(b.mSpeed) >= kNearlyZero && signOf(speed) != signOf(b.mSpeed)) {
        b.mSpeed = 0.0f;
        b.mAcceleration = 0.0f;
    } else {
        b.mSpeed = speed;
    }
    p.y += b.mVerticalSpeed * f;

    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    // The ground is tested only while falling, so a model on its way up is not pulled back onto
    // the surface it has just left.
    if (b.mVerticalSpeed <= -kNearlyZero && stage && mModel) {
        const Vx::Matrix frame = buildFrame(p, false);
        const float* sphere = mModel->getModelData()->getBoundingSphere();
        const Vx::Vec3 centre =
            sphere ? Vx::Vec3::transform(Vx::Vec3(sphere[0], sphere[1], sphere[2]), frame) : frame.getTranslation();
        const float reach = std::isnan(b.mContactRadius) ? (sphere ? sphere[3] : 0.0f) : b.mContactRadius;
        const Vx::Vec3& s = mScale.mCurrent;
        // The largest scale is used, so the sphere still covers a model stretched along one axis.
        const float r = reach * std::max({s.x, s.y, s.z});
        tBg::RAY_QUERY_T query;
        // The ray runs from the top of the sphere to its bottom, so it finds ground anywhere
        // inside the sphere. A radius of 0 gives no ray and the model falls on without contact.
        query.mOrigin = centre + Vx::Vec3(0.0f, r, 0.0f);
        query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        query.mLength = 2.0f * r;
        query.mMask = kGroundMask;
        tBg::RAY_RESULT_T hit;
        if (r > 0.0f && stage->castRay(query, hit) && hit.mDistance <= query.mLength) {
            // Lifts the model until the sphere's bottom touches the ground: with the centre at 10,
            // r 2 and a hit at 9, the bottom is at 8 and p.y rises by 1.
            p.y += hit.mPosition.y - (centre.y - r);
            b.mSpeed *= b.mFriction;
            b.mAcceleration *= b.mFriction;
            b.mVerticalSpeed = -(b.mRestitution * b.mVerticalSpeed);
            // A rebound slower than 1 counts as landed. Gravity is cleared too, otherwise the last
            // line of the step would start a new fall. A fall at 20 with restitution 0.5 rebounds
            // at 10 and goes on.
            if (std::fabs(b.mVerticalSpeed) < 1.0f) {
                b.mSpeed = 0.0f;
                b.mAcceleration = 0.0f;
                b.mVerticalSpeed = 0.0f;
                b.mGravity = 0.0f;
            }
        }
    }
    b.mVerticalSpeed += b.mGravity * f;
    // A model at rest leaves mPosition alone, so an easing on it can run even though mpBounce
    // still exists.
    if (!(p == start)) mPosition.setValue(p);
}

// The whole part of mParam picks the segment and the rest is the place within it, running from
// point i + 1 to point i + 2. With four points the run starts at point 1, passes point 2 at mParam
// 1 and reaches point 3 at mParam 2.
void cEvComModel::stepPath(float dt) {
    PATH_T& path = *mpPath;
    const int32_t n = static_cast<int32_t>(path.mPoints.size());
    if (n < 4) return;
    const float whole = std::floor(path.mParam);
    // The index stops at n - 3, so at the end value n - 2 local becomes 1 and the position falls
    // on the last point. There i + 3 would equal n, which the lambda holds to n - 1.
    const int32_t i = static_cast<int32_t>(std::clamp(whole, 0.0f, static_cast<float>(n - 3)));
    auto point = [&path, n](int32_t k) -> const PATH_POINT_T& { return path.mPoints[std::min(k, n - 1)]; };
    const float local = path.mParam - static_cast<float>(i);
    mPosition.setValue(Vx::catmullRom(point(i).mPosition, point(i + 1).mPosition, point(i + 2).mPosition,
                                      point(i + 3).mPosition, local));
    path.mSpeedScale.update(dt);
    const float last = static_cast<float>(n - 2);
    if (whole < last) {
        path.mSpeed = point(i + 1).mSpeed + (point(i + 2).mSpeed - point(i + 1).mSpeed) * local;
        path.mParam += path.mSpeed * path.mSpeedScale.mCurrent * dt;
        // An overshoot is cut back to the end value, so the next step places the model exactly on
        // the last point before the list is cleared. After that the size test above returns early
        // and mPosition keeps its place.
        if (std::floor(path.mParam) >= last) path.mParam = last;
    } else {
        path.mPoints.clear();
        path.mParam = 0.0f;
        path.mSpeed = 1.0f;
    }
}

// --- Frame -----------------------------------------------------------------------------------

void cEvComModel::fitChopsticks() {
    // The index is tested before it is used on kDinerNames. Each early return leaves the model's
    // joints as they were.
    if (!mModel || mCharacterIndex >= nDinner::kDinerCount) return;
    const sCharacter* characters = sCharacter::get();
    tCharacter* character =
        characters ? characters->findCharacterNamed(nDinner::kDinerNames[mCharacterIndex]) : nullptr;
    const nDinner::DINER_DATA_T* data = nDinner::getDinerData(mCharacterIndex);
    if (!character || !data) return;
    // The character's model stays alive for the call.
    const std::shared_ptr<Vx::cModel> held = character->mModel;
    chr_poseModelByJointPairs(*mModel, data->mChopsticks.mAttaches,
                              std::min<uint8_t>(data->mChopsticks.mAttachCount, nDinner::kAttachCount),
                              character, true);
}

void cEvComModel::update(float dt) {
    const float scaled = dt * mTimeScale;
    // The bounce runs on the owner's frame time and ignores both dt and mTimeScale; the path, the
    // easings and the model's own update use the scaled time.
    if (mpBounce) stepBounce(getOwnerFrameTime());
    if (mpPath) stepPath(scaled);
    if (mFollowId != 0) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* followed = characters ? characters->findCharacter(mFollowId) : nullptr;
        if (!followed || followed->isRemoved()) {
            // Must come before computeTransform, which multiplies by mParent's matrix in this same
            // update.
            mParent.detach();
            mFollowId = 0;
        }
    }
    Vx::Matrix transform;
    if (mPlacementHash == kChopsticksPlacement) {
        // The joints are posed directly on the diner, so transform keeps its default value and the
        // position, rotation and parent have no effect here.
        fitChopsticks();
    } else {
        transform = computeTransform();
    }
    if (mpUprightFrame) updateUprightFrame();
    if (mModel) {
        // The component gives the model its colours and opacity itself.
        mModel->mbColorSwitch = 0;
        mModel->mbFadeMarker = 0;
        mModel->update(transform, scaled);
    } else if (mpOwnMatrix) {
        *mpOwnMatrix = transform;
    }
    // The easings advance after the matrix is built, so a value set before this update is shown
    // once as it was set, and the advance appears in the next one.
    mPosition.update(scaled);
    mRotation.update(scaled);
    mScale.update(scaled);
    mSpin.update(scaled);
    for (const auto& offset : mpOffsets) {
        if (offset) offset->update(scaled);
    }
    if (mpColorFade && mModel) mpColorFade->update(*mModel, scaled);
}

void cEvComModel::draw() {
    if ((mFlags & FLAG_HIDDEN) || !mModel) return;
    if (mFollowId != 0) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* followed = characters ? characters->findCharacter(mFollowId) : nullptr;
        // Hides the model along with its character. A character that is no longer found does not
        // hide it; update clears mFollowId in that case.
        if (followed && !followed->isVisible()) return;
    }
    mModel->registerDraw(kDrawPriority);
}
