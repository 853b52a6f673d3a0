#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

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

    // Loading and releasing a kind's resources for some colour variants. Until the character
    // database is read these record each call (mResourceCalls) and answer from the stand-in's
    // list of kinds without a record: such a kind logs "Database not found" and gives false.
    struct RESOURCE_CALL_T {
        bool mbRead = false;  // false: a release
        uint32_t mNameHash = 0;
        std::vector<uint8_t> mColors;
        uint8_t mWait = 0;  // the requests' sync option (reads only)
    };
    bool readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait);
    bool freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors);

    // Reads the character resource list "Resource/ResList_Character.json" once the common
    // resources are in. The list comes with the character database; until then this only
    // counts the calls.
    void setupDatabase();
    uint32_t mSetupDatabaseCount = 0;

    std::vector<RESOURCE_CALL_T> mResourceCalls;     // under the singleton's lock
    std::unordered_set<uint32_t> mMissingDatabases;  // kinds answered as absent

private:
    std::unique_ptr<cChrTeam> mTeams[kTeamCount];
};
