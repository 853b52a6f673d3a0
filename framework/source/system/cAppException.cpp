/*
 * Turns call stacks into readable text and builds error reports from them. Addresses taken with
 * backtrace go to resolveStackFrames, which asks libdwfl about the modules loaded in this process
 * for symbol, file and line. The report methods then join those frames with the exception's
 * message into mReport. For an exception with a location, cAppException::what() returns that
 * stored text, so a report has to be built before what() is read. When the lookup fails, frames
 * still carry their addresses.
 */
#include "system/cAppException.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Vx {

namespace {

// Room for the signal handler's own frames above the fault, which are dropped.
constexpr size_t kCaptureFrames = kMaxStackFrames + 64;
constexpr size_t kMaxSymbolBytes = 255;

std::string demangle(const char* name) {
    if (!name) return std::string();
    int status = -1;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    std::free);
    // Plain C names are not mangled, so demangling them fails and the raw name is kept.
    std::string text = status == 0 && readable ? readable.get() : name;
    if (text.size() > kMaxSymbolBytes) text.resize(kMaxSymbolBytes);
    return text;
}

// The caller's array must hold kCaptureFrames entries, since the whole capture is copied before
// any trimming.
size_t captureAddresses(uint64_t* addresses) {
    void* raw[kCaptureFrames];
    const int count = backtrace(raw, static_cast<int>(kCaptureFrames));
    for (int i = 0; i < count; ++i) addresses[i] = reinterpret_cast<uintptr_t>(raw[i]);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// Separate debug files are looked up on this machine only, by build id under /usr/lib/debug.
// The standard lookup also asks a debug-info server when the environment names one: over a
// slow or filtered network that holds a dying process for minutes per library.
int findLocalDebugInfo(Dwfl_Module* module, void** /*userData*/, const char* /*moduleName*/,
                       Dwarf_Addr /*base*/, const char* /*fileName*/, const char* /*debugLink*/,
                       GElf_Word /*debugLinkCrc*/, char** debugFileName) {
    const unsigned char* bits = nullptr;
    GElf_Addr address = 0;
    const int length = dwfl_module_build_id(module, &bits, &address);
    // The first byte names the directory and the rest the file, so a shorter id cannot form a
    // path. Bytes ab cd ef give ab/cdef.debug.
    if (length < 2 || !bits) return -1;
    std::string path = "/usr/lib/debug/.build-id/";
    char digits[3];
    for (int i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof(digits), "%02x", bits[i]);
        path += digits;
        if (i == 0) path += '/';
    }
    path += ".debug";
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    *debugFileName = strdup(path.c_str());
    // The open descriptor and the strdup'd name pass to libdwfl, which closes and frees them.
    return descriptor;
}

}  // namespace

void resolveStackFrames(const uint64_t* addresses, size_t count, size_t exactCount,
                        std::vector<STACK_FRAME_T>& frames) {
    frames.clear();
    frames.reserve(count);
    // Static because the session keeps a pointer to this table rather than a copy.
    static const Dwfl_Callbacks kCallbacks = {dwfl_linux_proc_find_elf, findLocalDebugInfo, nullptr, nullptr};
    Dwfl* dwfl = dwfl_begin(&kCallbacks);
    if (dwfl) {
        dwfl_report_begin(dwfl);
        // After a failed module report the session is dropped, and the loop below yields frames
        // with an address only.
        if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
            dwfl_end(dwfl);
            dwfl = nullptr;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        STACK_FRAME_T frame;
        frame.mAddress = addresses[i];
        // Return address 0x1000 is looked up as 0xfff, while mAddress keeps 0x1000. Zero is left
        // as it is, because subtracting would wrap to the highest address.
        const Dwarf_Addr lookup = i < exactCount || addresses[i] == 0 ? addresses[i] : addresses[i] - 1;
        if (Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, lookup) : nullptr) {
            frame.mSymbol = demangle(dwfl_module_addrname(module, lookup));
            if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
                int lineNumber = 0;
                const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr);
                if (file) {
                    // The name belongs to the session, so it is copied here before dwfl_end
                    // releases it.
                    frame.mFile = file;
                    frame.mLine = lineNumber;
                }
            }
        }
        frames.push_back(std::move(frame));
    }
    if (dwfl) dwfl_end(dwfl);
}

