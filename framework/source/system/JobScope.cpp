/*
 * Keeps one process-wide hook with its context and calls it on flush; with no hook set, flush does
 * nothing.
 */
#include "system/JobScope.h"

namespace Vx::JobScope {

namespace {

FlushHook gHook = nullptr;
void* gContext = nullptr;

}  // namespace

void setFlushHook(FlushHook hook, void* context) {
    gHook = hook;
    gContext = hook ? context : nullptr;
}

void clearFlushHook(const void* context) {
    if (gContext == context) setFlushHook(nullptr, nullptr);
}

void flush() {
    if (gHook) gHook(gContext);
}

}  // namespace Vx::JobScope
