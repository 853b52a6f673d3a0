#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "character/cChrGhost.h"
#include "math/Vector.h"

class cChrAbilityContents;

// What character scripts keep on a character and nothing else reads: user values, script bits,
// the script byte, the queue of script addresses, name slots 1-3 (slot 0 is
// tCharacter::mRequestName) and the named values; for the attack and status commands the
// take-down number, the strike-combo counter, the hit-volume presets, the ghost capsule and the
// fifth value of the ability containers.
struct CHR_SCRIPT_STATE_T {
    // Three user values, 0 after creation.
    uint64_t mUserValues[3] = {};
    // Script bits 0-2.
    uint8_t mScriptBits = 0;
    uint8_t mScriptByte = 0;
    // Absolute addresses into the script image, first in first out.
    std::deque<uint64_t> mScriptAddresses;
    uint32_t mNameSlots[3] = {};

    // A hit volume a script names once and adds to the attack by name: the name hash, the
    // joint (a copy: the script image that held the text may be unloaded first), the offset
    // and the radius.
    struct HIT_PRESET_T {
        uint32_t mNameHash = 0;
        std::string mJoint;
        Vx::Vec3 mOffset;
        float mRadius = 0.0f;
    };
    // The take-down number; -1 none, again at every reset of the character.
    int16_t mTdownNo = -1;
    uint8_t mStrikeCombo = 0;
    std::vector<HIT_PRESET_T> mHitPresets;
    // Leaves the physics world with the character.
    std::unique_ptr<cChrGhost> mGhost;
    // Value 4 of a container (values 0-3 live in the container).
    std::unordered_map<const cChrAbilityContents*, int32_t> mContentsValue4;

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
