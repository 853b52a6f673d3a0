#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "character/cChrTeam.h"
#include "system/Singleton.h"

class tCharacter;

// The characters, sorted into three teams; the teams stay empty until characters are made.
class sCharacter : public Vx::Singleton, public Vx::GlobalInstance<sCharacter> {
public:
    static constexpr size_t kTeamCount = 3;

    // Team 0 is searched for the player; teams 1 and 2 are counted as opponents.
    sCharacter();
    ~sCharacter() override;

    cChrTeam& getTeam(size_t team) { return *mTeams[team]; }
    const cChrTeam& getTeam(size_t team) const { return *mTeams[team]; }

    // The first character, in the teams searched for the player and in list order, that is a
    // player, not NoActive and not removed with a drop; null when there is none.
    tCharacter* getPlayer() const;
    // The character with that id, searched in the three teams in order; null when none has it.
    tCharacter* findCharacter(uint32_t id) const;

private:
    std::unique_ptr<cChrTeam> mTeams[kTeamCount];
};
