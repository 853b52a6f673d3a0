// The records of what character scripts keep on a character, by character.
#include "character/ChrScriptState.h"

#include <memory>

#include "character/tCharacter.h"

namespace {

// Records are made by the characters' scripts on job threads and dropped by the destructor.
std::mutex gStatesMutex;
std::unordered_map<const tCharacter*, std::unique_ptr<CHR_SCRIPT_STATE_T>>& states() {
    static auto* table = new std::unordered_map<const tCharacter*, std::unique_ptr<CHR_SCRIPT_STATE_T>>();
    return *table;
}

}  // namespace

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
    if (actionBegan) mNamedValues.clear();
    for (const auto& [key, value] : mNamedValuesPending) mNamedValues[key] = value;
    mNamedValuesPending.clear();
}

CHR_SCRIPT_STATE_T& chrScript_getState(const tCharacter& character) {
    std::lock_guard lock(gStatesMutex);
    std::unique_ptr<CHR_SCRIPT_STATE_T>& entry = states()[&character];
    if (!entry) entry = std::make_unique<CHR_SCRIPT_STATE_T>();
    return *entry;
}

CHR_SCRIPT_STATE_T* chrScript_findState(const tCharacter& character) {
    std::lock_guard lock(gStatesMutex);
    const auto it = states().find(&character);
    return it == states().end() ? nullptr : it->second.get();
}

void chrScript_publishNamedValues(tCharacter& character) {
    if (CHR_SCRIPT_STATE_T* state = chrScript_findState(character))
        state->publishNamedValues((character.mSysFlag & tCharacter::SYS_FLAG_FRAME_REQUEST) != 0);
}

void chrScript_dropState(const tCharacter* character) {
    std::unique_ptr<CHR_SCRIPT_STATE_T> dropped;
    std::lock_guard lock(gStatesMutex);
    const auto it = states().find(character);
    if (it == states().end()) return;
    dropped = std::move(it->second);
    states().erase(it);
}
