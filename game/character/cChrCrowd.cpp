/*
 * Keeps a platoon's centre point near the player and turns it into paths for single members. join
 * attaches the crowd and its callback to the platoon, and from then on update runs step, which
 * moves the centre when it is due. A new crowd stays idle until getRoundPoint forces its first
 * step. Both setup methods reset the character's move curve, choose start, middle and end, cut the
 * run at the stage and load the curve through fillCurve.
 */
#include "character/cChrCrowd.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "character/cChrPlatoon.h"
#include "character/cChrVelocity.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/cGameTime.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kQuarterPi = 0.78539816f;

bool isSideView() {
    const iGame* game = iGame::get();
    return game && !game->is3DMove();
}

const tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// The frame's delta for things that follow the game clock but belong to no character.
float gameDelta() {
    if (const iGame* game = iGame::get()) return hitStop_getTimeScale(game->mTime);
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// Shortens the run A..B where the stage blocks it: B becomes the hit and M the middle of the
// shorter run.
void shortenAtObstacles(const tCharacter& character, const Vx::Vec3& a, Vx::Vec3& b, Vx::Vec3& m) {
    if (character.getFlagWord(3) & tCharacter::SWITCH_FLAG_WALL) return;
    const tBg* stage = currentStage();
    if (!stage) return;
    const Vx::Vec3 d = b - a;
    const float length = Vx::Vec3::length(d);
    // A run this short has no usable direction, and the division by its length below needs a value
    // above zero.
    if (length < kEpsilon) return;
    tBg::RAY_QUERY_T query;
    query.mOrigin = a;
    query.mDirection = d * (1.0f / length);
    query.mLength = length;
    query.mMask = cChrCrowd::kRayMask;
    Vx::cResourceCollisionGrid::RAY_RESULT_T hit;
    if (!stage->castRay(query, hit)) return;
    b = hit.mPosition;
    // The old middle belonged to the longer run and could lie beyond the new end. With a at x 0
    // and the hit at x 80, m becomes x 40; any sideways bend is dropped.
    m = (a + b) * 0.5f;
}

// Loads the curve with start, middle and end at the speed; false when start and middle
// coincide.
bool fillCurve(cChrMoveCurve& curve, const Vx::Vec3& start, const Vx::Vec3& middle, const Vx::Vec3& end,
               float speed) {
    const Vx::Vec3 first = middle - start;
    // A middle apart from the start also keeps path above zero for the division below, even when
    // the end equals the middle.
    if (Vx::Vec3::dot(first, first) < kEpsilon) return false;
    for (const Vx::Vec3* point : {&start, &middle, &end}) {
        cChrMoveCurve::POINT_T record;
        record.mPosition = *point;
        record.mSpeed = 1.0f;
        record.mbOnPlane = false;
        curve.addPoint(record);
    }
    const float path = Vx::Vec3::length(first) + Vx::Vec3::length(end - middle);
    // The rate falls as the path grows: speed 60 over a path of 200 gives 60 / 6000 = 0.01, over
    // 400 it gives 0.005.
    curve.mRate.setValue(speed / (30.0f * path));
    return true;
}

}  // namespace

bool cChrCrowd::update(cChrPlatoon& platoon) {
    if (platoon.mCrowd) platoon.mCrowd->step(platoon);
    return true;
}

void cChrCrowd::step(cChrPlatoon& platoon) {
    if (!mActive && !mForce) return;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return;
    Vx::Vec3 p = player->mGroundPos;
    if (isSideView()) p.z = 0.0f;
    mTimer -= gameDelta();
    const Vx::Vec3 centre = platoon.mCenter;
    // Besides the timer, a player 800 or more away, or higher in y than the centre, makes the move
    // due at once.
    const bool due = mTimer <= 0.0f || Vx::Vec3::length(centre - p) >= kFarDistance || p.y > centre.y;
    if (!due) return;

    const tBg* stage = currentStage();
    for (uint32_t attempt = 0; attempt < kMoveTries; ++attempt) {
        // The angle is measured from +y and reaches 60 degrees to either side, so a new centre
        // lies at least 300 * 0.5 = 150 above p in y.
        const float a = sAction::getRandomFloat(-kMaxTurn, kMaxTurn);
        const Vx::Vec3 direction(std::sin(a), std::cos(a), 0.0f);
        bool blocked = false;
        if (stage) {
            tBg::RAY_QUERY_T query;
            query.mOrigin = p;
            query.mDirection = direction;
            query.mLength = kMoveDistance;
            query.mMask = kRayMask;
            Vx::cResourceCollisionGrid::RAY_RESULT_T hit;
            blocked = stage->castRay(query, hit);
        }
        if (blocked) continue;
        platoon.mCenter = Vx::Vec3(p.x + kMoveDistance * direction.x, p.y + kMoveDistance * direction.y, p.z);
        ++mMoves;
        break;
    }
    // The timer restarts even when every try was blocked; the old centre then stays until the next
    // step that finds a move due.
    mTimer = sAction::getRandomFloat(300.0f, 600.0f);
    mActive = 1;
}

