/*
 * Chooses what a character looks at and derives the points, distances and angles that follow from
 * it. Each update lets a scripted target expire or advance, asks findTarget for a candidate,
 * copies that into the members and restarts the look blend when the target changed. A scripted
 * target goes before the search through the teams, and an event object is the player's last
 * resort. limitLookDirection relies on the distance stored by the latest update.
 */
#include "character/cChrTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cDemoTalk.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "math/Matrix.h"
#include "system/cRandomPool.h"

namespace {

// NaN marks a point as undefined. It compares unequal even to itself, so such points have to be
// tested with isDefined, not with ==.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Lengths below this are not divided by, since they give no usable direction.
constexpr float kEpsilon = 1e-5f;
// The action that keeps a scripted target while no script asks for it.
constexpr uint16_t kScriptTargetAction = 270;
// The game's state bit that lifts the player team's search range.
constexpr uint32_t kSceneUnlimitedSearch = 0x40000;
// Ranges of the player team's search: opponents, others.
constexpr float kOpponentRange = 1000.0f;
constexpr float kOtherRange = 500.0f;
// The player team looks at nothing 120 degrees or more off its facing.
constexpr float kSearchHalfAngle = 2.0943952f;

const Vx::Vec3 kNanVec(kNan, kNan, kNan);

const sAction* actionProcess() {
    // Gives null when the running game is of another type as well as when there is none, so
    // callers have to test the result.
    return dynamic_cast<const sAction*>(iGame::get());
}

// The running game's script flag bit 0: scripts hold the characters' attention.
bool scriptHold() {
    const sAction* action = actionProcess();
    return action && (action->mDemo.mFlags & 1u);
}

bool isDefined(const Vx::Vec3& p) {
    return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
}

Vx::Vec3 forwardAxis(const Vx::Matrix& m) {
    // Characters face along the negative third axis of their matrix, which agrees with the yaw
    // formula in update, where yaw 0 gives (0, 0, -1).
    return Vx::Vec3(-m.r2.x, -m.r2.y, -m.r2.z);
}

}  // namespace

void cChrTarget::cTargetAngleEasing::update(tCharacter& character) {
    // cChrTarget::update runs this before findTarget reads mCurrent, so the candidate has this
    // frame's angles.
    mAngles.update(character.getFrameDelta());
}

cChrTarget::cChrTarget() {
    mLookBlend.setValue(0.0f);
}

cChrTarget::~cChrTarget() = default;

// mChangeCount is not cleared, so a reset does not set the count of changes back.
void cChrTarget::reset() {
    mKind = KIND_NONE;
    mTargetId = 0;
    mFlag = 0;
    mCenterPoint = mPoint = mLookPoint = mLastLookPoint = kNanVec;
    // Assigning a fresh easing drops a blend that is still running, before the value is put to 0.
    mLookBlend = Vx::cEasing<float>();
    mLookBlend.setValue(0.0f);
    mLimited = 0;
    mDistance = mDistanceXZ = mDistanceY = mSideAngle = 0.0f;
    mTime = 0.0f;
    mScriptTarget.reset();
}

void cChrTarget::setScriptTarget(std::unique_ptr<iTarget> target) {
    // Takes ownership and ends the previous scripted target. A null target hands the choice back
    // to the normal search.
    mScriptTarget = std::move(target);
    mFlag &= ~FLAG_SCRIPT_HOLD;
}

// The target is kept by id and looked up on each call, so a character that has left its team gives
// null instead of a stale pointer. The call walks the teams, so keep the result when it is needed
// repeatedly.
tCharacter* cChrTarget::getCharacter() const {
    if (mKind != KIND_CHARACTER) return nullptr;
    const sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
        for (tCharacter* member : characters->getTeam(index).view()) {
            if (member->mId == mTargetId) return member;
        }
    }
    return nullptr;
}

