/*
 * Drives the cloth weapon for one character: it makes the ribbon, aims and throws it, and runs the
 * single action that serves what the tip struck. A throw sets up the tip and puts the ribbon in
 * the out state; updateAction then watches the tip for a hit and builds the matching action, which
 * the other owner hooks step until finishAction ends it. The ribbon's state decides what most
 * hooks do, and mAction, mFinishParam and the gauge carry over from one hook to the next. Further
 * down are the angle queries, the code that fits the owner against walls, and the barrier guard
 * that fills the gauge.
 */
#include "heroine/cloth/cChrRizavodi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrCmdCombo.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tYorune.h"
#include "collision/sCollision.h"
#include "combat/iAttacker.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "heroine/cloth/ClothFx.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActRoll.h"
#include "heroine/cloth/cRizavodiActSwing.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using Vx::Vec3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;
constexpr const char* kBurstFullEffect = "Effect/Common/Character/Yorune/RizavodiBurstFull.eft";
constexpr const char* kGuardEffect = "Effect/Common/Character/Yorune/RizavodiBarrier_Guard.eft";

// The degrees between a direction and the up axis, on a straight scale: 0 along, 180 against.
float angleFromUp(const Vec3& d, const Vx::Matrix& matrix) {
    const Vec3 up(matrix.r1.x, matrix.r1.y, matrix.r1.z);
    // The scale is linear in the dot product, not in the true angle. A direction 60 degrees off
    // the up axis has a dot of 0.5 and gives 45, while 0, 90 and 180 come out exact. The limits in
    // angleToDirectionBits are on this scale, so a change here moves its sectors too.
    return (Vec3::dot(d, up) - 1.0f) * -0.5f * 180.0f;
}

const tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

}  // namespace

bool cloth_hasStageCollision() {
    const tBg* stage = currentStage();
    return stage && stage->getStaticGrid();
}

bool cloth_castRay(const Vec3& from, const Vec3& direction, float length, Vec3& hit, Vec3* normal,
                   Vx::Vec4* plane) {
    const tBg* stage = currentStage();
    // Writing the test as a negated comparison turns away a NaN length as well as zero and
    // negative ones. On each false return hit, normal and plane keep what the caller had in them.
    if (!stage || !stage->getStaticGrid() || !(length > 0.0f)) return false;
    tBg::RAY_QUERY_T query;
    query.mOrigin = from;
    query.mDirection = direction;
    query.mLength = length;
    query.mMask = 0xFF;
    tBg::RAY_RESULT_T result;
    if (!stage->castRay(query, result)) return false;
    hit = result.mPosition;
    if (normal) *normal = result.mNormal;
    if (plane) {
        // With a unit normal n, the fourth component is minus the distance of the plane from the
        // origin along n, so a point x lies on the plane when dot(n, x) + w is 0. The normal
        // output above is passed on as the stage gave it, without normalising.
        const Vec3 n = Vec3::normalize(result.mNormal);
        *plane = Vx::Vec4(n.x, n.y, n.z, -Vec3::dot(n, result.mPosition));
    }
    return true;
}

// NaN in mFinishParam means that no finish is pending. Zero can't stand for that, as (0, 0) is
// what finishAction hands over when nothing was asked for.
cChrRizavodi::cChrRizavodi(tCharacter& owner) : mOwner(&owner), mFinishParam(kNaN, kNaN) {}

cChrRizavodi::~cChrRizavodi() {
    kill();
}

cChrRizavodi* cChrRizavodi::findOf(const tCharacter& owner) {
    // The component belongs to the character; lookups through it hand out a writable one.
    auto& character = const_cast<tCharacter&>(owner);
    if (auto* player = dynamic_cast<tPlayer*>(&character)) return player->getRizavodi();
    if (auto* dark = dynamic_cast<tYoruneDark*>(&character)) return dark->getRizavodi();
    return nullptr;
}

