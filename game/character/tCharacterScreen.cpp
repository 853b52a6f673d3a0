// Visibility, screen state, the target searches, sensor contacts and the character's points.
#include <algorithm>
#include <cmath>

#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComSensor.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "flow/cActionScene.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sTimer.h"

namespace {

// mChrFlag bits 6 and 7.
constexpr uint32_t kChrFlagClippingOff = 1u << 6;
// Bits are named here by position because this file tests them on raw flag words from getFlagWord.
constexpr uint32_t kChrFlagTargetDisable = 1u << 7;
// mSwitchFlag bit 11: drawn even off screen.
constexpr uint32_t kSwitchFlagClipping = 1u << 11;
// mSysFlag bit 9: the last occlusion test found the character hidden.
constexpr uint32_t kSysFlagOccluded = 1u << 9;
// The platoon's flag bit 1: the player is within its range.
constexpr uint32_t kPlatoonPlayerInRange = 1u << 1;
// Control flag bit 6 of the running game hides every character.
constexpr uint32_t kSceneHideCharacters = 1u << 6;
// Lengths below this count as zero, so no vector gets divided by a near-zero length.
constexpr float kEpsilon = 1e-5f;
// How long an entry or exit of a sensor area is remembered, in frames.
constexpr float kSensorMemory = 10.0f;

// A running game that is not an sAction, or no game at all, yields 0, so each single-bit test on
// the result comes out false.
uint32_t sceneFlags() {
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    return action ? action->mScene.mSceneFlags : 0u;
}

// The unit vector from a to b; straight up when they are (nearly) the same point.
Vx::Vec3 unitToward(const Vx::Vec3& a, const Vx::Vec3& b) {
    const Vx::Vec3 d = b - a;
    const float length = d.length();
    return length < kEpsilon ? Vx::Vec3(0.0f, 1.0f, 0.0f) : d / length;
}

// The current camera's position and view direction; false without a camera.
bool currentView(Vx::Vec3& eye, Vx::Vec3& direction) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // eye and direction stay unwritten on this path, so callers must test the result before they
    // use either.
    if (!camera) return false;
    eye = camera->mPosition;
    direction = camera->getDirection();
    return true;
}

// Ages first and drops afterwards, so a record goes in the same call in which it reaches the
// limit. With a step of 1, a record at 9.5 becomes 10.5 and is erased, while one at 8.5 becomes
// 9.5 and stays.
void ageContacts(std::vector<tCharacter::SENSOR_CONTACT_T>& list, float dt) {
    for (tCharacter::SENSOR_CONTACT_T& record : list) record.mAge += dt;
    std::erase_if(list,
                  [](const tCharacter::SENSOR_CONTACT_T& record) { return record.mAge >= kSensorMemory; });
}

// Keeps one record per id: a known id has its age set back to 0, and an unknown one is appended.
// Entering the same area twice within the memory time therefore does not add a second record.
void touchContact(std::vector<tCharacter::SENSOR_CONTACT_T>& list, uint32_t id) {
    for (tCharacter::SENSOR_CONTACT_T& record : list) {
        if (record.mId == id) {
            record.mAge = 0.0f;
            return;
        }
    }
    list.push_back({id, 0.0f});
}

// The corners of the model's local box through its world matrix; the box of the bounding
// sphere when the model has no box.
void makeOcclusionBox(const Vx::cModel& model, Vx::Vec3 (&points)[8]) {
    const Zarnik::CModelData* data = model.getModelData().get();
    // Without a box or a bounding sphere, a box from -1 to 1 on each local axis stands in.
    Vx::Vec3 low(-1.0f, -1.0f, -1.0f), high(1.0f, 1.0f, 1.0f);
    if (data && data->hasBounds()) {
        low = Vx::Vec3(data->getBoundsMin()[0], data->getBoundsMin()[1], data->getBoundsMin()[2]);
        high = Vx::Vec3(data->getBoundsMax()[0], data->getBoundsMax()[1], data->getBoundsMax()[2]);
    } else if (const float* sphere = data ? data->getBoundingSphere() : nullptr) {
        const Vx::Vec3 c(sphere[0], sphere[1], sphere[2]);
        const Vx::Vec3 r(sphere[3], sphere[3], sphere[3]);
        low = c - r;
        high = c + r;
    }
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the high x, y and z. For i = 5, binary 101, the corner has
        // high x, low y and high z.
        const Vx::Vec3 corner((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
        points[i] = Vx::Vec3::transform(corner, model.getMatrix());
    }
}

}  // namespace

