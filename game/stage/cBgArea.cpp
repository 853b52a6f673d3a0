/*
 * Holds the collision and camera bounds of one stage and answers ray and capsule queries against
 * them. Stage data comes first: the JSON ranges size the grid header, grids are then installed per
 * slot, and the static body is built from whatever slot 0 holds at that moment, so a new static
 * grid needs another rebuild. Queries go straight to the grids and do not touch the Bullet body.
 * Scroll limits live in one list whose ids come from a single counter, and changes to that list
 * after loading take the owner's stage mutex.
 */
#include "stage/cBgArea.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include "collision/sPhysics.h"
#include "file/cResourceBolbPoint.h"
#include "flow/iGame.h"
#include "math/Matrix.h"
#include "stage/BgJsonShape.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"

namespace {

constexpr const char* kWho = "cBgArea::readJson";

}  // namespace

// Opening the range first drops sides left from an earlier call, so only the flags set now count.
// With p.y = 500 and h.y = 50, the up flag gives a top of 500 - 100 - 100 = 300 and the down flag
// a bottom of 700. Sides without a flag stay at plus or minus kOpenRange.
void cBgArea::cScrollLimit_BgObject::rangeFromObject(const iBgObject& object) {
    mRange = openRange();
    const Vx::Vec3 p = object.mMatrix.getTranslation();
    const Vx::Vec3 h = object.getHalfExtents();
    const uint32_t attributes = object.mAttribute;
    if (attributes & iBgObject::ATTR_SCROLL_LIMIT_U) mRange.mMax.y = p.y - 2.0f * h.y - 100.0f;
    if (attributes & iBgObject::ATTR_SCROLL_LIMIT_D) mRange.mMin.y = p.y + 2.0f * h.y + 100.0f;
    if (attributes & iBgObject::ATTR_SCROLL_LIMIT_L) mRange.mMin.x = p.x + 2.0f * h.x + 25.0f;
    if (attributes & iBgObject::ATTR_SCROLL_LIMIT_R) mRange.mMax.x = p.x - 2.0f * h.x - 25.0f;
}

cBgArea::cBgArea(tBg* owner) : mpOwner(owner) {
    // The counter advances here too, so that the first object limit never shares id 1.
    mScrollLimits.push_back(std::make_unique<cScrollLimit>(mNextId.fetch_add(1) + 1, openRange()));
}

cBgArea::~cBgArea() {
    // Only owned slots are deleted; a borrowed grid belongs to whoever passed it to setGrid.
    for (uint8_t slot = 0; slot < GRID_COUNT; ++slot) {
        if (mbOwnsGrid[slot]) delete mpGrids[slot];
    }
    if (mbOwnsBeltPoints) delete mpBeltPoints;
    mScrollLimits.clear();
    // The static collision goes last, as a member.
}

void cBgArea::readJson(const picojson::object& info, const std::string& file) {
    const picojson::array* list = bgJson::getArray(info, "Area", kWho, file);
    if (!list || list->empty()) return;
    // Only the first element counts; later ones are ignored.
    const picojson::object* area = bgJson::elementObject(list->front(), "Area", kWho, file);
    if (!area) return;
    // Parsing goes into a copy, so a failed read leaves the member as it was.
    Vx::Vec3 value = mWholeRange.mMin;
    if (bgJson::isValue(*area, "WholeRangeMin", kWho, file) && Vx::jsonGetVec3(value, *area, "WholeRangeMin"))
        mWholeRange.mMin = value;
    value = mWholeRange.mMax;
    if (bgJson::isValue(*area, "WholeRangeMax", kWho, file) && Vx::jsonGetVec3(value, *area, "WholeRangeMax"))
        mWholeRange.mMax = value;
    // This is the limit the constructor added, so id 1 must still be at the front of the list when
    // this runs.
    cScrollLimit& own = *mScrollLimits.front();
    float pair[2] = {own.mRange.mMin.x, own.mRange.mMax.x};
    if (bgJson::isValue(*area, "ScrollLimitX", kWho, file) &&
        Vx::jsonGetFloat2(pair, *area, "ScrollLimitX")) {
        own.mRange.mMin.x = pair[0];
        own.mRange.mMax.x = pair[1];
    }
    // The pair is reloaded because it still holds the X values.
    pair[0] = own.mRange.mMin.y;
    pair[1] = own.mRange.mMax.y;
    if (bgJson::isValue(*area, "ScrollLimitY", kWho, file) &&
        Vx::jsonGetFloat2(pair, *area, "ScrollLimitY")) {
        own.mRange.mMin.y = pair[0];
        own.mRange.mMax.y = pair[1];
    }
}

