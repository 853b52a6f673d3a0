// Placeholder implementation: prints to standard output only. Replaced by the full logger.
#include "system/sLogger.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace Vx {

sLogger::sLogger(const char* appName) {
    if (appName && *appName) mLogPath = std::string(appName) + ".log";
}

sLogger::~sLogger() = default;

#define VX_LOGGER_FORWARD(prefix)                \
    if (!isOpen()) return;                       \
    char buf[512];                               \
    va_list ap;                                  \
    va_start(ap, format);                        \
    vsnprintf(buf, sizeof(buf), format, ap);     \
    va_end(ap);                                  \
    char line[512];                              \
    snprintf(line, sizeof(line), "%s%s\n", prefix, buf); \
    write(line);

void sLogger::log(const char* format, ...) { VX_LOGGER_FORWARD("[LOG] ") }
void sLogger::warning(const char* format, ...) { VX_LOGGER_FORWARD("[WARNING] ") }
void sLogger::error(const char* format, ...) { VX_LOGGER_FORWARD("[ERROR] ") }
void sLogger::print(const char* format, ...) { VX_LOGGER_FORWARD("") }

void sLogger::write(const char* text) {
    cScopedLock lock(*this);
    fputs(text, stdout);
}

std::string getTimeString() { return "00:00:00"; }
void getTimeStamp(TIME_STAMP_T* out) { *out = TIME_STAMP_T{}; }

}  // namespace Vx
