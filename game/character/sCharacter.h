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
#include "character/cChrTeam.h"
#include "math/Vector.h"
#include "particle/cModelColorFadeData.h"
#include "system/Singleton.h"

class tCharacter;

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
    // Releases every loaded resource, kills the characters and deletes the records.
    ~sCharacter() override;

    cChrTeam& getTeam(size_t team) { return *mTeams[team]; }
    const cChrTeam& getTeam(size_t team) const { return *mTeams[team]; }

    // The first character, in the teams searched for the player and in list order, that is a
    // player, not NoActive and not removed with a drop; null when there is none.
    tCharacter* getPlayer() const;
    // The character with that id, searched in the three teams in order; null when none has it.
    tCharacter* findCharacter(uint32_t id) const;
    // The n-th character (from 0), over the three teams in order, whose record name hashes
    // like the name; live-only skips and does not count characters being removed.
    tCharacter* findCharacterNamed(const std::string& name, bool liveOnly, uint8_t n) const;

    // Whether the point lies near the player on screen: turned by the current camera's view
    // rotation, its view x and y lie within scale x the length of mPlayerExtent of
    // mPlayerView. False without a current camera.
    bool isNearPlayerOnScreen(const Vx::Vec3& point, float scale) const;
    // The player's centre in view x and y, and the view's visible width and height at her
    // depth. Kept by the screen update of the characters; set directly until it exists.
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
};
