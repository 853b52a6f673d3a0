#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "math/Vector.h"
#include "particle/cModelColorFadeData.h"
#include "system/Singleton.h"

class tCharacter;
class tChrPostProcess;
namespace Vx {
class Task;
}

// The characters, sorted into three teams, and the database of character kinds with the
// loading and releasing of their resources by colour variant.
class sCharacter : public Vx::Singleton, public Vx::GlobalInstance<sCharacter> {
public:
    static constexpr size_t kTeamCount = 3;
    static constexpr const char* kParamPath = "Param/Character/Character.json";

    // The colour-fade presets, in the order of their "Type" names.
    enum COLOR_FADE : uint8_t {
        COLOR_FADE_DEAD,
        COLOR_FADE_ENTRY,
        COLOR_FADE_BUFF,
        COLOR_FADE_DEBUFF,
        COLOR_FADE_COUNT
    };
    static constexpr const char* kColorFadeNames[COLOR_FADE_COUNT] = {"Dead", "Entry", "Buff", "Debuff"};

    // mDebugFlag: the resource listing of the draw step.
    static constexpr uint32_t DEBUG_FLAG_RESOURCES = 1u << 5;

    // The kinds of one category, sorted by name, and their names in the same order.
    struct CATEGORY_T {
        std::vector<cChrDatabase*> mDatabases;
        std::vector<std::string> mNames;
    };

    // Team 0 is searched for the player; teams 1 and 2 are counted as opponents.
    sCharacter();
    // Kills the pre- and post-process tasks, releases every loaded resource, kills the
    // characters and deletes the records.
    ~sCharacter() override;

    // Makes, places, registers and starts one character; null (with a warning) for a name not
    // in the database, a team above 2 or a task list above 31. The caller keeps the record.
    tCharacter* createCharacterInstance(const iChrCreateParam& param);
    // The next id of characters and platoons (the first is 1).
    uint32_t takeId() { return ++mIdCounter; }

    // Frees the team lists that insertions from jobs replaced; then platoons, the player's
    // place on screen and the collision plane in front of her.
    void update();
    // The platoons' draw callbacks, then the resource listing of mDebugFlag bit 5.
    void draw();

    cChrTeam& getTeam(size_t team) { return *mTeams[team]; }
    const cChrTeam& getTeam(size_t team) const { return *mTeams[team]; }

    // The first character, in the teams searched for the player and in list order, that is a
    // player, not NoActive and not removed with a drop; null when there is none.
    tCharacter* getPlayer() const;
    // The character with that id, searched in the three teams in order; null when none has it,
    // or with liveOnly when its removal request is 2 or more.
    tCharacter* findCharacter(uint32_t id, bool liveOnly = false) const;
    // The n-th (from 0) character of the kind over the three teams; with liveOnly characters
    // being removed (request 2 or more) are skipped and not counted.
    tCharacter* findCharacterByName(uint32_t nameHash, bool liveOnly, uint8_t n = 0) const;
    tCharacter* findCharacterNamed(const char* name, bool liveOnly = false, uint8_t n = 0) const;
    // Whether the address is a member of one of the three teams, asked under the manager's
    // lock: what a script hands back as a character is used only while this holds. The address
    // is compared, never followed.
    bool isLiveCharacter(const void* character) const;
    // Characters of the opponent teams that are neither NoActive nor Dead.
    uint16_t countOpponents() const;
    // Every character that is not a player is asked to vanish and drop.
    void finishNonPlayers();
    // Every character whose kind is among the comma-separated names is asked to vanish and drop.
    void removeCharacters(const char* names);

    // Platoons: unnamed ones by id, named ones by name (an empty name always makes a new one).
    cChrPlatoon* createPlatoon();
    // Takes in a platoon made elsewhere (a kind of its own), giving it the next id.
    cChrPlatoon* addPlatoon(std::unique_ptr<cChrPlatoon> platoon);
    void destroyPlatoon(uint32_t id);
    cChrPlatoon* findPlatoon(uint32_t id) const;
    cChrPlatoon* getNamedPlatoon(const char* name);
    cChrPlatoon* findNamedPlatoon(const char* name) const;
    cChrPlatoon* findNamedPlatoonById(uint32_t id) const;
    void clearNamedPlatoons();
    // Deletes the objects queued for deletion; none is queued so far.
    void deleteQueuedObjects() {}
    size_t getPlatoonCount() const { return mPlatoons.size(); }
    size_t getNamedPlatoonCount() const { return mNamedPlatoons.size(); }

    // The manager tasks before and after the characters; killed by the destructor.
    Vx::Task* mPreProcess = nullptr;
    Vx::Task* mPostProcess = nullptr;
    // The post-process task, whose throw manager takes the throw requests of hits; null
    // before the in-game process starts the pair.
    tChrPostProcess* getPostProcess() const;

    // Whether the point lies near the player on screen: turned by the current camera's view
    // rotation, its view x and y lie within scale x the length of mPlayerExtent of
    // mPlayerView. False without a current camera.
    bool isNearPlayerOnScreen(const Vx::Vec3& point, float scale) const;
    // The player's centre in view x and y, and the view's visible width and height at her
    // depth; written by update.
    Vx::Vec2 mPlayerView;
    Vx::Vec2 mPlayerExtent;

    // Builds one record per file of the character list and files it under its category,
    // then reads the colour-fade presets. Entries and files of the wrong shape are logged
    // and skipped; mReady is 1 afterwards. A second call builds the database anew.
    void setupDatabase();
    // The record of a kind, or null.
    cChrDatabase* findDatabase(uint32_t nameHash) const;

    // Loads a kind's resources for the colours, then its related characters' with their own
    // colours. False (with a warning) for a kind without a record. A kind met again with the
    // same colours in one call is skipped with a warning, so a cycle of related kinds ends.
    bool readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait);
    bool readResourceByName(const std::string& name, uint8_t color, uint8_t wait);
    // Releases what readResource loaded: related characters first, then characters of the
    // kind in a colour this release unloads are killed, then the references go.
    bool freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors);
    // Every loaded resource released at once, whatever its count.
    void freeAllResources();

    std::atomic<uint8_t> mReady{0};
    std::unordered_map<uint32_t, std::unique_ptr<cChrDatabase>> mDatabases;
    CATEGORY_T mCategories[cChrDatabase::kCategoryCount];
    std::array<cModelColorFadeData, COLOR_FADE_COUNT> mColorFades;
    std::atomic<uint32_t> mDebugFlag{0};

private:
    using Visited = std::set<std::pair<uint32_t, std::vector<uint8_t>>>;
    bool readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait, Visited& visited);
    bool freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors, Visited& visited);
    void clearDatabases();
    void readColorFades();

    std::unique_ptr<cChrTeam> mTeams[kTeamCount];
    std::atomic<uint32_t> mIdCounter{0};
    std::vector<std::unique_ptr<cChrPlatoon>> mPlatoons;
    std::vector<std::unique_ptr<cChrPlatoon>> mNamedPlatoons;
};
