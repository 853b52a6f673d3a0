/*
 * Passes construction and destruction reports to one callback held in an atomic pointer; while
 * that pointer is null, both overloads return without doing anything.
 */
#include "system/LifeRecord.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace Vx {

namespace {

std::atomic<LifeRecorder> gRecorder{nullptr};

}  // namespace

void setLifeRecorder(LifeRecorder recorder) {
    gRecorder.store(recorder);
}

void recordLife(const char* name, bool created) {
    if (LifeRecorder recorder = gRecorder.load()) recorder(name, created);
}

void recordLife(const std::type_info& type, bool created) {
    LifeRecorder recorder = gRecorder.load();
    if (!recorder) return;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    recorder(status == 0 && demangled ? demangled : type.name(), created);
    // The demangled name dies here, so a recorder that keeps it must copy the text.
    std::free(demangled);
}

}  // namespace Vx
