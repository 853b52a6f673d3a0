#pragma once
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "system/Object.h"

class tCharacter;

// One of the character manager's three teams: its members in insertion order. A team owns
// its members: removing them, clearing the team and its destructor kill them, and the task
// system deletes them once they are dead.
//
// Characters are made on job threads while others look characters up, so the list is under
// a reader-writer lock: walks share it, insertion and erasure take it alone. A walk sees the
// list before or after an insertion, never in between. Killing happens outside the lock.
class cChrTeam : public Vx::Object {
public:
    // getPlayer searches the team.
    static constexpr uint8_t FLAG_PLAYER_TEAM = 0x1;
    // countOpponents counts the team.
    static constexpr uint8_t FLAG_OPPONENT_TEAM = 0x2;

    cChrTeam(uint8_t index, uint8_t flags) : mIndex(index), mFlags(flags) {}
    ~cChrTeam() override;

    void add(tCharacter* character);
    // Kills the character and erases its first occurrence; nothing when it is absent.
    void remove(tCharacter* character);
    // Erases the first occurrence without killing (the character is already dying).
    void erase(tCharacter* character);
    // Kills every member and empties the list.
    void clear();

    uint8_t getIndex() const { return mIndex; }
    uint8_t getFlags() const { return mFlags; }
    // A copy of the members, taken under the lock.
    std::vector<tCharacter*> getMembers() const {
        std::shared_lock lock(mLock);
        return mMembers;
    }
    size_t size() const {
        std::shared_lock lock(mLock);
        return mMembers.size();
    }
    // Calls fn(member) in list order under the shared lock until it answers true; returns
    // that member or null. fn must not add to or erase from any team.
    template <class Fn>
    tCharacter* findIf(Fn&& fn) const {
        std::shared_lock lock(mLock);
        for (tCharacter* member : mMembers) {
            if (fn(member)) return member;
        }
        return nullptr;
    }
    uint32_t mCounter = 0;

private:
    uint8_t mIndex;
    uint8_t mFlags;
    mutable std::shared_mutex mLock;
    std::vector<tCharacter*> mMembers;
};