// No camera test is made here. The off-screen part relies on the SCREEN_OUT bit that
// updateScreenState stores, so the answer is as old as that update.
bool tCharacter::isVisible() const {
    if (sceneFlags() & kSceneHideCharacters) return false;
    if (mSysFlag & SYS_FLAG_NOT_HITTABLE) return false;
    if (getFlagWord(0) & CHR_FLAG_NO_ACTIVE) return false;
    const uint32_t switches = getFlagWord(3);
    // In this flag word a set bit switches something off, so either of the two bits hides the
    // character.
    if (switches & (SWITCH_FLAG_VISIBLE | SWITCH_FLAG_DISP)) return false;
    // Being off screen hides the character only while both clipping bits are clear; either one is
    // enough to keep it visible.
    if ((getFlagWord(2) & STATE_FLAG_SCREEN_OUT) && !(getFlagWord(0) & kChrFlagClippingOff) &&
        !(switches & kSwitchFlagClipping))
        return false;
    return true;
}

// Stricter than isVisible. SCREEN_OUT is tested on its own first, so a character that its clipping
// bits keep visible off screen still cannot be targeted there.
bool tCharacter::isTargetable(bool checkPlatoon) const {
    if (getFlagWord(0) & (CHR_FLAG_NO_ACTIVE | CHR_FLAG_DEAD | kChrFlagTargetDisable)) return false;
    if (getFlagWord(2) & STATE_FLAG_SCREEN_OUT) return false;
    const uint32_t switches = getFlagWord(3);
    if (switches & SWITCH_FLAG_TARGET) return false;
    // The player stays targetable with this switch set; other characters do not.
    if (!isPlayer() && (switches & SWITCH_FLAG_DAMAGE)) return false;
    if (!isVisible()) return false;
    if (checkPlatoon) {
        // A character that belongs to no platoon passes this test.
        if (const cChrPlatoon* platoon = getPlatoon(this, 0);
            platoon && !(platoon->mFlags & kPlatoonPlayerInRange))
            return false;
    }
    return true;
}

// Rebuilds SCREEN_OUT and FAR from a clear state on each call. FAR comes from the player's
// distance or the screen margin; SCREEN_OUT comes from camera culling, the view direction or the
// stage's occluders. SCREEN_IN is set here but not cleared.
void tCharacter::updateScreenState() {
    clearFlag(2, STATE_FLAG_SCREEN_OUT | STATE_FLAG_FAR);
    const Vx::tCamera* camera = getCamera();
    // This database flag skips the FAR test and the camera culling together, so in this method
    // such a character can go off screen only by occlusion.
    const bool noFar = mDatabase && (mDatabase->mFlag & cChrDatabase::FLAG_NO_FAR_SCREEN_OUT);
    if (!noFar) {
        // A character with another camera id gets no FAR flag here, though the culling below still
        // applies to it.
        if (mCameraId == 0) {
            const iGame* game = iGame::get();
            const sCharacter* characters = sCharacter::get();
            // In move mode 2 the distance to the player decides: 2000 or more is far, 1999 is not,
            // and without a player FAR stays clear. In other modes the screen test decides, and a
            // missing character system counts as far.
            if (game && game->mMoveMode == 2) {
                const tCharacter* player = characters ? characters->getPlayer() : nullptr;
                if (player && Vx::Vec3::distance(mPos, player->getPosition()) >= 2000.0f)
                    setFlag(2, STATE_FLAG_FAR);
            } else if (!characters || !characters->isNearPlayerOnScreen(mCenter, 1.2f)) {
                setFlag(2, STATE_FLAG_FAR);
            }
        }
        if (camera) {
            // Using the largest scale axis keeps an unevenly scaled model inside its sphere:
            // radius 50 with scale (1, 2, 1) becomes 100.
            float radius = mModelRadius;
            if (mModel) radius *= std::max({mModel->mScale.x, mModel->mScale.y, mModel->mScale.z});
            const Vx::Vec3 view = camera->getDirection();
            // A centre behind the camera counts as off screen even when the sphere is not culled,
            // as a big sphere around the camera might not be.
            if (camera->cullSphere(mCenter, radius) ||
                Vx::Vec3::dot(view, unitToward(camera->mPosition, mCenter)) < 0.0f)
                setFlag(2, STATE_FLAG_SCREEN_OUT);
        }
    }
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    // While the camera already rules the character out, the occlusion test is skipped and the old
    // occluded bit is kept.
    if (!(getFlagWord(2) & STATE_FLAG_SCREEN_OUT) && mModel && stage) {
        // Read before the bit is cleared, because the old result decides whether the test runs in
        // this call.
        const bool wasHidden = (mSysFlag & kSysFlagOccluded) != 0;
        mSysFlag &= ~kSysFlagOccluded;
        const Vx::sTimer* timer = Vx::sTimer::get();
        const uint64_t frame = timer ? timer->mFrameCount : 0;
        // A hidden character is tested again in each call, so it reappears as soon as nothing
        // covers it. The others take turns by id to spread the cost: mId 7 is tested when frame %
        // 5 is 2, as on frames 2, 7 and 12.
        if (wasHidden || frame % 5 == mId % 5) {
            Vx::Vec3 points[8];
            makeOcclusionBox(*mModel, points);
            if (stage->isHiddenByOccluders(points)) {
                mSysFlag |= kSysFlagOccluded;
                setFlag(2, STATE_FLAG_SCREEN_OUT);
            }
        }
    }
    // Comes after the occlusion test, so a character just found hidden is not marked as on screen.
    if (!(getFlagWord(2) & STATE_FLAG_SCREEN_OUT)) setFlag(2, STATE_FLAG_SCREEN_IN);
}

