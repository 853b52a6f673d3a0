// The named values character scripts publish to each other.
#include <mutex>

#include "character/tCharacter.h"

// value is written only on success. A value from setPendingNamedValue can be found here only after
// publishNamedValues has run.
bool tCharacter::findNamedValue(uint32_t nameHash, int32_t& value) {
    std::lock_guard lock(mNamedValueMutex);
    const auto it = mNamedValues.find(nameHash);
    if (it == mNamedValues.end()) return false;
    value = it->second;
    return true;
}

void tCharacter::setPendingNamedValue(uint32_t nameHash, int32_t value) {
    std::lock_guard lock(mNamedValueMutex);
    mNamedValuesPending[nameHash] = value;
}

void tCharacter::publishNamedValues() {
    std::lock_guard lock(mNamedValueMutex);
    // Under a frame request old values are dropped first; otherwise those without a pending
    // replacement stay.
    if (mSysFlag & SYS_FLAG_FRAME_REQUEST) mNamedValues.clear();
    for (const auto& [key, value] : mNamedValuesPending) mNamedValues[key] = value;
    mNamedValuesPending.clear();
}
