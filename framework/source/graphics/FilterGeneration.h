#pragma once
#include <cstdint>

namespace Vx {

// Changes whenever a filter joins or leaves the renderer's filter list: code that keeps
// filters it found by name looks them up again when the value moves.
uint32_t getFilterGeneration();

}  // namespace Vx