// --- Target searches --------------------------------------------------------------------------

tCharacter* tCharacter::findNearestTarget(const Vx::Vec3& point, const cChrTeam* team) const {
    // A team with the opponent flag does no search and takes the character that mTarget already
    // holds. Other teams, and a null team, go through the search below.
    if (team && (team->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM)) return mTarget->getCharacter();
    const sCharacter* characters = sCharacter::get();
    Vx::Vec3 eye, view;
    if (!characters || !currentView(eye, view)) return nullptr;
    tCharacter* result = nullptr;
    for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
        const cChrTeam& members = characters->getTeam(index);
        // Compared by address: the team passed in is left out as a whole, and null leaves out
        // none.
        if (&members == team) continue;
        // Each team starts afresh, so a later team with any candidate wins.
        float best = 999999.0f;
        for (tCharacter* member : members.view()) {
            if (member == this || !member->isTargetable(true)) continue;
            // A negative dot product means the member is behind the camera, so it is passed over
            // however close it is to point.
            if (Vx::Vec3::dot(view, unitToward(eye, member->mCenter)) < 0.0f) continue;
            const float d = Vx::Vec3::distance(point, member->mCenter);
            // result carries over between teams while best does not, so a member at 100 in team 0
            // gives way to one at 900 in team 1. Within a team, the first of two equally near
            // members stays.
            if (d < best) {
                result = member;
                best = d;
            }
        }
    }
    return result;
}

// Works like findNearestTarget but ranks members by their angle from direction instead of by
// distance. direction must have unit length, since only the length of v is divided out. halfAngle
// is in degrees, and a negative distance means no range limit.
tCharacter* tCharacter::findTargetInCone(
    const Vx::Vec3& origin, const Vx::Vec3& direction, float distance, float halfAngle, const cChrTeam* team,
    std::function<bool(const tCharacter&, const tCharacter&)> filter) const {
    if (team && (team->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM)) return mTarget->getCharacter();
    const sCharacter* characters = sCharacter::get();
    Vx::Vec3 eye, view;
    if (!characters || !currentView(eye, view)) return nullptr;
    tCharacter* result = nullptr;
    for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
        const cChrTeam& members = characters->getTeam(index);
        if (&members == team) continue;
        float best = 180.0f;
        for (tCharacter* member : members.view()) {
            // The platoon's range is checked only when a positive distance is given; an unlimited
            // search passes false and ignores it.
            if (member == this || !member->isTargetable(distance > kEpsilon)) continue;
            if (Vx::Vec3::dot(view, unitToward(eye, member->mCenter)) < 0.0f) continue;
            const Vx::Vec3 v = member->mCenter - origin;
            const float d = v.length();
            // A member at the origin has no direction. Skipping it also keeps d large enough for
            // the division below.
            if (d < kEpsilon || (distance >= 0.0f && d > distance)) continue;
            // The filter gets the searcher first and the candidate second. An empty filter accepts
            // everyone.
            if (filter && !filter(*this, *member)) continue;
            // With direction (0, 0, 1) and v = (3, 0, 4), d is 5, the cosine is 0.8 and the angle
            // about 36.9 degrees. The clamp matters because rounding can push the cosine just past
            // 1, where acos returns NaN.
            const float angle =
                std::acos(std::clamp(Vx::Vec3::dot(direction, v) / d, -1.0f, 1.0f)) * 57.295776f;
            // Both comparisons are strict: a member exactly on the edge of the cone is outside,
            // and the first of two equal angles within a team stays.
            if (angle < halfAngle && angle < best) {
                result = member;
                best = angle;
            }
        }
    }
    return result;
}

// --- Sensors ----------------------------------------------------------------------------------

