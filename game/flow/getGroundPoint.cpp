/*
 * Finds the stage surface below a point with a single downward ray.
 */
#include "flow/getGroundPoint.h"

#include "stage/sBg.h"
#include "stage/tBg.h"

namespace {

constexpr float kDropHeight = 10000.0f;
// Every surface kind the stage's static collision knows.
constexpr uint16_t kGroundMask = 511;

}  // namespace

Vx::Vec3 getGroundPoint(const Vx::Vec3& point, bool* hit) {
    // Cleared first, so both early returns report a miss.
    if (hit) *hit = false;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return point;
    tBg::RAY_QUERY_T query;
    // A point at y = 50 is cast from 10050, so one slightly below the ground can still land on it.
    query.mOrigin = Vx::Vec3(point.x, point.y + kDropHeight, point.z);
    query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
    query.mLength = 0.0f;  // unlimited
    query.mMask = kGroundMask;
    tBg::RAY_RESULT_T result;
    if (!stage->castRay(query, result)) return point;
    if (hit) *hit = true;
    return result.mPosition;
}