void cChrTarget::update(tCharacter& c) {
    const sAction* action = actionProcess();
    // The scripted target ends once scripts no longer hold attention, unless the character is in
    // the action that keeps it. Outside an action game it is not dropped here.
    if (action && !(action->mDemo.mFlags & 1u) && c.mAction != kScriptTargetAction) {
        mScriptTarget.reset();
        mFlag &= ~FLAG_SCRIPT_HOLD;
    }
    Vx::Vec3 facing;
    // An attached character takes its facing from the matrix, tilt included. Otherwise yaw alone
    // gives a level direction: 90 degrees points to -x.
    if (c.mAttach.hasTarget()) {
        facing = forwardAxis(c.mMatrix);
    } else {
        const float yaw = c.mAngle.y * 0.017453292f;
        facing = Vx::Vec3(-std::sin(yaw), 0.0f, -std::cos(yaw));
    }
    if (mScriptTarget) mScriptTarget->update(c);
    const CANDIDATE_T k = findTarget(c, facing);
    // Kind and id are saved before they are overwritten; together they decide below whether the
    // target changed.
    const uint8_t kind0 = mKind;
    const uint32_t id0 = mTargetId;
    const float dt = c.getFrameDelta();

    if (k.mKind == KIND_NONE) {
        if (kind0 == KIND_NONE) {
            mTime += dt;
        } else {
            ++mChangeCount;
            mCenterPoint = mPoint = mLookPoint = mLastLookPoint = kNanVec;
            mKind = KIND_NONE;
            mTargetId = 0;
            mFlag = 0;
            mDistance = mDistanceXZ = mDistanceY = mSideAngle = 0.0f;
            mLimited = 0;
            mTime = 0.0f;
            startLookBlend(c, mLookPoint);
        }
        // While the blend runs it needs a defined point to work with, so one 100 units ahead of
        // the eyes stands in for the lost target. Afterwards the points become undefined.
        if (mLookBlend.isActive()) {
            mLookPoint = c.getEyePoint() + facing * 100.0f;
        } else {
            mLookPoint = mLastLookPoint = kNanVec;
        }
        mLookBlend.update(dt);
        return;
    }

    // Copied before the switch overwrites mLookPoint, because startLookBlend needs the point
    // looked at until now.
    const Vx::Vec3 previous = mLookPoint;
    mKind = k.mKind;
    mDistance = k.mDistance;
    switch (k.mKind) {
        case KIND_CHARACTER:
            mTargetId = k.mpCharacter->mId;
            mCenterPoint = k.mpCharacter->mCenter;
            mPoint = k.mpCharacter->getWorldPosition();
            // The gaze goes to the eyes, while the distances below are measured to the world
            // position in mPoint.
            mLookPoint = k.mpCharacter->getEyePoint();
            break;
        case KIND_EVENT:
            mTargetId = k.mpEvent ? k.mpEvent->mUid : 0;
            mCenterPoint = mPoint = mLookPoint = k.mPoint;
            break;
        case KIND_POSITION:
            mTargetId = 0;
            mCenterPoint = mPoint = mLookPoint = k.mPoint;
            break;
        default: {
            mTargetId = 0;
            // A direction has no place of its own, so the turned matrix gives a point 100 units
            // from the eyes that the rest can treat like any other target.
            Vx::Matrix m = c.mMatrix;
            m.rotatePitchYaw(Vx::Vec3(k.mAngles.y, k.mAngles.x, 0.0f));
            const Vx::Vec3 q = c.getEyePoint() - Vx::Vec3(m.r2.x, m.r2.y, m.r2.z) * 100.0f;
            mCenterPoint = mPoint = mLookPoint = q;
            break;
        }
    }
    // The old relation bits must go first, since the new ones are only OR-ed in; the other flags
    // survive.
    mFlag &= ~RELATION_MASK;
    const Vx::Vec3 s = c.getWorldPosition();
    mDistanceXZ = std::sqrt((mPoint.x - s.x) * (mPoint.x - s.x) + (mPoint.z - s.z) * (mPoint.z - s.z));
    mDistanceY = std::fabs(mPoint.y - s.y);
    mFlag |= c.getRelationFlags(s, mPoint);
    const Vx::Vec3 d = s - mPoint;
    if (const float length = d.length(); length >= kEpsilon) {
        // Angle in the x-y plane, wrapped to 0 up to 360 degrees: a target straight above gives 0,
        // one towards +x 90, one below 180 and one towards -x 270. When both positions coincide
        // the previous angle stays.
        float angle = (std::atan2(d.y / length, -d.x / length) + 1.5707964f) * 57.295776f;
        if (angle < 0.0f) angle += 360.0f;
        mSideAngle = angle;
    }
    // Positions and directions share id 0, so going from one scripted position to another counts
    // as the same target: mTime runs on and no new blend starts.
    if (mKind == kind0 && mTargetId == id0) {
        mTime += dt;
    } else {
        ++mChangeCount;
        mTime = 0.0f;
        // A new target is judged by the wider limits of limitLookDirection again.
        mLimited = 0;
        startLookBlend(c, previous);
    }
    mLookBlend.update(dt);
}

