/*
 * Breaks a stage object and runs the pieces that replace it. Hits pass through acceptsHit and
 * onHit, which lowers mLifeNow, while update watches the object's own attack and its physics for
 * the two other causes; both ways end in crash. That call asks the script to start, sends the
 * travel message, hides the owner and adds a crash object to mCrashObjects. From then on update
 * and draw serve the pieces, and when the last one is done the owner is forced off.
 */
#include "event/cEvComCrash.h"

#include <algorithm>

#include "combat/cAttack.h"
#include "event/cCrashObjectRock.h"
#include "event/cCrashObjectStandard.h"
#include "event/cCrashObjectTreasure.h"
#include "event/cEvComAttack.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "quest/iRTTicket.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBoPhysics.h"
#include "stage/iBgObject.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"

namespace {

// Exact, case-sensitive search; -1 tells the caller to choose its own value for an unknown name.
template <size_t N>
int findName(const std::string& text, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<int>(i);
    }
    return -1;
}

// Where an attack strikes: its leading volume, from that side of the object.
void strikePoint(const cAttack& attack, const iBgObject* object, Vx::Vec3& position, Vx::Vec3& direction) {
    const auto& volumes = attack.getCollisions();
    position = volumes.empty() ? Vx::Vec3() : volumes.front()->mPosition;
    const Vx::Vec3 away = object ? object->mPosition - position : Vx::Vec3(1.0f, 0.0f, 0.0f);
    // The direction runs from the volume to the object: a volume at x = 0 and an object at x = 10
    // give (1, 0, 0). When the two nearly coincide there is nothing to normalize, so +x stands in.
    direction = Vx::Vec3::lengthSq(away) > 1e-10f ? Vx::Vec3::normalize(away) : Vx::Vec3(1.0f, 0.0f, 0.0f);
}

}  // namespace

std::unique_ptr<iEventComponent> cEvComCrash::make(cEventObject& object) {
    return std::make_unique<cEvComCrash>(&object);
}

// Takes the configuration and the current life, but not mbBroken, mHitPulse or mCrashObjects, so a
// clone of a broken component starts unbroken and without pieces.
cEvComCrash::cEvComCrash(const cEvComCrash& other)
    : iEventComponent(other),
      mLifeNow(other.mLifeNow),
      mLife(other.mLife),
      mCrashType(other.mCrashType),
      mCrashSubCode(other.mCrashSubCode),
      mCrashSubCodeHash(other.mCrashSubCodeHash),
      mDamageType(other.mDamageType),
      mCrashFlag(other.mCrashFlag),
      mCrashTravel(other.mCrashTravel) {}

cEvComCrash::~cEvComCrash() = default;

std::unique_ptr<iEventComponent> cEvComCrash::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComCrash(*this));
}

const CRASH_DATA_T* cEvComCrash::findData() const {
    return iCrashObject::findData(mCrashType, mCrashSubCodeHash);
}

void cEvComCrash::update(float dt) {
    // mbBroken makes these two causes fire once; otherwise a hit count that stays above zero would
    // break the object again in the next update.
    if (!mbBroken) {
        const cEventObject* object = getObject();
        const auto* attack =
            object ? dynamic_cast<const cEvComAttack*>(object->findComponent(TYPE_ATTACK)) : nullptr;
        const iBgObject* owner = object ? object->getBgObject() : nullptr;
        if ((mCrashFlag & FLAG_CRASH_ATTACK_HIT) && attack && attack->mAttack.getTotalHits() != 0) {
            crash();
        } else if ((mCrashFlag & FLAG_CRASH_PHYSICS_BOUNCE) && owner && owner->mpPhysics &&
                   owner->mpPhysics->mbImpact) {
            crash();
        }
    }
    // Read after the causes above, so pieces made in this very update count and get their first
    // step below.
    const bool had = !mCrashObjects.empty();
    mCrashObjects.erase(std::remove_if(mCrashObjects.begin(), mCrashObjects.end(),
                                       [this, dt](const std::unique_ptr<iCrashObject>& crash) {
                                           return !crash->update(this, dt);
                                       }),
                        mCrashObjects.end());
    // True only in the update in which the last piece goes. A break that made no pieces does not
    // get here, so its owner is not forced off.
    if (had && mCrashObjects.empty()) {
        const cEventObject* object = getObject();
        if (iBgObject* owner = object ? object->getBgObject() : nullptr)
            owner->setState(iBgObject::STATE_FORCED_OFF);
    }
}

