/*
 * Builds shot tasks from their elements and keeps the list through which they are searched,
 * counted and finished. makeShot hands a new shot to the task system and addShot lists it;
 * createShot does both in one go. The list and the damage-taker count belong together and change
 * under the same lock. Paths that drop shots take them off the list first, correct the count and
 * call finish last. Searches hand out plain pointers, which do not keep a shot alive.
 */
#include "combat/sShot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/tShotBeam.h"
#include "combat/tShotLaser.h"
#include "combat/tShotMissile.h"
#include "combat/tShotShield.h"
#include "combat/tShotVulcan.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kDegToRad = 0.017453292f;

// A shot without an element matches no name.
bool isElement(const iShot* shot, uint32_t hash) {
    const cResourceShotElem* element = shot->getElement();
    return element && element->getHash() == hash;
}

}  // namespace

iShot* sShot::createShot(const cResourceShotElem* element) {
    iShot* shot = makeShot(element);
    if (shot) addShot(shot);
    return shot;
}

iShot* sShot::makeShot(const cResourceShotElem* element) {
    if (!element) return nullptr;
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) {
        VX_ERROR("sShot::createShot: no task system for (%s)", element->getName().c_str());
        return nullptr;
    }
    const uint8_t type = element->getBasic().Type;
    // Tested before newId, so an element that is turned away uses up no id.
    if (type > cShotDataBasic::TYPE_SHIELD || type == cShotDataBasic::TYPE_OPTION) return nullptr;
    const uint32_t id = newId();
    iShot* shot = nullptr;
    switch (type) {
        case cShotDataBasic::TYPE_VULCAN:
            shot = new tShotVulcan(id, element);
            break;
        case cShotDataBasic::TYPE_MISSILE:
            shot = new tShotMissile(id, element);
            break;
        case cShotDataBasic::TYPE_BEAM:
            shot = new tShotBeam(id, element);
            break;
        case cShotDataBasic::TYPE_LASER:
            shot = new tShotLaser(id, element);
            break;
        default:
            // What passed the test above and has no case of its own becomes a shield shot; a new
            // type numbered below TYPE_SHIELD needs its own case or it ends up here.
            shot = new tShotShield(id, element);
            break;
    }
    tasks->add(shot, iShot::kTaskList);
    return shot;
}

namespace {

// Asked when a shot is listed and again when it leaves, so the count balances only if the element
// and its flag stay the same in between.
bool takesDamage(const iShot* shot) {
    const cResourceShotElem* element = shot->getElement();
    return element && (element->getBasic().Flag & cShotDataBasic::FLAG_RECEIVE_DAMAGE) != 0;
}

}  // namespace

void sShot::addShot(iShot* shot) {
    Vx::cScopedLock lock(this);
    if (!shot) return;
    // There is no test for duplicates: a shot must be added once, since remove erases just the
    // first entry it finds.
    mShots.push_back(shot);
    if (takesDamage(shot)) ++mDamageTakers;
}

bool sShot::hasDamageTakers() const {
    Vx::cScopedLock lock(this);
    return mDamageTakers != 0;
}

void sShot::forget(const std::vector<iShot*>& shots) {
    for (const iShot* shot : shots) {
        // The test against 0 keeps the unsigned count from wrapping round to a huge value.
        if (takesDamage(shot) && mDamageTakers > 0) --mDamageTakers;
    }
}

void sShot::finishShots(const std::vector<iShot*>& shots) {
    // Walks the caller's own vector, not mShots, so a finish that changes the live list cannot
    // invalidate this loop.
    for (iShot* shot : shots) shot->finish();
}

void sShot::finishAll() {
    Vx::cScopedLock lock(this);
    std::vector<iShot*> shots;
    // The swap empties the live list and the count is reset before the first finish, so a shot
    // added during the walk is listed and counted afresh.
    shots.swap(mShots);
    mDamageTakers = 0;
    finishShots(shots);
}

void sShot::remove(iShot* shot) {
    if (!shot) return;
    Vx::cScopedLock lock(this);
    const auto it = std::find(mShots.begin(), mShots.end(), shot);
    if (it != mShots.end()) {
        mShots.erase(it);
        forget({shot});
    }
    // Reached for an unlisted shot too, for example one from makeShot that was not added yet.
    shot->finish();
}

void sShot::finishTeamShots(uint8_t bit) {
    Vx::cScopedLock lock(this);
    std::vector<iShot*> finished;
    const auto keep = [&](iShot* shot) {
        const iShotOwner* owner = shot->getOwner();
        // The kind must be checked before the static_cast below, which does no check of its own.
        if (!owner || owner->getKind() != iShotOwner::KIND_CHARACTER) return true;
        const tCharacter* character = static_cast<const cShotOwnerCharacter*>(owner)->getCharacter();
        // With bit 1, flags of 2 give (2 >> 1) & 1 = 1 and the shot finishes; flags of 1 give 0
        // and it stays.
        if (!character || !character->mTeam || ((character->mTeam->getFlags() >> bit) & 1u) == 0) return true;
        finished.push_back(shot);
        return false;
    };
    // The stable partition keeps the remaining shots in order, on which the first match of
    // findByName and the ties of findNearest depend.
    mShots.erase(std::stable_partition(mShots.begin(), mShots.end(), keep), mShots.end());
    forget(finished);
    finishShots(finished);
}

