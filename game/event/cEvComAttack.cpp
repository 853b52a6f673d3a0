/*
 * Lets a stage object's event strike characters and other stage objects. Each update switches the
 * attack on by the owner's speed, looks up the attack data and rebuilds the hit volumes when a
 * restart is pending, and queues the component on the owner's stage while it is on. The hit pass
 * then tests characters team by team and after them the stage's hittable objects, all through one
 * shared attack whose current data is swapped per character and put back at the end. A copied
 * component starts with a pending restart, so its data and volumes exist only from its first
 * update.
 */
#include "event/cEvComAttack.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "character/cChrStatus.h"
#include "character/iChrCollision.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceAttack.h"
#include "combat/iAttacker.h"
#include "event/cEventObject.h"
#include "stage/cBoPhysics.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr const char* kReadWho = "cEvComAttack::readInternalChild";
// 45 degrees: a contact direction has to lie closer than this to an axis to count as up, down or
// side.
constexpr float kQuarterPi = 0.78539816f;
constexpr float kTiny = 0.00001f;
// The stage registration list of objects whose events take hits.
constexpr uint16_t kHittableList = 3;

// A vector too short to have a direction gives pi, the largest angle, so it can never pass the 45
// degree test. The clamp is needed because rounding can push the cosine just past 1, where acos
// returns NaN.
float angleBetween(const Vx::Vec3& a, const Vx::Vec3& b) {
    const float la = Vx::Vec3::length(a);
    const float lb = Vx::Vec3::length(b);
    if (la < kTiny || lb < kTiny) return 3.14159265f;
    const float c = std::clamp(Vx::Vec3::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c);
}

// The angle between two vectors' elevations: each as (horizontal length, vertical part).
float elevationAngle(const Vx::Vec3& a, const Vx::Vec3& b) {
    // The heading is dropped and only the slope is left: (3, 0, 4) becomes (5, 0) and (0, 2, 2)
    // becomes (2, 2), which are 45 degrees apart.
    const Vx::Vec3 pa(std::sqrt(a.x * a.x + a.z * a.z), a.y, 0.0f);
    const Vx::Vec3 pb(std::sqrt(b.x * b.x + b.z * b.z), b.y, 0.0f);
    return angleBetween(pa, pb);
}

uint32_t currentFrame() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? static_cast<uint32_t>(timer->mFrameCount) : 0u;
}

}  // namespace

std::unique_ptr<iEventComponent> cEvComAttack::make(cEventObject& object) {
    return std::make_unique<cEvComAttack>(&object, object.mUid);
}

cEvComAttack::cEvComAttack(cEventObject* object, uint32_t id)
    : iEventComponent(object), mAttack(cAttack::OWNER_EVENT, id) {}

// Only the stored flag bits are taken over; the run state starts afresh with a restart pending.
// The collisions are cloned, so the two components share none.
cEvComAttack::cEvComAttack(const cEvComAttack& other)
    : iEventComponent(other),
      mAttackFlags((other.mAttackFlags & FLAG_STORED) | STATE_ENABLED | STATE_RESTART),
      mAttack(cAttack::OWNER_EVENT,
              other.mEventObject ? other.mEventObject->mUid : other.mAttack.getOwnerId()),
      mAttackDataName{other.mAttackDataName[0], other.mAttackDataName[1]},
      mRequireSpeed(other.mRequireSpeed) {
    for (const auto& collision : other.mCollisions) mCollisions.push_back(collision->clone());
}

cEvComAttack::~cEvComAttack() = default;

std::unique_ptr<iEventComponent> cEvComAttack::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComAttack(*this));
}

// The index is the collision's position in the list, so it must be taken before the push. Null is
// ignored.
void cEvComAttack::addCollision(std::unique_ptr<iEventAttackCollision> collision) {
    if (!collision) return;
    collision->mIndex = static_cast<uint8_t>(mCollisions.size());
    mCollisions.push_back(std::move(collision));
}

float cEvComAttack::getOwnerSpeed() const {
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    return owner && owner->mpPhysics ? owner->mpPhysics->getLinearSpeed() : 0.0f;
}

