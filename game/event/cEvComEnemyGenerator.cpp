/*
 * Spawns enemies in waves once the player comes near, and holds the player and the camera in a
 * region until the waves are over. update runs a small state machine: updateWaiting looks for a
 * reason to start, updateRunning works through mWaves one at a time, and end records the clear
 * time that later blocks a restart. Within a wave, updateEntry paces each entry and calls spawn,
 * which picks the entry side, position and facing and adds the enemy to the wave's platoon. The
 * entries know their enemies by id, and the platoon tells when the watched leaders are gone. The
 * last part reads and writes the whole setup as JSON.
 */
#include "event/cEvComEnemyGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "character/cChrAbility.h"
#include "character/cChrPlatoon.h"
#include "character/cChrStatus.h"
#include "character/cChrVelocity.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/tScriptCmdHud.h"
#include "items/cSpecDb.h"
#include "stage/cBgArea.h"
#include "stage/cBgModelGimmick.h"
#include "stage/cBoFlagChecker.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

// Marks a value as not set: the region's corners in a new generator, and a floor that could not be
// measured.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kEpsilon = 1e-5f;
constexpr float kRadToDeg = 57.295776f;
constexpr uint8_t kScriptGroupKey = 2;
constexpr uint8_t kScriptTaskList = 0;
constexpr uint8_t kEnemyTeam = 1;
// The camera flag that holds the view start off.
constexpr uint16_t kCameraHoldFlag = 0x1;
constexpr float kViewFactor = 2.0f;

// Sunrise and sunset hours by season and day.
constexpr float kSunrise[4][3] = {{5.8334f, 5.2001f, 4.8334f},
                                  {4.8834f, 5.2501f, 5.7001f},
                                  {6.1001f, 6.5334f, 6.9667f},
                                  {7.2167f, 7.0501f, 6.5167f}};
// Hours with a decimal fraction: 18.3167 is about 18:19.
constexpr float kSunset[4][3] = {{18.3167f, 18.7667f, 19.1334f},
                                 {19.1834f, 18.8167f, 18.1834f},
                                 {17.5001f, 16.9667f, 16.8001f},
                                 {17.0501f, 17.4834f, 17.9167f}};

// Numbers the generators, so that each gets its own mPlayerLimitKey and none removes the limit
// another has put on the player. Atomic, so that two threads constructing generators cannot draw
// the same number.
std::atomic<uint32_t> sPlayerKeyCounter{0};

Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCameraByMask(0) : nullptr;
}

// Sets the sides of bits 0-3 of flags from the box: top max y, bottom min y, left min x,
// right max x (cChrLimitRegion keeps its bounds in the same order).
void setLimitSides(cChrLimitRegion& region, uint8_t flags, const Vx::cRangeValue<Vx::Vec3>& box) {
    const float sides[4] = {box.mMax.y, box.mMin.y, box.mMin.x, box.mMax.x};
    for (uint8_t i = 0; i < 4; ++i) {
        // Sides whose bit is clear keep their bound: flags 0x3 set top and bottom and leave left
        // and right alone.
        if (flags & (1u << i)) region.mBounds[i] = sides[i];
    }
}

// Depth is ignored and the edges count as inside. Comparisons with NaN are false, so a region that
// is not set contains no point.
bool inRegionXY(const Vx::cRangeValue<Vx::Vec3>& box, const Vx::Vec3& p) {
    return box.mMin.x <= p.x && p.x <= box.mMax.x && box.mMin.y <= p.y && p.y <= box.mMax.y;
}

// Where the line from origin along direction meets the plane (xyz normal, w distance); the
// origin itself when the line runs along the plane.
Vx::Vec3 meetPlane(const Vx::Vec4& plane, const Vx::Vec3& origin, const Vx::Vec3& direction) {
    const float along = plane.x * direction.x + plane.y * direction.y + plane.z * direction.z;
    if (std::fabs(along) < kEpsilon) return origin;
    // Solves normal * (origin + t * direction) + w = 0 for t. For the plane (1, 0, 0, -10), an
    // origin at x = 2 and direction +x, t = -(2 - 10) / 1 = 8, which lands on x = 10.
    const float t = -(plane.x * origin.x + plane.y * origin.y + plane.z * origin.z + plane.w) / along;
    return origin + direction * t;
}

// The yaw (degrees) that faces from one point to another in the x-z plane; 0 when they stand
// on one vertical.
float yawToward(const Vx::Vec3& from, const Vx::Vec3& to) {
    float dx = to.x - from.x;
    float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < kEpsilon) return 0.0f;
    dx /= length;
    dz /= length;
    // Yaw 0 looks along -z: a target there gives 90 - 90 = 0. A target towards +x gives 0 - 90 =
    // -90, the value that spawn uses for ROT_RIGHT.
    return std::atan2(-dz, dx) * kRadToDeg - 90.0f;
}

bool castStageRay(const tBg* stage, const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                  Vx::Vec3& hit) {
    // Written as a negation so that a NaN length is refused along with zero and negative ones. On
    // false the caller's hit is left untouched.
    if (!stage || !(length > 0.0f)) return false;
    tBg::RAY_QUERY_T query;
    query.mOrigin = origin;
    query.mDirection = direction;
    query.mLength = length;
    query.mMask = cEvComEnemyGenerator::kRayMask;
    tBg::RAY_RESULT_T result;
    if (!stage->castRay(query, result)) return false;
    hit = result.mPosition;
    return true;
}

// The floor under a spawn point for a character of height H: the ceiling within 500 above
// lowers the start of the downward search.
bool findFloor(const tBg* stage, const Vx::Vec3& q, float height, float& floor) {
    float top = q.y + 500.0f;
    Vx::Vec3 hit;
    // The start is lowered by the character's height so that it fits below the ceiling. With q.y =
    // 100, a ceiling at 400 and height 150, the search starts at 250 and runs 150 * 1.5 = 225 down
    // to y = 25. A ceiling only 50 above q would put the start below q, the length turns negative,
    // and the result is false: no room to stand.
    if (castStageRay(stage, q, Vx::Vec3(0.0f, 1.0f, 0.0f), 500.0f, hit)) top = hit.y - height;
    if (!castStageRay(stage, Vx::Vec3(q.x, top, q.z), Vx::Vec3(0.0f, -1.0f, 0.0f), (top - q.y) * 1.5f, hit))
        return false;
    floor = hit.y;
    return true;
}

bool isHoldingSpawn() {
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & cEvComEnemyGenerator::kSceneHoldSpawn) != 0;
}

double gameHoursNow() {
    const sSpec* spec = sSpec::get();
    return spec && spec->getDate() ? spec->getDate()->getGameHours() : 0.0;
}

}  // namespace

// --- ENEMY_ENTRY_T ---------------------------------------------------------------------------

void ENEMY_ENTRY_T::reset() {
    mLive.clear();
    mSpawned = 0;
    mDelayTimer = 0.0f;
    // Starts at the maximum so that the first enemy does not wait for the interval; updateEntry
    // sets it to 0 after each spawn.
    mIntervalTimer = std::numeric_limits<float>::max();
    mbUnitFull = false;
    mbFinished = false;
}

// --- cWave -----------------------------------------------------------------------------------

cEvComEnemyGenerator::cWave::cWave(const cWave& other) : mData(other.mData), mEnemies(other.mEnemies) {
    // The copied entries carry the ids of the other wave's enemies and its counters. Without the
    // reset the copy would count those enemies as its own and could kill them in finish.
    for (ENEMY_ENTRY_T& entry : mEnemies) entry.reset();
}

