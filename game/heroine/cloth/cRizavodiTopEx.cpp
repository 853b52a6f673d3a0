/*
 * Runs the throwable end of the cloth, which is either a stowed rope stepped by the base class or
 * a stretched line laid out afresh each frame from the hand to a target. While out, an update
 * homes the target, tests creatures and then the stage, and places the points by the eased
 * stretch. A hit pins the far end until it stops being valid, which sends the cloth back. A change
 * between stowed and not stowed rebuilds the chain before anything else runs.
 */
#include "heroine/cloth/cRizavodiTopEx.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "character/cChrTeam.h"
#include "character/iChrCollision.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionCapsule.h"
#include "effect/sEffect.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "heroine/cloth/ClothFx.h"
#include "heroine/cloth/cRizavodiPoint.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "model/cModel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

using Vx::Vec3;

namespace {
constexpr float kEpsilon = 1e-5f;
// Six turns of the wave over the whole cloth.
constexpr float kWavePhase = 37.6991119f;

bool hasNaN(const Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
}  // namespace

cRizavodiTopEx::cRizavodiTopEx(tRizavodi& ribbon, cRizavodiPoint& anchor)
    : cRizavodiTop(ribbon, anchor, END_TIP) {
    // NaN marks the history of middle points as empty; updateStretch looks for it before taking a
    // difference.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vec3& entry : mMidHistory) entry = Vec3(nan, nan, nan);
}

cRizavodiTopEx::~cRizavodiTopEx() = default;

void cRizavodiTopEx::init() {
    // The chain is allocated once, so it gets room for all 64 points here, before the base init,
    // although the stowed rope runs only 24.
    allocate(kOutCount);
    cRizavodiTop::init();
}

uint32_t cRizavodiTopEx::getCount() const {
    return mRibbon->mState != tRizavodi::STATE_STOWED ? kOutCount : kBaseCount;
}

void cRizavodiTopEx::setState(uint8_t state) {
    switch (state) {
        case tRizavodi::STATE_STOWED:
            mStretch.setValue(0.0f);
            break;
        case tRizavodi::STATE_OUT: {
            mStretch.play(Vx::iEasing::Normal, kThrowFrames, Vx::iEasing::Add, 2.0f, 0.0f, 1.0f, false);
            mbHitTest = true;
            mBow = 0.0f;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Marking the head slot is enough, since updateStretch checks that one alone. Without
            // the mark, the first bow would be measured from the previous throw's middle.
            mMidHistory[mMidHead] = Vec3(nan, nan, nan);
            break;
        }
        case tRizavodi::STATE_RETURNING: {
            // A throw cut short returns from where it got to: at a stretch of 0.4 the easing runs
            // from 0.4 to 0, with no jump to full length.
            const float x = mStretch.mCurrent;
            if (x != 0.0f)
                mStretch.play(Vx::iEasing::Normal, kThrowFrames, Vx::iEasing::Add, 2.0f, x, 0.0f, false);
            else
                mStretch.setValue(0.0f);
            if (mFieldHoldGroup != 0) {
                if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killGroup(mFieldHoldGroup);
                mFieldHoldGroup = 0;
            }
            const Vec3 target = getTarget();
            if (Vec3::distance(mAnchorAttachment.getPosition(), target) > 100.0f)
                cloth_playSound(kReturnSound, target, kSoundRange);
            break;
        }
        default:
            break;
    }
    // Any call drops the hit, so a pin never outlives the state it was made in.
    mHit.reset();
}

void cRizavodiTopEx::update() {
    tRizavodi& ribbon = *mRibbon;
    const uint8_t state = ribbon.mState;
    const uint8_t previous = ribbon.mStatePrev;
    if ((state == tRizavodi::STATE_STOWED) != (previous == tRizavodi::STATE_STOWED)) {
        if (previous == tRizavodi::STATE_RETURNING && state == tRizavodi::STATE_STOWED) {
            // Home: the stowed chain starts from where the stretched cloth lay, drifting away
            // from the anchor.
            const Vec3 anchor = mAnchor->mPosition;
            const uint32_t n = std::min(kBaseCount, mCapacity);
            for (uint32_t i = 0; i < n; ++i) {
                CHAIN_POINT_T& p = mChain[i];
                const Vec3 offset = p.mDisplay - anchor;
                const Vec3 v = Vec3::length(offset) < kEpsilon ? Vec3(0.0f, 0.1f, 0.0f)
                                                                : Vec3::normalize(offset) * 0.1f;
                p.mVelocity = v;
                // Previous position, current position and velocity must agree for the first rope
                // step: a point at x = 5 drifting by 0.1 along x gets a previous x of 4.9.
                p.mPrevious = p.mDisplay - v;
                p.mCurrent = p.mDisplay;
            }
            retargetLinkLength();
        } else {
            init();
        }
    }
    if (ribbon.mState == tRizavodi::STATE_STOWED)
        cRizavodiTop::update();
    else
        updateStretch();
    // Advanced last, so the hit tests and the layout above share one stretch value unless a hit
    // sets it to 1.
    mStretch.update(ribbon.getFrameDelta());
}

void cRizavodiTopEx::updateStretch() {
    tRizavodi& ribbon = *mRibbon;
    const Vec3 from = mAnchorAttachment.getPosition();
    Vec3 target = getTarget();
    Vec3 d = Vec3::normalize(target - from);

    // Once a hit exists, homing and both tests stop. Homing goes first because it may turn the
    // direction the tests use, and a creature wins over the stage when both are touched.
    if (ribbon.mState == tRizavodi::STATE_OUT && mbHitTest && !mHit) {
        updateHoming(from, d, target);
        if (!mHit) testCharacters();
        if (!mHit && ribbon.mState == tRizavodi::STATE_OUT) testField();
    }
    if (mHit) {
        if (mHit->update()) {
            // The far end follows the hit every frame, but only in this local copy: getTarget
            // still gives the point that was thrown at.
            target = mHit->mPosition;
            d = Vec3::normalize(target - from);
        } else {
            ribbon.setState(tRizavodi::STATE_RETURNING);
        }
    }

    if (Vec3::lengthSq(d) >= kEpsilon) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        if (const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr)
            mBendNormal = Vec3::cross(d, camera->getDirection());
    }
    const Vec3 side = Vec3::cross(d, mBendNormal);
    const float s = mStretch.mCurrent;
    const float s2 = s * s;
    const float sag = (1.0f - s2 * s2) * 30.0f;
    // Read only now, because a lost hit or a surface that refuses the cloth can start the return
    // earlier in this call.
    const bool returning = ribbon.mState == tRizavodi::STATE_RETURNING;
    const uint32_t n = std::min(getCount(), mCapacity);
    const Vec3 span = target - from;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (uint32_t i = 0; i < n; ++i) {
        const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        Vec3 p = from + span * (u * s);
        // The wave is widest at the hand, gone from the middle of the cloth onward, and dies out
        // as the stretch nears 1. At u = 0.25 and a stretch of 0.5, e is 0.5 and the curve leaves
        // one half, so the amplitude is 0.5 * 70 * 0.5 = 17.5.
        const float e = std::clamp(2.0f * u, 0.0f, 1.0f);
        const float amplitude = (1.0f - (3.0f - 2.0f * e) * e * e) * kWaveAmplitude * (1.0f - s);
        const float phase = kWavePhase * u;
        p += (side * std::cos(phase) + mBendNormal * std::sin(phase)) * amplitude;
        if (returning) p.y -= std::sin(u * s * kPi) * sag;
        mChain[i].mDisplay = p;
    }

