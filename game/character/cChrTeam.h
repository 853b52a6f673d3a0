#pragma once
#include <cstdint>
#include <vector>

#include "system/Object.h"

class tCharacter;

// One of the character manager's three teams: its members in insertion order. A team owns
// its members: removing them, clearing the team and its destructor kill them, and the task
// system deletes them once they are dead.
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
    // Kills every member and empties the list.
    void clear();

    uint8_t getIndex() const { return mIndex; }
    uint8_t getFlags() const { return mFlags; }
    const std::vector<tCharacter*>& getMembers() const { return mMembers; }

private:
    uint8_t mIndex;
    uint8_t mFlags;
    std::vector<tCharacter*> mMembers;
    uint32_t mCounter = 0;
};