// Drops the ids of characters that no longer exist; without a character manager the whole set
// empties. Erasing hands back the next iterator, so the loop must not step on by itself there.
void cEvComAttack::pruneHitOnce() {
    const sCharacter* characters = sCharacter::get();
    for (auto it = mHitOnce.begin(); it != mHitOnce.end();) {
        const bool exists = characters && characters->findCharacter(*it) != nullptr;
        it = exists ? std::next(it) : mHitOnce.erase(it);
    }
}

void cEvComAttack::update(float dt) {
    const uint32_t uid = mEventObject ? mEventObject->mUid : 0u;
    // Runs on one frame in eight, spread over the objects by the low bits of their uid: uid 5
    // prunes on frames 5, 13, 21.
    if (!mHitOnce.empty() && ((uid ^ currentFrame()) & 7u) == 0) pruneHitOnce();

    if (!(mAttackFlags & STATE_FINISHED)) {
        const float speed = getOwnerSpeed();
        // A stop ends the attack only after it has once been on; otherwise an object that starts
        // at rest would finish before it moved.
        if ((mAttackFlags & FLAG_REQUIRE_STOP_END) && (mAttackFlags & STATE_HAS_BEEN_ON) &&
            speed < kStopSpeed) {
            // A negative required speed switches on at any speed. Nothing in update clears
            // STATE_ON, so slowing down below the required speed leaves the bit set.
            mAttackFlags |= STATE_FINISHED;
        } else if (mRequireSpeed < 0.0f || speed >= mRequireSpeed) {
            mAttackFlags |= STATE_ON | STATE_HAS_BEEN_ON;
        }
    }

    // Names are resolved only here, so a changed name has no effect until STATE_RESTART is set
    // again. A missing or failed element leaves its slot null.
    if (mAttackFlags & STATE_RESTART) {
        const sBg* stages = sBg::get();
        const cResourceAttack* attacks = stages ? stages->getStageAttack() : nullptr;
        for (int i = 0; i < 2; ++i) {
            const cResourceAttackElem* element = attacks && !mAttackDataName[i].empty()
                                                     ? attacks->findAttack(mAttackDataName[i].c_str())
                                                     : nullptr;
            mAttackData[i] = element && !element->isFailed() ? &element->getData() : nullptr;
        }
        // The first slot leads and the second stands in when it is null. The old volumes are
        // deleted before the collisions add theirs, or a restart would leave both sets in place.
        mAttack.start(mAttackData[0] ? mAttackData[0] : mAttackData[1], 0, 0.0f);
        mAttack.deleteCollisions();
        for (const auto& collision : mCollisions) collision->addVolume(*this);
        mAttackFlags &= ~STATE_RESTART;
    }

    mAttack.update(dt);

    if (isOn()) {
        if (tBg* stage =
                mEventObject && mEventObject->getBgObject() ? mEventObject->getBgObject()->mpStage : nullptr)
            stage->queueAttack(this);
    }
    // Cleared every update, so the index tells which slot last struck a character since then.
    mLastDataIndex = kNoDataIndex;
}

// The current data is remembered first because testCharacter replaces it for each character it
// tests.
void cEvComAttack::hitPass() {
    const cAttackData* saved = mAttack.getData();
    if (!saved && !mAttackData[0] && !mAttackData[1]) return;
    if (!isOn()) return;
    if (sCharacter* characters = sCharacter::get()) {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            for (tCharacter* character : characters->getTeam(team).view()) {
                if (!character || mHitOnce.count(character->getId())) continue;
                // This early check uses the first filled slot, even when testCharacter then picks
                // the other one by speed.
                const cAttackData* data = mAttackData[0] ? mAttackData[0] : mAttackData[1];
                if (!character->canBeHitBy(data, nullptr)) continue;
                testCharacter(*character);
            }
        }
    }
    iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (owner && owner->mpStage) {
        // The object tests must run with the remembered data, not with what the last character
        // left behind.
        mAttack.setCurrentData(saved);
        for (void* entry : owner->mpStage->getRegistration(kHittableList)) {
            auto* other = static_cast<iBgObject*>(entry);
            if (!other || other == owner) continue;
            iBgObject::EVENT_HIT_T hit;
            if (other->hitTestEvent(mAttack, hit) && hit.mDepth >= kTiny) mAttack.registerHit(other);
        }
    }
    mAttack.setCurrentData(saved);
}