void sShot::cleanUp() {
    Vx::cScopedLock lock(this);
    std::vector<iShot*> finished;
    const auto keep = [&](iShot* shot) {
        if (shot->mFinish != iShot::FINISH_FINISHED && shot->getState() < Vx::Task::STATE_DYING) return true;
        finished.push_back(shot);
        return false;
    };
    mShots.erase(std::stable_partition(mShots.begin(), mShots.end(), keep), mShots.end());
    forget(finished);
    finishShots(finished);
}

iShot* sShot::findById(uint32_t id) const {
    Vx::cScopedLock lock(this);
    for (iShot* shot : mShots) {
        if (shot->getId() == id) return shot;
    }
    return nullptr;
}

iShot* sShot::findByName(const char* name) const {
    const uint32_t hash = Vx::hashString(name ? name : "");
    Vx::cScopedLock lock(this);
    for (iShot* shot : mShots) {
        if (isElement(shot, hash)) return shot;
    }
    return nullptr;
}

bool sShot::isListed(const void* shot) const {
    if (!shot) return false;
    Vx::cScopedLock lock(this);
    for (const iShot* listed : mShots) {
        if (listed == shot) return true;
    }
    return false;
}

iShot* sShot::findNearest(const char* name, const Vx::Vec3& point, float distance) const {
    const uint32_t hash = Vx::hashString(name ? name : "");
    Vx::cScopedLock lock(this);
    iShot* best = nullptr;
    float bestDistance = 0.0f;
    for (iShot* shot : mShots) {
        if (!isElement(shot, hash)) continue;
        const float d = Vx::Vec3::length(shot->mMatrix.getTranslation() - point);
        // A shot exactly at the distance still counts. With matches at 40, 60 and 40, the first is
        // taken, the second is passed over and the third replaces the first.
        if (d > distance || (best && d > bestDistance)) continue;
        best = shot;
        bestDistance = d;
    }
    return best;
}

iShot* sShot::findNearestInCone(const char* name, const Vx::Vec3& point, const Vx::Vec3& direction,
                                float angle) const {
    const uint32_t hash = Vx::hashString(name ? name : "");
    const float limit = angle * kDegToRad;
    const float length = Vx::Vec3::length(direction);
    // A direction of almost no length is not divided by its length. The cosine below is then about
    // 0, so only angles above roughly 90 degrees let shots through.
    const Vx::Vec3 axis = length < kEpsilon ? direction : direction * (1.0f / length);
    Vx::cScopedLock lock(this);
    iShot* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (iShot* shot : mShots) {
        if (!isElement(shot, hash)) continue;
        const Vx::Vec3 toShot = shot->mMatrix.getTranslation() - point;
        const float d = Vx::Vec3::length(toShot);
        if (d >= kEpsilon) {
            // Rounding can push the dot product of two unit vectors just past 1, where acos has no
            // result; the clamp prevents that.
            const float cosine = std::clamp(Vx::Vec3::dot(axis, toShot * (1.0f / d)), -1.0f, 1.0f);
            // The angle is measured from the axis to one side, and the edge is outside: at 30
            // degrees the limit is 0.524, so a shot 45 degrees off (0.785) is skipped.
            if (!(std::acos(cosine) < limit)) continue;
        }
        if (d > bestDistance) continue;
        best = shot;
        bestDistance = d;
    }
    return best;
}

iShot* sShot::findOtherLive(const cResourceShotElem* element, const iShot* except) const {
    Vx::cScopedLock lock(this);
    for (iShot* shot : mShots) {
        // Elements are compared by address here, not by name hash as in the named searches.
        if (shot == except || shot->getElement() != element || !shot->isStarted()) continue;
        if (shot->mFinish != iShot::FINISH_LIVE || shot->getState() >= Vx::Task::STATE_DYING) continue;
        return shot;
    }
    return nullptr;
}

iShot* sShot::finishOtherLive(const cResourceShotElem* element, const iShot* except) {
    Vx::cScopedLock lock(this);
    // findOtherLive takes the lock again, so it must be re-entrant. Holding it here keeps the
    // found shot listed until its finish is requested.
    iShot* older = findOtherLive(element, except);
    if (older) older->requestFinish(iShot::STATE_END_LIFE);
    return older;
}

std::vector<iShot*> sShot::getShots() const {
    Vx::cScopedLock lock(this);
    // The lock ends with the return, so shots may leave the live list while the caller walks the
    // copy.
    return mShots;
}

void sShot::copyShots(std::vector<iShot*>& out) const {
    Vx::cScopedLock lock(this);
    out.assign(mShots.begin(), mShots.end());
}

size_t sShot::getShotCount() const {
    Vx::cScopedLock lock(this);
    return mShots.size();
}

void sShot::deleteBatches() {
    Vx::cScopedLock lock(this);
    if (!mbOwnsBatches) return;
    mBatches.clear();
}