// Removes the platoon and stops the script, but unlike finish leaves the enemies alive.
cEvComEnemyGenerator::cWave::~cWave() {
    if (mPlatoonId != 0) {
        if (sCharacter* characters = sCharacter::get()) characters->destroyPlatoon(mPlatoonId);
        mPlatoonId = 0;
    }
    if (mScriptTask) {
        tScriptCmdHud* task = mScriptTask;
        mScriptTask = nullptr;
        task->kill();
    }
}

// Ends a wave in a fixed order: its script starts, the stage action runs, the platoon goes, and
// enemies still alive are killed. The last step matters for waves that end with their leader,
// where followers may remain. The script keeps running after this call; only another finish or the
// wave's destructor kills it.
void cEvComEnemyGenerator::cWave::finish(cEvComEnemyGenerator& generator) {
    if (!mData.mScript.empty()) {
        if (mScriptTask) {
            tScriptCmdHud* running = mScriptTask;
            // Cleared before the kill, since the task was given this pointer's address and the
            // member is about to be used for its successor.
            mScriptTask = nullptr;
            running->kill();
        }
        auto* script = new tScriptCmdHud(mData.mScript, kScriptGroupKey, &mScriptTask);
        if (script->getImage()) {
            mScriptTask = script;
            script->setOwnerObject(generator.getObject());
            Vx::sTask* tasks = Vx::sTask::get();
            // Once added, the task belongs to the task list; when adding fails it is still owned
            // here and must be deleted.
            if (!tasks || !tasks->add(script, kScriptTaskList)) {
                mScriptTask = nullptr;
                delete script;
            }
        } else {
            VX_ERROR("cEvComEnemyGenerator::cWave::finish: Script begin failed. %s", mData.mScript.c_str());
            mScriptTask = nullptr;
            delete script;
        }
    }

    runStageAction(generator);

    sCharacter* characters = sCharacter::get();
    if (characters && mPlatoonId != 0) characters->destroyPlatoon(mPlatoonId);
    mPlatoonId = 0;
    for (ENEMY_ENTRY_T& entry : mEnemies) {
        if (characters) {
            for (uint32_t id : entry.mLive) {
                if (tCharacter* enemy = characters->findCharacter(id)) enemy->forceDeath();
            }
        }
        entry.reset();
    }
}

// Performs the one stage change configured for the end of the wave. A target that cannot be found
// is only logged, so the rest of finish still runs.
void cEvComEnemyGenerator::cWave::runStageAction(const cEvComEnemyGenerator& generator) const {
    (void)generator;
    if (mData.mCodeKind >= CODE_NONE) return;
    const tBg* stage = getMainStage();
    const char* problem = nullptr;
    if (mData.mCodeKind == CODE_TRAVEL_MASTERY) {
        // The script of the first object that waits for a mastery ticket is asked to start.
        problem = "BgObject not found.";
        if (stage) {
            for (const auto& object : stage->getObjects()) {
                cEventObject* event = object->mpEventObject.get();
                if (!event || !event->mScript) continue;
                const bool mastery = std::any_of(
                    object->mFlagCheckers.begin(), object->mFlagCheckers.end(), [](const auto& checker) {
                        return checker && checker->mExType == cBoFlagChecker::EX_TYPE_TRAVEL_MASTERY;
                    });
                if (!mastery) continue;
                event->mScript->mFlags |= cEvComScript::FLAG_START_REQUEST;
                // Clearing problem marks success. The search stops here, so only the first
                // matching object's script is started.
                problem = nullptr;
                break;
            }
        }
    } else {
        iBgObject* target = stage ? stage->findBgObject(mData.mCode) : nullptr;
        if (!target) {
            problem = "BgObject not found.";
        } else if (mData.mCodeKind == CODE_BG_OBJECT_DISABLE) {
            target->setState(iBgObject::STATE_FORCED_OFF);
        } else if (mData.mCodeKind == CODE_THROUGH_DOWN) {
            target->setState(iBgObject::STATE_THROUGH_DOWN);
        } else {
            // Only objects of KIND_MODEL have a model to look up; others end in the "Model not
            // found." warning. A model that is no gate is left as it is, without a warning.
            cBgModel* model = target->getType() == iBgObject::KIND_MODEL
                                  ? stage->findModel(target->getModelHash(), target->getModelInstance())
                                  : nullptr;
            if (!model) {
                problem = "Model not found.";
            } else if (auto* gate = dynamic_cast<iBgModelGate*>(model)) {
                gate->open(*target);
            }
        }
    }
    if (problem) {
        VX_WARNING("cEvComEnemyGenerator::cWave::finish: Code Error (%s : %s, %s)",
                   kCodeNames[mData.mCodeKind], problem, mData.mCode.c_str());
    }
}

// --- cEvComEnemyGenerator --------------------------------------------------------------------

std::unique_ptr<iEventComponent> cEvComEnemyGenerator::make(cEventObject& object) {
    return std::make_unique<cEvComEnemyGenerator>(&object);
}

cEvComEnemyGenerator::cEvComEnemyGenerator(cEventObject* object)
    : iEventComponent(object),
      mRegionPoint(Vx::Vec3(kNaN, kNaN, kNaN), Vx::Vec3(kNaN, kNaN, kNaN)),
      mPlayerLimitKey(
          Vx::hashString("EnemyGenerator#" + std::to_string(sPlayerKeyCounter.fetch_add(1) + 1))) {
    // The random source is held in replaceable functions, and a copied generator takes over the
    // same source.
    mRandom.mInt = [](int32_t a, int32_t b) { return Vx::randomInt(a, b); };
    mRandom.mFloat = [](float a, float b) { return Vx::randomFloat(a, b); };
}

cEvComEnemyGenerator::cEvComEnemyGenerator(const cEvComEnemyGenerator& other)
    : iEventComponent(other),
      mRegionFlag(other.mRegionFlag),
      mRegionPoint(other.mRegionPoint),
      mRespawnInterval(other.mRespawnInterval),
      mRandom(other.mRandom),
      mPlayerLimitKey(
          Vx::hashString("EnemyGenerator#" + std::to_string(sPlayerKeyCounter.fetch_add(1) + 1))) {
    // The waves are duplicated through the cWave copy, which empties the run-time part. The
    // generator's own progress (mState, mWave, mScrollLimitId) is not taken over, so the copy does
    // not hold a scroll limit it never added.
    mWaves.reserve(other.mWaves.size());
    for (const auto& wave : other.mWaves) mWaves.push_back(std::make_unique<cWave>(*wave));
}

cEvComEnemyGenerator::~cEvComEnemyGenerator() {
    // The limits sit in the player and the stage area, not in this object, so they would outlast
    // it if they were not taken back here. The same goes for STATE_FORCED_ON, which testCamera may
    // have set.
    releaseRegion();
    if (iBgObject* object = getBgObject()) object->clearState(iBgObject::STATE_FORCED_ON);
    mWaves.clear();
}

std::unique_ptr<iEventComponent> cEvComEnemyGenerator::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComEnemyGenerator(*this));
}

void cEvComEnemyGenerator::collectResources(std::vector<std::string>& paths) const {
    for (const auto& wave : mWaves) {
        if (!wave->mData.mScript.empty()) paths.push_back(wave->mData.mScript);
    }
}

int32_t cEvComEnemyGenerator::randomInt(int32_t a, int32_t b) const {
    // Callers pass (0, count - 1) and use the result as an index, so a replacement source must
    // stay within both ends, which are included.
    return mRandom.mInt ? mRandom.mInt(a, b) : Vx::randomInt(a, b);
}

