#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"

class tCharacter;
struct STATUS_OVERRIDE_T;

// The enemy block of an enemy creation record, copied into the enemy component.
struct CHR_ENEMY_BLOCK_T {
    uint8_t mKind = 0;   // the creation switches (cChrEnemy::SWITCH_*)
    uint8_t mValue = 0;  // read back by script commands
    uint8_t mBytes[8] = {};
    uint32_t mWord0 = 0;
    uint32_t mWord1 = 0;
    uint8_t mLast = 128;
};

// The enemy part of a character made from an enemy record: its HUD gauge (or the boss
// gauge), the glide to its entry point and the creation switches the AI and the command lines
// read.
class cChrEnemy {
public:
    // Creation switches. Off screen: the AI keeps running while the character is not on
    // screen, and the colour fade shows "Entry" for its first 90 frames.
    static constexpr uint8_t SWITCH_OFF_SCREEN = 1u << 0;
    static constexpr uint8_t SWITCH_AI_ALWAYS = 1u << 2;
    static constexpr uint8_t kNoBossGauge = 255;
    static constexpr const char* kGaugeScript = "Script/hud/GaugeEnemy.vxs";
    static constexpr const char* kBossGaugeScript = "GaugeBoss.vxs";
    // The HUD list the gauge runs in.
    static constexpr uint8_t kGaugeGroup = 2;
    // Entry glide progress per unit of delta: it lasts 8.
    static constexpr float kEntryStep = 0.125f;

    cChrEnemy(tCharacter* owner, const CHR_ENEMY_BLOCK_T& block);
    // Closes the HUD gauge.
    ~cChrEnemy();
    cChrEnemy(const cChrEnemy&) = delete;
    cChrEnemy& operator=(const cChrEnemy&) = delete;

    // Every frame from phase A: the gauge on the first call, then the entry glide.
    void update();
    // Starts the glide from where the character stands when it is landing (action 13), else
    // puts it on the plane; then faces it toward its target.
    void startEntry();
    void setBossGauge(uint8_t number);
    // Tells the boss gauge script, when it runs, that a boss wants it.
    static void showBossGauge();
    bool isEntering() const { return mEntryTimer >= 0.0f; }

    tCharacter* mpOwner = nullptr;
    CHR_ENEMY_BLOCK_T mBlock;
    // The creation switches (SWITCH_*).
    uint8_t mFlags = 0;
    uint8_t mFlags2 = 0;
    Vx::Vec3 mEntryTarget;
    Vx::Vec3 mEntryStart;
    // -1: no glide.
    float mEntryTimer = -1.0f;
    // The tag from the creation record; command lines compare it with a name's hash.
    uint32_t mTagHash = 0;
    uint8_t mbGaugeSpawned = 0;
    // The gauge script's task id; 0 none.
    uint32_t mGaugeId = 0;
    uint8_t mBossGauge = kNoBossGauge;
};

// HP notices: script-made conditions in numbered groups, each firing once (until the
// character's reset) when its test passes; used to start boss phases.
class cChrNotice {
public:
    class iRequire;
    using Callback = std::function<void(tCharacter&, iRequire&)>;

    class iRequire {
    public:
        static constexpr uint32_t FLAG_FIRED = 1u << 0;
        virtual ~iRequire() = default;
        virtual void reset() { mFlags &= ~FLAG_FIRED; }
        virtual bool check(const tCharacter& character) const = 0;
        virtual void fire(tCharacter& character) {
            mFlags |= FLAG_FIRED;
            if (mCallback) mCallback(character, *this);
        }
        bool isFired() const { return (mFlags & FLAG_FIRED) != 0; }

        std::string mName;
        uint32_t mFlags = 0;
        Callback mCallback;
    };

    // A life's HP rate at or below the threshold.
    class cRequireHp : public iRequire {
    public:
        bool check(const tCharacter& character) const override;

        uint32_t mAction = 0;
        uint8_t mLife = 0;
        float mThreshold = 0.0f;
    };

    // The require of the name in the group, made (action 0, life 0, threshold 0) when the group
    // has none; missing groups up to the index are made empty.
    cRequireHp* getRequireHp(const std::string& name, uint8_t group);
    // From phase C: fires every require not yet fired whose test passes, group by group.
    void update(tCharacter& character);
    void reset();

    // The callable the script commands give a notice: unless the character is dead, it
    // requests the require's action (request kind 3).
    static void requestAction(tCharacter& character, iRequire& require);

    std::vector<std::vector<std::unique_ptr<iRequire>>> mGroups;
};

// What a script builds to spawn an enemy.
struct CHR_SPAWN_DESC_T {
    std::string mName;
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    Vx::Vec3 mPos;
    Vx::Vec3 mAngle;
    uint8_t mTeam = 1;
    uint8_t mGround = 2;
    // Copied over the whole status block of the creation record when present.
    std::shared_ptr<const STATUS_OVERRIDE_T> mStatus;
};

// Reads a spawn record (a zero-terminated name padded to whole 32-bit words, then colour,
// body, position and angles in 32 bytes) from the bytes; false when the record does not lie
// wholly within them.
bool chrEnemy_readSpawnRecord(const uint8_t* record, const uint8_t* end, CHR_SPAWN_DESC_T& desc);
// The position with a random offset in [-scatter, scatter] per axis, drawn z, y, x from the
// in-game process's generator, else from the pool.
Vx::Vec3 chrEnemy_scatter(const Vx::Vec3& position, const Vx::Vec3& scatter);
// Creates the enemy; null (logged) when the manager refuses it.
tCharacter* chrEnemy_spawn(const CHR_SPAWN_DESC_T& desc);
