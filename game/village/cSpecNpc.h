#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include <picojson.h>

#include "village/cResourceCsvNpcSchedule.h"
#include "village/iNpcWork.h"

class cResourceCsvNpcSchedule;
class cResourceCsvNpcScheduleData;
class tCharacter;
class tScriptCmd;

// One villager of the home village.
class cSpecNpcPeople {
public:
    cSpecNpcPeople() = default;
    explicit cSpecNpcPeople(uint8_t index);
    virtual ~cSpecNpcPeople() = default;
    cSpecNpcPeople(const cSpecNpcPeople&) = delete;
    cSpecNpcPeople& operator=(const cSpecNpcPeople&) = delete;

    // Free for quests and errands: not held by bit 0 of mNpcF, its current schedule row (if
    // any) is an Idle one, and it has no work or only a gathering one.
    bool isFree() const;
    // The place of the current schedule row in force: the first whose running sum of percents
    // exceeds the villager's seed, else the last; null without a row or places.
    const cResourceCsvNpcScheduleData::PLACE_T* getSchedulePlaceEntry() const;
    // Finishes and deletes the villager's work, if any.
    void endWork();
    // Places the villager's character on the current stage for its schedule (owned by the
    // script when one is given) and returns it. The placement comes with the villagers' own
    // subsystem; until then this counts its calls and places no one.
    tCharacter* deploy(tScriptCmd* script);

    // Sets the villagers up for a new game state. The villagers' start-of-game set-up comes
    // with their own subsystem; until then this counts its calls.
    static void setup();
    static uint32_t getSetupCount();

    uint8_t mIndex = 0;
    const cResourceCsvNpcSchedule* mpSchedule = nullptr;
    // The schedule row that applies now, or null.
    const cResourceCsvNpcScheduleData* mpCurrentRow = nullptr;
    uint8_t mSchedulePlaceSeed = 0;  // 0 to 99, drawn anew each day
    // Bit 0: unavailable whatever the schedule says (set only by save data).
    uint32_t mNpcF = 0;
    std::unique_ptr<iNpcWork> mpWork;
    uint8_t mScriptCounter = 0;
    // How often deploy ran (not saved).
    uint32_t mDeployCount = 0;
};

// One pet of the home village.
class cSpecNpcPet {
public:
    cSpecNpcPet() = default;
    explicit cSpecNpcPet(uint8_t index) : mIndex(index), mGroup(index < 5 ? 0 : 1) {}
    virtual ~cSpecNpcPet() = default;

    // Pet kind `index`'s deploy spots from its element of "Param/Game/Schedule/Pet.json",
    // read once with the common resources. The spots come with the pets' deployment; until
    // then this only counts the kinds set up. An index past the ten pets is skipped with a
    // warning.
    static void setupKind(size_t index, const picojson::object& element);
    static uint32_t getKindSetupCount();

    // Places the pet on the current stage by its spot table. The spots come with the pets'
    // deployment; until then this counts its calls.
    void deploy() { ++mDeployCount; }

    uint8_t mIndex = 0;
    uint8_t mGroup = 0;
    uint8_t mAvailable = 0;
    uint8_t mDeploySeed = 0;  // 0 to 255, drawn anew each day
    // How often deploy ran (not saved).
    uint32_t mDeployCount = 0;
};

// The villagers and pets part of the game state.
class cSpecNpc {
public:
    static constexpr uint8_t kPeopleCount = 9;
    static constexpr uint8_t kPetCount = 10;
    static const char* const kPeopleNames[kPeopleCount];

    // The hashes of the event flags that schedule rows test: a change of one of them
    // recomputes the schedules.
    static inline std::unordered_set<uint32_t> sWatchedVariables;

    cSpecNpc();
    virtual ~cSpecNpc() = default;
    cSpecNpc(const cSpecNpc&) = delete;
    cSpecNpc& operator=(const cSpecNpc&) = delete;

    // Recomputes every villager's current schedule row.
    void updateSchedules() { ++mScheduleUpdateCount; }
    // Each frame: runs the villagers' works, deleting those that are over.
    void update();
    // Whether the livestock shed can be used: always in free play; otherwise once
    // "499_Sub_Diveriv_Kachikugoya" is set, and at home level 1 only after "699_Repair_Kachiku".
    static bool isKachikugoyaOpen();
    // True when the villager mask (9 bits) is 0 or every villager in it is free. The message
    // naming a quest's missing members comes with the quests; a quest hash is not used yet.
    bool checkQuestMembers(uint16_t mask, uint32_t questHash) const;

    cSpecNpcPeople mPeoples[kPeopleCount];
    cSpecNpcPet mPets[kPetCount];
    // Village flags: bit 0 the duck door is open, bit 1 the ducks were not renewed (no eggs are
    // laid while it is set).
    uint8_t mAigamoFlag = 0;
    std::atomic<uint8_t> mDucksOut{0};
    // How often the schedules were recomputed (a debugging aid).
    uint32_t mScheduleUpdateCount = 0;
};