float cEvComEnemyGenerator::randomFloat(float a, float b) const {
    return mRandom.mFloat ? mRandom.mFloat(a, b) : Vx::randomFloat(a, b);
}

// One coordinate stands for the whole box: a NaN minimum x means that no region is configured.
bool cEvComEnemyGenerator::isRegionSet() const {
    return !std::isnan(mRegionPoint.mMin.x);
}

iBgObject* cEvComEnemyGenerator::getBgObject() const {
    return mEventObject ? mEventObject->getBgObject() : nullptr;
}

tBg* cEvComEnemyGenerator::getMainStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

tBg* cEvComEnemyGenerator::getStage() const {
    const iBgObject* object = getBgObject();
    // The owner's stage comes first; the main stage serves when there is no owner or it has no
    // stage.
    return object && object->mpStage ? object->mpStage : getMainStage();
}

float cEvComEnemyGenerator::getSunrise(uint8_t season, uint8_t day) {
    // The mask and the remainder keep the indices inside the table for any argument: season 5
    // reads row 1, day 4 reads column 1.
    return kSunrise[season & 3][day % 3];
}

float cEvComEnemyGenerator::getSunset(uint8_t season, uint8_t day) {
    return kSunset[season & 3][day % 3];
}

// The game hour from which a cleared generator may start again, on a calendar of twelve days a
// year in four seasons of three. Cleared at hour 30 (day 1, 6:00, after sunrise at 5.2001): half a
// day gives that day's sunset, 24 + 18.7667 = 42.7667, and a day gives the next sunrise, 48 +
// 4.8334 = 52.8334. A month gives the midnight floor(102 / 24) * 24 = 96, a year floor(318 / 24) *
// 24 = 312.
double cEvComEnemyGenerator::getReturnTime(uint8_t interval, double clearedHours) {
    const double dayIndex = std::floor(clearedHours / 24.0);
    const double dayStart = dayIndex * 24.0;
    const double hour = clearedHours - dayStart;
    const auto seasonOf = [](double index) {
        const int64_t inYear = static_cast<int64_t>(index) % 12;
        // C++ remainders keep the sign of the dividend, so 12 is added before the second remainder
        // to keep a negative day inside the table. Day 13 gives 1 and so season 0.
        return static_cast<uint8_t>((inYear + 12) % 12 / 3);
    };
    const auto dayOf = [](double index) {
        const int64_t inSeason = static_cast<int64_t>(index) % 3;
        return static_cast<uint8_t>((inSeason + 3) % 3);
    };
    const double sunrise = getSunrise(seasonOf(dayIndex), dayOf(dayIndex));
    const double sunset = getSunset(seasonOf(dayIndex), dayOf(dayIndex));
    const double nextSunrise = dayStart + 24.0 + getSunrise(seasonOf(dayIndex + 1), dayOf(dayIndex + 1));
    switch (interval) {
        case RESPAWN_HALF_DAY:
            if (hour < sunrise) return dayStart + sunrise;
            if (hour < sunset) return dayStart + sunset;
            return nextSunrise;
        case RESPAWN_DAY:
            // A generator cleared before sunrise returns at sunset of the same day; cleared later,
            // it returns at the next sunrise.
            return hour < sunrise ? dayStart + sunset : nextSunrise;
        case RESPAWN_MONTH:
            return std::floor((clearedHours + 72.0) / 24.0) * 24.0;
        case RESPAWN_YEAR:
            return std::floor((clearedHours + 288.0) / 24.0) * 24.0;
        default:
            return clearedHours;
    }
}

void cEvComEnemyGenerator::update(float dt) {
    switch (mState) {
        case STATE_WAITING:
            updateWaiting();
            break;
        case STATE_RUNNING:
            updateRunning(dt);
            break;
        default:
            break;
    }
}

// Checks in order: the respawn lock, a fresh touch of the volume, then either the region or the
// camera. The lock comes first, so while it holds no other cause can start the waves.
void cEvComEnemyGenerator::updateWaiting() {
    if (mRespawnInterval != RESPAWN_NONE) {
        const sSpec* spec = sSpec::get();
        const tBg* stage = getStage();
        const iBgObject* object = getBgObject();
        if (spec && spec->getEvent() && stage && object) {
            const cSpecEvent::ENEMY_GENERATOR_BREAK_T* cleared = spec->getEvent()->findEnemyGeneratorBreak(
                stage->getId(), static_cast<uint16_t>(object->mIndex));
            // The record is kept per stage id and object index, the same pair that end writes.
            if (cleared && getReturnTime(mRespawnInterval, cleared->mTime) > gameHoursNow()) return;
        }
    }

    const cEventObject* event = getObject();
    // Only the frame in which the touch begins counts. A touch that began while the respawn lock
    // held does not start the waves later; the player has to leave and come back, or another cause
    // must apply.
    if (event && (event->mStatus & cEventObject::STATUS_TOUCH) &&
        !(event->mPrevStatus & cEventObject::STATUS_TOUCH)) {
        mState = STATE_RUNNING;
        return;
    }
    if (mWaves.empty()) return;
    // The first wave's flag decides for the whole generator. With it set the camera test is not
    // made at all, even when the region is not set.
    if (mWaves.front()->mData.mFlag & cWave::FLAG_ACTIVATE_REGION_IN) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* player = characters ? characters->getPlayer() : nullptr;
        if (player && isRegionSet() && inRegionXY(mRegionPoint, player->getPosition()))
            mState = STATE_RUNNING;
        return;
    }
    testCamera();
}

// Starts the generator as soon as one enemy of the first wave would be visible at its place. The
// caller has made sure that there is a first wave. Entries whose name has no database record are
// passed over.
bool cEvComEnemyGenerator::testCamera() {
    const Vx::tCamera* camera = currentCamera();
    const sCharacter* characters = sCharacter::get();
    const cEventObject* event = getObject();
    if (!camera || !characters || !event || (camera->getFlags() & kCameraHoldFlag)) return false;
    if (!characters->isNearPlayerOnScreen(event->getVolumePosition(), kViewFactor)) return false;
    for (const ENEMY_ENTRY_T& entry : mWaves.front()->mEnemies) {
        const cChrDatabase* database = characters->findDatabase(entry.mNameHash);
        if (!database) continue;
        const float height = static_cast<float>(database->mHeight);
        bool seen;
        if (entry.mFlag & ENEMY_ENTRY_T::FLAG_POSITION_POINT) {
            Vx::Vec3 centre = entry.mPosition.mMin;
            // With a measured floor the sphere is centred at half the character's height above it:
            // floor 20 and height 160 put the centre at y = 100.
            if ((entry.mFlag & ENEMY_ENTRY_T::FLAG_FLOOR_ADJUST) && !std::isnan(entry.mFloor))
                centre.y = entry.mFloor + height * 0.5f;
            seen = !camera->cullSphere(centre, height);
        } else {
            // The box holds possible positions, so it is widened by half a height on each side to
            // cover a body standing at its edge.
            const Vx::Vec3 grow(height * 0.5f, height * 0.5f, height * 0.5f);
            seen = !camera->cullBox(entry.mPosition.mMin - grow, entry.mPosition.mMax + grow);
        }
        if (!seen) continue;
        mState = STATE_RUNNING;
        // Tells spawn that the places of the first wave are already in view, so those enemies
        // appear on the spot instead of walking in.
        mbStartedByView = true;
        if (iBgObject* object = getBgObject()) object->setState(iBgObject::STATE_FORCED_ON);
        return true;
    }
    return false;
}

