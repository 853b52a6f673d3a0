#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "system/Singleton.h"

class cSpecDb;
class cSpecDate;
class cSpecCharacter;
class cSpecNpc;
class cSpecEvent;
class cSpecTanbo;
class cSpecFood;
class cSpecPlayData;
class iSpecWorld;

// The root of the live game state: it owns one object of each part, sets them up once
// the common resources are loaded, advances them every frame in a fixed order, moves
// them to a scenario number and deletes them together. Its mutex is the game-state
// lock, which guards the inventory walks, the event state's pending messages, flag
// requests and mining records, and every event-flag write made from a job thread.
class sSpec : public Vx::Singleton, public Vx::GlobalInstance<sSpec> {
public:
    enum FLAG : uint32_t {
        FLAG_EVENT_DISABLE = 1u << 0,
        FLAG_EVENT_FLAG_FIX = 1u << 1,
        FLAG_DAILY_EVENT_NO_CHECK = 1u << 2,
        FLAG_NPC_DEBUG_INFO = 1u << 3,
        FLAG_INITIALIZED_GAME_START = 1u << 4,
    };

    static constexpr uint8_t kScenarioStageCount = 14;

    sSpec();
    ~sSpec() override;
    sSpec(const sSpec&) = delete;
    sSpec& operator=(const sSpec&) = delete;

    // Fills the parts from the game's data files; returns the previous set-up flag.
    uint8_t setup();
    // One frame of the game state; main thread.
    void update();
    // Moves the state to a scenario number.
    void applyScenario(uint16_t scenario);
    // Brings the paddy, inventory, kohaku, equipment and attack-skill slots up to a scenario
    // index (0 to 13; a larger index counts as 13).
    void prepareScenarioItems(uint8_t index);

    uint8_t isSetUp() const { return mbSetUp.load(); }

    // The flags word, changed by atomic read-modify-write so that bits set from two
    // threads never undo each other.
    uint32_t getFlags() const { return mFlags.load(); }
    bool testFlags(uint32_t mask) const { return (mFlags.load() & mask) != 0; }
    void setFlags(uint32_t mask) { mFlags.fetch_or(mask); }
    void clearFlags(uint32_t mask) { mFlags.fetch_and(~mask); }

    cSpecDb* getDb() const { return mpDb; }
    cSpecDate* getDate() const { return mpDate; }
    // The heroine is the first character.
    cSpecCharacter* getCharacter(size_t index = 0) const { return mCharacters[index]; }
    cSpecNpc* getNpc() const { return mpNpc; }
    cSpecEvent* getEvent() const { return mpEvent; }
    cSpecTanbo* getTanbo() const { return mpTanbo; }
    cSpecFood* getFood() const { return mpFood; }
    cSpecPlayData* getPlayData() const { return mpPlayData; }

    // The processes, stage, renderer and HUD around the state; a do-nothing world until
    // one is installed. The installer keeps ownership and removes it (null) before
    // deleting it.
    static iSpecWorld& getWorld();
    static void setWorld(iSpecWorld* world);
    // The installed world, null while the defaults stand.
    static iSpecWorld* getInstalledWorld();

    // The scenario stage (0 to 13) a scenario number reaches.
    static uint8_t getScenarioStage(uint16_t scenario);
    // The harvest count a scenario number implies, or 0 when it leaves it unchanged.
    static uint16_t getScenarioHarvestCount(uint16_t scenario);
    // Whether pet i is available at a scenario number.
    static bool isPetAvailable(uint8_t pet, uint16_t scenario);

private:
    void setupSchedules();
    void countPlayTime();

    std::atomic<uint8_t> mbSetUp{0};
    std::atomic<uint32_t> mFlags{0};
    cSpecDb* mpDb = nullptr;
    cSpecDate* mpDate = nullptr;
    std::vector<cSpecCharacter*> mCharacters;
    cSpecNpc* mpNpc = nullptr;
    cSpecEvent* mpEvent = nullptr;
    cSpecTanbo* mpTanbo = nullptr;
    cSpecFood* mpFood = nullptr;
    cSpecPlayData* mpPlayData = nullptr;
};