Vx::Vec3 cChrCrowd::getRoundPoint(const tCharacter& character) {
    const Vx::Vec3 none(kNan, kNan, kNan);
    cChrPlatoon* platoon = tCharacter::getPlatoon(&character, 1);
    if (!platoon || !platoon->isNamed()) return none;
    std::lock_guard lock(platoon->getMutex());
    const int32_t index = platoon->findMemberIndex(character.getId());
    if (index < 0) return none;
    // mForce opens step's gate for this one call. Without a player step returns early, mActive
    // stays 0 and the next request tries again.
    if (platoon->mCrowd && !platoon->mCrowd->mActive) {
        platoon->mCrowd->mForce = 1;
        platoon->mCrowd->step(*platoon);
        platoon->mCrowd->mForce = 0;
    }
    const float b = static_cast<float>(index);
    const float k = static_cast<float>(index / kRingSize + 1);
    // Members stand 45 degrees apart, eight to a ring, and each further ring is 60 wider. Index 10
    // gives k = 2 and 450 degrees, the same as 90, so the place is c.x + 120, c.y.
    const float angle = b * kQuarterPi;
    const Vx::Vec3& c = platoon->mCenter;
    return Vx::Vec3(c.x + kRingRadius * k * std::sin(angle), c.y + kRingRadius * k * std::cos(angle), c.z);
}

bool cChrCrowd::setupMoveRoundPlayer(tCharacter& character, float speed) {
    cChrMoveCurve* curve = character.mMoveCurve.get();
    if (!curve) {
        VX_WARNING("cChrCrowd::setupMoveRoundPlayer: Move Curve Not Initialized");
        return false;
    }
    curve->reset();
    Vx::Vec3 r = getRoundPoint(character);
    if (std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z)) return false;
    const Vx::Vec3 position = character.getPosition();
    const Vx::Vec3 d = r - position;
    const float length = Vx::Vec3::length(d);
    if (length < kEpsilon) return false;
    // The bend goes to one fixed side of the run: for a run along +x, n is (0, -1, 0). With length
    // 100 and s = 0.3 the middle shifts by 30.
    const Vx::Vec3 n = Vx::Vec3::cross(d * (1.0f / length), Vx::Vec3(0.0f, 0.0f, 1.0f));
    const float s = sAction::getRandomFloat(0.0f, 0.5f);
    Vx::Vec3 m = (position + r) * 0.5f + n * (s * length);
    shortenAtObstacles(character, position, r, m);
    return fillCurve(*curve, position, m, r, speed);
}

bool cChrCrowd::setupMoveAttack(tCharacter& character, const Vx::Vec3& target, float speed) {
    cChrMoveCurve* curve = character.mMoveCurve.get();
    if (!curve) {
        VX_WARNING("cChrCrowd::setupMoveAttack: Move Curve Not Initialized");
        return false;
    }
    curve->reset();
    const Vx::Vec3 position = character.getPosition();
    Vx::Vec3 d = target - position;
    d.y = 0.0f;
    if (Vx::Vec3::length(d) < kEpsilon) return false;
    // Doubling the flat offset carries the run as far beyond the target as the target is from the
    // start: from x 0 with the target at x 100, the end is x 200.
    Vx::Vec3 e = position + d * 2.0f;
    e.y = position.y;
    if (isSideView()) e.z = 0.0f;
    Vx::Vec3 m = target;
    shortenAtObstacles(character, position, e, m);
    return fillCurve(*curve, position, m, e, speed);
}

cChrPlatoon* cChrCrowd::join(tCharacter& character, const char* name) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    cChrPlatoon* platoon = characters->getNamedPlatoon(name);
    if (!platoon) return nullptr;
    std::lock_guard lock(platoon->getMutex());
    platoon->addMember(character, cChrPlatoon::MEMBER_NAMED);
    if (!platoon->mCrowd) {
        platoon->mCrowd = std::make_unique<cChrCrowd>();
        platoon->mUpdateCallback = &cChrCrowd::update;
    }
    return platoon;
}