// Called in each running update and does its work only once the player is inside the region, so
// that the limits do not shut the player out. A non-zero mScrollLimitId marks it as done. Until
// the stage has an area the player's limit is simply set again.
void cEvComEnemyGenerator::applyRegion() {
    if (!isRegionSet() || mScrollLimitId != 0) return;
    sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player || !inRegionXY(mRegionPoint, player->getPosition())) return;
    setLimitSides(player->getLimitRegion(mPlayerLimitKey), mRegionFlag, mRegionPoint);
    tBg* stage = getStage();
    cBgArea* area = stage ? stage->getArea() : nullptr;
    if (!area) return;
    Vx::cRangeValue<Vx::Vec2> range = cBgArea::openRange();
    // Bits 0-3 choose the sides that limit the player, and bits 4-7 exempt the same sides from the
    // scroll limit. Flags 0x1F give 0x0E here: the player is held on all four sides, while the
    // camera stays free at the top.
    const uint8_t sides = mRegionFlag & ~(mRegionFlag >> 4) & 0x0F;
    if (sides & 0x1) range.mMax.y = mRegionPoint.mMax.y;
    if (sides & 0x2) range.mMin.y = mRegionPoint.mMin.y;
    if (sides & 0x4) range.mMin.x = mRegionPoint.mMin.x;
    if (sides & 0x8) range.mMax.x = mRegionPoint.mMax.x;
    mScrollLimitId = area->addScrollLimit(range);
}

void cEvComEnemyGenerator::releaseRegion() {
    if (mScrollLimitId != 0) {
        tBg* stage = getStage();
        if (cBgArea* area = stage ? stage->getArea() : nullptr) area->removeScrollLimit(mScrollLimitId);
        // Zeroed so that the destructor, which calls this again after end, does not remove the
        // limit twice.
        mScrollLimitId = 0;
    }
    sCharacter* characters = sCharacter::get();
    if (tCharacter* player = characters ? characters->getPlayer() : nullptr)
        player->removeLimitRegion(mPlayerLimitKey);
}

// Runs the current wave for one frame: set up its platoon once, step its entries, then test
// whether it is over. The next wave starts in the following update.
void cEvComEnemyGenerator::updateRunning(float dt) {
    if (mWave < mWaves.size()) {
        applyRegion();
        cWave& wave = *mWaves[mWave];
        sCharacter* characters = sCharacter::get();
        if (wave.mPlatoonId == 0 && characters) {
            if (cChrPlatoon* platoon = characters->createPlatoon()) {
                Vx::cScopedLock lock(*characters);
                // The platoon is created before any enemy exists; spawn takes this flag away when
                // the first member joins.
                platoon->mFlags |= cChrPlatoon::FLAG_KEEP_EMPTY;
                if (wave.mData.mFlag & cWave::FLAG_FAR_AI_ACTIVE)
                    platoon->mFlags |= cChrPlatoon::FLAG_AI_ACTIVE;
                if (wave.mData.mFlag & cWave::FLAG_DENY_BOSS_CAMERA)
                    platoon->mFlags |= cChrPlatoon::FLAG_NO_CAMERA_FOCUS;
                if (const cEventObject* event = getObject()) platoon->mCenter = event->getVolumePosition();
                wave.mPlatoonId = platoon->mId;
            }
        }
        bool allFinished = true;
        for (ENEMY_ENTRY_T& entry : wave.mEnemies) {
            updateEntry(wave, entry, dt);
            // updateEntry is called outside the condition, so that one unfinished entry does not
            // stop the others from being stepped.
            allFinished = allFinished && entry.mbFinished;
        }
        // A platoon that can no longer be found counts as gone, which ends a wave with
        // FLAG_END_LEADER_DEAD.
        bool gone = true;
        bool leaderLost = false;
        if (characters) {
            Vx::cScopedLock lock(*characters);
            if (const cChrPlatoon* platoon = characters->findPlatoon(wave.mPlatoonId)) {
                gone = false;
                leaderLost = platoon->mWatchEmptied != 0;
            }
        }
        const uint32_t flag = wave.mData.mFlag;
        // FLAG_END_DESTROY waits for all entries to finish, whereas FLAG_END_LEADER_DEAD is also
        // satisfied by a lost leader or platoon. A wave with neither flag goes on without end.
        const bool ends = ((flag & cWave::FLAG_END_DESTROY) && allFinished) ||
                          ((flag & cWave::FLAG_END_LEADER_DEAD) && (allFinished || gone || leaderLost));
        if (!ends) return;
        wave.finish(*this);
        ++mWave;
        if (mWave < mWaves.size()) return;
    }
    // Reached after the last wave, and at once when a touch started a generator that has no waves.
    end();
}

void cEvComEnemyGenerator::end() {
    releaseRegion();
    iBgObject* object = getBgObject();
    if (mRespawnInterval != RESPAWN_NONE) {
        const sSpec* spec = sSpec::get();
        const tBg* stage = getStage();
        if (spec && spec->getEvent() && stage && object) {
            // Recorded only for generators with a respawn interval; updateWaiting compares this
            // time with the current hour.
            spec->getEvent()->addEnemyGeneratorBreak(stage->getId(), static_cast<uint16_t>(object->mIndex),
                                                     static_cast<float>(gameHoursNow()));
        }
    }
    if (object) object->clearState(iBgObject::STATE_FORCED_ON);
    mState = STATE_DONE;
}

void cEvComEnemyGenerator::updateEntry(cWave& wave, ENEMY_ENTRY_T& entry, float dt) {
    // The call that fills the timer still returns: with a delay of 60 and dt 1, sixty calls return
    // and the next one goes on. Afterwards the timer stays full and no longer holds the entry up.
    if (entry.mDelayTimer < static_cast<float>(entry.mDelay)) {
        entry.mDelayTimer += dt;
        return;
    }
    sCharacter* characters = sCharacter::get();
    // Dead and vanished enemies are dropped before the counts below, so their places in the unit
    // free up in this same call.
    std::erase_if(entry.mLive, [characters](uint32_t id) {
        const tCharacter* enemy = characters ? characters->findCharacter(id) : nullptr;
        return !enemy || (enemy->getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) != 0;
    });

    bool leaderHolds = true;
    // For these entries a lost leader stops further spawns. The entry then finishes when its
    // living enemies are gone, even if mTotal was not reached.
    if (entry.mFlag & ENEMY_ENTRY_T::FLAG_END_NO_LEADER) {
        leaderHolds = false;
        if (characters) {
            Vx::cScopedLock lock(*characters);
            const cChrPlatoon* platoon = characters->findPlatoon(wave.mPlatoonId);
            leaderHolds = platoon && platoon->mWatchEmptied == 0;
        }
    }
    if (entry.mSpawned < entry.mTotal && leaderHolds) {
        // While the scene holds spawns the interval timer stands still too.
        if (isHoldingSpawn()) return;
        // mUnit 0 sets no limit on how many live at once. The interval runs only while there is
        // room, so with mUnit 2 the wait for a third enemy begins after one of the two is gone.
        if (entry.mUnit == 0 || entry.mLive.size() < entry.mUnit) {
            if (entry.mIntervalTimer < static_cast<float>(entry.mInterval)) {
                entry.mIntervalTimer += dt;
            } else {
                spawn(wave, entry);
                // Counts attempts, not successes: an enemy that could not be created still uses up
                // one of mTotal, so an unknown name cannot keep the wave from ending.
                ++entry.mSpawned;
                entry.mIntervalTimer = 0.0f;
            }
        } else {
            entry.mbUnitFull = true;
        }
    } else if (entry.mLive.empty()) {
        entry.mbFinished = true;
    }
}

