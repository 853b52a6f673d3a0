#pragma once
#include <cstdint>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "script/ScriptCmdGroups.h"

// Character operands of the character command groups.
namespace chrScript {

// The character a script handle names while it is one of the manager's characters; null for
// 0 and for any handle that names none (a character already deleted, a stray number). The
// handle is compared with the team members before it is followed.
inline tCharacter* liveCharacter(uint64_t handle) {
    if (handle == 0) return nullptr;
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(scriptCmd::pointerOf<const void>(handle))) return nullptr;
    return scriptCmd::pointerOf<tCharacter>(handle);
}

// For operands that may be null: false for a handle that is neither 0 nor a live character;
// otherwise true with out the character or null.
inline bool nullOrLive(uint64_t handle, tCharacter*& out) {
    out = liveCharacter(handle);
    return handle == 0 || out != nullptr;
}

// The handle a command hands back for a character, 0 for none.
inline uint64_t handleOf(const tCharacter* character) { return scriptCmd::addressOf(character); }

}  // namespace chrScript
