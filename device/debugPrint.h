#pragma once

namespace Zarnik {

// printf-style debug output: one line on standard output. Any thread may call it.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Zarnik
