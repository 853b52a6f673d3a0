#include "device/debugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/DebugOutput.h"

namespace Zarnik {

namespace {

// One buffer for the whole process, grown to the longest text so far. The main thread,
// the save code and the audio thread all print, hence the lock.
std::mutex sBufferMutex;
std::vector<char> sBuffer;

}  // namespace

void debugPrint(const char* format, ...) {
    if (!format) return;
    std::lock_guard<std::mutex> lock(sBufferMutex);
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    size_t needed = static_cast<size_t>(length) + 1;
    if (sBuffer.size() < needed) sBuffer.resize(needed);
    std::vsnprintf(sBuffer.data(), sBuffer.size(), format, args);
    va_end(args);
    platform::writeDebugLine(sBuffer.data());
}

}  // namespace Zarnik