void tCharacter::updateSensorContacts() {
    const float dt = getFrameDelta();
    ageContacts(mSensorEntered, dt);
    ageContacts(mSensorLeft, dt);
    // Far characters only age their records. mRideEvents is left as it is, so no leave is sent for
    // going far, and no second enter if the character is still in the same area when it comes
    // back.
    if (getFlagWord(2) & STATE_FLAG_FAR) return;
    sEvent* events = sEvent::get();
    if (!events) return;
    // The last call's ids are moved aside for comparison; the clear then puts the moved-from
    // vector into a known empty state.
    const std::vector<uint32_t> previous = std::move(mRideEvents);
    mRideEvents.clear();
    for (const uint32_t id : events->getSensorIds()) {
        if (id == 0) continue;
        if (cEvComSensor::contains(*events, id, mCenter)) mRideEvents.push_back(id);
    }
    auto wasIn = [&previous](uint32_t id) {
        return std::find(previous.begin(), previous.end(), id) != previous.end();
    };
    for (const uint32_t id : mRideEvents) {
        cEvComSensor* sensor = cEvComSensor::find(*events, id);
        iEvComSensorData* data = sensor ? sensor->getData() : nullptr;
        if (!data) continue;
        // The first call inside an area sends enter and then stay; later calls send stay alone. An
        // area without a sensor or data gets neither.
        if (!wasIn(id)) {
            data->enter(*sensor, *this);
            touchContact(mSensorEntered, id);
        }
        data->stay(*sensor, *this);
    }
    // Leaves are sent last. With ids 3 and 5 before and 5 and 8 now, the calls are stay for 5,
    // enter and stay for 8, then leave for 3.
    for (const uint32_t id : previous) {
        if (std::find(mRideEvents.begin(), mRideEvents.end(), id) != mRideEvents.end()) continue;
        cEvComSensor* sensor = cEvComSensor::find(*events, id);
        iEvComSensorData* data = sensor ? sensor->getData() : nullptr;
        if (!data) continue;
        data->leave(*sensor, *this);
        touchContact(mSensorLeft, id);
    }
}

// --- Points -----------------------------------------------------------------------------------

void tCharacter::setAttachment(const Vx::cAttachment* attachment, uint32_t parentId) {
    // The attachment is copied into mAttach, so the pointer need not outlive the call. Null
    // detaches and sets the parent id back to 0.
    if (attachment) {
        mAttach = *attachment;
        mAttachId = parentId;
    } else {
        mAttach.clear();
        mAttachId = 0;
    }
}

Vx::Vec3 tCharacter::getWorldPosition() const {
    // While attached, the attachment's matrix alone gives the position and mPos is ignored.
    return mAttach.hasTarget() ? mAttach.getMatrix().getTranslation() : mPos;
}

Vx::Vec3 tCharacter::getEyePoint() const {
    const cChrDbModel* model = mDatabase ? mDatabase->mModel.get() : nullptr;
    // Without eye joints, the eye is placed half of mHeight above the world position: y = 100 and
    // a height of 160 give 180.
    if (!model || model->mEyes.empty()) {
        Vx::Vec3 eye = getWorldPosition();
        eye.y += 0.5f * mHeight;
        return eye;
    }
    Vx::Vec3 sum;
    for (const cChrDbModel::JOINT_T& entry : model->mEyes)
        sum += Vx::Vec3::transform(entry.mOffset, getJointMatrix(entry.mName.c_str()));
    // Averages the eye points. The early return for an empty list rules out a division by zero.
    return sum / static_cast<float>(model->mEyes.size());
}

// The flags form opposing pairs tested with strict comparisons, so a tie sets neither: a target at
// the same height is neither above nor below.
uint32_t tCharacter::getRelationFlags(const Vx::Vec3& own, const Vx::Vec3& target) const {
    const Vx::Vec3 d = target - own;
    if (d.length() < kEpsilon) return 0;
    uint32_t flags = 0;
    const float yaw = mAngle.y * 0.017453292f;
    // The facing vector is flat, so height has no effect on front or back. At yaw 0 it is (0, 0,
    // -1): d = (0, 5, -10) gives 10, which is in front.
    const float ahead = Vx::Vec3::dot(Vx::Vec3(-std::sin(yaw), 0.0f, -std::cos(yaw)), d);
    if (ahead > 0.0f) flags |= cChrTarget::RELATION_FRONT;
    if (ahead < 0.0f) flags |= cChrTarget::RELATION_BACK;
    if (target.y > own.y) flags |= cChrTarget::RELATION_ABOVE;
    if (target.y < own.y) flags |= cChrTarget::RELATION_BELOW;
    if (const Vx::tCamera* camera = getCamera()) {
        // Left and right are judged along the camera's right axis, not the character's facing.
        // Without a camera neither flag is set.
        const float side = Vx::Vec3::dot(camera->getRight(), d);
        if (side > 0.0f) flags |= cChrTarget::RELATION_RIGHT;
        if (side < 0.0f) flags |= cChrTarget::RELATION_LEFT;
    }
    return flags;
}