void cEvComCrash::draw() {
    for (const auto& crash : mCrashObjects) crash->draw();
}

bool cEvComCrash::acceptsHit(const cAttack& attack) {
    // While pieces are alive the object takes no further hits. With both crash filters set, the
    // two tests below refuse every attack between them.
    if (!mCrashObjects.empty()) return false;
    const cAttackData* data = attack.getCurrentData();
    const bool crash = data && (data->AttributeF & cAttackData::ATTRIBUTE_F_CRASH);
    if ((mCrashFlag & FLAG_HIT_CRASH_ONLY) && !crash) return false;
    if ((mCrashFlag & FLAG_NO_HIT_CRASH) && crash) return false;
    return true;
}

void cEvComCrash::preUpdate() {
    // onHit sets the pulse to 2, so one step here leaves 1 for the frame after the hit and the
    // next step clears it.
    if (mHitPulse > 0) --mHitPulse;
}

void cEvComCrash::onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) {
    mHitPulse = 2;
    // The subtraction is done in int and held at 0, since uint8_t would wrap: life 3 against level
    // 2 leaves 1, and a second such hit gives 0, not 255. A life of 0 stays 0, so the first hit
    // breaks the object, and kLifeUnbreakable is not worn down.
    if (mLifeNow != 0 && mLifeNow != kLifeUnbreakable)
        mLifeNow = static_cast<uint8_t>(std::max(0, int(mLifeNow) - int(attack.getAttackLevel())));
    Vx::Vec3 position;
    Vx::Vec3 direction;
    strikePoint(attack, hit.mpObject, position, direction);
    // Tested after the life was lowered, so the hit that breaks the object does not play this
    // effect.
    if (mLifeNow != 0 && !(mCrashFlag & FLAG_NO_FX_HIT)) {
        if (const cAttackData* data = attack.getCurrentData()) data->mFx[0].play(position, direction);
    }
    const cEventObject* object = getObject();
    if (hit.mpObject) {
        const Vx::Vec3 volume = object ? object->getVolumePosition() : hit.mpObject->mPosition;
        hit.mpObject->onEventHit(volume, position, direction);
    }
    // Comes last, so that the object is told of the hit before crash hides it.
    if (mLifeNow == 0) crash();
}

void cEvComCrash::crash() {
    mbBroken = true;
    cEventObject* object = getObject();
    if ((mCrashFlag & FLAG_BEGIN_SCRIPT) && object && object->mScript)
        object->mScript->mFlags |= cEvComScript::FLAG_START_REQUEST;
    if (mCrashTravel < kTravelCount) {
        const sSpec* spec = sSpec::get();
        if (cSpecEvent* events = spec ? spec->getEvent() : nullptr)
            events->dispatchMessage(cRTTicketBgGimmick::cMessage(mCrashTravel, 1));
    }
    iBgObject* owner = object ? object->getBgObject() : nullptr;
    // CRASH_SEND_MSG ends after the script and the message: the object stays visible and keeps its
    // collision.
    if (!owner || mCrashType == CRASH_SEND_MSG) return;
    owner->setState(iBgObject::STATE_HIDDEN | iBgObject::STATE_NO_COLLISION);
    owner->disableCollision();
    if (auto* model = dynamic_cast<cBgObjectModel*>(owner)) model->clearOptionMask(0xFFFFFFFFu);
    CRASH_SOURCE_T source;
    source.mpObject = owner;
    source.mCrashType = mCrashType;
    source.mSubCode = mCrashSubCode;
    source.mSubCodeHash = mCrashSubCodeHash;
    switch (mCrashType) {
        case CRASH_STANDARD:
            mCrashObjects.push_back(std::make_unique<cCrashObjectStandard>(source));
            break;
        case CRASH_TREASURE:
            mCrashObjects.push_back(std::make_unique<cCrashObjectTreasure>(source));
            break;
        case CRASH_ROCK:
            mCrashObjects.push_back(std::make_unique<cCrashObjectRock>(source));
            break;
        // CRASH_NONE and CRASH_UNKNOWN come here: the owner is already hidden, but no pieces
        // appear.
        default:
            break;
    }
}

