#pragma once
#include <bit>
#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"

class tCharacter;

// A character's controller state. Once a frame it gathers raw buttons and a stick from an
// injection slot (scripts, the AI) or, for the player, from the pad; turns pad buttons into
// twelve command bits; suppresses them while the game or a HUD owns the input; and derives
// edges, auto-repeat, a short press memory, rapid presses, hold and release times and the
// stick's strength.
//
// Command bits: 0 right, 1 left, 2 up, 3 down, 4 stick toward the facing, 5 away from it,
// 6 "AttackW", 7 "AttackS", 8 "SkillAttack", 9 "Jump", 10 "Cloth", 11 "Aburadama".
class cChrInput {
public:
    static constexpr uint32_t kBitCount = 12;
    static constexpr uint32_t kDirectionBits = 0xFu;
    static constexpr uint32_t BIT_TOWARD = 1u << 4;
    static constexpr uint32_t BIT_AWAY = 1u << 5;
    // The bits the game and HUD suppress: directions and buttons, not the facing bits.
    static constexpr uint32_t kBlockMask = 0xFCFu;
    static constexpr uint32_t kSlotCount = 3;
    // The input words the command lines read by index: 0 current, 1 pressed, 2 released,
    // 3 pressed-or-repeating, 4 recent press, 5 rapid press, 6 and 7 the stick's x and y bits.
    static constexpr uint32_t kWordCount = 8;

    struct SLOT_T {
        uint8_t mbActive = 0;
        uint8_t mbBypass = 0;
        uint32_t mButtons = 0;
        // NaN: the stick follows the direction bits.
        float mX;
        float mY;
    };

    explicit cChrInput(tCharacter* owner = nullptr);
    virtual ~cChrInput() = default;

    void reset();
    // First in the character's phase A: the slot or pad values of the frame.
    void readInput();
    // Right after readInput: suppression, the words, strength and the per-bit timers.
    void update();
    // 0 free; 1 the running game holds character input; 2 a HUD has captured pad buttons.
    uint32_t getBlockReason() const;
    // Raw pad bits to command bits; with a character, the stick's facing bits too.
    static uint32_t mapPadButtons(uint32_t pad, const tCharacter* character);
    // The direction bits as a screen vector (right +x, down +y), unit length; zero without one.
    static Vx::Vec2 directionToVector(uint32_t bits);
    // v.x along the current camera's X axis plus v.y along its Y axis, normalised when it has
    // length; zero without a camera.
    static Vx::Vec3 screenToWorld(const Vx::Vec2& v);
    static Vx::Vec3 directionToWorld(uint32_t bits) { return screenToWorld(directionToVector(bits)); }
    // A side-pushing object (kind 1, flag bit 14 left or 15 right) pushes through slot 2.
    void injectSideInput(uint8_t kind, uint32_t objectFlags);

    // Script-facing setters.
    void setEnabled(bool enabled) { mbEnabled = enabled; }
    void setObeyBlocking(bool obey) { mbObeyBlocking = obey; }
    // ORs the command bits into the slot and makes it active; a slot outside 0-2 does nothing.
    void press(uint32_t slot, uint32_t buttons, bool bypass = false);
    // Slot 0 stays until cleared here.
    void clearSlot(uint32_t slot);
    bool isFree() const { return getBlockReason() == 0; }
    // The word of the index (kWordCount above); 0 past them.
    uint32_t getWord(uint32_t index) const {
        switch (index) {
        case 0: return mButtons;
        case 1: return mTrigger;
        case 2: return mRelease;
        case 3: return mRepeat;
        case 4: return mRecent;
        case 5: return mRapid;
        case 6: return std::bit_cast<uint32_t>(mStick.x);
        case 7: return std::bit_cast<uint32_t>(mStick.y);
        default: return 0;
        }
    }

    tCharacter* mpOwner;
    bool mbEnabled = true;
    bool mbObeyBlocking = true;
    uint32_t mButtonsOld = 0;
    uint32_t mButtons = 0;
    uint32_t mTrigger = 0;
    uint32_t mRelease = 0;
    uint32_t mRepeat = 0;
    uint32_t mRecent = 0;
    uint32_t mRapid = 0;
    // The stick, x right and y down, each within -1..1.
    Vx::Vec2 mStick;
    float mStrength = 0.0f;
    uint32_t mRawButtonsOld = 0;
    uint32_t mRawButtons = 0;
    Vx::Vec2 mRawStick;
    int8_t mSlot = -1;
    // Bit i: slot i holds buttons or a stick to clear after the next read; readInput clears
    // only those.
    uint8_t mSlotsSet = 0;
    uint32_t mProcessed = 0;
    float mHoldTime[kBitCount] = {};
    float mHoldTimeOld[kBitCount] = {};
    float mPressTime[kBitCount] = {};
    float mReleaseTime[kBitCount] = {};
    uint32_t mPressCount[kBitCount] = {};
    float mRapidTime[kBitCount] = {};
    SLOT_T mSlots[kSlotCount];
};

// Spins and offsets one model joint of a character for as long as the character stays in the
// action it was made in; made by scripts through tCharacter::getJointRoll.
class cChrJointRoll {
public:
    cChrJointRoll(tCharacter* owner, uint16_t action, int32_t joint);
    // Takes the joint's extra rotation off the model.
    virtual ~cChrJointRoll();
    cChrJointRoll(const cChrJointRoll&) = delete;
    cChrJointRoll& operator=(const cChrJointRoll&) = delete;

    // False once the owner's action has changed (the movement step then deletes the roll);
    // otherwise advances the easings and the spin and turns the joint.
    bool update();

    tCharacter* mpOwner;
    int16_t mAction;
    int16_t mJoint;
    // Degrees about x, y, z.
    Vx::cEasing<Vx::Vec3> mAngleOffset;
    Vx::Vec3 mSpinAngle;
    // Degrees per frame.
    Vx::cEasing<Vx::Vec3> mSpinSpeed;
};