tRizavodi* cChrRizavodi::createRibbon(const std::vector<RIZAVODI_ANCHOR_T>& anchors) {
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks || mRibbon) {
        VX_WARNING("cChrRizavodi::createRibbon: %s\n", mRibbon ? "the ribbon exists" : "no task manager");
        return nullptr;
    }
    tRizavodi::PARAM_T param;
    param.mOwner = mOwner;
    tCharacter* owner = mOwner;
    // The ribbon reads the owner's position and matrix through references at the time it calls, so
    // the owner must outlive it. The two functions after these capture this component in the same
    // way, which is why the destructor goes through kill.
    param.mPositionFunc = [owner]() -> const Vx::Vec3& { return owner->mCenter; };
    param.mMatrixFunc = [owner]() -> const Vx::Matrix& { return owner->mMatrix; };
    param.mVisibleFunc = [this]() { return isVisible(); };
    param.mColorFunc = [this]() { return getColor(); };
    param.mSkipOwnTeam = 1;
    auto* ribbon = new tRizavodi(param, kRibbonFlags);
    for (const RIZAVODI_ANCHOR_T& anchor : anchors) ribbon->addPoint(anchor);
    // If the ribbon is killed from elsewhere, this clears the pointer so that the hooks stop using
    // it. It is set before the ribbon is handed over, so there is no moment when the task manager
    // has a ribbon that can't report its end.
    ribbon->mOnKill = [this]() { mRibbon = nullptr; };
    // A refused ribbon still belongs to this function. mRibbon has not been set yet, so deleting
    // it leaves the component as it was and createRibbon can be called again.
    if (!tasks->add(ribbon, tRizavodi::kTaskList)) {
        delete ribbon;
        return nullptr;
    }
    mRibbon = ribbon;
    return ribbon;
}

void cChrRizavodi::kill() {
    {
        std::lock_guard lock(mMutex);
        // The action goes before the ribbon, because the destructor of a hold still looks up the
        // current hit to let go of a hook. The lock covers just this step and is free again when
        // the ribbon is killed.
        mAction.reset();
    }
    if (tRizavodi* ribbon = mRibbon) {
        // The pointer and the callback are cleared before the kill, so the ribbon's end does not
        // call back into a component that may be in its destructor. A second kill finds null and
        // does nothing.
        mRibbon = nullptr;
        ribbon->mOnKill = nullptr;
        ribbon->kill();
    }
}

void cChrRizavodi::reset() {
    std::lock_guard lock(mMutex);
    // The action is destroyed without its finish call, so a reset plays no removal effect or sound
    // and does not turn the owner. The ribbon keeps its state.
    mAction.reset();
    mThrowCount = 0;
    mBurstGauge = 0.0f;
}

std::unique_ptr<iRizavodiAct> cChrRizavodi::makeAction(uint8_t kind, uint32_t hitId) {
    switch (kind) {
        case iRizavodiAct::KIND_LERP:
            return std::make_unique<cRizavodiActLerp>(*this, hitId);
        case iRizavodiAct::KIND_SWING:
            return std::make_unique<cRizavodiActSwing>(*this, hitId);
        case iRizavodiAct::KIND_HOLD:
            return std::make_unique<cRizavodiActHold>(*this, hitId);
        // A roll can't be made here since it needs an attachment as well as a hit id; startRoll
        // builds it directly.
        default:
            return nullptr;
    }
}

// --- owner hooks ---

