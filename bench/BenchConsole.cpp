// The benchmark program's standard output is its report, which tools read as JSON with
// --benchmark_format=json: the logger's lines go to standard error instead.
#include "system/LogConsole.h"

namespace {

const bool kLoggerOnStandardError = [] {
    Vx::setLogConsoleStream(stderr);
    return true;
}();

}  // namespace