    if (std::fabs(mBow) < kEpsilon) return;
    const Vec3 mid = (from + target) * 0.5f;
    if (hasNaN(mMidHistory[mMidHead])) {
        for (uint8_t k = 0; k < kHistorySize; ++k) mMidHistory[(mMidHead + k) & (kHistorySize - 1)] = mid;
    } else {
        mMidHead = static_cast<uint8_t>((mMidHead + 1) & (kHistorySize - 1));
        mMidHistory[mMidHead] = mid;
    }
    // Adding 3 in a ring of four slots gives the one before the head: with the head at 1, (1 + 3)
    // & 3 = 0. The difference points from the present middle back to the last recorded one, so a
    // positive mBow makes the cloth trail its motion.
    const Vec3 v = mMidHistory[(mMidHead + 3) & (kHistorySize - 1)] - mMidHistory[mMidHead];
    for (uint32_t i = 0; i < n; ++i) {
        const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // The bow is a parabola that leaves both ends in place: u = 0.25 gives a = 0.5 and 0.75 of
        // the full bow.
        const float a = std::fabs(2.0f * u - 1.0f);
        mChain[i].mDisplay += v * ((1.0f - a * a) * mBow);
    }
}

// Aims the throw at the nearest point of the chosen volume, updating the caller's direction and
// target as well as mStretchDirection and the frame. A failed check leaves all of them unchanged,
// so the throw flies straight on.
void cRizavodiTopEx::updateHoming(const Vec3& from, Vec3& direction, Vec3& target) {
    if (mHomingId == 0) return;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* character = characters ? characters->findCharacter(mHomingId) : nullptr;
    if (!character || character->getState() > Vx::Task::STATE_LIVE) return;
    if ((character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) ||
        (character->getFlagWord(3) & tCharacter::SWITCH_FLAG_DAMAGE))
        return;
    // The volume is only read once it is known to be one of the target's own.
    const iChrCollision* volume = nullptr;
    for (const auto& own : character->mHitList) {
        if (own.get() == mHomingVolume) volume = own.get();
    }
    if (!volume || (volume->mFlags & iChrCollision::FLAG_DISABLED)) return;

    CHR_RAY_T ray;
    ray.mOrigin = from;
    ray.mDirection = direction;
    ray.mReach = kHomingReach;
    ray.mRadius = kHomingRadius;
    Vec3 p = volume->nearestPoint(ray);
    if (hasNaN(p)) return;
    const Vec3 offset = p - from;
    const float length = Vec3::length(offset);
    const Vec3 unit = length < kEpsilon ? Vec3(0.0f, 1.0f, 0.0f) : offset * (1.0f / length);
    // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. The
    // limit is 30 degrees from the current direction.
    const float angle = std::acos(std::clamp(Vec3::dot(unit, direction), -1.0f, 1.0f));
    if (!(angle < kHomingAngle) || length > kHomingReach) return;
    // Side-view stages keep the cloth on the plane z = 0.
    const iGame* game = iGame::get();
    if (game && game->mMoveMode == 0) p.z = 0.0f;
    if (Vec3::length(p - from) < kEpsilon) return;
    direction = Vec3::normalize(p - from);
    mStretchDirection = direction;
    // The target lies at full reach, not on the creature: one 200 units away still gives a target
    // 600 away, and the hit test stops the cloth.
    target = from + direction * kHomingReach;
    setTarget(target);
}

