#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "math/Vector.h"
#include "stage/tBgDungeon.h"

class cChrPlatoon;
class iShot;
class tCharacter;
namespace Vx {
class tHudFont;
}

// The flower-wave arena: the heroine guards a blooming flower while waves of enemies drop in
// from above and walk in from the sides. The stage keeps the match: a day clock that walks
// the arena's sky once through the eight times of day, the enemy spawns of the current wave
// record, the kill score with its decaying chain multiplier, the bloom and the wave bonus,
// and night in the last seconds. When a wave starts and ends, and what the HUD shows, is the
// stage scripts' business; they drive the stage through the operations below.
//
// Threads: the scores, kill counts and bloom are written from the enemies' destroyed
// callbacks (their own jobs) and from script tasks, so those writes hold the stage mutex.
class tBgMiyakoHanasaka : public tBgDungeon {
public:
    static constexpr uint8_t kKindCount = 3;
    static constexpr uint8_t kTierCount = 4;
    static constexpr uint8_t kWaveRecordsMode1 = 20;
    static constexpr uint8_t kSlotUnset = 255;
    static constexpr uint32_t kScoreCap = 99999999;
    static constexpr uint8_t kReachWaveCap = 99;
    static constexpr float kMultiplierMax = 16.0f;
    // Frames the day clock assumes when no match length is known.
    static constexpr float kDefaultMatchFrames = 3600.0f;
    // The longest sky fade between two times of day, in frames.
    static constexpr float kMaxSkyFadeFrames = 300.0f;
    // Spawn timers after beginWave: every kind may spawn at once.
    static constexpr float kSpawnTimerReady = 10000.0f;
    // The size of the script data a record is copied from.
    static constexpr size_t kParamRecordSize = 160;
    static constexpr size_t kWaveRecordSize = 64;
    static constexpr const char* kEnemyName = "Aburamushi";
    static constexpr uint8_t kEnemyColor = 1;
    static constexpr uint8_t kEnemyTeam = 1;
    static constexpr const char* kDestroyScript = "Script/hud/Hanasaka/EnemyDestroy.vxs";
    static constexpr uint8_t kDestroyScriptGroup = 2;
    static constexpr const char* kFlowerModel = "L05_Flower_D.zkmdl";
    static constexpr const char* kHighScoreStat = "Stat_HanasakaWave";
    // The key of the destroyed callback every spawned enemy carries.
    static constexpr uint32_t kDestroyedCallbackKey = 0x48414E41u;
    // The spawn places: drops from above at this height, walks in from the sides at this x.
    static constexpr float kDropHeight = 1200.0f;
    static constexpr float kSideX = 1100.0f;

    // The match's parameters as the scripts hand them over (160 bytes, little-endian).
    struct PARAM_T {
        struct KIND_T {
            uint32_t mScore = 0;
            float mGain = 0.0f;
        };
        struct TIER_T {
            // Move targets by floor band 0..3, (x, z).
            int16_t mTargets[4][2] = {};
            float mFlowerHalfWidth = 0.0f;
            float mFlowerHeight = 0.0f;
        };
        uint16_t mMatchSeconds = 0;
        uint16_t mNightSeconds = 0;
        // By bloom band: 0-19 %, 20-39 %, 40-59 %, 60-79 %, 80-100 %.
        float mBonusRates[5] = {};
        float mDecayPerFrame = 0.0f;
        float mDecayBegin = 0.0f;
        float mDecayFull = 0.0f;
        float mBloomLoss = 0.0f;
        KIND_T mKinds[kKindCount];
        TIER_T mTiers[kTierCount];
    };

    // One wave's spawn rules (64 bytes, little-endian).
    struct WAVE_T {
        struct SPAWN_T {
            uint32_t mMax = 0;
            float mInterval = 0.0f;  // seconds
        };
        uint32_t mValue = 0;
        float mStartSeconds[kKindCount] = {};
        SPAWN_T mDay[kKindCount];
        SPAWN_T mNight[kKindCount];
    };

