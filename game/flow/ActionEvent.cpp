/*
 * Keeps the running event as an opaque atomic pointer that is compared with null, never
 * dereferenced.
 */
#include "flow/ActionEvent.h"

#include <atomic>

#include "flow/sAction.h"

namespace {

std::atomic<const void*> gCurrentEvent{nullptr};

}  // namespace

bool action_hasCurrentEvent() {
    return sAction::getAction() && gCurrentEvent.load() != nullptr;
}

void action_setCurrentEvent(const void* event) {
    gCurrentEvent.store(event);
}
