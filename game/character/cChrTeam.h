#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "system/Object.h"

class tCharacter;

// One of the character manager's three teams: its members in insertion order. A team owns
// its members: removing them, clearing the team and its destructor kill them, and the task
// system deletes them once they are dead.
//
// Characters are made on job threads while others look characters up thousands of times a
// frame, so readers take no lock: the list is published whole and never changed in place.
// Insertion and erasure copy it under the team's writer lock and publish the copy, so a walk
// sees the list before or after a change, never in between. A replaced list stays readable
// until no job can still be walking it: it is freed at the next change or manager update made
// on the main thread outside a batch (readers are the main thread and the scheduler's jobs),
// else with the team. Killing happens outside the lock.
class cChrTeam : public Vx::Object {
public:
    using Members = std::vector<tCharacter*>;

    // getPlayer searches the team.
    static constexpr uint8_t FLAG_PLAYER_TEAM = 0x1;
    // countOpponents counts the team.
    static constexpr uint8_t FLAG_OPPONENT_TEAM = 0x2;

    cChrTeam(uint8_t index, uint8_t flags);
    ~cChrTeam() override;

    void add(tCharacter* character);
    // Kills the character and erases its first occurrence; nothing when it is absent.
    void remove(tCharacter* character);
    // Erases the first occurrence without killing (the character is already dying); false when
    // it is absent.
    bool erase(tCharacter* character);
    // Kills every member and empties the list.
    void clear();
    // Frees the replaced lists when no job can be walking them.
    void reclaim();

    uint8_t getIndex() const { return mIndex; }
    uint8_t getFlags() const { return mFlags; }
    // The members as last published; stays valid until the caller's job or frame step ends.
    const Members& view() const { return *mMembers.load(std::memory_order_acquire); }
    // A copy of the members.
    Members getMembers() const { return view(); }
    size_t size() const { return view().size(); }
    // Calls fn(member) in list order until it answers true; returns that member or null.
    template <class Fn>
    tCharacter* findIf(Fn&& fn) const {
        for (tCharacter* member : view()) {
            if (fn(member)) return member;
        }
        return nullptr;
    }
    uint32_t mCounter = 0;
    // The damage the team's hits have dealt.
    float mDamageTotal = 0.0f;

private:
    // Under mWriteLock: publishes the list and keeps the one it replaces for reclaim.
    void publish(std::unique_ptr<Members> members);
    void reclaimLocked();

    uint8_t mIndex;
    uint8_t mFlags;
    std::atomic<const Members*> mMembers;
    std::mutex mWriteLock;
    std::unique_ptr<const Members> mCurrent;
    std::vector<std::unique_ptr<const Members>> mRetired;
};
