#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

// What character scripts keep on a character and nothing else reads: user values, script bits,
// the script byte, the queue of script addresses, name slots 1-3 (slot 0 is
// tCharacter::mRequestName) and the named values.
struct CHR_SCRIPT_STATE_T {
    // Three user values, 0 after creation.
    uint64_t mUserValues[3] = {};
    // Script bits 0-2.
    uint8_t mScriptBits = 0;
    uint8_t mScriptByte = 0;
    // Absolute addresses into the script image, first in first out.
    std::deque<uint64_t> mScriptAddresses;
    uint32_t mNameSlots[3] = {};

    // The published value of the name hash; false when there is none.
    bool findNamedValue(uint32_t nameHash, int32_t& value);
    // Published when the character's next frame begins.
    void setPendingNamedValue(uint32_t nameHash, int32_t value);
    // The pending values replace equal keys of the published ones; with actionBegan the
    // published ones are emptied first.
    void publishNamedValues(bool actionBegan);

private:
    std::unordered_map<uint32_t, int32_t> mNamedValues;
    std::unordered_map<uint32_t, int32_t> mNamedValuesPending;
    std::mutex mNamedValueMutex;
};