// Creates one enemy of the entry. It draws a destination, chooses how the enemy comes in and from
// that the point where it appears, then the facing and the body, and finally fills in the parts of
// the new character and registers it with the entry and the platoon. It returns without an enemy
// when the name has no database record or the creation fails.
void cEvComEnemyGenerator::spawn(cWave& wave, ENEMY_ENTRY_T& entry) {
    sCharacter* characters = sCharacter::get();
    const cChrDatabase* database = characters ? characters->findDatabase(entry.mNameHash) : nullptr;
    if (!database) return;
    const float height = static_cast<float>(database->mHeight);
    const uint16_t flag = entry.mFlag;
    const bool fixed = (flag & ENEMY_ENTRY_T::FLAG_ENTRY_POSITION_FIX) != 0;
    uint8_t denied = entry.mDenyEntry;
    // A fixed entry position rules out the side entries, which would move the destination.
    if (fixed) denied |= (1u << ENEMY_ENTRY_T::ENTRY_LEFT) | (1u << ENEMY_ENTRY_T::ENTRY_RIGHT);
    // Draws with equal chance among the modes from first to ENTRY_FAR that are not denied; with
    // none left the enemy appears at its point.
    const auto drawMode = [this, denied](uint8_t first) {
        uint8_t allowed[5];
        int32_t count = 0;
        for (uint8_t mode = first; mode <= ENEMY_ENTRY_T::ENTRY_FAR; ++mode) {
            if (!(denied & (1u << mode))) allowed[count++] = mode;
        }
        return count == 0 ? static_cast<uint8_t>(ENEMY_ENTRY_T::ENTRY_POINT)
                          : allowed[randomInt(0, count - 1)];
    };

    uint8_t mode;
    bool atPoint = false;
    // Once an entry has filled its unit, its later enemies come in from outside even in the first
    // wave.
    if (mWave == 0 && mbStartedByView && !entry.mbUnitFull) {
        mode = ENEMY_ENTRY_T::ENTRY_POINT;
        atPoint = true;
    } else {
        mode = drawMode(ENEMY_ENTRY_T::ENTRY_LEFT);
    }
    // Set from atPoint and not from mode, so an enemy that falls back to ENTRY_POINT further down
    // still has bit 0.
    uint8_t spawnFlags = atPoint ? 0 : 1;
    if (fixed) spawnFlags |= 2;
    if (flag & ENEMY_ENTRY_T::FLAG_FAR_AI_ACTIVE) spawnFlags |= 4;

    Vx::Vec3 destination;
    // The draws are made in the order z, y, x; another order would give other positions for the
    // same random sequence.
    destination.z = randomFloat(entry.mPosition.mMin.z, entry.mPosition.mMax.z);
    destination.y = randomFloat(entry.mPosition.mMin.y, entry.mPosition.mMax.y);
    destination.x = randomFloat(entry.mPosition.mMin.x, entry.mPosition.mMax.x);
    // Two positions from here on: point is where the enemy appears, destination is where it walks.
    Vx::Vec3 point = destination;

    const tBg* stage = getMainStage();
    const Vx::tCamera* camera = currentCamera();
    // A destination out of view needs no entrance from the edge. This also ensures that a camera
    // exists whenever the mode is not ENTRY_POINT, which the code below relies on.
    if (mode != ENEMY_ENTRY_T::ENTRY_POINT && (!camera || camera->cullSphere(destination, 100.0f)))
        mode = ENEMY_ENTRY_T::ENTRY_POINT;
    if (mode == ENEMY_ENTRY_T::ENTRY_LEFT || mode == ENEMY_ENTRY_T::ENTRY_RIGHT) {
        const Vx::Vec3 eye = camera->mPosition;
        const Vx::Vec3 toEye = eye - destination;
        if (Vx::Vec3::dot(toEye, toEye) >= kEpsilon) {
            const bool leftDenied = (denied & (1u << ENEMY_ENTRY_T::ENTRY_LEFT)) != 0;
            const bool rightDenied = (denied & (1u << ENEMY_ENTRY_T::ENTRY_RIGHT)) != 0;
            // The drawn side is replaced by the one nearer the destination. A positive product
            // means that the eye lies to the right of it, so the enemy comes from the left unless
            // that side is denied.
            if (Vx::Vec3::dot(camera->getRight(), toEye) > 0.0f)
                mode = leftDenied ? ENEMY_ENTRY_T::ENTRY_RIGHT : ENEMY_ENTRY_T::ENTRY_LEFT;
            else
                mode = rightDenied ? ENEMY_ENTRY_T::ENTRY_LEFT : ENEMY_ENTRY_T::ENTRY_RIGHT;
        }
        const float sign = mode == ENEMY_ENTRY_T::ENTRY_LEFT ? -1.0f : 1.0f;
        const Vx::Vec4& plane = camera->getFrustumPlanes()[mode == ENEMY_ENTRY_T::ENTRY_LEFT ? 2 : 3];
        // Finds the x at which the view ends on this side, along a horizontal line through the
        // eye's height at z = 0.
        const Vx::Vec3 edge = meetPlane(plane, Vx::Vec3(eye.x, eye.y, 0.0f), Vx::Vec3(sign, 0.0f, 0.0f));
        point.x = edge.x + sign * 100.0f;
        if (!fixed) {
            const float drawnX = destination.x;
            // The enemy appears 100 outside the view and walks to 150 inside it: with the left
            // edge at -400, point.x is -500 and destination.x is -250.
            destination.x = edge.x - sign * 150.0f;
            float floorY = destination.y;
            Vx::Vec3 hit;
            if (castStageRay(stage, Vx::Vec3(destination.x, destination.y + 150.0f, destination.z),
                             Vx::Vec3(0.0f, -1.0f, 0.0f), 300.0f, hit))
                floorY = hit.y;
            // Looks for a wall between the drawn place and the edge. Drawn at x = 0 with the
            // destination at -250, the ray runs 350 towards -x; a wall at -200 puts both point and
            // destination at -100, so the enemy does not start behind it.
            const float toward = destination.x < drawnX ? -1.0f : 1.0f;
            if (castStageRay(stage, Vx::Vec3(drawnX, floorY + 150.0f, destination.z),
                             Vx::Vec3(toward, 0.0f, 0.0f), std::fabs(destination.x - drawnX) + 100.0f, hit)) {
                const float x = drawnX > destination.x ? hit.x + 100.0f : hit.x - 100.0f;
                point.x = x;
                destination.x = x;
            }
        }
        float floorY;
        if (findFloor(stage, point, height, floorY)) {
            point.y = floorY;
        } else {
            // Without ground at the side the entrance is drawn again among the modes from
            // ENTRY_TOP on. For ENTRY_POINT the point must go back to the destination, as its x
            // was moved above.
            mode = drawMode(ENEMY_ENTRY_T::ENTRY_TOP);
            if (mode == ENEMY_ENTRY_T::ENTRY_POINT) point = destination;
        }
    }
    switch (mode) {
        case ENEMY_ENTRY_T::ENTRY_TOP: {
            // The upper edge of the view is taken on the vertical through the camera; the enemy
            // starts 100 above it, over its destination.
            const Vx::Vec3 edge =
                meetPlane(camera->getFrustumPlanes()[0], camera->mPosition, Vx::Vec3(0.0f, 1.0f, 0.0f));
            point = Vx::Vec3(destination.x, edge.y + 100.0f, destination.z);
            break;
        }
        case ENEMY_ENTRY_T::ENTRY_NEAR:
            // Starts 100 up and 300 nearer in z, with up to 200 to either side so that several
            // enemies do not share one spot. ENTRY_FAR does the same 300 farther away.
            point = Vx::Vec3(destination.x + randomFloat(-200.0f, 200.0f), destination.y + 100.0f,
                             destination.z - 300.0f);
            break;
        case ENEMY_ENTRY_T::ENTRY_FAR:
            point = Vx::Vec3(destination.x + randomFloat(-200.0f, 200.0f), destination.y + 100.0f,
                             destination.z + 300.0f);
            break;
        default:
            break;
    }

    uint8_t animation = entry.mAnmNo;
    if (mode != ENEMY_ENTRY_T::ENTRY_POINT && animation == 0) animation = ENEMY_ENTRY_T::kEdgeAnimation;

    float yaw = 0.0f;
    // An enemy that walks in with the edge animation must look where it goes, so the entry's own
    // rotation counts only in the other cases.
    if (mode != ENEMY_ENTRY_T::ENTRY_POINT && mode != ENEMY_ENTRY_T::ENTRY_TOP &&
        animation == ENEMY_ENTRY_T::kEdgeAnimation) {
        yaw = yawToward(point, destination);
    } else if (entry.mRotType == ENEMY_ENTRY_T::ROT_LEFT) {
        yaw = 90.0f;
    } else if (entry.mRotType == ENEMY_ENTRY_T::ROT_RIGHT) {
        yaw = -90.0f;
    } else {
        bool hasTarget = true;
        Vx::Vec3 target;
        if (entry.mRotType == ENEMY_ENTRY_T::ROT_IN) {
            target = getObject() ? getObject()->getVolumePosition() : point;
        } else if (const tCharacter* player = characters->getPlayer()) {
            target = player->getPosition();
        } else {
            hasTarget = false;
        }
        if (hasTarget) {
            const iGame* game = iGame::get();
            // With mMoveMode 0 only the two sideways yaws are used: a target at a smaller x gives
            // 90, otherwise -90. In other modes the enemy turns to the exact direction.
            if (game && game->mMoveMode == 0)
                yaw = point.x > target.x ? 90.0f : -90.0f;
            else
                yaw = yawToward(point, target);
        }
    }

    uint8_t body = 0;
    {
        uint8_t bits[32];
        int32_t count = 0;
        for (uint8_t bit = 0; bit < 32; ++bit) {
            // Each set bit of mBody is one allowed variant, and one is drawn: 0x5 gives 0 or 2.
            // Without a set bit the body is 0.
            if (entry.mBody & (1u << bit)) bits[count++] = bit;
        }
        if (count > 0) body = bits[randomInt(0, count - 1)];
    }

    cChrCreateParamEnemy param(kEnemyTeam, entry.mName.c_str());
    param.mColor = static_cast<uint8_t>(entry.mColor);
    param.mBody = body;
    param.mPos = point;
    param.mAngle = Vx::Vec3(0.0f, yaw, 0.0f);
    param.mAction = animation;
    param.mGround = (flag & ENEMY_ENTRY_T::FLAG_FLOOR_ADJUST) && mode == ENEMY_ENTRY_T::ENTRY_POINT ? 2 : 3;
    STATUS_OVERRIDE_T& status = param.mStatus;
    status.mLevel = entry.mLevel;
    // Goes through uint16_t first so that the sign is not extended: -1 becomes 65535 and not
    // 4294967295.
    status.mHp = static_cast<uint32_t>(static_cast<uint16_t>(entry.mHp));
    // kOwnArmor is a marker and not an amount, so it is not passed on; the ability flag set after
    // creation takes its place.
    if (entry.mArmor != ENEMY_ENTRY_T::kOwnArmor) status.mArmor = static_cast<uint16_t>(entry.mArmor);
    status.mAttack = static_cast<uint16_t>(entry.mAttack);
    status.mDefense = static_cast<uint16_t>(entry.mDefense);
    status.mPercentDamage = static_cast<uint16_t>(entry.mPercentDamage);
    std::copy(std::begin(entry.mAttributeDamages), std::end(entry.mAttributeDamages), status.mAttackTypes);
    status.mKohaku = static_cast<uint16_t>(entry.mKohaku);
    status.mFlags = 0;
    if (flag & ENEMY_ENTRY_T::FLAG_HP_DIRECT) status.mFlags |= STATUS_OVERRIDE_T::FLAG_HP_ABSOLUTE;
    if (flag & ENEMY_ENTRY_T::FLAG_ARMOR_DIRECT) status.mFlags |= STATUS_OVERRIDE_T::FLAG_ARMOR_ABSOLUTE;
    param.mEnemy.mKind = spawnFlags;
    param.mEnemy.mValue = mode;
    param.mTagHash = entry.mExCode.empty() ? 0u : Vx::hashString(entry.mExCode);
    if (flag & ENEMY_ENTRY_T::FLAG_BOSS) param.mFlag |= iChrCreateParam::FLAG_BOSS;

    tCharacter* enemy = characters->createCharacterInstance(param);
    if (!enemy) return;
    // The point to walk to and the boss gauge go to the enemy part before its first update:
    // a boss shows its gauge unless the entry turns it off.
    if (enemy->mEnemy) {
        enemy->mEnemy->mEntryTarget = destination;
        enemy->mEnemy->mBossGauge =
            (flag & ENEMY_ENTRY_T::FLAG_BOSS) && !(flag & ENEMY_ENTRY_T::FLAG_NO_BOSS_GAUGE)
                ? 0
                : cChrEnemy::kNoBossGauge;
    }
    if (enemy->mAi) enemy->mAi->mType = entry.mAi;
    if (entry.mArmor == ENEMY_ENTRY_T::kOwnArmor && enemy->mAbility)
        enemy->mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_SP_ARMOR;
    // The region also holds the enemy. Its limit sits in its own character, so a fixed key is
    // enough here, unlike the player's, which several generators may limit.
    if (isRegionSet())
        setLimitSides(enemy->getLimitRegion(Vx::hashString(kEnemyLimitKey)), mRegionFlag, mRegionPoint);
    if (enemy->mStatus) {
        for (const ENEMY_ENTRY_T::DROP_T& drop : entry.mDrops) enemy->mStatus->mDrops.push_back(drop.mItem);
    }
    // Kept as an id and not as a pointer, so updateEntry can tell when the character no longer
    // exists.
    entry.mLive.push_back(enemy->getId());

    Vx::cScopedLock lock(*characters);
    if (cChrPlatoon* platoon = characters->findPlatoon(wave.mPlatoonId)) {
        platoon->mFlags &= ~cChrPlatoon::FLAG_KEEP_EMPTY;
        platoon->addMember(*enemy, cChrPlatoon::MEMBER_PLATOON);
        // Only watched members count as leaders: mWatchEmptied, which updateEntry and
        // updateRunning read, depends on this.
        if (flag & ENEMY_ENTRY_T::FLAG_LEADER) platoon->addWatch(*enemy);
    }
}