void cChrRizavodi::updateAction() {
    std::lock_guard lock(mMutex);
    if (!mRibbon) return;
    tCharacter& owner = *mOwner;
    // Once the cloth is no longer out, a leftover action is dropped without finish. The target
    // action is requested in the same step, so it is asked for once: on the next call mAction is
    // already null.
    if (mRibbon->mState != tRizavodi::STATE_OUT) {
        if (mAction) {
            mAction.reset();
            if (owner.getFlagWord(kUserFlagWord) & USER_FLAG_TARGET)
                owner.mActionRequest = {1, kTargetAction};
        }
        return;
    }
    const cRizavodiTopEx* tip = getTip();
    const iRizavodiHit* hit = tip ? tip->getHit() : nullptr;
    const bool damaged = (owner.getFlagWord(2) & tCharacter::STATE_FLAG_DAMAGE) ||
                         (owner.getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE);
    // The hit id tells a new strike from the one being served. While the ids match the action
    // keeps running, also when setAction has swapped its kind, since that passes on the same id. A
    // different id replaces the action, and a damaged owner starts none.
    if (hit && !damaged && !(mAction && mAction->mHitId == hit->mId)) {
        mAction.reset();
        // Hit kinds: 0 lerp, 1 hold, 2 swing; any other kind (a hook with no known action)
        // leaves the heroine without an action.
        static constexpr uint8_t kActionOfHit[3] = {iRizavodiAct::KIND_LERP, iRizavodiAct::KIND_HOLD,
                                                    iRizavodiAct::KIND_SWING};
        // Hit kinds and action kinds are numbered differently, so the table must translate: hit
        // kind 1 is a hold, which is action kind 2. The range test below also keeps a larger kind
        // from reading past the three entries.
        const uint8_t kind = hit->getKind();
        if (kind < 3) {
            mAction = makeAction(kActionOfHit[kind], hit->mId);
            owner.mActionRequest = {1, mAction->getActionNo()};
        }
    }
    // While this flag is set, decideTakedown ignores the directions. It is dropped here once no
    // direction is held or there is no input at all, so a lever held since before must be let go
    // before it can choose a takedown.
    if ((owner.getFlagWord(kUserFlagWord) & USER_FLAG_BEGIN_LEVER) &&
        !(owner.mInput && (owner.mInput->mButtons & cChrInput::kDirectionBits)))
        owner.clearFlag(kUserFlagWord, USER_FLAG_BEGIN_LEVER);
}

void cChrRizavodi::afterUpdateA() {
    if (mAction) mAction->updateA();
    if (!mRibbon) return;
    // The gauge is clamped to 1, and the limit lies just under that so that rounding in the sums
    // can't keep a full gauge from counting. The flag is set or cleared on each call, so it goes
    // out as soon as the gauge is emptied.
    if (mBurstGauge > kGaugeFull)
        mRibbon->mFlag |= tRizavodi::FLAG_BURST;
    else
        mRibbon->mFlag &= static_cast<uint8_t>(~tRizavodi::FLAG_BURST);
}

void cChrRizavodi::onUpdateB() {
    if (mAction) mAction->updateB();
}

void cChrRizavodi::preUpdate() {
    // A finish asked for through setFinishParam is carried out here, ahead of the action's own
    // step. finishAction leaves mAction null, so the finished action gets no further preUpdate.
    if (mAction && !std::isnan(mFinishParam.x) && !std::isnan(mFinishParam.y)) finishAction();
    if (mAction) mAction->preUpdate();
}

void cChrRizavodi::updateThrowCount() {
    const tCharacter& owner = *mOwner;
    // Clears the count that canThrow holds below 2. The owner must be in the default state, and
    // the ribbon must be stowed. A floating owner keeps the count until she is down again, unless
    // her abilities include the infinite jump.
    if (mThrowCount == 0 || !(owner.getFlagWord(2) & tCharacter::STATE_FLAG_DEFAULT)) return;
    if (owner.getFlagWord(1) & tCharacter::ACT_FLAG_FLOAT) {
        const uint32_t abilities = owner.mAbility ? owner.mAbility->getFlagsB() : 0u;
        if (!(abilities & cChrAbility::FLAG_B_INFINITY_JUMP)) return;
    }
    if (mRibbon && mRibbon->mState == tRizavodi::STATE_STOWED) mThrowCount = 0;
}

