#pragma once
#include <array>
#include <vector>

#include "system/Singleton.h"

class tCharacter;

// The characters of the three teams; the teams stay empty until characters are made.
class sCharacter : public Vx::Singleton, public Vx::GlobalInstance<sCharacter> {
public:
    static constexpr size_t kTeamCount = 3;

    sCharacter() = default;
    ~sCharacter() override = default;

    const std::vector<tCharacter*>& getTeam(size_t team) const { return mTeams[team]; }

private:
    std::array<std::vector<tCharacter*>, kTeamCount> mTeams;
};