// --- hit tests ---

namespace {
const char* const kHitEffect = "Effect/Common/Character/Yorune/RizavodiHit.eft";
const char* const kHitDisableEffect = "Effect/Common/Character/Yorune/RizavodiHitDisable.eft";
const char* const kHoldFieldEffect = "Effect/Common/Character/Yorune/RizavodiHoldField.eft";
// The cloth's radius against the creatures' volumes.
constexpr float kClothRadius = 5.0f;
// The field rays start this far behind the anchor and the side rays run this far apart.
constexpr float kRayBack = 30.0f;
constexpr float kRaySide = 30.0f;
constexpr uint16_t kFieldFilter = 6;

float largestScale(const tCharacter& character) {
    const std::shared_ptr<Vx::cModel> model = character.getModel();
    if (!model) return 1.0f;
    return std::max({model->mScale.x, model->mScale.y, model->mScale.z});
}
}  // namespace

bool cRizavodiTopEx::testCharacters() {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !mChain) return false;
    const tRizavodi& ribbon = *mRibbon;
    const Vec3 from = mAnchorAttachment.getPosition();
    const uint32_t last = std::min(kOutCount, mCapacity) - 1;
    const Vec3 end = mChain[last].mDisplay;
    const Vec3 d = mStretchDirection;

    Vx::cCollisionCapsule cloth;
    cloth.mAttachment = Vx::cAttachment(end);
    cloth.mAttachment2 = Vx::cAttachment(from);
    cloth.mRadius = kClothRadius;
    cloth.mbEnabled = cloth.mbActive = true;
    const float length = Vec3::distance(from, end);

    const tCharacter* owner = ribbon.getOwnerCharacter();
    int32_t skipTeam = -1;
    if (ribbon.mSkipOwnTeam != 0 && owner && owner->mTeam) skipTeam = owner->mTeam->getIndex();

    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        if (static_cast<int32_t>(team) == skipTeam) continue;
        for (tCharacter* character : characters->getTeam(team).view()) {
            // The cloth never strikes the one who throws it.
            if (character == owner || character->getState() > Vx::Task::STATE_LIVE) continue;
            if (character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) continue;
            if (character->getFlagWord(3) & tCharacter::SWITCH_FLAG_DAMAGE) continue;
            // A cheap bound before the volume tests: a model radius of 50 at scale 2, with 300
            // units of cloth, gives 100 + 300 + 5 = 405.
            const float reach = character->mModelRadius * largestScale(*character) + length + kClothRadius;
            if (Vec3::distance(from, character->mCenter) > reach) continue;

            Vec3 sum;
            uint32_t contacts = 0;
            float deepest = -std::numeric_limits<float>::infinity();
            const iChrCollision* struck = nullptr;
            for (const auto& volume : character->mHitList) {
                if (volume->mFlags & iChrCollision::FLAG_DISABLED) continue;
                Vx::iCollision::HIT_T hit;
                if (!cloth.test(volume->getShape(), &hit)) continue;
                sum += hit.mPosition;
                ++contacts;
                // The hit point is the mean of all contacts, but it is tied to the deepest volume
                // alone, so that it can follow a single joint.
                if (hit.mDepth > deepest) {
                    deepest = hit.mDepth;
                    struck = volume.get();
                }
            }
            if (contacts == 0) continue;

            const Vec3 point = sum / static_cast<float>(contacts);
            // Full stretch puts the last point right on the hit in this frame's layout and ends
            // the wave.
            mStretch.setValue(1.0f);
            mHit = std::make_unique<cRizavodiHitCharacter>(*character, struck, point, -d);
            cloth_spawnEffect(kHitEffect, point, -d);
            cloth_playSound(kHitSound, point, kSoundRange);
            return true;
        }
    }
    return false;
}

