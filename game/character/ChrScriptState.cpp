/*
 * Holds named values in two maps under one mutex: setting fills the pending map, finding reads the
 * published one, and publishing merges the first into the second.
 */
#include "character/ChrScriptState.h"

bool CHR_SCRIPT_STATE_T::findNamedValue(uint32_t nameHash, int32_t& value) {
    std::lock_guard lock(mNamedValueMutex);
    const auto it = mNamedValues.find(nameHash);
    if (it == mNamedValues.end()) return false;
    value = it->second;
    return true;
}

void CHR_SCRIPT_STATE_T::setPendingNamedValue(uint32_t nameHash, int32_t value) {
    std::lock_guard lock(mNamedValueMutex);
    mNamedValuesPending[nameHash] = value;
}

void CHR_SCRIPT_STATE_T::publishNamedValues(bool actionBegan) {
    std::lock_guard lock(mNamedValueMutex);
    // Clearing before the merge keeps the pending values alive into the new action.
    if (actionBegan) mNamedValues.clear();
    for (const auto& [key, value] : mNamedValuesPending) mNamedValues[key] = value;
    mNamedValuesPending.clear();
}
