#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <picojson.h>

#include "flow/cResourceCsvWMLandmark.h"
#include "math/Vector.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "village/iNpcWork.h"

class cResourceCsvNpcSchedule;
class cResourceCsvNpcScheduleData;
class tCharacter;
class tScriptCmd;
struct NPC_PET_KIND_T;

// What a village character is placed from: the character to move (null: make one), its kind
// and colour, and the spot (rotation in degrees, animation -1 none).
struct NPC_SPAWN_REQUEST_T {
    tCharacter* mpCharacter = nullptr;
    std::string mName;
    uint8_t mColorVariation = 0;
    Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
    float mRotation = 0.0f;
    int32_t mAnmNo = -1;
};

// One villager of the home village.
class cSpecNpcPeople {
public:
    cSpecNpcPeople() = default;
    explicit cSpecNpcPeople(uint8_t index);
    virtual ~cSpecNpcPeople() = default;  // the work goes with it
    cSpecNpcPeople(const cSpecNpcPeople&) = delete;
    cSpecNpcPeople& operator=(const cSpecNpcPeople&) = delete;

    // Free for quests and errands: not held by bit 0 of mNpcF, its current schedule row (if
    // any) is an Idle one, and it has no work or only a gathering one.
    bool isFree() const;
    // The place of the current schedule row in force: the first whose running sum of percents
    // exceeds the villager's seed, else the last; null without a row or places.
    const cResourceCsvNpcScheduleData::PLACE_T* getSchedulePlaceEntry() const;
    // The world-map landmark where the villager is now: the collecting place of its gathering
    // work while its schedule leaves it free; else the landmark of the stage its place entry
    // names, when its row shows on the world map or that stage is the village ("Home"). Null
    // otherwise.
    const cResourceCsvWMLandmark::LANDMARK_T* getSchedulePlace() const;
    // Finishes and deletes the villager's work, if any.
    void endWork();
    // Places the villager's character at its scheduled place when that place's stage (or one
    // of the running stage's alternates) is running, and returns it. Otherwise its character,
    // if any, is deleted when its stage event belongs to the context, else sent away.
    tCharacter* deploy(tScriptCmd* context);
    // Moves the request's character to the spot, or makes one there (logged and null for a
    // kind not in the character database or a colour it does not have); then puts it on the
    // ground.
    static tCharacter* spawnCharacterInternal(const NPC_SPAWN_REQUEST_T& request);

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

// One pet of the home village: pets 0-4 are the dogs, 5-9 the cats.
class cSpecNpcPet {
public:
    static constexpr uint8_t kRestraintCount = 8;
    // The pets of a group (0 the dogs, 1 the cats) are this many.
    static constexpr uint8_t kGroupSize = 5;
    static constexpr uint8_t kNoIndex = 255;
    // The reported state while an event holds the pet.
    static constexpr uint8_t kStateRestrained = 3;
    enum KIND : uint8_t { KIND_DOG = 0, KIND_CAT = 1 };
    enum STATE : uint8_t { STATE_ABSENT = 0, STATE_PRESENT = 1, STATE_AWAY = 2 };

    // One spot a pet may be shown at.
    struct DEPLOY_T {
        uint8_t mSeasonMask = 0x0F;   // bits 0-3: spring, summer, autumn, winter
        uint8_t mWeatherMask = 0x0F;  // bits 0-3: sun, cloud, rain, snow
        std::string mBg;
        uint32_t mBgHash = 0;
        Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
        float mAngle = 0.0f;
        uint16_t mAnmNo = 0;
    };

    cSpecNpcPet() = default;
    explicit cSpecNpcPet(uint8_t index) : mIndex(index), mKind(index < kGroupSize ? KIND_DOG : KIND_CAT) {}
    virtual ~cSpecNpcPet() = default;
    cSpecNpcPet(const cSpecNpcPet&) = default;
    cSpecNpcPet& operator=(const cSpecNpcPet&) = default;

    // Pet kind `index`'s name and deploy spots from its element of
    // "Param/Game/Schedule/Pet.json", read once with the common resources. An index past the
    // ten pets is skipped with a warning; members of the wrong JSON type are logged and
    // skipped.
    static void setupKind(size_t index, const picojson::object& element);
    static uint32_t getKindSetupCount();
    // The kind read for a pet index, or null past the ten pets.
    static const NPC_PET_KIND_T* getKind(size_t index);
    // Forgets every kind read (tests start from empty kinds).
    static void clearKinds();

    // The spot the pet takes now: its kind's Day list by day, else its Night list, picked by
    // mPattern; a spot not usable now gives way to the usable ones, picked the same way.
    // Null when the list is empty or no spot is usable.
    const DEPLOY_T* chooseDeploySpot() const;
    // The pet's character (its kind in the kind's colour) in the three teams, or null.
    tCharacter* findCharacter() const;
    // Places the pet at its spot when it is present and the spot's stage runs, and returns
    // its character; otherwise its character, if any, is sent away. No usable spot leaves
    // everything as it is.
    tCharacter* deploy();

    // Holds the pet for the name (an event): one slot per name; a ninth name is logged and
    // ignored.
    void registRestraint(const std::string& name);
    // Lets every hold of the name go.
    void releaseRestraint(const std::string& name);
    bool isRestrained() const;
    // mState, or kStateRestrained while held.
    uint8_t getReportedState() const { return isRestrained() ? kStateRestrained : mState; }