void cChrTarget::startLookBlend(const tCharacter& c, const Vx::Vec3& previous) {
    mLastLookPoint = previous;
    if (isDefined(previous)) {
        const Vx::Vec3 origin = c.mMatrix.getTranslation();
        const Vx::Vec3 d = previous - origin;
        const float length = d.length();
        // A negative dot product means the old point lies behind the character. It is dropped, so
        // that the blend does not start from there.
        if (length >= kEpsilon && Vx::Vec3::dot(d / length, forwardAxis(c.mMatrix)) < 0.0f)
            mLastLookPoint = kNanVec;
    }
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    if (fade && fade->isCovered()) {
        // Under a covering fade the blend is set to its end at once instead of being played.
        mLookBlend = Vx::cEasing<float>();
        mLookBlend.setValue(1.0f);
        mLookBlend.mStart = mLookBlend.mEnd = 1.0f;
        return;
    }
    float duration = 15.0f;
    // A script's hold goes before battle: 10 then, a random 10 to 20 in battle, otherwise 15.
    if (scriptHold())
        duration = 10.0f;
    else if (c.isInBattle())
        duration = Vx::randomFloat(10.0f, 20.0f);
    mLookBlend.play(1, duration, 3, -1.0f, 0.0f, 1.0f, true);
}

