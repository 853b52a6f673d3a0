#pragma once
#include <cstdint>

namespace Zarnik {

// Drops any GPU error left over, so the next check reports only what follows it.
void clearGlErrors();
// Throws CGraphicsException(text, error) when the GPU reports an error since the last check.
void checkGl(const char* text);
// Throws CGraphicsException(text, code) unconditionally; code 0 becomes "out of memory",
// the GPU's answer for an object it could not make.
[[noreturn]] void throwGl(const char* text, uint32_t code);

}  // namespace Zarnik