    uint8_t mIndex = kNoIndex;
    uint8_t mKind = KIND_DOG;
    uint8_t mState = STATE_ABSENT;
    uint8_t mPattern = 0;  // the deploy seed, 0 to 255, drawn anew each day
    uint32_t mRestraints[kRestraintCount] = {};
    // How often deploy ran (not saved).
    uint32_t mDeployCount = 0;
};

// A pet's character and spots, from "Param/Game/Schedule/Pet.json".
struct NPC_PET_KIND_T {
    std::string mName;
    uint32_t mNameHash = 0;
    uint8_t mColorVariation = 0;
    std::vector<cSpecNpcPet::DEPLOY_T> mDay;
    std::vector<cSpecNpcPet::DEPLOY_T> mNight;
};

// Whether a spot may be used now: the calendar's season and weather (sun on a stage whose
// time is stopped) are in its masks.
bool isPetDeployUsable(const cSpecNpcPet::DEPLOY_T& spot);

// An animal a script placed in the village (not saved).
struct PLACED_ANIMAL_T {
    uint32_t mHash = 0;  // its character database name
    uint8_t mFlag = 0;   // the script's own
    Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
    float mAngle = 0.0f;
    int16_t mAnmNo = -1;  // -1: none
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
    // The works go first: a gathering work hands its dog back as it is deleted.
    virtual ~cSpecNpc();
    cSpecNpc(const cSpecNpc&) = delete;
    cSpecNpc& operator=(const cSpecNpc&) = delete;

    // Recomputes every villager's current schedule row for the calendar's time slot. The
    // rows test a mask of the villagers that are free; a chosen row can change a villager's
    // freedom, so the passes repeat while the mask changes, eight at most.
    void updateSchedules();
    // Each frame: runs the villagers' works (deleting those that are over), renews the paddy
    // ducks at a new year and takes the ducks in at nightfall or outside the growing step.
    void update();
    // Whether the cow shed can be used: in free play, or once the story opened it.
    static bool isUshiOpen();
    // Whether the livestock shed can be used: always in free play; otherwise once
    // "499_Sub_Diveriv_Kachikugoya" is set, and at home level 1 only after "699_Repair_Kachiku".
    static bool isKachikugoyaOpen();
    // True when the villager mask (9 bits) is 0 or every villager in it is free. Otherwise,
    // for a quest (hash not 0), the message log names the quest and every villager of the
    // mask.
    bool checkQuestMembers(uint16_t mask, uint32_t questHash) const;

    // The first n pets of a group (0 dogs, 1 cats) that are present and not held, as bits of
    // their offsets in the group.
    uint32_t pickFreePets(uint8_t group, uint8_t n) const;
    // The dogs whose reported state is not 0 (held dogs count).
    uint8_t countPresentDogs() const;
    // The collect slots (the first five pets, the dogs a gathering work takes along) that are
    // not free: those whose state is not present (1). The gathered items themselves go to the
    // inventory's collecting list, so a slot holds none.
    uint8_t countBusyCollectSlots() const;

    // The record of a script's animal by character name: an existing one only takes the new
    // flag. The reference holds until the next record is added.
    PLACED_ANIMAL_T& registPlacedAnimal(const std::string& name, uint8_t flag);
    PLACED_ANIMAL_T* findPlacedAnimal(uint32_t hash);
    // Sets a record's spot; false when no record has the hash.
    bool setPlacedAnimal(uint32_t hash, const Vx::Vec3& position, float angle, int16_t anmNo);
    // Moves the record's animal to its spot when it exists, else makes it there.
    static tCharacter* spawnPlacedAnimal(const PLACED_ANIMAL_T& record);

    // Every village character not kept is deleted when its stage event belongs to the
    // context, else sent away: villagers outside the keep mask, pets, the pen animals and the
    // placed animals. Then the heroine's idle is reset.
    void clearCharacters(uint16_t keepMask, tScriptCmd* context);
    // The heroine waiting for her idle (farming forms only) stops her move and idles.
    static void resetPlayerIdle();
    // The character (the heroine) that waits to go back to her idle; 0 none.
    static void setPlayerIdlePending(uint32_t characterId);
    static uint32_t getPlayerIdlePending();
    // The event script that owns a village character's stage event (null: the stage's own),
    // recorded until stage events carry it themselves. Those of the context are deleted with
    // it instead of being sent away.
    static void setStageEventContext(uint32_t characterId, const tScriptCmd* context);
    static const tScriptCmd* getStageEventContext(uint32_t characterId);
    // The schedules, then villagers, pets and placed animals, the stage's own animals and the
    // heroine's idle.
    void refreshVillage();

    cSpecNpcPeople mPeoples[kPeopleCount];
    cSpecNpcPet mPets[kPetCount];
    std::vector<PLACED_ANIMAL_T> mPlacedAnimals;
    // Village flags: bit 0 the duck door is open, bit 1 the ducks were not renewed (no eggs are
    // laid while it is set).
    uint8_t mAigamoFlag = 0;
    std::atomic<uint8_t> mDucksOut{0};
    // How often the schedules were recomputed, and the passes of the last time (debugging aids).
    uint8_t mScheduleLastPasses = 0;
    uint32_t mScheduleUpdateCount = 0;
};