void cChrRizavodi::onActionStart() {
    if (!mRibbon || mRibbon->mState != tRizavodi::STATE_OUT) return;
    // The running action decides whether the new owner action belongs to it; a hold, for example,
    // accepts its takedown actions and stays. With no cloth action, or with a foreign owner
    // action, the cloth is called back.
    if (mAction && !mAction->isOtherAction(mOwner->mAction)) return;
    finishAction();
    mRibbon->setState(tRizavodi::STATE_RETURNING);
}

void cChrRizavodi::onMove() {
    if (mRibbon && mRibbon->mState == tRizavodi::STATE_OUT && mAction) mAction->updateMove();
}

// --- operations ---

void cChrRizavodi::throwCloth(float angle) {
    cRizavodiTopEx* tip = getTip();
    if (!mRibbon || !tip) return;
    tCharacter& owner = *mOwner;
    // Angles run clockwise from straight up: 0 is up, a quarter turn is right, half a turn is
    // down. A caller's angle is taken as it is; for NaN the stick or the pad supplies one, and if
    // neither does it stays NaN and the throw follows the owner's facing.
    if (std::isnan(angle)) {
        const sAction* game = sAction::getAction();
        const Vx::Vec2 v = owner.mInput ? owner.mInput->mStick : Vx::Vec2();
        if (game && (game->mGameFlag & sAction::GAME_FLAG_STICK_AIM) && v.x * v.x + v.y * v.y >= 1e-5f) {
            // The stick's y grows downward, hence the quarter turn. Pushed up, (0, -1) gives atan2
            // = -90 degrees and an angle of 0; pushed right, (1, 0) gives 0 and then 90 degrees.
            angle = std::atan2(v.y, v.x) + kPi * 0.5f;
        } else {
            // The bits are 1 right, 2 left, 4 up and 8 down, so 5 is up and right at 45 degrees.
            // Opposite pairs such as 3 or 12 match no case and leave the angle NaN.
            switch (owner.mCommandInput.mButtons & 15u) {
                case 1:
                    angle = kPi * 0.5f;
                    break;
                case 2:
                    angle = kPi * 1.5f;
                    break;
                case 4:
                    angle = 0.0f;
                    break;
                case 5:
                    angle = kPi * 0.25f;
                    break;
                case 6:
                    angle = kPi * 1.75f;
                    break;
                case 8:
                    angle = kPi;
                    break;
                case 9:
                    angle = kPi * 0.75f;
                    break;
                case 10:
                    angle = kPi * 1.25f;
                    break;
                default:
                    break;
            }
        }
    }
    const iGame* game = iGame::get();
    const bool sideView = game && game->mMoveMode == 0;
    Vec3 d;
    if (std::isnan(angle)) {
        if (sideView)
            d = Vec3(owner.checkCameraFacing() ? 1.0f : -1.0f, 0.0f, 0.0f);
        else
            d = Vec3(-owner.mMatrix.r2.x, -owner.mMatrix.r2.y, -owner.mMatrix.r2.z);
    } else {
        d = Vec3(std::sin(angle), std::cos(angle), 0.0f);
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const Vx::Matrix* view = cameras ? cameras->getCurrentTransform() : nullptr;
        // Outside the side view the direction is turned by the camera's axes, so that up and right
        // mean what the player sees on the screen. Without a game or a camera transform it stays
        // in world axes.
        if (game && !sideView && view) {
            const Vec3 r0(view->r0.x, view->r0.y, view->r0.z);
            const Vec3 r1(view->r1.x, view->r1.y, view->r1.z);
            const Vec3 r2(view->r2.x, view->r2.y, view->r2.z);
            d = r0 * d.x + r1 * d.y + r2 * d.z;
        }
    }
    const Vec3 start = owner.mCenter + d * 40.0f;
    Vec3 target = owner.mCenter + d * kThrowReach;
    if (sideView) target.z = 0.0f;

    // The tip is first set up for a straight throw with no homing, which also wipes the target of
    // the throw before. The search below overwrites these fields only when it finds a creature it
    // can reach.
    tip->mLength = kThrowReach;
    tip->mAnchorAttachment = owner.createJointAttachment("R_Hand", Vec3(7.0f, -1.0f, 0.0f));
    tip->setTarget(target);
    tip->mStretchDirection = d;
    tip->mHomingId = 0;
    tip->mHomingVolume = nullptr;
    tip->mHomingAngle = 0.0f;

    CHR_CONE_HIT_T best;
    if (const sCharacter* characters = sCharacter::get()) {
        CHR_RAY_T ray;
        ray.mOrigin = start;
        ray.mDirection = d;
        ray.mReach = kThrowReach;
        ray.mRadius = 25.0f;
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            const cChrTeam& members = characters->getTeam(team);
            // Members of the owner's own team are passed over as a whole, and the owner is skipped
            // again by pointer in case she has no team. The same best record goes through the
            // calls, so one candidate is left at the end.
            if (owner.mTeam && members.getIndex() == owner.mTeam->getIndex()) continue;
            for (tCharacter* member : members.view()) {
                if (member && member != &owner) member->findInCone(ray, best);
            }
        }
    }
    // The candidate must lie within kAimAngle, which is 30 degrees, of the thrown direction. Its
    // point is flattened to z 0 in the side view so that the corrected direction stays in the
    // plane of play.
    if (best.mpCharacter && best.mAngle < kAimAngle) {
        Vec3 p = best.mPoint;
        if (sideView) p.z = 0.0f;
        const Vec3 v = p - start;
        const float length = Vec3::length(v);
        if (length >= 1e-5f) {
            const Vec3 u = v / length;
            Vec3 wall;
            // A wall between the start and the creature cancels the homing, and the straight throw
            // set up above stands.
            if (!cloth_castRay(start, u, length, wall)) {
                tip->mStretchDirection = u;
                // The target lies at full reach along the new direction and not at the creature.
                // One that stands 200 away from the start still gets a target 600 away from it.
                tip->setTarget(start + u * kThrowReach);
                tip->mHomingId = best.mpCharacter->getId();
                tip->mHomingVolume = best.mpVolume;
                tip->mHomingAngle = best.mAngle;
            }
        }
    }
    mRibbon->setState(tRizavodi::STATE_OUT);
}