cChrTarget::CANDIDATE_T cChrTarget::findTarget(tCharacter& c, const Vx::Vec3& facing) const {
    CANDIDATE_T best;
    const Vx::Vec3 s = c.getWorldPosition();
    const sCharacter* characters = sCharacter::get();
    bool search = true;
    if (mScriptTarget) {
        switch (mScriptTarget->getKind()) {
            case 0:
                // Kind 0 asks for no target at all: the empty candidate skips the search and the
                // event object too.
                return best;
            case 1: {
                const uint32_t hash = static_cast<const cTargetCharacter&>(*mScriptTarget).mNameHash;
                for (size_t index = 0; characters && index < sCharacter::kTeamCount && search; ++index) {
                    for (tCharacter* member : characters->getTeam(index).view()) {
                        // If no character bears the hash, search stays true and the normal search
                        // below chooses instead.
                        if (member->mNameHash != hash) continue;
                        best.mKind = KIND_CHARACTER;
                        best.mpCharacter = member;
                        best.mPoint = member->getWorldPosition();
                        best.mDistance = Vx::Vec3::distance(s, best.mPoint);
                        search = false;
                        break;
                    }
                }
                break;
            }
            case 2:
                best.mKind = KIND_POSITION;
                best.mPoint = static_cast<const cTargetPosition&>(*mScriptTarget).mPosition;
                best.mDistance = Vx::Vec3::distance(s, best.mPoint);
                search = false;
                break;
            case 3:
            case 4: {
                best.mKind = KIND_DIRECTION;
                best.mAngles = mScriptTarget->getKind() == 3
                                   ? static_cast<const cTargetAngle&>(*mScriptTarget).mAngles
                                   : static_cast<const cTargetAngleEasing&>(*mScriptTarget).mAngles.mCurrent;
                // For a direction this is the size of the angles, not a length: angles of 30 and
                // 40 give 50.
                best.mDistance = std::sqrt(best.mAngles.x * best.mAngles.x + best.mAngles.y * best.mAngles.y);
                search = false;
                break;
            }
            default:
                break;
        }
    }
    if (search && characters) {
        const sAction* action = actionProcess();
        const cDemoTalk* talk = action && action->mDemo.mTalk ? action->mDemo.mTalk.get() : nullptr;
        const uint32_t focus = talk ? talk->mFocusId : 0;
        const bool playerTeam = c.mTeam && (c.mTeam->getFlags() & cChrTeam::FLAG_PLAYER_TEAM);
        const bool unlimited =
            action && ((action->mDemo.mFlags & 1u) || (action->mScene.mSceneFlags & kSceneUnlimitedSearch));
        for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
            const cChrTeam& team = characters->getTeam(index);
            const bool opponents = (team.getFlags() & cChrTeam::FLAG_OPPONENT_TEAM) != 0;
            // A negative range means no limit. It stays so for characters outside the player team,
            // which skip opponent teams altogether and have no view angle test.
            float range = -1.0f;
            if (playerTeam) {
                if (!unlimited) range = opponents ? kOpponentRange : kOtherRange;
            } else if (opponents) {
                continue;
            }
            for (tCharacter* o : team.view()) {
                if (o == &c) continue;
                if (o->getFlagWord(0) & (1u << 7)) continue;  // TargetDisable
                if (o->getFlagWord(3) & tCharacter::SWITCH_FLAG_TARGET) continue;
                const bool oBound = o->mAttach.hasTarget();
                const bool cBound = c.mAttach.hasTarget();
                // Characters attached to one another, or both to the same third one, do not target
                // each other.
                if (oBound && o->mAttachId == c.mId) continue;
                if (cBound && c.mAttachId == o->mId) continue;
                if (oBound && cBound && o->mAttachId == c.mAttachId) continue;
                const Vx::Vec3 p = o->getWorldPosition();
                const float e = Vx::Vec3::distance(p, s);
                if (range >= 0.0f && e > range) continue;
                // At nearly zero distance there is no direction to compare, so the angle test is
                // left out.
                if (playerTeam && e >= kEpsilon) {
                    const float dot = std::clamp(Vx::Vec3::dot(facing, (p - s) / e), -1.0f, 1.0f);
                    if (std::acos(dot) >= kSearchHalfAngle) continue;
                }
                bool take = false;
                // The branches below read best.mpCharacter, so this test has to come first and
                // take the first character that passes.
                if (best.mKind > KIND_CHARACTER) {
                    take = true;
                } else if (focus != 0 && (best.mpCharacter->mId == focus || o->mId == focus)) {
                    // The talk's focus beats everyone, players included, and is not replaced once
                    // found.
                    take = best.mpCharacter->mId != focus;
                } else if (best.mpCharacter->isPlayer() || o->isPlayer()) {
                    // A player beats others at any distance; between two players the first found
                    // stays.
                    take = !best.mpCharacter->isPlayer();
                } else {
                    // The comparison is strict, so at equal distance the earlier one stays.
                    take = e < best.mDistance;
                }
                if (take) {
                    best.mKind = KIND_CHARACTER;
                    best.mpCharacter = o;
                    best.mpEvent = nullptr;
                    best.mPoint = p;
                    best.mDistance = e;
                }
            }
        }
    }
    if (best.mKind == KIND_NONE && c.isPlayer()) {
        if (const sEvent* events = sEvent::get()) {
            // Loaded once into a local, so that the test and the uses see the same object even if
            // mNearest changes meanwhile.
            if (cEventObject* talk = events->mNearest.load()) {
                best.mKind = KIND_EVENT;
                best.mpEvent = talk;
                best.mPoint = talk->getVolumePosition();
                best.mDistance = Vx::Vec3::distance(s, best.mPoint);
            }
        }
    }
    return best;
}

// Returns either the unit vector from eye to point or the given direction unchanged. That
// direction should have unit length, because its dot product is taken as a cosine.
Vx::Vec3 cChrTarget::limitLookDirection(const Vx::Vec3& direction, const Vx::Vec3& eye,
                                        const Vx::Vec3& point) {
    if (!isDefined(point)) return direction;
    const Vx::Vec3 d = point - eye;
    const float length = d.length();
    if (length < kEpsilon) return direction;
    const Vx::Vec3 u = d / length;
    const float c = std::clamp(Vx::Vec3::dot(direction, u), -1.0f, 1.0f);
    // Far targets are followed at any angle. Once mLimited is set, far means 100 instead of 50 and
    // the allowed angle is 60 degrees instead of 90, which stops the gaze from flickering at the
    // border.
    if (mDistanceXZ >= (mLimited ? 100.0f : 50.0f)) return u;
    if (std::acos(c) >= (mLimited ? 1.0471976f : 1.5707964f)) {
        // Stays set even when the target comes back within the limits; a change of target or a
        // reset clears it.
        mLimited = 1;
        return direction;
    }
    return u;
}