Vx::cResourceCollisionGrid::HEADER_T cBgArea::makeGridHeader(float cellSize) const {
    // Without an owner the flag counts as unset, which selects the x-y plane. The range must
    // already be loaded, since the header is computed from it.
    const bool b3DMove = mpOwner && mpOwner->getDatabase().hasStageFlag(cBgDatabase::FLAG_3D_MOVE);
    return Vx::cResourceCollisionGrid::HEADER_T::compute(mWholeRange.mMin, mWholeRange.mMax, b3DMove,
                                                         cellSize);
}

void cBgArea::setGrid(uint8_t slot, const Vx::cResourceCollisionGrid* grid, bool owned) {
    if (slot >= GRID_COUNT) return;
    // Setting the same pointer again must not delete it; that call only changes the ownership
    // flag.
    if (mbOwnsGrid[slot] && mpGrids[slot] != grid) delete mpGrids[slot];
    mpGrids[slot] = grid;
    // A null grid is never marked as owned, so getOwnedGrid and the destructor can go by the flag
    // alone.
    mbOwnsGrid[slot] = grid && owned;
}

void cBgArea::setBeltPoints(const cResourceBolbPoint* points, bool owned) {
    if (mbOwnsBeltPoints && mpBeltPoints != points) delete mpBeltPoints;
    mpBeltPoints = points;
    mbOwnsBeltPoints = points && owned;
}

void cBgArea::rebuildStaticBody() {
    // The queued removal alone: a body taken out of the world here would never be found by it.
    if (mStaticCollision.getBodyId() != 0) mStaticCollision.releaseBody();
    const Vx::cResourceCollisionGrid* grid = mpGrids[GRID_STATIC];
    // A grid without triangles gets no body either: Bullet cannot bound an empty tree.
    if (!grid || !grid->hasCells() || grid->getTriangleIndices().size() < 3) return;
    // The mesh is set before the game and physics check, so it follows the grid even when no body
    // gets built. The shape below reads its triangles through getArray, so this has to come first.
    mStaticCollision.setMesh(grid);
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!iGame::get() || !physics) return;
    auto* shape = new btBvhTriangleMeshShape(mStaticCollision.getArray(), true, true);
    const sBg* stages = sBg::get();
    const bool current = stages && mpOwner && stages->getCurrentTask() == mpOwner;
    // Zero mass makes the body static in Bullet. The last argument is true when the owner is not
    // the current stage, which keeps the body out of the world for now.
    btRigidBody* body =
        physics->createRigidBody(shape, Vx::Matrix::identity, 0.0f, kBodyGroup, kBodyMask, !current);
    if (!body) return;
    body->setRestitution(kBodyRestitution);
    body->setFriction(kBodyFriction);
    mStaticCollision.setBody(body, Vx::sPhysics::getBodyId(*body));
}

void cBgArea::castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float maxDistance,
                      std::span<void* const> ignore, Vx::cResourceCollisionGrid::RAY_RESULT_T& result) const {
    result = Vx::cResourceCollisionGrid::RAY_RESULT_T();
    Vx::cResourceCollisionGrid::RAY_QUERY_T ray;
    ray.mRay.mOrigin = origin;
    ray.mRay.mDirection = direction;
    ray.mLength = maxDistance;
    ray.mIgnore = ignore;
    if (const Vx::cResourceCollisionGrid* grid = mpGrids[GRID_STATIC]) result = grid->raycast(ray);
    if (const Vx::cResourceCollisionGrid* grid = mpGrids[GRID_DYNAMIC]) {
        // A static hit shortens the second ray, so the dynamic grid can only win with a nearer
        // hit. With a length of 100 and a static hit at 40, the dynamic ray is 40 long, and a hit
        // at 25 replaces the result.
        if (result.mDistance < ray.mLength) ray.mLength = result.mDistance;
        const Vx::cResourceCollisionGrid::RAY_RESULT_T dynamic = grid->raycast(ray);
        // A dynamic miss must not overwrite the static hit.
        if (dynamic.mDistance < Vx::cResourceCollisionGrid::kNoHit) result = dynamic;
    }
}