    explicit tBgMiyakoHanasaka(cBgDatabase& database);

    // The dungeon's load; the scene re-applies its tables every frame, since the day clock
    // moves the sky.
    bool load() override;
    void updateA() override;
    // Takes the destroyed callbacks off the platoon's members and kills them.
    void kill() override;

    // --- records from the scripts
    // Copies the record from script data; data shorter than the record is refused with an
    // error line and leaves the record as it was.
    bool setParamRecord(const void* data, size_t size);
    // Mode 0 by tier 0..3, mode 1 by index 0..19; others refused.
    bool setWaveRecord(uint8_t mode, uint8_t index, const void* data, size_t size);
    const PARAM_T* getParamRecord() const { return mParam ? &*mParam : nullptr; }
    // Mode 0 the tier's record, mode 1 the record of (wave + 1) / 5 (at most 19), else none.
    const WAVE_T* getWaveRecord() const;
    // The current record's first value (0 without one).
    uint32_t getWaveValue() const;
    // The wave number clamped to 3 in mode 0; 3 in any other mode.
    uint8_t getTier() const;

    // --- match flow
    void beginMatch();
    void resetRunCounters();
    void beginWave();
    void finishWave();
    // The bloom moves by the amount within 0..100; a loss cuts the multiplier by the record's
    // fraction and lets its decay run at full strength at once.
    void addBloom(float amount);
    // Both the wave's total and the match score, each capped.
    void addScore(uint32_t points);
    // What a destroyed enemy is worth: the kill score times the multiplier, the counts, the
    // multiplier's gain, and the HUD script with the points and where the enemy was.
    void onEnemyDestroyed(tCharacter& enemy);
    // The displayed multiplier as the HUD shows it ("%0.2f"), written into the font widget.
    void writeMultiplierText(Vx::tHudFont& font) const;
    // The match score becomes the play data's high score when it is higher.
    void recordHighScore() const;

    // --- arena
    // Starts the enemy's walk to a point about its floor band's move target.
    void moveEnemy(tCharacter& enemy, float frames, float radius);
    // Whether the shot flies into the flower's box within its reach this frame.
    bool isShotHeadingForFlower(const iShot& shot) const;
    // The same test for a move between two points and a reach radius.
    bool isHeadingForFlower(const Vx::Vec3& from, const Vx::Vec3& to, float radius) const;
    // 0 idle, 1 opening, 2 fully open.
    void playFlowerAnimation(uint8_t index);
    // Shows the arena's "_L<d>" objects for the tier, then the flower's animation.
    void arrangeArena();
    // Spawns one enemy of the kind when its time, timer and limit allow; null otherwise.
    tCharacter* spawnEnemy(uint8_t kind, const WAVE_T& wave, const WAVE_T::SPAWN_T (&table)[kKindCount]);
    // The platoon's members by kind for a run of spawn checks: counted by the first check that
    // needs them, and again after a spawn, the only change a check makes to them.
    struct KIND_COUNTS_T {
        uint32_t mCounts[kKindCount] = {};
        bool mbCounted = false;
    };
    tCharacter* spawnEnemy(uint8_t kind, const WAVE_T& wave, const WAVE_T::SPAWN_T (&table)[kKindCount],
                           KIND_COUNTS_T& counts);
    // The spawn kind of a character this stage made (0 for any other), and its record; a
    // character placed by other means (a test's, a script's) may be given one.
    uint8_t getSpawnKind(const tCharacter& character) const;
    void setSpawnKind(uint32_t characterId, uint8_t kind);
    // The live characters of the platoon of each spawn kind.
    void countPlatoonKinds(uint32_t (&counts)[kKindCount]) const;

    // The frame rate the match counts seconds in.
    static float getFrameRate();
    // The floor band of a ground height: 0 below 200, then one per 200 up to 3.
    static uint8_t floorBand(float groundHeight);
    // The multiplier's frame step: the decay eased in between begin and full.
    static float decayMultiplier(float multiplier, float sinceKill, float perFrame, float begin, float full);
    // The displayed score's frame step toward the score.
    static uint32_t easeScore(uint32_t displayed, uint32_t score);
    static uint32_t addCapped(uint32_t total, uint32_t points);

