#pragma once
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "system/Singleton.h"

namespace Vx {

// The program's one report channel: numbered LOG, WARNING and ERROR lines and raw
// text, to standard output and appended to "<application name>.log" in the working
// folder. Any thread may log; lines never interleave and each takes its own number.
class sLogger : public Singleton, public GlobalInstance<sLogger> {
public:
    // An empty (or null) name leaves the logger closed: every call does nothing.
    explicit sLogger(const char* appName);
    ~sLogger() override;

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Raw text: no prefix, number, time or newline added.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool isOpen() const { return !mLogPath.empty(); }
    const std::string& getLogPath() const { return mLogPath; }
    // The number the next numbered line will carry.
    uint32_t getLineNumber() const { return mLineNumber.load(); }
    // Every error() call of an open logger, written or not.
    uint32_t getErrorCount() const { return mErrorCount.load(); }

    // Only the first errors of a run are written: later ones are repeats of a
    // failure that has already been reported and would bury it.
    static constexpr uint32_t kMaxErrorLines = 3;
    // Messages and composed lines are cut to this many bytes.
    static constexpr size_t kLineBytes = 512;

private:
    enum class Kind { Log, Warning, Error };

    void line(Kind kind, const char* format, va_list args);
    void write(const char* text);
    void setConsoleAttr(uint8_t attr);

    std::string mLogPath;
    std::atomic<uint32_t> mLineNumber{0};
    std::atomic<uint32_t> mErrorCount{0};
    bool mbConsole = false;       // development console requested
    bool mbColour = false;        // console on a terminal: colours and title
    uint8_t mConsoleAttr = 0x07;  // current console attribute, under the mutex
};

// The 10-byte local-time stamp shared with the save-file header.
#pragma pack(push, 1)
struct TIME_STAMP_T {
    uint16_t mYear;
    uint8_t mMonth;
    uint8_t mDayOfWeek;
    uint8_t mDay;
    uint8_t mHour;
    uint8_t mMinute;
    uint8_t mSecond;
    uint16_t mMilliseconds;
};
#pragma pack(pop)
static_assert(sizeof(TIME_STAMP_T) == 10);

// The local time as "%02d:%02d:%02d".
std::string getTimeString();
void getTimeStamp(TIME_STAMP_T* out);

}  // namespace Vx

// Report through the global logger; nothing happens while none exists.
#define VX_LOG(...)                                                                       \
    do {                                                                                  \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->log(__VA_ARGS__); \
    } while (0)
#define VX_WARNING(...)                                                                       \
    do {                                                                                      \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->warning(__VA_ARGS__); \
    } while (0)
#define VX_ERROR(...)                                                                       \
    do {                                                                                    \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->error(__VA_ARGS__); \
    } while (0)
#define VX_PRINT(...)                                                                       \
    do {                                                                                    \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->print(__VA_ARGS__); \
    } while (0)
