/*
 * Keeps one script state per character in a map keyed by the character's address. The lock guards
 * the map, not the contents of the states handed out. Release must come before an address is
 * reused, or the new character would inherit the old state.
 */
#include "character/cChrScriptState.h"

#include <mutex>

namespace {

std::mutex gLock;

std::unordered_map<const tCharacter*, std::unique_ptr<cChrScriptState>>& states() {
    static std::unordered_map<const tCharacter*, std::unique_ptr<cChrScriptState>> map;
    return map;
}

}  // namespace

cChrScriptState& cChrScriptState::of(const tCharacter& character) {
    std::lock_guard lock(gLock);
    std::unique_ptr<cChrScriptState>& state = states()[&character];
    if (!state) state = std::make_unique<cChrScriptState>();
    // The state lives on the heap, so the reference survives rehashing and holds until release.
    return *state;
}

cChrScriptState* cChrScriptState::find(const tCharacter& character) {
    std::lock_guard lock(gLock);
    const auto it = states().find(&character);
    return it == states().end() ? nullptr : it->second.get();
}

void cChrScriptState::onReset(const tCharacter& character) {
    if (cChrScriptState* state = find(character)) state->mTdownNo = -1;
}

void cChrScriptState::release(const tCharacter& character) {
    std::unique_ptr<cChrScriptState> gone;
    {
        std::lock_guard lock(gLock);
        const auto it = states().find(&character);
        if (it == states().end()) return;
        gone = std::move(it->second);
        states().erase(it);
    }
    // The ghost leaves the world outside the state lock, under the physics lock.
}
