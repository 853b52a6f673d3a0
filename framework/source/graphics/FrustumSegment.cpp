/*
 * Clips a segment against each plane in turn, narrowing the range enter to leave, and fails once
 * that range is empty. With no planes the answer is true.
 */
#include "graphics/FrustumSegment.h"

#include <algorithm>

namespace Vx {

bool segmentInFrustum(const Vec3& a, const Vec3& b, const Vec4* planes, uint32_t count) {
    // The part of the segment still inside, as parameters along a -> b.
    float enter = 0.0f;
    float leave = 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const Vec4& p = planes[i];
        const float da = p.x * a.x + p.y * a.y + p.z * a.z + p.w;
        const float db = p.x * b.x + p.y * b.y + p.z * b.z + p.w;
        if (da < 0.0f && db < 0.0f) return false;
        if (da >= 0.0f && db >= 0.0f) continue;
        // The signs differ here, so the divisor is not zero: da = -1 and db = 3 give 0.25.
        const float t = da / (da - db);
        if (da < 0.0f) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (enter > leave) return false;
    }
    return true;
}

}  // namespace Vx
