#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "state/DROP_ENTRY_T.h"

class cEvComEnemyGenerator;
class iBgObject;
class tBg;
class tScriptCmdHud;

// One kind of enemy of a wave: which character, how many and how fast, where they appear and
// with what parameters and drops; and, while the wave runs, the enemies it has out.
struct ENEMY_ENTRY_T {
    // mFlag bits.
    enum : uint16_t {
        FLAG_POSITION_POINT = 1u << 0,
        FLAG_FLOOR_ADJUST = 1u << 1,
        FLAG_LEADER = 1u << 2,
        FLAG_BOSS = 1u << 3,
        FLAG_NO_BOSS_GAUGE = 1u << 4,
        FLAG_END_NO_LEADER = 1u << 5,
        FLAG_FAR_AI_ACTIVE = 1u << 6,
        FLAG_ENTRY_POSITION_FIX = 1u << 7,
        FLAG_HP_DIRECT = 1u << 8,
        FLAG_ARMOR_DIRECT = 1u << 9,
    };
    static constexpr const char* kFlagNames[10] = {
        "PositionPoint", "FloorAdjust", "Leader",           "Boss",     "NoBossGauge",
        "EndNoLeader",   "FarAiActive", "EntryPositionFix", "HpDirect", "ArmorDirect"};
    // Where an enemy comes in from; mDenyEntry bit i takes mode i out.
    enum ENTRY : uint8_t {
        ENTRY_POINT = 0,
        ENTRY_LEFT = 1,
        ENTRY_RIGHT = 2,
        ENTRY_TOP = 3,
        ENTRY_NEAR = 4,
        ENTRY_FAR = 5
    };
    static constexpr const char* kEntryNames[6] = {"Point", "Left", "Right", "Top", "Near", "Far"};
    static constexpr const char* kAiNames[2] = {"Assault", "Sniper"};
    enum ROT : uint8_t { ROT_PLAYER = 0, ROT_IN = 1, ROT_LEFT = 2, ROT_RIGHT = 3 };
    static constexpr const char* kRotNames[4] = {"Player", "In", "Left", "Right"};
    static constexpr const char* kAttributeKeys[5] = {"Slash", "Strike", "Stab", "Magic", "None"};
    static constexpr const char* kAttributeNames[5] = {"Default", "Base", "Weak", "Resist", "Invalid"};
    // The appearance animation of an enemy entering from an edge whose entry gives none.
    static constexpr uint8_t kEdgeAnimation = 19;
    static constexpr int16_t kOwnArmor = -1;

    // One drop: the item as the character's drop list takes it, and its name as written.
    struct DROP_T {
        cSpecCharacterDropItem mItem;
        std::string mName;
    };

    // Counters, timers and the live list back to their start; the enemies are not touched.
    void reset();
    // The keys of one enemy object; a list member of the wrong JSON type is logged with who
    // and skipped.
    void readJson(const picojson::object& object, const char* who);
    // One enemy object of the "Enemies" array at the depth, as the stage editor keeps it: the
    // box rounded, "PositionPoint" following it, the floor measured on the main stage and
    // drops of unknown items left out.
    void writeJson(std::string& out, uint8_t depth, bool last) const;

    // --- configured ---
    uint16_t mFlag = 0;
    std::string mName;
    uint32_t mNameHash = 0;
    int8_t mColor = 0;
    uint32_t mBody = 1;
    uint8_t mAi = 0;
    uint8_t mAnmNo = 0;
    int16_t mLevel = 0;
    int16_t mHp = 100;
    int16_t mArmor = 100;
    int16_t mAttack = 100;
    int16_t mDefense = 100;
    int16_t mPercentDamage = 100;
    int16_t mKohaku = 100;
    uint8_t mAttributeDamages[5] = {0, 0, 0, 0, 0};
    uint8_t mTotal = 1;
    uint8_t mUnit = 0;
    uint16_t mDelay = 0;
    uint16_t mInterval = 0;
    Vx::cRangeValue<Vx::Vec3> mPosition;
    float mFloor = std::numeric_limits<float>::quiet_NaN();
    uint8_t mRotType = ROT_PLAYER;
    uint8_t mDenyEntry = 0;
    std::string mExCode;
    std::vector<DROP_T> mDrops;

    // --- while the wave runs ---
    std::vector<uint32_t> mLive;
    uint8_t mSpawned = 0;
    float mDelayTimer = 0.0f;
    // Starts at the largest float so that the first spawn follows the delay at once.
    float mIntervalTimer = std::numeric_limits<float>::max();
    bool mbUnitFull = false;
    bool mbFinished = false;
};

// The enemy generator component: once the player comes near (touching the volume, entering
// the region, or the camera seeing a spawn box), it sends its waves one after the other,
// each a platoon of enemies that come in from the screen's edges, optionally fencing the
// player in the region with the camera's scroll limited to it. A wave ends with its finishing
// script and stage action; after the last one the clear time can be recorded so the battle
// comes back only after a calendar interval.
class cEvComEnemyGenerator : public iEventComponent {
public:
    enum STATE : uint8_t { STATE_WAITING = 0, STATE_RUNNING = 1, STATE_DONE = 2 };
    enum RESPAWN : uint8_t {
        RESPAWN_NONE = 0,
        RESPAWN_HALF_DAY = 1,
        RESPAWN_DAY = 2,
        RESPAWN_MONTH = 3,
        RESPAWN_YEAR = 4
    };
    static constexpr const char* kRespawnNames[5] = {"None", "HalfDay", "Day", "Month", "Year"};
    // mRegionFlag: bits 0-3 the sides that hold the characters (top, bottom, left, right),
    // bits 4-7 the same sides taken out of the camera's scroll limit.
    static constexpr uint8_t kDefaultRegionFlag = 15;
    // The key of the enemies' limit region.
    static constexpr const char* kEnemyLimitKey = "EnemyGenerator";
    // The in-game scene bit that holds spawning.
    static constexpr uint32_t kSceneHoldSpawn = 0x20;
    static constexpr uint16_t kRayMask = 511;