void captureStackTrace(std::vector<STACK_FRAME_T>& frames) {
    uint64_t addresses[kCaptureFrames];
    size_t count = captureAddresses(addresses);
    if (count > kMaxStackFrames) count = kMaxStackFrames;
    // An exact count of 0, because every captured entry is a return address.
    resolveStackFrames(addresses, count, 0, frames);
}

void captureStackTraceFrom(std::vector<STACK_FRAME_T>& frames, uint64_t faultAddress) {
    uint64_t captured[kCaptureFrames];
    const size_t count = captureAddresses(captured);
    uint64_t addresses[kCaptureFrames + 1];
    size_t used = 0;
    // Starting at count doubles as the "not found" mark for the test after the loop.
    size_t first = count;
    for (size_t i = 0; i < count; ++i) {
        if (captured[i] == faultAddress) {
            first = i;
            break;
        }
    }
    if (first == count) {
        addresses[used++] = faultAddress;
        first = 0;
    }
    // With a capture of h1, h2, F, m and a fault at F, first is 2 and the list becomes F, m. If F
    // is missing, it becomes F, h1, h2, m.
    for (size_t i = first; i < count && used < kMaxStackFrames; ++i) addresses[used++] = captured[i];
    resolveStackFrames(addresses, used, 1, frames);
}

iException::iException(std::string message) : mMessage(std::move(message)) {}

// Members are initialised in declaration order, so mFile and mFunction copy the strings before the
// location members move them away.
iException::iException(std::string message, std::string file, std::string function, int32_t line)
    : mMessage(std::move(message)),
      mFile(file),
      mFunction(function),
      mLine(line),
      mLocationFile(std::move(file)),
      mLocationFunction(std::move(function)),
      mLocationLine(line) {}

const char* iException::what() const noexcept {
    if (!hasLocation()) return mMessage.c_str();
    try {
        // The text is rebuilt on each call, so a pointer from an earlier call may no longer be
        // valid. If building it runs out of memory, the bare message is returned instead.
        mWhat = mMessage + " @ " + mLocationFunction + "[" + mLocationFile + ":" +
                std::to_string(mLocationLine) + "]";
    } catch (...) {
        return mMessage.c_str();
    }
    return mWhat.c_str();
}

const char* cAppException::what() const noexcept {
    return hasLocation() ? mReport.c_str() : mMessage.c_str();
}

void cAppException::report() {
    std::vector<STACK_FRAME_T> frames;
    captureStackTrace(frames);
    report(frames);
}

void cAppException::reportFault(uint64_t faultAddress) {
    std::vector<STACK_FRAME_T> frames;
    captureStackTraceFrom(frames, faultAddress);
    report(frames);
}

void cAppException::report(const std::vector<STACK_FRAME_T>& frames) {
    std::string text = "[Application Error] ";
    // Called by its qualified name because the override would return mReport, which is what is
    // being built here.
    text += iException::what();
    text += "\n[Stack Traces] : \n";
    char address[24];
    for (size_t i = 0; i < frames.size(); ++i) {
        const STACK_FRAME_T& frame = frames[i];
        if (i != 0) text += '\n';
        std::snprintf(address, sizeof(address), "%016" PRIx64, frame.mAddress);
        text += "  ";
        text += address;
        text += " | " + frame.mSymbol + " | " + frame.mFile + " (" + std::to_string(frame.mLine) + ")";
    }
    text += '\n';
    // Stored last, so an exception while building the text leaves the previous report intact.
    mReport = std::move(text);
}

}  // namespace Vx
