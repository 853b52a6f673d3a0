#pragma once
#include <cstdint>

namespace Vx::hudGroupLife {

// Raised whenever a HUD group is made or deleted, anywhere. A group a search by id found (or
// did not find) is still the answer that search gives while the count it was found under
// holds, so callers that look the same groups up every frame may keep the pointers that long.
uint32_t generation();
// Called by every group's constructor and destructor.
void touch();

}  // namespace Vx::hudGroupLife