bool cRizavodiTopEx::testField() {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage || !stage->getStaticGrid()) return false;
    const Vec3 from = mAnchorAttachment.getPosition();
    const Vec3 d = mStretchDirection;

    tBg::RAY_QUERY_T query;
    query.mOrigin = from - d * kRayBack;
    query.mDirection = d;
    // The ray ends where the cloth has got to: a target 600 away at a stretch of 0.5 gives 300,
    // plus the 30 it starts behind the hand.
    query.mLength = Vec3::distance(getTarget(), from) * mStretch.mCurrent + kRayBack;
    query.mMask = kFieldFilter;
    tBg::RAY_RESULT_T centre;
    if (!stage->castRay(query, centre)) return false;

    Vec3 point = centre.mPosition;
    // The side rays are shifted at right angles to the cloth within the side-view plane. A cloth
    // along z has no such shift, so both then repeat the centre ray.
    const Vec3 across = Vec3::cross(d, Vec3(0.0f, 0.0f, 1.0f));
    const Vec3 shift = Vec3::length(across) < kEpsilon ? Vec3() : Vec3::normalize(across) * kRaySide;
    // Distances count from the ray's start behind the hand, so a side hit at 130 puts the point
    // 100 along the cloth. The normal and the owner still come from the centre ray.
    float nearest = centre.mDistance;
    for (const float sign : {1.0f, -1.0f}) {
        tBg::RAY_QUERY_T side = query;
        side.mOrigin = query.mOrigin + shift * sign;
        tBg::RAY_RESULT_T result;
        if (stage->castRay(side, result) && result.mDistance < nearest) nearest = result.mDistance;
    }
    // A nearer side hit pulls the point back along the cloth, not sideways.
    if (nearest < centre.mDistance) point = from + d * (nearest - kRayBack);

    const Vec3 n = centre.mNormal;
    const auto* owner = static_cast<const iBgObject*>(centre.mpObject);
    const Vec3 shown = point + n;
    if (owner && (owner->mAttribute & (iBgObject::ATTR_NO_HOOK | iBgObject::ATTR_NO_HOOK_SYSTEM))) {
        mRibbon->setState(tRizavodi::STATE_RETURNING);
        cloth_spawnEffect(kHitDisableEffect, shown, n);
        cloth_playSound(kHitSound, shown, kSoundRange);
        return false;
    }
    mStretch.setValue(1.0f);
    mHit = std::make_unique<cRizavodiHitField>(point, n, owner);
    cloth_spawnEffect(kHitEffect, shown, n);
    // The old effect has to be faded before its group number is overwritten, or it could no longer
    // be ended.
    if (mFieldHoldGroup != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->fadeOutGroup(mFieldHoldGroup, true);
    }
    mFieldHoldGroup = cloth_spawnEffect(kHoldFieldEffect, point + n * 4.0f, n);
    cloth_playSound(kHitSound, shown, kSoundRange);
    return true;
}
