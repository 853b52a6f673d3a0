#include "stage/tBg.h"

#include "system/sLogger.h"

tBg::tBg(cBgDatabase& database) : mDatabase(database) {}

iBgObject* tBg::addObject(std::unique_ptr<iBgObject> object) {
    if (!object) return nullptr;
    object->mIndex = static_cast<int16_t>(mObjects.size());
    object->mpStage = this;
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}

void tBg::registerObject(uint16_t list, void* object) {
    if (list >= kRegistrationCount) {
        VX_ERROR("tBg::registerObject: no registration list %u", static_cast<unsigned>(list));
        return;
    }
    mRegistrations[list].push_back(object);
}

bool tBg::castRay(const RAY_QUERY_T& query, RAY_RESULT_T& result) const {
    result = RAY_RESULT_T();
    if (query.mbObjects != 0) return false;
    Vx::cResourceCollisionGrid::RAY_QUERY_T ray;
    ray.mRay.mOrigin = query.mOrigin;
    ray.mRay.mDirection = query.mDirection;
    ray.mLength = query.mLength < kMinRayLength ? kUnlimitedRayLength : query.mLength;
    if (query.mMask < kRegistrationCount) ray.mIgnore = mRegistrations[query.mMask];
    if (mpStaticGrid) result = mpStaticGrid->raycast(ray);
    if (mpDynamicGrid) {
        if (result.mDistance < ray.mLength) ray.mLength = result.mDistance;
        const RAY_RESULT_T dynamic = mpDynamicGrid->raycast(ray);
        if (dynamic.mDistance < Vx::cResourceCollisionGrid::kNoHit) result = dynamic;
    }
    return result.mDistance < Vx::cResourceCollisionGrid::kNoHit;
}
