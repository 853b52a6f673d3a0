#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/cChrGhost.h"
#include "math/Vector.h"

class cChrAbilityContents;
class tCharacter;

// What the attack and status script commands keep for a character beside its components: the
// take-down number, the strike-combo counter, the hit-volume presets, the ghost capsule and
// the fifth value of its ability containers. Made on a character's first use, dropped (the
// ghost leaving the physics world) when the character is deleted.
class cChrScriptState {
public:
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
    std::unique_ptr<cChrGhost> mGhost;
    // Value 4 of a container (values 0-3 live in the container).
    std::unordered_map<const cChrAbilityContents*, int32_t> mContentsValue4;

    // The character's state, made on first use. Any thread.
    static cChrScriptState& of(const tCharacter& character);
    // The state when the character has one, else null.
    static cChrScriptState* find(const tCharacter& character);
    // The character's reset: the take-down number back to -1.
    static void onReset(const tCharacter& character);
    // The character's deletion: the state and its ghost go.
    static void release(const tCharacter& character);
};