void cChrRizavodi::startRoll(const Vx::cAttachment& attachment) {
    std::lock_guard lock(mMutex);
    if (!mRibbon) return;
    mRibbon->setState(tRizavodi::STATE_OUT);
    // A running action is kept, and the attachment is then not used. Without one, the roll starts
    // although the tip has struck nothing.
    if (!mAction) mAction = std::make_unique<cRizavodiActRoll>(*this, attachment);
}

void cChrRizavodi::retract() {
    if (!mRibbon || mRibbon->mState != tRizavodi::STATE_OUT) return;
    // The action is finished while the cloth is still out, and the change of state comes after it.
    finishAction();
    mRibbon->setState(tRizavodi::STATE_RETURNING);
}

void cChrRizavodi::setAction(uint8_t kind) {
    std::lock_guard lock(mMutex);
    // Asking for the running kind again changes nothing, so a script may repeat the call. For
    // another kind the old action goes without its finish call, and if the tip has no hit the
    // owner is left with no action.
    if (mAction && mAction->getKind() == kind) return;
    mAction.reset();
    const cRizavodiTopEx* tip = getTip();
    if (const iRizavodiHit* hit = tip ? tip->getHit() : nullptr) mAction = makeAction(kind, hit->mId);
}

void cChrRizavodi::finishAction() {
    std::lock_guard lock(mMutex);
    if (mAction) {
        const bool pending = !std::isnan(mFinishParam.x) && !std::isnan(mFinishParam.y);
        mAction->finish(pending ? mFinishParam : Vx::Vec2(0.0f, 0.0f));
        mAction.reset();
    }
    // Cleared even when there was no action, so that an old request can't end the next action on
    // its first preUpdate.
    mFinishParam = Vx::Vec2(kNaN, kNaN);
}

void cChrRizavodi::setFinishParam(const Vx::Vec2& param) {
    if (mAction) mFinishParam = param;
}