void cEvComCrash::collectResources(std::vector<std::string>& paths) const {
    const CRASH_DATA_T* data = findData();
    if (!data) return;
    for (const CRASH_PIECE_DATA_T& entry : data->mObjects) {
        if (entry.mModelPath.empty()) continue;
        // Several pieces may share a model, so each path is added once, also with regard to what
        // other components put in the list.
        if (std::find(paths.begin(), paths.end(), entry.mModelPath) == paths.end())
            paths.push_back(entry.mModelPath);
    }
}

void cEvComCrash::writeInternal(std::string& out, uint8_t indent) const {
    mLifeNow = mLife;
    // Stored as a signed byte: 255, the unbreakable life, is written as -1, and the cast in
    // readInternalChild turns it back into 255.
    if (mLife != 0) Vx::jsonWriteS8(out, "mLife", static_cast<int8_t>(mLife), indent);
    // A type no name matched breaks as "None" does, and is stored so.
    const char* type =
        mCrashType < CRASH_TYPE_COUNT ? kCrashTypeNames[mCrashType] : kCrashTypeNames[CRASH_NONE];
    Vx::jsonWriteString(out, "CrashType", type, indent, ",");
    if (!mCrashSubCode.empty()) Vx::jsonWriteString(out, "mCrashSubCode", mCrashSubCode, indent, ",");
    if (mDamageType > 0 && static_cast<size_t>(mDamageType) < std::size(kDamageTypeNames))
        Vx::jsonWriteString(out, "DamageType", kDamageTypeNames[mDamageType], indent, ",");
    if (mCrashFlag != 0)
        Vx::jsonWriteString(out, "CrashFlag", Vx::flagsToString(mCrashFlag, kFlagNames, kFlagCount), indent,
                            ",");
    if (mCrashTravel < kTravelCount)
        Vx::jsonWriteString(out, "CrashTravel", kTravelNames[mCrashTravel], indent, ",");
}

void cEvComCrash::readInternalChild(const picojson::object& object) {
    int8_t life = 0;
    if (Vx::jsonGetS8(life, object, "mLife")) {
        // Both lives are set, so an object that was just read starts at full life.
        mLife = static_cast<uint8_t>(life);
        mLifeNow = mLife;
    }
    std::string text;
    if (Vx::jsonGetString(text, object, "CrashType")) {
        const int type = findName(text, kCrashTypeNames);
        // An unknown name becomes CRASH_UNKNOWN instead of keeping the old type, and writeInternal
        // stores that as "None".
        mCrashType = static_cast<uint8_t>(type < 0 ? int(CRASH_UNKNOWN) : type);
    }
    if (Vx::jsonGetString(mCrashSubCode, object, "mCrashSubCode"))
        mCrashSubCodeHash = mCrashSubCode.empty() ? 0 : Vx::hashString(mCrashSubCode);
    text.clear();
    if (Vx::jsonGetString(text, object, "DamageType"))
        mDamageType = static_cast<int8_t>(findName(text, kDamageTypeNames));
    text.clear();
    if (Vx::jsonGetString(text, object, "CrashFlag"))
        mCrashFlag = Vx::flagsFromString(text, kFlagNames, kFlagCount);
    text.clear();
    if (Vx::jsonGetString(text, object, "CrashTravel")) {
        const int travel = findName(text, kTravelNames);
        mCrashTravel = travel < 0 ? kNoTravel : static_cast<uint8_t>(travel);
    }
}