// Takes the contact from the character's own ground and touch records instead of the hit volumes,
// then accepts it only if the matching direction flag is set. The contact may be written even when
// the result is false.
bool cEvComAttack::findBgContact(const tCharacter& character, Vx::Vec3& contact) const {
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (!owner) return false;
    Vx::Vec3 direction;
    Vx::Vec3 side;
    const Vx::Vec3& move = character.mPosDelta;
    // Standing on the owner: the direction is straight up whatever the movement, and the reversed
    // movement serves for the side test.
    if (character.mGroundBgObject == owner &&
        std::fabs(character.getPosition().y - character.mGroundPos.y) < kStandHeight) {
        direction = Vx::Vec3(0.0f, 1.0f, 0.0f);
        side = move * -1.0f;
        // Touching the owner counts only with some movement, since a zero vector has no direction
        // to normalize. The contact is where the character was before the move.
        contact = character.mGroundPos;
    } else if ((character.mpTouchedBgObjects[0] == owner || character.mpTouchedBgObjects[1] == owner) &&
               Vx::Vec3::lengthSq(move) >= kTiny) {
        direction = Vx::Vec3::normalize(move);
        side = direction;
        contact = character.getPosition() - move;
    } else {
        return false;
    }
    // The matrix rows are the owner's own axes, so up and side turn with the object. A collapsed
    // up axis falls back to world up.
    const Vx::Matrix& m = owner->mMatrix;
    Vx::Vec3 up(m.r1.x, m.r1.y, m.r1.z);
    up = Vx::Vec3::lengthSq(up) > kTiny ? Vx::Vec3::normalize(up) : Vx::Vec3(0.0f, 1.0f, 0.0f);
    const Vx::Vec3 xAxis(m.r0.x, m.r0.y, m.r0.z);
    // Each match narrows the limit for the next, so the closest axis wins. Walking level on a
    // level object gives 0 degrees to up, and the side test, also 0, is not smaller, so up stays.
    float best = kQuarterPi;
    uint32_t found = 0;
    float angle = angleBetween(direction, up);
    if (angle < best) {
        best = angle;
        found = FLAG_DIRECTION_UP;
    }
    angle = angleBetween(direction, up * -1.0f);
    if (angle < best) {
        best = angle;
        found = FLAG_DIRECTION_DOWN;
    }
    // Only slopes are compared, so a level push into a level object counts as side from every
    // heading.
    if (elevationAngle(side, xAxis) < best) found = FLAG_DIRECTION_SIDE;
    return found != 0 && (mAttackFlags & found) != 0;
}

// Returns true only when a hit was applied. It leaves the attack on the slot it chose; hitPass
// restores it.
bool cEvComAttack::testCharacter(tCharacter& character) {
    // The floor keeps a zero frame delta from dividing by zero. The character's own speed picks
    // the slot, with no fallback: if only slot 0 is filled, fast characters are passed over.
    const float dt = std::max(character.getFrameDelta(), kTiny);
    const uint8_t index = Vx::Vec3::length(character.mPosDelta) / dt >= kFastSpeed ? 1 : 0;
    const cAttackData* data = mAttackData[index];
    if (!data) return false;
    mAttack.setCurrentData(data);
    cChrStatus* status = character.mStatus.get();
    const bool hasParts = status && !status->mParts.empty();
    // A character without parts is one target and can be refused before the volume tests. With
    // parts, the target is known only once the contact has picked the nearest one.
    if (!hasParts && !mAttack.canHit(&character)) return false;

    Vx::Vec3 contact;
    bool touched = false;
    // When the flag is set but no contact is found, the volumes are still tested.
    if ((mAttackFlags & FLAG_COLLISION_BG) && findBgContact(character, contact)) {
        touched = true;
    } else {
        Vx::Vec3 sum;
        int count = 0;
        for (const auto& volume : character.mHitList) {
            Vx::iCollision::HIT_T hit;
            if (!volume || !mAttack.testCollision(volume->getShape(), &hit)) continue;
            sum = sum + hit.mPosition;
            ++count;
        }
        // The contact is the mean of all touching volumes: hits at x = 1 and x = 3 give 2.
        if (count > 0) {
            contact = sum * (1.0f / static_cast<float>(count));
            touched = true;
        }
    }
    if (!touched) return false;

    iChrLife* life = status ? status->findNearestPart(contact) : nullptr;
    const void* target = hasParts ? static_cast<const void*>(life) : static_cast<const void*>(&character);
    bool hit = false;
    cAttackerEvCom attacker(*this);
    const Vx::Vec2 along = attacker.getDirectionAlongX(character.getPosition());
    const Vx::Vec3 direction(along.x, 0.0f, along.y);
    if (!hasParts || mAttack.canHit(target)) {
        mAttack.registerHit(target);
        attacker.applyHit(character, life, contact, direction);
        tCharacter::countHit(nullptr, attacker, data, character);
        character.afterHitTaken(life, nullptr, data, contact, direction);
        mLastDataIndex = index;
        hit = true;
    }
    const iChrLife* main = character.getMainLife();
    // Reached even when canHit refused the part. A dead character is then skipped by hitPass until
    // it is gone and pruned.
    if (main && main->isDead()) mHitOnce.insert(character.getId());

    iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (hit && owner) {
        // A character struck in the middle of its own attack also hits the object: its attack goes
        // to the crash component with a fixed depth of 1.
        const cAttack* own = character.mAttack.get();
        if (own && (own->getFlags() & cAttack::FLAG_ACTIVE)) {
            if (iEventComponent* crash = mEventObject->findComponent(TYPE_CRASH)) {
                iBgObject::EVENT_HIT_T record;
                record.mpObject = owner;
                record.mDepth = 1.0f;
                crash->onHit(*own, record);
            }
        }
        owner->onEventHit(mEventObject->getVolumePosition(), contact, direction);
    }
    return hit;
}