uint8_t cChrRizavodi::getHoldState() {
    std::lock_guard lock(mMutex);
    const auto* hold = dynamic_cast<const cRizavodiActHold*>(mAction.get());
    return hold ? hold->getComponentState() : 0;
}

// --- queries ---

Vec3 cChrRizavodi::getHitNormal() const {
    const cRizavodiTopEx* tip = getTip();
    const iRizavodiHit* hit = tip ? tip->getHit() : nullptr;
    return hit ? hit->mNormal : Vec3(0.0f, 1.0f, 0.0f);
}

float cChrRizavodi::getHitNormalAngle() const {
    const Vec3 n = getHitNormal();
    // Measures how far the surface normal leans from straight up, to either side and without its z
    // part. Floor gives 0, an upright wall 90 and a ceiling 180. A normal of (-1, -1) starts at
    // -225 degrees, is wrapped to 135 and stays 135. Without a hit the default normal gives 0,
    // like a floor.
    float a = std::atan2(n.y, n.x) - kPi * 0.5f;
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return std::fabs(a) * (180.0f / kPi);
}

float cChrRizavodi::getClothAngle() const {
    const cRizavodiTopEx* tip = getTip();
    if (!tip) return kNaN;
    return angleFromUp(tip->mStretchDirection, mOwner->mMatrix);
}

float cChrRizavodi::getHitAngle() const {
    const cRizavodiTopEx* tip = getTip();
    const iRizavodiHit* hit = tip ? tip->getHit() : nullptr;
    if (!hit) return kNaN;
    const Vec3 v = hit->mPosition - mOwner->mCenter;
    const float length = Vec3::length(v);
    if (length < 1e-5f) return kNaN;
    return angleFromUp(v / length, mOwner->mMatrix);
}

uint8_t cChrRizavodi::angleToDirectionBits(float degrees) {
    // The limits apply to the scale of angleFromUp. A cloth at a true 45 degrees measures about 26
    // and gives 5, while one at 30 degrees measures about 12 and still counts as up. The angle
    // does not tell the sides apart, so bit 1 stands for sideways and the left bit is not
    // returned.
    if (std::isnan(degrees)) return 0;
    if (degrees < 15.0f) return 4;
    if (degrees < 75.0f) return 5;
    if (degrees < 105.0f) return 1;
    if (degrees < 165.0f) return 9;
    return 8;
}

uint8_t cChrRizavodi::getClothDirection() const {
    return angleToDirectionBits(getClothAngle());
}

uint8_t cChrRizavodi::getHitDirection() const {
    return angleToDirectionBits(getHitAngle());
}

tCharacter* cChrRizavodi::getHeldCharacter() const {
    const cRizavodiTopEx* tip = getTip();
    const iRizavodiHit* hit = tip ? tip->getHit() : nullptr;
    if (!hit || !hit->isCharacter()) return nullptr;
    return static_cast<const cRizavodiHitCharacter*>(hit)->getCharacter();
}

// --- placing the owner ---

void cChrRizavodi::settleOwner() {
    if (!mRibbon) return;
    tCharacter& owner = *mOwner;
    if (cloth_hasStageCollision()) {
        const float r = owner.mDatabase ? static_cast<float>(owner.mDatabase->mFieldRadius) : 0.0f;
        Vec3 origin = owner.getPosition() + Vec3(0.0f, 30.0f, 0.0f);
        for (const Vec3& d : {Vec3(1.0f, 0.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f)}) {
            origin = origin - d * r;
            Vec3 hit;
            if (!cloth_castRay(origin, d, 4.0f * r, hit)) continue;
            // q is where the owner's centre line would be with its radius just touching the wall,
            // and she is moved only if she stands closer than that. With radius 20 and a wall 12
            // ahead, q lies 8 behind her and she is set there. q is also 30 above her position,
            // and putOnGround follows for the height.
            const Vec3 q = hit - d * r;
            if (Vec3::dot(d, q - owner.getPosition()) < 0.0f) owner.setPosition(q);
        }
    }
    owner.putOnGround(2);
}

