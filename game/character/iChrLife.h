#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"

class cChrStatus;
class tCharacter;

// What a life's step reads of its character (ChrLifeStep.h).
struct LIFE_STEP_T;

// One life of a character: the main body or a breakable part. Hits land on the life whose
// volumes they touch; the status owns every life and steps it once a frame.
class alignas(64) iChrLife {
public:
    // mFlags bits.
    // The life owns the storage mpHp and mpHpMax point at.
    static constexpr uint32_t FLAG_OWNS_STORAGE = 1u << 0;
    // The two hit switches: a life takes hits only while both are set.
    static constexpr uint32_t FLAG_TAKES_HITS = 1u << 1;
    static constexpr uint32_t FLAG_TAKES_HITS_2 = 1u << 5;
    static constexpr uint32_t FLAG_HIT_SWITCHES = FLAG_TAKES_HITS | FLAG_TAKES_HITS_2;
    static constexpr uint32_t FLAG_DEAD = 1u << 2;
    // Killed by the frame's update (not by a script).
    static constexpr uint32_t FLAG_KILLED = 1u << 3;
    // The life has no HP of its own: reads, writes and maxima go to the main life.
    static constexpr uint32_t FLAG_SHARED = 1u << 4;
    // Two switches the script commands keep here.
    static constexpr uint32_t FLAG_SCRIPT_6 = 1u << 6;
    static constexpr uint32_t FLAG_SCRIPT_7 = 1u << 7;
    // The gauge HP caught up with HP this frame.
    static constexpr uint32_t FLAG_GAUGE_SET = 1u << 8;
    // The bias of mHitPriority: the byte 128 is priority 0.
    static constexpr uint8_t kHitPriorityBias = 128;

    explicit iChrLife(cChrStatus* owner = nullptr);
    iChrLife(const iChrLife&) = delete;
    iChrLife& operator=(const iChrLife&) = delete;
    virtual ~iChrLife() = default;

    virtual bool isParts() const = 0;
    // The life dies: dead bit, HP 0 and what dying means for its kind.
    virtual void onDeath(tCharacter& character) = 0;
    // The owner character's matrix (identity without one).
    virtual Vx::Matrix getMatrix() const;
    // After the frame's step, before the pending change is dropped.
    virtual void afterUpdate() {}
    // The life's point in the world.
    virtual void updatePosition(tCharacter& character);

    // Binds the storage (the player's parameter record, else storage of its own with a maximum
    // of 100), then reset.
    void initialize();
    // Flags back to the two hit switches and bit 7 (storage ownership kept); pending, gauge,
    // position and amber 0; the damage rate 1; HP and the cap full (the player keeps her HP).
    void reset();
    // The maximum HP: the maximum callable of this life, of the main life when shared.
    uint32_t getHpMax() const;
    // HP over the maximum, 1 from 0.99999 up; 0 while the maximum is 0.
    float getHpRate() const;
    // The current HP (of the main life when shared).
    float getHp() const;
    // Under the owner's mutex: HP (of the main life when shared) within 0 and the cap (mHpCap
    // in recoverable mode, else the maximum). A value that is not a number is refused.
    void setHp(float value);
    void setHpRate(float rate);
    // Under the owner's mutex: adds to the pending change (of the main life when shared);
    // damage is negative. A value that is not a finite number is refused.
    void addHp(float delta);
    // The recoverable-HP cap within 0 and the maximum.
    void setHpCap(float value);
    // Full HP and cap from its own maximum, the dead bit cleared, its volumes active again.
    void revive();
    // Switches the active byte of every enabled volume of the character bound to this life.
    void applyToParts();
    void withdrawFromParts();
    // The frame's step: regeneration and fill, the gauge, the pending change, death.
    void update(tCharacter& character, bool fill);
    void update(tCharacter& character, const LIFE_STEP_T& step);

    bool takesHits() const { return (mFlags & FLAG_HIT_SWITCHES) == FLAG_HIT_SWITCHES; }
    bool isDead() const { return (mFlags & FLAG_DEAD) != 0; }
    // The life whose HP this one shows: the main life for a shared part, else itself.
    iChrLife& getHpOwner();
    const iChrLife& getHpOwner() const;
    tCharacter* getCharacter() const;

    // The fields one frame's step reads and writes come first, so that with the class's
    // alignment they share the object's first cache line (a status steps every life of every
    // character once a frame).
    cChrStatus* mpOwner = nullptr;
    float* mpHp = &mHp;
    uint32_t mFlags = FLAG_TAKES_HITS | FLAG_TAKES_HITS_2 | FLAG_SCRIPT_7;
    // HP change collected during the frame; applied and zeroed by update.
    float mPending = 0.0f;
    float mHpCap = 0.0f;
    // The HP the delayed damage bar shows; 0: not delayed.
    float mGaugeHp = 0.0f;
    float mGaugeWait = 0.0f;
    // The storage behind mpHp while the life owns it.
    float mHp = 100.0f;
    Vx::Vec3 mPosition;
    // A part's share of each pending change also applied to the main life; the main life
    // keeps 0.
    float mTransferRate = 0.0f;

    uint32_t* mpHpMax = &mHpMax;
    std::function<uint32_t()> mHpMaxFunc;
    float mDamageRate = 1.0f;
    // Among lives touched by one attack, the smaller byte wins.
    uint8_t mHitPriority = kHitPriorityBias;
    // Amber paid on defeat (the main life's).
    uint32_t mKohaku = 0;
    // The storage behind mpHpMax while the life owns it.
    uint32_t mHpMax = 100;

protected:
    // The dead bit and HP 0, what every kind of life does on death.
    void dieAtZero();

private:
    void setHpLocked(float value);
};

// The main life of a character.
class cChrLifeCore : public iChrLife {
public:
    using iChrLife::iChrLife;
    bool isParts() const override { return false; }
    void onDeath(tCharacter& character) override;
};

// A named part life: a boss's head or arm.
class cChrLifeParts : public iChrLife {
public:
    using iChrLife::iChrLife;
    bool isParts() const override { return true; }
    void onDeath(tCharacter& character) override;
    // Forwards the pending change to the main life: all of it when shared, else its share.
    void afterUpdate() override;
    // The mean of the enabled, active hit volumes bound to the part; the centre without any.
    void updatePosition(tCharacter& character) override;

    std::string mName;
    // HP the main life loses when this part dies.
    float mBreakDamage = 0.0f;
};

// Lives that one attack hits at most once per contact: the attack's hit limits count the
// group, and the group gives the one life the hit lands on. The status owns the lives.
class cChrLifeGroup {
public:
    std::vector<iChrLife*> mLives;
};
