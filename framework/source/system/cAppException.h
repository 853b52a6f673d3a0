#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Vx {

// One frame of a captured call stack: the address as captured, and where it lies. Names
// are empty and the line 0 when nothing is known about the address.
struct STACK_FRAME_T {
    uint64_t mAddress = 0;
    std::string mSymbol;
    std::string mFile;
    int32_t mLine = 0;
};

// The deepest stack a report lists: its innermost frames.
constexpr size_t kMaxStackFrames = 256;

// The current thread's stack, innermost first, at most kMaxStackFrames frames.
void captureStackTrace(std::vector<STACK_FRAME_T>& frames);
// The stack of a fault: the frames inside the signal handler are dropped, so the list
// begins with the faulting instruction at `faultAddress`. When that address is not on the
// captured stack it is put first, followed by the whole capture.
void captureStackTraceFrom(std::vector<STACK_FRAME_T>& frames, uint64_t faultAddress);
// Symbol, file and line of every address. The first `exactCount` addresses are looked up
// where they are; the others are return addresses, looked up one byte earlier so that
// they name the call and not the line after it.
void resolveStackFrames(const uint64_t* addresses, size_t count, size_t exactCount,
                        std::vector<STACK_FRAME_T>& frames);

// The framework's exception: a message and, optionally, the source location it was raised
// at (a location line of -1 means there is none).
class iException : public std::exception {
public:
    explicit iException(std::string message);
    iException(std::string message, std::string file, std::string function, int32_t line);
    ~iException() override = default;

    // The message, or "<message> @ <function>[<file>:<line>]" with a location.
    const char* what() const noexcept override;

    bool hasLocation() const { return mLocationLine != -1; }
    const std::string& getMessage() const { return mMessage; }

protected:
    std::string mMessage;
    std::string mFile;
    std::string mFunction;
    int32_t mLine = 0;
    std::string mLocationFile;
    std::string mLocationFunction;
    int32_t mLocationLine = -1;

private:
    mutable std::string mWhat;
};

// An application error that carries a report of where the program was: the error line and
// the call stack with symbol, file and line of every frame.
class cAppException : public iException {
public:
    using iException::iException;

    // The report, once built; the message while the exception has no location.
    const char* what() const noexcept override;

    // Captures the current stack and builds the report from it.
    void report();
    // The report of a fault at `faultAddress` (see captureStackTraceFrom).
    void reportFault(uint64_t faultAddress);
    // The report of the given frames.
    void report(const std::vector<STACK_FRAME_T>& frames);
    const std::string& getReport() const { return mReport; }

private:
    std::string mReport;
};

}  // namespace Vx
