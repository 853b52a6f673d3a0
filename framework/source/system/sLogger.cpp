#include "system/sLogger.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "device/debugPrint.h"
#include "platform/LocalTime.h"
#include "system/APP_SETUP_T.h"
#include "system/LogConsole.h"

namespace Vx {

namespace {

// What the logger cannot put in its file goes to the debug output.
void debugPrint(const char* text) {
    Zarnik::debugPrint("%s", text);
}

constexpr const char* kConsoleTitle = "ログ出力";

// Console attributes in the 4-bit background / 4-bit foreground form the callers use.
constexpr uint8_t kAttrDefault = 0x07;
constexpr uint8_t kAttrGreen = 0x0A;
constexpr uint8_t kAttrWarning = 0x0E;
constexpr uint8_t kAttrError = 0x4F;

const char* ansiFor(uint8_t attr) {
    switch (attr) {
        case kAttrGreen:
            return "\x1b[0;92m";
        case kAttrWarning:
            return "\x1b[0;93m";
        case kAttrError:
            return "\x1b[0;97;41m";
        default:
            return "\x1b[0m";
    }
}

// Banners, rules and bracketed report headers stand out on the console.
bool isHighlighted(const char* text) {
    return std::strstr(text, "====") || std::strstr(text, "\xE2\x96\xA1") || std::strstr(text, "[ ");
}

void setConsoleTitle() {
    std::fprintf(getLogConsoleStream(), "\x1b]0;%s\x07", kConsoleTitle);
}

}  // namespace

sLogger::sLogger(const char* appName) {
    if (!appName || !*appName) return;
    mLogPath = std::string(appName) + ".log";

    // Each run starts its own log.
    FILE* file = std::fopen(mLogPath.c_str(), "w");
    if (!file) {
        debugPrint("ログファイルが作成できませんでした");
        return;
    }
    std::fclose(file);

    // Unbuffered, so the console shows everything up to a crash.
    FILE* console = getLogConsoleStream();
    std::fflush(console);
    std::setvbuf(console, nullptr, _IONBF, 0);

    mbConsole = gAppSetup.mbDevelop && !gAppSetup.mbNoConsole;
    mbColour = mbConsole && isatty(fileno(console));
    if (mbColour) setConsoleTitle();

    const platform::LocalTime now = platform::getLocalTime();
    static const char kRule[] = "=========================================================";
    static_assert(sizeof(kRule) == 58);
    print("%s\n\t%s\nCompiled : %s %s\nExecute : %4d/%02d/%02d %02d:%02d:%02d\n%s\n", kRule, appName,
          __DATE__, __TIME__, now.year, now.month, now.day, now.hour, now.minute, now.second, kRule);
}

sLogger::~sLogger() {
    cScopedLock lock(*this);
    if (mbColour && mConsoleAttr != kAttrDefault) setConsoleAttr(kAttrDefault);
}

void sLogger::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    line(Kind::Log, format, args);
    va_end(args);
}

void sLogger::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    line(Kind::Warning, format, args);
    va_end(args);
}

void sLogger::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    line(Kind::Error, format, args);
    va_end(args);
}

void sLogger::print(const char* format, ...) {
    if (!isOpen()) return;
    char text[kLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    write(text);
}

void sLogger::line(Kind kind, const char* format, va_list args) {
    if (!isOpen()) return;
    // Counted atomically so that exactly the first errors are written, whichever
    // threads report them.
    if (kind == Kind::Error && mErrorCount.fetch_add(1) + 1 > kMaxErrorLines) return;

    char message[kLineBytes];
    std::vsnprintf(message, sizeof(message), format, args);

    const char* lineFormat = kind == Kind::Log       ? "[LOG #%03u](%s) %s\n"
                             : kind == Kind::Warning ? "[WARNING #%03u](%s) %s\n"
                                                     : "[ERROR #%03u](%s) %s\n";

    // The number is taken under the lock that serialises output, so the file lists
    // lines in number order even when several threads log.
    cScopedLock lock(*this);
    const uint8_t previous = mConsoleAttr;
    if (kind == Kind::Warning) setConsoleAttr(kAttrWarning);
    if (kind == Kind::Error) setConsoleAttr(kAttrError);

    char text[kLineBytes];
    const std::string time = getTimeString();
    // A line that does not fit loses its end, newline included.
    std::snprintf(text, sizeof(text), lineFormat, mLineNumber.fetch_add(1), time.c_str(), message);
    write(text);

    if (kind == Kind::Error && mbColour) setConsoleTitle();
    setConsoleAttr(previous);
}

void sLogger::write(const char* text) {
    if (!isOpen()) return;
    cScopedLock lock(*this);

    // Written as data, never as a format: messages may hold '%'.
    const bool highlight = mbColour && isHighlighted(text);
    const uint8_t previous = mConsoleAttr;
    if (highlight) setConsoleAttr(kAttrGreen);
    std::fputs(text, getLogConsoleStream());
    if (highlight) setConsoleAttr(previous);

    // Opened and closed for every line, so the file is complete up to a crash.
    FILE* file = std::fopen(mLogPath.c_str(), "a");
    if (!file) {
        debugPrint("ログファイルが開けません");
        return;
    }
    std::fputs(text, file);
    std::fclose(file);
}

void sLogger::setConsoleAttr(uint8_t attr) {
    if (attr == mConsoleAttr) return;
    mConsoleAttr = attr;
    if (mbColour) std::fputs(ansiFor(attr), getLogConsoleStream());
}

std::string getTimeString() {
    const platform::LocalTime now = platform::getLocalTime();
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

void getTimeStamp(TIME_STAMP_T* out) {
    if (!out) return;
    const platform::LocalTime now = platform::getLocalTime();
    out->mYear = now.year;
    out->mMonth = now.month;
    out->mDayOfWeek = now.dayOfWeek;
    out->mDay = now.day;
    out->mHour = now.hour;
    out->mMinute = now.minute;
    out->mSecond = now.second;
    out->mMilliseconds = now.milliseconds;
}

}  // namespace Vx