    // --- script values
    uint8_t mMode = 0;
    uint8_t mState = 0;
    uint8_t mRewardIndex = 0;
    uint8_t mWaveNumber = 0;
    uint8_t mScriptFlag = 0;
    float mRemaining = 0.0f;

    float getBloom() const { return mBloom; }
    uint32_t getTotalScore() const { return mTotalScore; }
    uint32_t getWaveBonus() const { return mWaveBonus; }
    uint32_t getMatchScore() const { return mMatchScore; }
    uint32_t getDisplayedScore() const { return mDisplayedScore; }
    float getMultiplier() const { return mMultiplier; }
    float getDisplayedMultiplier() const { return mDisplayedMultiplier; }
    float getSinceKill() const { return mSinceKill; }
    uint32_t getPlatoonId() const { return mPlatoonId; }
    uint8_t getTimeSlot() const { return mTimeSlot; }
    bool isNight() const { return mbNight != 0; }
    uint16_t getWaveKills(uint8_t kind) const { return mWaveKills[kind]; }
    uint32_t getRunKills(uint8_t kind) const { return mRunKills[kind]; }
    float getSpawnTimer(uint8_t kind) const { return mSpawnTimers[kind]; }

    // Tests and scripts set these directly.
    void setMultiplier(float value) { mMultiplier = value; }
    void setSinceKill(float frames) { mSinceKill = frames; }
    void setMatchScore(uint32_t score) { mMatchScore = score; }

private:
    // The length of the match in frames for the day clock (3600 without a length).
    float getMatchFrames() const;
    float getNightFrames() const;
    void updateDayClock();
    void updateWave(float dt);
    void applyNight(bool night);
    cChrPlatoon* findPlatoon() const;

    // Spawn kinds by character id: open addressing over a power-of-two table at most half
    // full, so that the spawn checks' lookup for every member takes no division and follows
    // no node.
    class cKindTable {
    public:
        // The id's kind, or -1 when it has none.
        int32_t find(uint32_t id) const;
        // The table as it stands, for a run of lookups with nothing set in between.
        struct FINDER_T {
            const uint64_t* mSlots = nullptr;
            size_t mMask = 0;
            int32_t find(uint32_t id) const;
        };
        FINDER_T finder() const {
            return mSlots.empty() ? FINDER_T{} : FINDER_T{mSlots.data(), mSlots.size() - 1};
        }
        void set(uint32_t id, uint8_t kind);
        // Keeps the ids for which keep holds and drops the rest.
        void keepIf(bool (*keep)(uint32_t id));

    private:
        void rebuild(size_t capacity, bool (*keep)(uint32_t id));

        // (id + 1) << 8 | kind; 0 marks an empty slot.
        std::vector<uint64_t> mSlots;
        size_t mCount = 0;
    };
    // Under the stage mutex: the destroyed callbacks read them from the enemies' jobs.
    cKindTable mSpawnKinds;
    std::optional<PARAM_T> mParam;
    std::array<std::optional<WAVE_T>, kTierCount> mWaves0;
    std::array<std::optional<WAVE_T>, kWaveRecordsMode1> mWaves1;
    uint8_t mTimeSlot = kSlotUnset;
    uint8_t mbNight = 0;
    float mBloom = 100.0f;
    uint16_t mWaveKills[kKindCount] = {};
    uint32_t mRunKills[kKindCount] = {};
    uint32_t mTotalScore = 0;
    uint32_t mWaveBonus = 0;
    uint32_t mMatchScore = 0;
    uint32_t mDisplayedScore = 0;
    float mMultiplier = 1.0f;
    float mDisplayedMultiplier = 1.0f;
    float mSinceKill = 0.0f;
    uint32_t mPlatoonId = 0;
    float mSpawnTimers[kKindCount] = {};
};
