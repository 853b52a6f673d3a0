// The crash report of the desktop application: fatal signals and exceptions nobody catches
// end in one application error report in the log, then the process ends by its signal.
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <string_view>

#include "platform/Debugger.h"
#include "system/cAppException.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"

namespace Vx {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAlternateStackBytes = 1u << 20;
// How long the report may take before the process ends without it: the report allocates and
// reads files, and the thread that failed may hold a lock it needs.
constexpr unsigned kReportSeconds = 30;

// The thread writing the report (0 before any), and whether it is written. Set once for the
// whole process: a later fault or the abort after a terminate report writes nothing more.
std::atomic<long> gReporter{0};
std::atomic<bool> gReported{false};
std::atomic<int> gEndingSignal{SIGABRT};

std::mutex& reportLock() {
    static std::mutex lock;
    return lock;
}

long currentThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// True for the one thread that writes the report. Another thread that fails meanwhile waits
// for the report to be complete; a failure inside the report itself goes on at once.
bool claimReport() {
    const long self = currentThreadId();
    long expected = 0;
    if (gReporter.compare_exchange_strong(expected, self)) return true;
    if (expected != self) {
        const timespec pause{0, 10 * 1000 * 1000};
        while (!gReported.load()) nanosleep(&pause, nullptr);
    }
    return false;
}

[[noreturn]] void endBySignal(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

void onReportOverdue(int) {
    endBySignal(gEndingSignal.load());
}

// A report that never finishes still ends the process, by the signal it was ending with.
void armReportWatchdog(int signalNumber) {
    gEndingSignal = signalNumber;
    struct sigaction action {};
    action.sa_handler = onReportOverdue;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    alarm(kReportSeconds);
}

void onFatalSignal(int signalNumber, siginfo_t* /*info*/, void* context) {
    if (claimReport()) {
        armReportWatchdog(signalNumber);
        uint64_t faultAddress = 0;
        if (context) {
            faultAddress =
                static_cast<uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
        }
        sMainWindows::exceptionFilter(faultAddress);
        gReported = true;
    }
    endBySignal(signalNumber);
}

void onTerminate() {
    if (claimReport()) {
        armReportWatchdog(SIGABRT);
        sMainWindows::exceptionFilter(0);
        gReported = true;
    }
    std::abort();
}

}  // namespace

void sMainWindows::installExceptionFilter() {
    if (platform::isDebuggerAttached()) return;
    // The unwinder loads on first use; that must not happen first inside a signal handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    static char* sAlternateStack = new char[kAlternateStackBytes];
    stack_t stack{};
    stack.ss_sp = sAlternateStack;
    stack.ss_size = kAlternateStackBytes;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // NODEFER: a fault while the report is written re-enters and ends the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals) sigaction(signalNumber, &action, nullptr);
    std::set_terminate(onTerminate);
}

void sMainWindows::exceptionFilter(uint64_t faultAddress) {
    cAppException exception("Exception", "framework/source/system/sMainWindowsException.cpp",
                            "Vx::sMainWindows::ExceptionFilter", __LINE__);
    if (faultAddress != 0) {
        exception.reportFault(faultAddress);
    } else {
        exception.report();
    }
    std::lock_guard<std::mutex> lock(reportLock());
    sLogger* logger = sLogger::get();
    auto put = [logger](std::string_view piece) {
        if (logger && logger->isOpen()) {
            logger->print("%.*s\n", static_cast<int>(piece.size()), piece.data());
        } else {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(piece.size()), piece.data());
        }
    };
    if (logger && logger->isOpen()) {
        logger->print("\n");
    } else {
        std::fputc('\n', stderr);
    }
    std::string_view text = exception.what();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view piece = text.substr(0, end);
        if (!piece.empty()) put(piece);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    std::fflush(stderr);
}

}  // namespace Vx