// --- JSON ------------------------------------------------------------------------------------

namespace {

constexpr const char* kReadWho = "cEvComEnemyGenerator::readInternalChild";

// The array of a list member, or null: absent, or of another JSON type (logged with the
// component's member name and skipped).
const picojson::array* findList(const picojson::object& object, const char* key, const char* who) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return nullptr;
    if (!value->is<picojson::array>()) {
        VX_ERROR("%s: EvCom_EnemyGenerator %s: not an array", who, key);
        return nullptr;
    }
    return &value->get<picojson::array>();
}

// The element as an object, or null (logged) for another JSON type.
const picojson::object* asObject(const picojson::value& value, const char* key, const char* who) {
    if (value.is<picojson::object>()) return &value.get<picojson::object>();
    VX_ERROR("%s: EvCom_EnemyGenerator %s: an element is not an object", who, key);
    return nullptr;
}

// The index of the name in the table; the value stays for a name not listed.
template <size_t N>
bool readName(uint8_t& out, const picojson::object& object, const char* key, const char* const (&names)[N]) {
    std::string text;
    if (!Vx::jsonGetString(text, object, key)) return false;
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            out = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

template <size_t N>
bool readFlags(uint32_t& out, const picojson::object& object, const char* key,
               const char* const (&names)[N]) {
    // Without the key out keeps its value, so callers pass in the current flags and get them back
    // unchanged.
    std::string text;
    if (!Vx::jsonGetString(text, object, key)) return false;
    out = Vx::flagsFromString(text, names, N);
    return true;
}

template <class T>
bool readInt(T& out, const picojson::object& object, const char* key) {
    int32_t value = 0;
    if (!Vx::jsonGetS32(value, object, key)) return false;
    out = static_cast<T>(value);
    return true;
}

void writeText(std::string& out, const char* key, const std::string& value, uint8_t depth,
               bool last = false) {
    // The last member of an object must not be followed by a comma, so each writer has to know
    // which of its members comes last.
    Vx::jsonWriteString(out, key, value, depth, last ? "" : ",");
}

void writeInt(std::string& out, const char* key, int32_t value, uint8_t depth, bool last = false) {
    // The number is written through the string writer, as text.
    writeText(out, key, std::to_string(value), depth, last);
}

bool hasItem(const cSpecCharacterDropItem& item) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // Without an item database there is nothing to check the drops against.
    if (!db) return true;
    return db->getDatabase(item.mCategory, item.mName, true) != nullptr;
}

}  // namespace