void cChrRizavodi::attachOwnerToHit() {
    const cRizavodiTopEx* tip = getTip();
    const iRizavodiHit* hit = tip ? tip->getHit() : nullptr;
    if (!mRibbon || !hit) return;
    tCharacter& owner = *mOwner;
    const float b = getHitNormalAngle();
    // Surfaces that lean more than 60 and up to 150 degrees count as walls. The roll below is
    // measured from an upright wall: 90 gives no roll, an overhang of 120 gives 30.
    const bool wall = b > 60.0f && b <= 150.0f;
    owner.mAngle.y = hit->mNormal.x >= 0.0f ? -90.0f : 90.0f;
    if (wall) {
        if (cChrJointRoll* roll = owner.getJointRoll("X"))
            roll->mAngleOffset.setValue(Vec3(b - 90.0f, 0.0f, 0.0f));
    }
    // The joints follow the new facing and the roll.
    owner.updateMatrix();
    owner.updateModel(true);
    const Vec3 w = Vec3::transform(wall ? Vec3() : Vec3(0.0f, 6.0f, 0.0f), owner.getJointMatrix("R_Weapon"));
    // Moves the owner by the gap between her position and the weapon joint, so that the joint
    // lands on the hit. This is why the matrix and model are updated first: a joint read from the
    // old pose would put her off by the difference.
    Vec3 position = hit->mPosition + (owner.getPosition() - w);
    if (const Vx::sCollision* collision = Vx::sCollision::get())
        position = collision->projectToPlane(position);
    owner.setPosition(position);
    if (!wall || !cloth_hasStageCollision()) return;

    // p is a probe point 60 above the owner's position and 10 back against the cloth's direction.
    // The 60 is taken off again at the end, but the 10 stays.
    Vec3 p = owner.getPosition();
    p.x += tip->mStretchDirection.x >= 0.0f ? -10.0f : 10.0f;
    p.y += 60.0f;
    const float o = owner.mHeight * 0.5f;
    for (const Vec3& d : {Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f)}) {
        const Vec3 from = p - d * o;
        Vec3 at;
        if (!cloth_castRay(from, d, 4.0f * o, at)) continue;
        // Works out to the distance from p to the surface less 30, since half the height cancels
        // out. A ceiling 10 above p gives -20, and p is pushed 20 down; a surface 30 or more away
        // changes nothing. The floor is probed last, from the corrected p, so it wins in a tight
        // gap.
        const Vec3 e = (at - d * (o + 30.0f)) - from;
        if (Vec3::dot(d, e) < 0.0f) p = p + e;
    }
    owner.setPosition(Vec3(p.x, p.y - 60.0f, p.z));
}

bool cChrRizavodi::canThrow(const cChrCmdLimit_ExtraCb& limit) const {
    (void)limit;
    return mRibbon && mRibbon->mState == tRizavodi::STATE_STOWED && mThrowCount < 2;
}

// --- the burst gauge ---