// Values at their defaults are left out, and the run state bits are masked off so that they never
// reach the file.
void cEvComAttack::writeInternal(std::string& out, uint8_t indent) const {
    if (!mCollisions.empty()) {
        Vx::cJsonWriteScopeSqBrace list(out, "Collisions", indent);
        for (size_t i = 0; i < mCollisions.size(); ++i)
            mCollisions[i]->writeElement(out, indent + 1, i + 1 == mCollisions.size());
    }
    if (mAttackFlags & FLAG_STORED)
        Vx::jsonWriteString(
            out, "Flag", Vx::flagsToString(mAttackFlags & FLAG_STORED, kFlagNames, kFlagCount), indent, ",");
    Vx::jsonWriteString(out, "mAttackDataName[0]", mAttackDataName[0], indent, ",");
    if (!mAttackDataName[1].empty())
        Vx::jsonWriteString(out, "mAttackDataName[1]", mAttackDataName[1], indent, ",");
    if (mRequireSpeed != kDefaultRequireSpeed)
        Vx::jsonWriteFloat(out, "mRequireSpeed", mRequireSpeed, indent, ",");
}

void cEvComAttack::readInternalChild(const picojson::object& object) {
    if (const picojson::value* list = Vx::jsonFind(object, "Collisions")) {
        if (!list->is<picojson::array>()) {
            VX_ERROR("%s: EvCom_Attack Collisions: not an array", kReadWho);
        } else {
            for (const picojson::value& element : list->get<picojson::array>()) {
                if (!element.is<picojson::object>()) {
                    VX_ERROR("%s: EvCom_Attack Collisions: an element is not an object", kReadWho);
                    continue;
                }
                const picojson::object& shape = element.get<picojson::object>();
                std::string type;
                Vx::jsonGetString(type, shape, "Type");
                // Skipped elements leave no gap in the indices: of three elements with a bad
                // second one, the others get 0 and 1.
                auto collision = iEventAttackCollision::create(iEventAttackCollision::findShape(type),
                                                               uint8_t(mCollisions.size()));
                if (!collision) continue;
                collision->readElement(shape);
                mCollisions.push_back(std::move(collision));
            }
        }
    }
    std::string text;
    // The flags are replaced, not merged, which drops the earlier run state and makes the next
    // update look up the names read below.
    if (Vx::jsonGetString(text, object, "Flag"))
        mAttackFlags = Vx::flagsFromString(text, kFlagNames, kFlagCount) | STATE_ENABLED | STATE_RESTART;
    Vx::jsonGetString(mAttackDataName[0], object, "mAttackDataName[0]");
    Vx::jsonGetString(mAttackDataName[1], object, "mAttackDataName[1]");
    Vx::jsonGetFloat(mRequireSpeed, object, "mRequireSpeed");
}