// Members whose key is absent keep their values, so an entry read from a short text stays at its
// defaults.
void ENEMY_ENTRY_T::readJson(const picojson::object& object, const char* who) {
    if (const picojson::array* list = findList(object, "AttributeDamages", who)) {
        // Only the first element is read; an empty list keeps the values.
        if (!list->empty()) {
            if (const picojson::object* damages = asObject(list->front(), "AttributeDamages", who)) {
                for (size_t i = 0; i < 5; ++i)
                    readName(mAttributeDamages[i], *damages, kAttributeKeys[i], kAttributeNames);
            }
        }
    }
    if (const picojson::array* list = findList(object, "DropItems", who)) {
        // A list that is present replaces the drops, so an empty one removes them all.
        mDrops.clear();
        for (const picojson::value& element : *list) {
            const picojson::object* item = asObject(element, "DropItems", who);
            if (!item) continue;
            DROP_T drop;
            drop.mItem.read(*item);
            Vx::jsonGetString(drop.mName, *item, "Name");
            mDrops.push_back(std::move(drop));
        }
    }
    uint32_t flags = mFlag;
    if (readFlags(flags, object, "Flag", kFlagNames)) mFlag = static_cast<uint16_t>(flags);
    // Name and hash change together, since testCamera and spawn look the enemy up by the hash
    // alone.
    if (Vx::jsonGetString(mName, object, "mName")) mNameHash = Vx::hashString(mName);
    Vx::jsonGetS8(mColor, object, "mColor");
    Vx::jsonGetU32(mBody, object, "mBody");
    std::string text;
    if (Vx::jsonGetString(text, object, "Ai")) {
        // Reset first because readName leaves its output alone for an unknown name; this way such
        // a name gives 0 and not the earlier value. RotType is handled in the same way.
        mAi = 0;
        readName(mAi, object, "Ai", kAiNames);
    }
    readInt(mAnmNo, object, "mAnmNo");
    Vx::jsonGetS16(mLevel, object, "mLevel");
    Vx::jsonGetS16(mHp, object, "mHp");
    Vx::jsonGetS16(mArmor, object, "mArmor");
    Vx::jsonGetS16(mAttack, object, "mAttack");
    Vx::jsonGetS16(mDefense, object, "mDefense");
    Vx::jsonGetS16(mPercentDamage, object, "mPercentDamage");
    Vx::jsonGetS16(mKohaku, object, "mKohaku");
    readInt(mTotal, object, "mTotal");
    readInt(mUnit, object, "mUnit");
    readInt(mDelay, object, "mDelay");
    readInt(mInterval, object, "mInterval");
    Vx::jsonGetRangeVec3(mPosition, object, "mPosition");
    Vx::jsonGetFloat(mFloor, object, "mFloor");
    uint32_t deny = mDenyEntry;
    if (readFlags(deny, object, "DenyEntry", kEntryNames)) mDenyEntry = static_cast<uint8_t>(deny);
    Vx::jsonGetString(mExCode, object, "mExCode");
    if (Vx::jsonGetString(text, object, "RotType")) {
        mRotType = ROT_PLAYER;
        readName(mRotType, object, "RotType", kRotNames);
    }
}

