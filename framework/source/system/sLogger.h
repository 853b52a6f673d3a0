#pragma once
#include <cstdint>
#include <string>

#include "system/Singleton.h"

namespace Vx {

// The program's one report channel: numbered LOG, WARNING and ERROR lines and raw
// text, to standard output and appended to "<application name>.log".
class sLogger : public Singleton, public GlobalInstance<sLogger> {
public:
    explicit sLogger(const char* appName);
    ~sLogger() override;

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool isOpen() const { return !mLogPath.empty(); }
    const std::string& getLogPath() const { return mLogPath; }

private:
    void write(const char* text);

    std::string mLogPath;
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
#define VX_LOG(...)                                                        \
    do {                                                                   \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->log(__VA_ARGS__);     \
    } while (0)
#define VX_WARNING(...)                                                    \
    do {                                                                   \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->warning(__VA_ARGS__); \
    } while (0)
#define VX_ERROR(...)                                                      \
    do {                                                                   \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->error(__VA_ARGS__);   \
    } while (0)
#define VX_PRINT(...)                                                      \
    do {                                                                   \
        if (::Vx::sLogger* vxLogger_ = ::Vx::sLogger::get()) vxLogger_->print(__VA_ARGS__);   \
    } while (0)