void cChrRizavodi::chargeBurst(DAMAGE_T& damage) {
    tCharacter& owner = *mOwner;
    // Without the barrier flag the damage record is left untouched and the hit goes on as normal.
    if (!(owner.getFlagWord(kUserFlagWord) & USER_FLAG_BARRIER)) return;
    const iChrLife* life = owner.getMainLife();
    float gain = life ? 0.5f * static_cast<float>(life->getHpMax()) : 0.0f;

    static const uint32_t kOmizuchi[3] = {Vx::hashString("Omizuchi"), Vx::hashString("OmizuchiDo"),
                                          Vx::hashString("OmizuchiKa")};
    const tCharacter* attacking = damage.mAttacker ? damage.mAttacker->getCharacter() : nullptr;
    if (attacking &&
        std::find(std::begin(kOmizuchi), std::end(kOmizuchi), attacking->mNameHash) != std::end(kOmizuchi)) {
        const cAttackData* data = damage.mAttacker->getBlock();
        // For these attackers the gain follows the power of the attack: a power of 100 gives 0.07
        // of the gauge. A missing attack block gives nothing.
        gain = data ? static_cast<float>(data->mPower) * 0.01f * 0.07f : 0.0f;
    }
    if (owner.isPlayer()) {
        const sSpec* spec = sSpec::get();
        const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
        const int32_t level = heroine ? heroine->getEnchantLevel("RizavodiBoost") : 0;
        // Each level adds one percent of the gain, so level 20 turns 0.07 into 0.084.
        if (level >= 1) gain *= 1.0f + 0.01f * static_cast<float>(level);
    }
    const float before = mBurstGauge;
    mBurstGauge = std::clamp(before + gain, 0.0f, 1.0f);
    // Comparing the values before and after plays the effect and the sound at the moment the gauge
    // fills. Further guards on a full gauge stay silent.
    if (before < kGaugeFull && mBurstGauge > kGaugeFull) {
        owner.updateAttachedFx(kBurstFullEffect, "-", Vec3(), 0);
        cloth_playSound(kBurstSound, owner.mCenter, 2000.0f);
    }

    // The hit becomes a barrier guard: no damage, the guard's effect and, where the hit's
    // sound bank has one, the guard's sound.
    damage.mDamage = 0.0f;
    // Starts from a copy of the hit's first effect reference, so its sound bank and other fields
    // carry over and just the effect, and the sound if one is found, are replaced.
    FX_REF_T guard = damage.mFx[0] ? *damage.mFx[0] : FX_REF_T();
    guard.mEffect = Vx::hashString(kGuardEffect);
    if (::sAudio* audio = ::sAudio::get(); audio && guard.mPool < ::sAudio::kPoolCount) {
        if (const Vx::cAudioDatabase* entry = audio->getPool(guard.mPool).getEntry(kGuardSoundEntry))
            guard.mSound = entry->mNameHash;
    }
    // The damage record keeps a pointer, so the reference has to live in the component and not on
    // the stack. The next guard overwrites it.
    mGuardFx = guard;
    damage.mFx[0] = &mGuardFx;
}

// --- what the ribbon shows ---

bool cChrRizavodi::isVisible() const {
    const tCharacter& owner = *mOwner;
    if (owner.mSysFlag & tCharacter::SYS_FLAG_NOT_HITTABLE) return false;
    if (owner.getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) return false;
    return (owner.getFlagWord(3) & (tCharacter::SWITCH_FLAG_VISIBLE | tCharacter::SWITCH_FLAG_DISP)) == 0;
}

Vx::Color cChrRizavodi::getColor() const {
    const std::shared_ptr<Vx::cModel> model = mOwner->getModel();
    if (!model) return Vx::Color(255, 255, 255, 255);
    const float alpha = model->mAlpha.mCurrent * 255.0f;
    // The value is brought into 0 to 255 before the cast, because casting a float outside the
    // range of the type is undefined. NaN fails the first comparison and becomes 0.
    const uint8_t a = alpha > 0.0f ? (alpha < 255.0f ? static_cast<uint8_t>(alpha) : 255) : 0;
    return Vx::Color(255, 255, 255, a);
}

cRizavodiTopEx* cChrRizavodi::getTip() const {
    // The tip belongs to the ribbon, so the pointer must not be kept past the ribbon's life.
    // Callers ask again each time and must expect null.
    return mRibbon ? mRibbon->mTip.get() : nullptr;
}

void cChrRizavodi::setStretch(float value) {
    if (cRizavodiTopEx* tip = getTip()) tip->setStretchNow(value);
}

void cChrRizavodi::setHitTest(bool on) {
    if (cRizavodiTopEx* tip = getTip()) tip->mbHitTest = on;
}

void cChrRizavodi::setBow(float amount) {
    if (cRizavodiTopEx* tip = getTip()) tip->mBow = amount;
}
