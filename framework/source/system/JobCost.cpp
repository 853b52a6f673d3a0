/*
 * Folds one batch's measured cost into the running estimate.
 */
#include "system/JobCost.h"

#include <algorithm>

namespace Vx {

float nextJobCost(float estimate, float measured) {
    // Negated so that a NaN measurement also keeps the estimate.
    if (!(measured > 0.0f)) return estimate;
    if (!(estimate > 0.0f) || measured <= estimate) return measured;
    return std::min(measured, estimate * kJobCostGrowth);
}

}  // namespace Vx