Vx::Vec3 cBgArea::pushCapsule(const Vx::cResourceCollisionGrid::CAPSULE_T& capsule, const Vx::Vec3& direction,
                              std::span<void* const> ignore, bool flat) const {
    Vx::cResourceCollisionGrid::CAPSULE_QUERY_T query;
    query.mCapsule = capsule;
    query.mDirection = direction;
    query.mIgnore = ignore;
    query.mbKeepDepth = flat;
    Vx::Vec3 push;
    // Both grids get the same unmoved capsule, so neither sees the other's push: (0, 3, 0) and (2,
    // 0, 0) add up to (2, 3, 0).
    for (const Vx::cResourceCollisionGrid* grid : mpGrids) {
        if (grid) push += grid->pushCapsule(query).mPush;
    }
    return push;
}

void cBgArea::removeScrollLimit(int32_t id) {
    // The lock sits in a pointer because it is taken only when there is an owner; it is held until
    // the function returns.
    std::unique_ptr<platform::ScopedLock> lock;
    if (mpOwner) lock = std::make_unique<platform::ScopedLock>(mpOwner->getStageMutex());
    std::erase_if(mScrollLimits,
                  [id](const std::unique_ptr<cScrollLimit>& limit) { return limit->mId == id; });
    mNextId.fetch_add(1);
}

int32_t cBgArea::addScrollLimit(const Vx::cRangeValue<Vx::Vec2>& range) {
    std::unique_ptr<platform::ScopedLock> lock;
    if (mpOwner) lock = std::make_unique<platform::ScopedLock>(mpOwner->getStageMutex());
    // Ids are not handed out twice: after the constructor used 1, an add returns 2, a removal
    // moves the counter to 3, and the next add returns 4.
    const int32_t id = mNextId.fetch_add(1) + 1;
    mScrollLimits.push_back(std::make_unique<cScrollLimit>(id, range));
    return id;
}

void cBgArea::onObjectActiveChanged(const iBgObject& object, bool active) {
    constexpr uint32_t kLimits = iBgObject::ATTR_SCROLL_LIMIT_U | iBgObject::ATTR_SCROLL_LIMIT_D |
                                 iBgObject::ATTR_SCROLL_LIMIT_L | iBgObject::ATTR_SCROLL_LIMIT_R;
    // This also applies on deactivation: the object must still carry a limit flag then, or its
    // limit stays in the list.
    if ((object.mAttribute & kLimits) == 0) return;
    std::unique_ptr<platform::ScopedLock> lock;
    if (mpOwner) lock = std::make_unique<platform::ScopedLock>(mpOwner->getStageMutex());
    // The kind test comes first because the cast is valid only for object limits.
    auto found = std::find_if(mScrollLimits.begin(), mScrollLimits.end(), [&object](const auto& limit) {
        return limit->getKind() == 1 &&
               static_cast<const cScrollLimit_BgObject&>(*limit).mObjectId == object.mIndex;
    });
    if (!active) {
        // removeScrollLimit locks the stage mutex again while it is held here, so the mutex has to
        // let one thread lock it twice.
        if (found != mScrollLimits.end()) removeScrollLimit((*found)->mId);
        return;
    }
    // An object that already has a limit keeps its old id and only gets a new range; the number
    // drawn here then goes unused.
    const int32_t id = mNextId.fetch_add(1) + 1;
    if (found == mScrollLimits.end()) {
        mScrollLimits.push_back(std::make_unique<cScrollLimit_BgObject>(id, object.mIndex));
        // The push may reallocate the vector, so the iterator is taken afresh.
        found = std::prev(mScrollLimits.end());
    }
    static_cast<cScrollLimit_BgObject&>(**found).rangeFromObject(object);
}