    // The random draws: [a, b] for integers and [a, b) for floats. Tests replace them.
    struct RANDOM_T {
        std::function<int32_t(int32_t, int32_t)> mInt;
        std::function<float(float, float)> mFloat;
    };

    class cWave {
    public:
        // WAVE_DATA_T::mFlag bits.
        enum : uint32_t {
            FLAG_END_DESTROY = 1u << 0,
            FLAG_END_LEADER_DEAD = 1u << 1,
            FLAG_ACTIVATE_REGION_IN = 1u << 2,
            FLAG_FAR_AI_ACTIVE = 1u << 3,
            FLAG_DENY_BOSS_CAMERA = 1u << 4,
        };
        static constexpr const char* kFlagNames[5] = {"EndDestroy", "EndLeaderDead", "ActivateRegionIn",
                                                      "FarAiActive", "DenyBossCamera"};
        enum CODE : uint8_t {
            CODE_BG_OBJECT_DISABLE = 0,
            CODE_OPEN = 1,
            CODE_THROUGH_DOWN = 2,
            CODE_TRAVEL_MASTERY = 3,
            CODE_NONE = 4
        };
        static constexpr const char* kCodeNames[4] = {"BgObjectDisable", "Open", "ThroughDown",
                                                      "TravelMastery"};

        struct WAVE_DATA_T {
            uint32_t mFlag = FLAG_END_DESTROY;
            std::string mScript;
            uint8_t mCodeKind = CODE_NONE;
            std::string mCode;
        };

        cWave() = default;
        // The data and the entries, with nothing running.
        cWave(const cWave& other);
        cWave& operator=(const cWave&) = delete;
        // The platoon destroyed and the script task killed; the enemies are left alone.
        virtual ~cWave();

        // The finishing script, the stage action, then the platoon destroyed and every entry
        // reset with its enemies that still live killed.
        void finish(cEvComEnemyGenerator& generator);
        // "Data" and "Enemies" of one wave object.
        void readJson(const picojson::object& object, const char* who);
        void writeJson(std::string& out, uint8_t depth, bool last) const;

        WAVE_DATA_T mData;
        std::vector<ENEMY_ENTRY_T> mEnemies;
        uint32_t mPlatoonId = 0;
        // Cleared by the task when it ends.
        tScriptCmdHud* mScriptTask = nullptr;

    private:
        void runStageAction(const cEvComEnemyGenerator& generator) const;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComEnemyGenerator(cEventObject* object);
    // Takes its scroll limit and the player's limit region away and lets the stage object go
    // off again; the waves go with their platoons and scripts, the enemies stay.
    ~cEvComEnemyGenerator() override;

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_ENEMY_GENERATOR; }
    void update(float dt) override;
    bool needsPlayerContact() const override { return true; }
    // The finishing scripts.
    void collectResources(std::vector<std::string>& paths) const override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // The game time (hours) at which a battle cleared at clearedHours comes back; clearedHours
    // itself for RESPAWN_NONE.
    static double getReturnTime(uint8_t interval, double clearedHours);
    static float getSunrise(uint8_t season, uint8_t day);
    static float getSunset(uint8_t season, uint8_t day);

    bool isRegionSet() const;
    // The key of the player's limit region that this generator sets.
    uint32_t getPlayerLimitKey() const { return mPlayerLimitKey; }
    // The stage object that owns the event, and the stage it stands in (the main stage when
    // the owner has none).
    iBgObject* getBgObject() const;
    static tBg* getMainStage();
    tBg* getStage() const;
    cWave* getCurrentWave() const { return mWave < mWaves.size() ? mWaves[mWave].get() : nullptr; }

    int32_t randomInt(int32_t a, int32_t b) const;
    float randomFloat(float a, float b) const;

    uint8_t mState = STATE_WAITING;
    bool mbStartedByView = false;
    std::vector<std::unique_ptr<cWave>> mWaves;
    uint8_t mWave = 0;
    uint8_t mRegionFlag = kDefaultRegionFlag;
    Vx::cRangeValue<Vx::Vec3> mRegionPoint;
    int32_t mScrollLimitId = 0;
    uint8_t mRespawnInterval = RESPAWN_NONE;
    RANDOM_T mRandom;

protected:
    cEvComEnemyGenerator(const cEvComEnemyGenerator& other);

private:
    friend struct ENEMY_ENTRY_T;
    // The waiting test: respawn time, the touch edge, the region and the camera.
    void updateWaiting();
    void updateRunning(float dt);
    // The region fence and the scroll limit, once the player stands in the region.
    void applyRegion();
    void releaseRegion();
    bool testCamera();
    void end();
    // One entry's frame, and one enemy of it.
    void updateEntry(cWave& wave, ENEMY_ENTRY_T& entry, float dt);
    void spawn(cWave& wave, ENEMY_ENTRY_T& entry);

    uint32_t mPlayerLimitKey;
};