void ENEMY_ENTRY_T::writeJson(std::string& out, uint8_t depth, bool last) const {
    // The stage editor's form: whole-number corners, the point flag following them, the floor
    // measured under the minimum corner.
    Vx::cRangeValue<Vx::Vec3> box = mPosition;
    for (Vx::Vec3* corner : {&box.mMin, &box.mMax}) {
        corner->x = std::round(corner->x);
        corner->y = std::round(corner->y);
        corner->z = std::round(corner->z);
    }
    // The point flag is worked out anew from the rounded corners, whatever mFlag says: x from 9.8
    // to 10.3 with equal y and z rounds to 10 on both sides and is stored as a point. The entry
    // itself is not changed.
    uint16_t flag = static_cast<uint16_t>(mFlag & ~FLAG_POSITION_POINT);
    if (box.mMin.x == box.mMax.x && box.mMin.y == box.mMax.y && box.mMin.z == box.mMax.z)
        flag |= FLAG_POSITION_POINT;
    float floor = mFloor;
    // Without a stage there is no floor to measure: the value stays.
    if (const tBg* stage = cEvComEnemyGenerator::getMainStage()) {
        Vx::Vec3 hit;
        // The ray starts 100 above the corner and is 125 long, so it finds a floor down to 25
        // below: for y = 50 it runs from 150 to 25. A miss gives NaN, and mFloor is then left out.
        floor = castStageRay(stage, box.mMin + Vx::Vec3(0.0f, 100.0f, 0.0f), Vx::Vec3(0.0f, -1.0f, 0.0f),
                             125.0f, hit)
                    ? std::round(hit.y)
                    : kNaN;
    }

    Vx::cJsonWriteScopeBrace scope(out, depth, last);
    const uint8_t inner = depth + 1;
    bool anyDamage = false;
    for (uint8_t value : mAttributeDamages) anyDamage = anyDamage || value != 0;
    if (anyDamage) {
        Vx::cJsonWriteScopeSqBrace list(out, "AttributeDamages", inner);
        Vx::cJsonWriteScopeBrace element(out, inner + 1, true);
        int written = 0;
        int count = 0;
        // The values to be written are counted beforehand, because zeros are skipped and the last
        // one written must go without a comma.
        for (uint8_t value : mAttributeDamages) count += value != 0;
        for (size_t i = 0; i < 5; ++i) {
            if (mAttributeDamages[i] == 0) continue;
            const uint8_t value = mAttributeDamages[i] < 5 ? mAttributeDamages[i] : 0;
            writeText(out, kAttributeKeys[i], kAttributeNames[value], inner + 2, ++written == count);
        }
    }
    std::vector<const DROP_T*> drops;
    // Drops that the item database does not know are filtered out first, so that the position of
    // the last element is right and an empty list is not written at all.
    for (const DROP_T& drop : mDrops) {
        if (hasItem(drop.mItem)) drops.push_back(&drop);
    }
    if (!drops.empty()) {
        Vx::cJsonWriteScopeSqBrace list(out, "DropItems", inner);
        for (size_t i = 0; i < drops.size(); ++i) {
            const DROP_T& drop = *drops[i];
            Vx::cJsonWriteScopeBrace element(out, inner + 1, i + 1 == drops.size());
            const uint8_t category = drop.mItem.mCategory;
            writeText(out, "Category", category < 9 ? cSpecCharacterDropItem::kCategoryNames[category] : "",
                      inner + 2);
            writeText(out, "Name", drop.mName, inner + 2);
            writeInt(out, "mPermill", drop.mItem.mPermill, inner + 2);
            writeInt(out, "mTry", drop.mItem.mTry, inner + 2, true);
        }
    }
    if (flag != 0) writeText(out, "Flag", Vx::flagsToString(flag, kFlagNames, 10), inner);
    writeText(out, "mName", mName, inner);
    if (mColor != 0) writeInt(out, "mColor", mColor, inner);
    if (mBody != 0) writeText(out, "mBody", Vx::rangeText::hexText(mBody), inner);
    if (mAi != 0) writeText(out, "Ai", mAi < 2 ? kAiNames[mAi] : kAiNames[0], inner);
    if (mAnmNo != 0) writeInt(out, "mAnmNo", mAnmNo, inner);
    if (mLevel != 0) writeInt(out, "mLevel", mLevel, inner);
    const std::pair<const char*, int16_t> hundreds[] = {{"mHp", mHp},
                                                        {"mArmor", mArmor},
                                                        {"mAttack", mAttack},
                                                        {"mDefense", mDefense},
                                                        {"mPercentDamage", mPercentDamage},
                                                        {"mKohaku", mKohaku}};
    for (const auto& [key, value] : hundreds) {
        // 100 is the value left out for these six, not 0, so a stored 0 is a real setting.
        if (value != 100) writeInt(out, key, value, inner);
    }
    if (mTotal != 1) writeInt(out, "mTotal", mTotal, inner);
    if (mUnit != 0) writeInt(out, "mUnit", mUnit, inner);
    if (mDelay != 0) writeInt(out, "mDelay", mDelay, inner);
    if (mInterval != 0) writeInt(out, "mInterval", mInterval, inner);
    Vx::jsonWriteRange(out, "mPosition", box, inner, ",");
    if (!std::isnan(floor)) Vx::jsonWriteFloat(out, "mFloor", floor, inner, ",");
    if (mDenyEntry != 0) writeText(out, "DenyEntry", Vx::flagsToString(mDenyEntry, kEntryNames, 6), inner);
    if (!mExCode.empty()) writeText(out, "mExCode", mExCode, inner);
    // Written in every case, which gives the object a last member without a comma whichever
    // optional ones came before.
    writeText(out, "RotType", kRotNames[mRotType < 4 ? mRotType : 0], inner, true);
}

void cEvComEnemyGenerator::cWave::readJson(const picojson::object& object, const char* who) {
    if (const picojson::array* list = findList(object, "Data", who)) {
        // Only the first element is read; an empty list keeps the defaults.
        if (!list->empty()) {
            if (const picojson::object* data = asObject(list->front(), "Data", who)) {
                Vx::jsonGetString(mData.mScript, *data, "mScript");
                readName(mData.mCodeKind, *data, "CodeKind", kCodeNames);
                Vx::jsonGetString(mData.mCode, *data, "mCode");
                readFlags(mData.mFlag, *data, "Flag", kFlagNames);
            }
        }
    }
    if (const picojson::array* list = findList(object, "Enemies", who)) {
        // A list that is present replaces the entries. An element that is no object is logged and
        // skipped, and the rest still load.
        mEnemies.clear();
        for (const picojson::value& element : *list) {
            if (const picojson::object* enemy = asObject(element, "Enemies", who)) {
                mEnemies.emplace_back();
                mEnemies.back().readJson(*enemy, who);
            }
        }
    }
}

void cEvComEnemyGenerator::cWave::writeJson(std::string& out, uint8_t depth, bool last) const {
    Vx::cJsonWriteScopeBrace scope(out, depth, last);
    {
        // The inner block closes the "Data" list before "Enemies" is opened; without it the second
        // list would end up inside the first.
        Vx::cJsonWriteScopeSqBrace list(out, "Data", depth + 1);
        Vx::cJsonWriteScopeBrace data(out, depth + 2, true);
        const uint8_t inner = depth + 3;
        if (!mData.mScript.empty()) writeText(out, "mScript", mData.mScript, inner);
        if (mData.mCodeKind < CODE_NONE) writeText(out, "CodeKind", kCodeNames[mData.mCodeKind], inner);
        if (!mData.mCode.empty()) writeText(out, "mCode", mData.mCode, inner);
        writeText(out, "Flag", Vx::flagsToString(mData.mFlag, kFlagNames, 5), inner, true);
    }
    Vx::cJsonWriteScopeSqBrace list(out, "Enemies", depth + 1, true);
    for (size_t i = 0; i < mEnemies.size(); ++i)
        mEnemies[i].writeJson(out, depth + 2, i + 1 == mEnemies.size());
}

void cEvComEnemyGenerator::writeInternal(std::string& out, uint8_t indent) const {
    if (mRegionFlag != kDefaultRegionFlag)
        writeInt(out, "mRegionFlag", static_cast<int8_t>(mRegionFlag), indent);
    if (isRegionSet()) Vx::jsonWriteRange(out, "mRegionPoint", mRegionPoint, indent, ",");
    if (mRespawnInterval != RESPAWN_NONE && mRespawnInterval < 5)
        writeText(out, "RespawnInterval", kRespawnNames[mRespawnInterval], indent);
    Vx::cJsonWriteScopeSqBrace list(out, "Waves", indent);
    for (size_t i = 0; i < mWaves.size(); ++i) mWaves[i]->writeJson(out, indent + 1, i + 1 == mWaves.size());
}

void cEvComEnemyGenerator::readInternalChild(const picojson::object& object) {
    int8_t regionFlag = 0;
    if (Vx::jsonGetS8(regionFlag, object, "mRegionFlag")) mRegionFlag = static_cast<uint8_t>(regionFlag);
    Vx::jsonGetRangeVec3(mRegionPoint, object, "mRegionPoint");
    readName(mRespawnInterval, object, "RespawnInterval", kRespawnNames);
    if (const picojson::array* list = findList(object, "Waves", kReadWho)) {
        // Dropping the old waves runs their destructors, which remove platoons and scripts that
        // are still in use.
        mWaves.clear();
        for (const picojson::value& element : *list) {
            if (const picojson::object* wave = asObject(element, "Waves", kReadWho)) {
                mWaves.push_back(std::make_unique<cWave>());
                mWaves.back()->readJson(*wave, kReadWho);
            }
        }
    }
}
