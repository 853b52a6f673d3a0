#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#include "character/ChrEmbedded.h"
#include "character/ChrScriptState.h"
#include "character/cChrAbility.h"
#include "character/cChrAi.h"
#include "character/cChrCmdCombo.h"
#include "character/cChrDamage.h"
#include "character/cChrEnemy.h"
#include "character/cChrFacial.h"
#include "character/cChrInput.h"
#include "character/cChrSound.h"
#include "character/cChrSpeak.h"
#include "character/cChrStatus.h"
#include "character/cChrTarget.h"
#include "character/cChrVelocity.h"
#include "character/iChrCollision.h"
#include "character/iChrEx.h"
#include "character/iChrLife.h"
#include "collision/cResourceCollisionGrid.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "model/cModel.h"
#include "script/SCRIPT_MESSAGE_T.h"
#include "system/Task.h"

// A request to play one animation on a character: the character's own pending request
// and the records that script commands and talk rows build on the stack.
struct CHR_ANM_REQUEST_T {
    uint8_t mLoop = 1;            // bit 0: loop
    uint32_t mKey = 0xFFFFFFFFu;  // animation name hash; -1 none
    uint8_t mBlend = 6;           // blend frames
    float mStartTime = 0.0f;
    float mSpeed = 1.0f;
    uint32_t mNextKey = 0xFFFFFFFFu;  // follow-up animation; -1 none
    uint8_t mNextBlend = 6;           // follow-up blend frames
};

class cAttack;
class cAttackData;
class cChrDatabase;
class cChrPlatoon;
class cModelColorFade;
class cModelColorFadeData;
class cResourceAttack;
class iChrCreateParam;
class tScriptCmd;
namespace Vx {
class cEftGroup;
class cModel;
}  // namespace Vx
class btRigidBody;
class cChrAbilityContents;
class cChrAccessory;
class cChrTeam;
class cResourceShot;
class iAttacker;
class cChrLifeGroup;
struct FX_REF_T;
struct PICKUP_REQUEST_T;
class tItemObject;

class iBgObject;
class iEffectReceiver;
class tCharacter;
namespace Vx {
class tCamera;
}

// A request to turn a character to a yaw with an eased turn and a turn animation.
struct CHR_TURN_REQUEST_T {
    float mYaw = 0.0f;
    int16_t mFrames = -1;  // -1: half the angle to turn
    uint8_t mCurve = 0;
    float mCurveParam = 0.0f;
    float mAnmSpeed = 1.0f;
    float mRate = 1.0f;
};

// What the foot effects and sounds of one foot event need; script commands fill it before
// they spawn them.
struct CHR_FOOT_REQUEST_T {
    static constexpr uint8_t FLAG_NO_EFFECTS = 1u << 0;
    static constexpr uint8_t FLAG_NO_SOUNDS = 1u << 1;
    tCharacter* mpOwner = nullptr;
    uint8_t mFootEvent = 0;
    uint8_t mFlags = 0;
    Vx::cAttachment mAttachment;
    Vx::Vec3 mDirection{0.0f, 1.0f, 0.0f};
    float mEffectScale = 1.0f;
    float mVolume = 1.0f;
};

// A point on a character that attacks and shots aim at.
struct CHR_TARGET_POINT_T {
    // mFlags bits: an aim keeps the point while it is in use and live and not hidden.
    static constexpr uint32_t FLAG_IN_USE = 1u << 1;
    static constexpr uint32_t FLAG_HIDDEN = 1u << 2;
    static constexpr uint32_t FLAG_LIVE = 1u << 5;

    Vx::Vec3 mPosition;
    uint8_t mbDisabled = 0;
    uint32_t mFlags = FLAG_IN_USE | FLAG_LIVE;
    tCharacter* mpCharacter = nullptr;  // the point's character
};

// A character: the task of every villager, creature, boss and the heroine. It ties one
// database record to its components (input, command lines, status, abilities, damage,
// sound, AI, targets, facial animation, speech, velocities, move target, colour fade and
// attacks), its scripts and its species extension, and runs them in the task phases.
//
// Made only by the character manager. Phase A and phase C run on job threads, characters
// of one list in parallel; phase B and draw run on the main thread.
class alignas(64) tCharacter : public Vx::Task {
public:
    // The numbered flag words that code sets and clears by index and mask: 0 `mChrFlag`,
    // 1 `mActFlag`, 2 `mStateFlag`, 3 `mSwitchFlag`, 4 `mExFlag`, 5 `mSubFlag`, 7 `mUserFlag`
    // (6 is the abilities' word).
    static constexpr uint32_t kFlagWordCount = 8;
    static constexpr uint32_t kAbilityFlagWord = 6;
    // Word 0.
    static constexpr uint32_t CHR_FLAG_NO_ACTIVE = 1u << 2;
    // Word 3: keeps the character out of the side-view boss camera's focus.
    static constexpr uint32_t SWITCH_FLAG_NO_FOCUS = 1u << 13;

    // Word 0 (mChrFlag), from bit 0.
    static constexpr uint32_t CHR_FLAG_SETUP = 1u << 0;
    static constexpr uint32_t CHR_FLAG_CHILD = 1u << 1;
    static constexpr uint32_t CHR_FLAG_CHANGE_ANM = 1u << 3;
    static constexpr uint32_t CHR_FLAG_DEAD = 1u << 4;
    static constexpr uint32_t CHR_FLAG_BOSS = 1u << 5;
    // Word 0: the take-on joints give the height of a floating character.
    static constexpr uint32_t CHR_FLAG_JOINT_TAKEON = 1u << 8;
    // Word 1 (mActFlag).
    static constexpr uint32_t ACT_FLAG_STAND = 1u << 0;
    static constexpr uint32_t ACT_FLAG_SIT = 1u << 1;
    static constexpr uint32_t ACT_FLAG_JUMP = 1u << 2;
    static constexpr uint32_t ACT_FLAG_FLOAT = 1u << 3;
    static constexpr uint32_t ACT_FLAG_STEP = 1u << 4;
    static constexpr uint32_t ACT_FLAG_MOVE = 1u << 5;
    static constexpr uint32_t ACT_FLAG_BACK_MOVE = 1u << 6;
    static constexpr uint32_t ACT_FLAG_TURN = 1u << 7;
    static constexpr uint32_t ACT_FLAG_ATTACK = 1u << 8;
    static constexpr uint32_t ACT_FLAG_SPATK = 1u << 9;
    static constexpr uint32_t ACT_FLAG_EXATK = 1u << 10;
    static constexpr uint32_t ACT_FLAG_GUARD = 1u << 11;
    static constexpr uint32_t ACT_FLAG_AUTO_GUARD = 1u << 12;
    static constexpr uint32_t ACT_FLAG_DAMAGE = 1u << 13;
    static constexpr uint32_t ACT_FLAG_DOWN = 1u << 14;
    static constexpr uint32_t ACT_FLAG_WAKEUP = 1u << 16;
    static constexpr uint32_t ACT_FLAG_THROW = 1u << 17;
    static constexpr uint32_t ACT_FLAG_TDOWN = 1u << 18;
    static constexpr uint32_t ACT_FLAG_ACT = 1u << 19;
    // Word 1: decideAction may start the current action again.
    static constexpr uint32_t ACT_FLAG_REENTER = 1u << 20;
    // Word 2 (mStateFlag): Default is neutral, Active an action chosen by the action update
    // is running.
    static constexpr uint32_t STATE_FLAG_DEFAULT = 1u << 0;
    static constexpr uint32_t STATE_FLAG_ACTIVE = 1u << 1;
    static constexpr uint32_t STATE_FLAG_FLOAT = 1u << 2;
    // Landed this frame.
    static constexpr uint32_t STATE_FLAG_TAKEON = 1u << 3;
    static constexpr uint32_t STATE_FLAG_HIT = 1u << 4;
    static constexpr uint32_t STATE_FLAG_HIT_FRAME = 1u << 5;
    static constexpr uint32_t STATE_FLAG_GUARD_HIT = 1u << 6;
    static constexpr uint32_t STATE_FLAG_DAMAGE = 1u << 7;
    static constexpr uint32_t STATE_FLAG_RESUME_STIFF = 1u << 8;
    static constexpr uint32_t STATE_FLAG_GUARD = 1u << 9;
    static constexpr uint32_t STATE_FLAG_CANCEL = 1u << 10;
    static constexpr uint32_t STATE_FLAG_FALL = 1u << 11;
    static constexpr uint32_t STATE_FLAG_BODY = 1u << 12;
    static constexpr uint32_t STATE_FLAG_FIELD = 1u << 13;
    static constexpr uint32_t STATE_FLAG_COMBO = 1u << 14;
    static constexpr uint32_t STATE_FLAG_SCREEN_OUT = 1u << 15;
    static constexpr uint32_t STATE_FLAG_SCREEN_IN = 1u << 16;
    static constexpr uint32_t STATE_FLAG_FAR = 1u << 17;
    // Word 4 (mExFlag): the last hit's kind launches the character.
    static constexpr uint32_t EX_FLAG_LAUNCH = 1u << 3;
    // Word 4: the last hit ignores armour given by abilities and scripts.
    static constexpr uint32_t EX_FLAG_NO_SP_ARMOR = 1u << 8;
    // Word 4 (mExFlag): the last hit may not be evaded.
    static constexpr uint32_t EX_FLAG_NO_EVADE = 1u << 7;
    // Word 4: the character is being thrown (set by the throw manager).
    static constexpr uint32_t EX_FLAG_THROW = 1u << 4;
    // Word 4: the last hit was a Crasher's; grounds that let crashed characters through do.
    static constexpr uint32_t EX_FLAG_CANCEL = 1u << 6;
    // Word 3.
    static constexpr uint32_t SWITCH_FLAG_DAMAGE_SELF_TEAM = 1u << 1;
    static constexpr uint32_t SWITCH_FLAG_CHASE = 1u << 2;
    static constexpr uint32_t SWITCH_FLAG_TDOWN = 1u << 3;
    static constexpr uint32_t SWITCH_FLAG_GUARD = 1u << 6;
    static constexpr uint32_t SWITCH_FLAG_TARGET = 1u << 4;
    // No idle action without stick input; no jumping.
    static constexpr uint32_t SWITCH_FLAG_IDLE = 1u << 5;
    static constexpr uint32_t SWITCH_FLAG_JUMP = 1u << 7;
    static constexpr uint32_t SWITCH_FLAG_CANCEL = 1u << 8;
    static constexpr uint32_t SWITCH_FLAG_VISIBLE = 1u << 9;
    static constexpr uint32_t SWITCH_FLAG_DISP = 1u << 10;
    static constexpr uint32_t SWITCH_FLAG_TOUCH = 1u << 15;
    static constexpr uint32_t SWITCH_FLAG_WALL = 1u << 16;
    // The ground step leaves the character's fall alone.
    static constexpr uint32_t SWITCH_FLAG_FALL = 1u << 19;
    // Ride events do not carry the character.
    static constexpr uint32_t SWITCH_FLAG_EVENT_MOVE = 1u << 20;
    // The character does not step off a drop of more than 40.
    static constexpr uint32_t SWITCH_FLAG_TOE_HOLD = 1u << 21;
    static constexpr uint32_t SWITCH_FLAG_LOOKAT_NECK = 1u << 22;
    static constexpr uint32_t SWITCH_FLAG_LOOKAT_EYE = 1u << 23;
    static constexpr uint32_t SWITCH_FLAG_CAMERA_FADE = 1u << 12;
    static constexpr uint32_t SWITCH_FLAG_SHADOW_CAST = 1u << 14;
    // Word 5: throwing, being thrown, and a third bit that goes with them.
    static constexpr uint32_t SUB_FLAG_THROWING = 1u << 0;
    static constexpr uint32_t SUB_FLAG_THROWN = 1u << 1;
    static constexpr uint32_t SUB_FLAG_THROW_BITS = 0x7u;
    // Armoured by the script.
    static constexpr uint32_t SUB_FLAG_ARMOR = 1u << 5;
    static constexpr uint32_t SUB_FLAG_DAMAGE_STATE = 1u << 6;
    static constexpr uint32_t SUB_FLAG_FLY = 1u << 7;
    // Keep the first parts animation across actions.
    static constexpr uint32_t SUB_FLAG_KEEP_PARTS_ANM = 1u << 11;
    // Script waits of kind 19 hold while it is set.
    static constexpr uint32_t SUB_FLAG_TALK_WAIT = 1u << 14;
    // Face the move direction; pitch, yaw toward the target point.
    static constexpr uint32_t SUB_FLAG_FACE_MOVE = 1u << 8;
    static constexpr uint32_t SUB_FLAG_PITCH_TO_TARGET = 1u << 9;
    static constexpr uint32_t SUB_FLAG_YAW_TO_TARGET = 1u << 10;
    static constexpr uint32_t SUB_FLAG_COLLISION_ON = 1u << 13;
    // mSysFlag bits.
    static constexpr uint32_t SYS_FLAG_NOT_HITTABLE = 1u << 1;
    static constexpr uint32_t SYS_FLAG_DEATH_DONE = 1u << 2;
    static constexpr uint32_t SYS_FLAG_PARENT_DEAD_SENT = 1u << 3;
    static constexpr uint32_t SYS_FLAG_FRAME_REQUEST = 1u << 4;
    // The ground was probed this frame.
    static constexpr uint32_t SYS_FLAG_GROUND_PROBED = 1u << 5;
    static constexpr uint32_t SYS_FLAG_FRAME = 1u << 6;
    static constexpr uint32_t SYS_FLAG_BARE_FEET = 1u << 7;
    static constexpr uint32_t SYS_FLAG_BARE_FEET_NOW = 1u << 8;
    static constexpr uint32_t SYS_FLAG_NO_GROUND_STEP = 1u << 10;
    // Below this a frame does not advance time.
    static constexpr float kMinDelta = 1e-5f;
    // The draw entries of a character.
    static constexpr uint16_t kDrawPriority = 0x1060;
    static constexpr uint16_t kMarkerPriority = 0x1020;
    static constexpr uint8_t kShadowLayer = 9;
    static constexpr size_t kFrameSlotCount = 16;
    // The animation keys by role, the same for every character.
    static constexpr uint32_t kAnmKeys[3] = {0x5BA6F401u, 0xBABD1E48u, 0x7FA27A98u};

    // --- What the frame's passes read of every character, first and grouped by cache line:
    // the class is aligned to a line, so the groups below do not straddle one. Each pass
    // walks hundreds of characters, and a character's fields spread over many lines cost a
    // line from the next cache level each.
    //
    // Line 0, after the task's words: the flag words and the decision's small state, which
    // every pass reads.
private:
    uint32_t mFlags[kFlagWordCount] = {};

public:
    uint32_t mSysFlag = 0;
    // The current action number.
    uint16_t mAction = 0;
    uint8_t mJumpCount = 0;
    uint8_t mButton2Window = 0;
    uint8_t mChargeLevel = 0;
    // 0 recover in the air on its own, 1 only after a recent action button, other never.
    uint8_t mAirRecoveryMode = 0;
    // -1 normal landing, -2 none while Tdown, -3 no ground contact at all.
    int16_t mLandAction = -1;
    // Line 1: the components the passes go through (the movement step the model and the
    // record, the face update the model, the face and the speech queue, the decision the record
    // and the attack).
    // Free: the abilities and the status live inside the character (mAbility after the move
    // target, mStatus after the commands); the slots keep lines 2 and 3 where they are.
    uint64_t mLine1Spare0 = 0;
    uint64_t mLine1Spare = 0;
    std::shared_ptr<Vx::cModel> mModel;
    std::unique_ptr<cChrFacial> mFacial;
    // Beside the face, which reads whether the queue speaks every frame.
    std::unique_ptr<cChrSpeak> mSpeak;
    const cChrDatabase* mDatabase = nullptr;
    std::unique_ptr<cAttack> mAttack;
    // Line 2: the timers the decision and the timer step count, and the input table.
    int32_t mStiffSlot = 0;
    // Index 1 damage stiffness, 2 guard stiffness, 3 down time.
    float mStiffTime[4] = {};
    float mInvincibleTime = 0.0f;
    // The countdown scripts set and read.
    float mScriptTime = 0.0f;
    // Time since the character died.
    float mDeadTime = 0.0f;
    uint32_t mCombo = 0;
    float mComboTime = 0.0f;
    float mActionTime = 0.0f;
    float mAge = 0.0f;
    // The script's input table (24-byte entries, kind 0xFFFF ends it) and where the memory it
    // lies in ends; null without one.
    const uint8_t* mInputTable = nullptr;
    const uint8_t* mInputTableEnd = nullptr;
    // Line 3: the body's centre and radius (reach tests, and where lives without volumes sit),
    // the hurt volumes (their lives are the status's), and the damage record, whose counters
    // (advanced by the timers, read by the life step) come first.
    Vx::Vec3 mCenter;
    float mModelRadius = 0.0f;
    std::vector<std::unique_ptr<iChrCollision>> mHitList;
    // The damage sequence ends with action 26 once it has lasted this long; 0 never.
    uint16_t mDamageTimeLimit = 0;
    ChrEmbedded<cChrDamage> mDamage;

    // The movement step's block: position, angles, the ground's normal, the lists and easings
    // it looks at, the five velocity components and the move target. Everything the step reads
    // every frame lies in its first four lines, ending with the move target's frame fields.
private:
    Vx::Vec3 mPos;

public:
    Vx::Vec3 mAngle{0.0f, -90.0f, 0.0f};
    Vx::Vec3 mGroundNormal{0.0f, 1.0f, 0.0f};
    float mSnapY = 0.0f;
    // The size of mUpdateCallbacks, kept under mMutex, so that the frame can pass an empty list
    // without taking the lock.
    std::atomic<uint32_t> mUpdateCallbackCount{0};
    std::vector<uint32_t> mRideEvents;
    std::vector<std::unique_ptr<cChrJointRoll>> mJointRolls;
    std::unique_ptr<cChrMoveCurve> mMoveCurve;
    // The five velocity components by the table's number (0 plain, 1 gravity, 2 plain, 3 angle,
    // 4 direction; mVelocities indexes them) and the move target (mMoveTarget points at it).
    cChrVelocity mVelocity0;
    cChrVelocityGravity mVelocity1;
    cChrVelocity mVelocity2;
    cChrVelocityAngle mVelocity3;
    cChrVelocityDirection mVelocity4;

private:
    // The easings below that may be running (EASE_* bits): each is marked when a mutable
    // reference to it is handed out and stays marked, so the step reads only marked ones.
    uint8_t mEasesInUse = 0;
    // Whether mLimitRegions holds a region: every method that changes the map keeps it, so
    // that the step needs no look at the map itself.
    bool mbHasLimitRegions = false;

public:
    cChrMoveTarget mMoveTargetData;
    // The abilities, at a fixed place in the character: the movement step reads whether any
    // container holds a buff every frame, and the life step folds their flags, and neither
    // then waits on a load of a pointer before the line.
    ChrEmbedded<cChrAbility> mAbility{this};

private:
    // The angle, tilt and position easings, played through the accessors below.
    Vx::cEasing<Vx::Vec3> mEaseAngle;
    Vx::cEasing<float> mEaseTilt;
    Vx::cEasing<float> mEasePosX;
    Vx::cEasing<float> mEasePosY;
    Vx::cEasing<float> mEasePosZ;

public:
    // The sine and cosine of the yaw (radians) the last move order of the flower-wave stage
    // turned the character from, with that yaw's bits: the stage orders whole waves again and
    // again, and an order from the same yaw takes them from here. Next to the easings the order
    // plays. The first entry is the yaw +0, whose sine and cosine are exact.
    struct ORDER_YAW_T {
        uint32_t mYawBits = 0;
        float mSin = 0.0f;
        float mCos = 1.0f;
    };
    ORDER_YAW_T mOrderYaw;

private:
    // Changed only through getLimitRegion, removeLimitRegion and clearLimitRegions, which keep
    // mbHasLimitRegions.
    std::map<uint32_t, cChrLimitRegion> mLimitRegions;

public:
    // The pad input and the command objects the decision reads, each starting a line: the
    // input's words and stick fill its first, and each command keeps what the decision and the
    // line update read on one line of its own (iChrCmd::mpOwner).
    alignas(64) ChrEmbedded<cChrInput> mInput{this};
    ChrEmbedded<cChrCmdSpatk> mCmdSpatk{this};
    ChrEmbedded<cChrCmdCombo> mCmdCombo{this};
    // The lives and battle numbers. Inside the character, so that reaching the status is no
    // load of its own: phase C steps every character's status, and the lives it walks sit on
    // the status's first lines. Aligned to a line like the commands before it, so the members
    // after it keep their place within a line.
    ChrEmbedded<cChrStatus> mStatus{this};

    // Builds every component; a null record gives a character without a name.
    explicit tCharacter(const cChrDatabase* database = nullptr);
    ~tCharacter() override;

    // --- Task slots.
    void updateA() override;
    void updateB() override;
    void updateC() override;
    void draw() override;
    void kill() override;
    float getDeltaTime() override;
    // Back to the start state; the argument goes on to the script.
    virtual void reset(uint8_t arg);
    virtual void resetMoveLimits();
    virtual void onCreate() {}
    virtual void preUpdate();
    virtual void postUpdate() {}
    virtual uint8_t getWeaponKind() const { return 255; }
    virtual bool isInBattle() const { return true; }
    // The event query: whether an event holds the character now. Kinds that events hold answer
    // it; the quest display asks it of the player.
    virtual bool isInEvent() const { return false; }
    // Sets NoActive and stops every loop sound.
    virtual void vanish();
    // Slot 22: drawn this frame (tCharacterScreen.cpp).
    virtual bool isVisible() const;
    // Slot 23: may be picked as a target; checkPlatoon also asks that the player be within the
    // character's platoon's range.
    virtual bool isTargetable(bool checkPlatoon) const;
    // The two-digit number of the bit of mUserFlag.
    virtual std::string getUserFlagName(uint32_t bit) const;
    virtual void onDrawModel() {}
    // --- Action selection (tCharacterAction.cpp).
    // Slot 27: the frame's request bits and, for a neutral character, what neutral clears.
    virtual void clearFrameRequests();
    // Slot 28: the action forced this frame (throw, stiffness, fall, damage, guard, air
    // recovery, ledge, landing, command, jump, move, special attack), or -1.
    virtual int32_t decideAction();
    // Slot 29: whether a player in the air moving toward a direction may catch a ledge.
    virtual bool canGrabLedge() const;
    // Slot 30: the per-action reset.
    virtual void beginAction();
    // Slot 31: the special-attack command gave the action.
    virtual void onSpecialAttack(cChrCmdSpatk& command) { (void)command; }
    // Slot 32: ages, combo, damage time and the countdowns, each stopping at 0.
    virtual void updateTimers(float dt);
    // The script's question whether the action changed: applies a pending request the
    // state allows, and starts the action when the calling script owns its number (own
    // script below 300, the borrowed thrower script from 300).
    bool applyActionRequest(const tScriptCmd* script);
    int32_t updateAnmThrow();
    int32_t selectDamageAction();
    // True when death needs nothing special this frame.
    bool finishDeath();
    // The ledge above and ahead; false when there is none or no room to stand on it.
    bool findCatchPoint(Vx::cResourceCollisionGrid::RAY_RESULT_T& hit) const;
    int32_t selectCommandAction();
    // The pending combo request's line passes its check and the attack's time window.
    bool comboChainPasses() const;
    int32_t selectMoveAction();
    int32_t selectJumpAction();
    // The last matching entry of the input table, else the default.
    int32_t matchInputTable(int32_t action, bool fromAttack);
    void startSpecialAttack();
    void startDamageMotion(const cChrDamage::LAUNCH_T& launch);
    bool isArmored(bool honourNoSpArmor) const;
    // Kills the character through its lives' pending HP and requests the launched action.
    void forceDeath();
    // The action class of the action number: 16, 32, 48 or 0.
    static uint8_t getActionClass(int32_t action);
    // Spawns the effect on the joint, following the character; the record is kept under
    // mMutex. Null on failure.
    bool updateAttachedFx(const char* path, const char* joint, const Vx::Vec3& offset, uint32_t flags);
    // The frame answer of an effect bound to the character (tCharacterReward.cpp): result
    // bits FX_RESULT_* for the condition word and the action remembered at spawn.
    static constexpr uint32_t FX_RESULT_VIEW_HIDDEN = 1u << 0;
    static constexpr uint32_t FX_RESULT_HIDE = 1u << 1;
    static constexpr uint32_t FX_RESULT_END = 1u << 2;
    static uint32_t updateAttachedFx(const tCharacter& character, uint32_t condition, int32_t action);
    // Makes the group follow the character's conditions each frame: the answer becomes the
    // group's requests, and a vanished or dying character lets the group go on its own.
    void bindAttachedFx(Vx::cEftGroup& group, uint32_t condition);
    // Fades the not yet stopped records of the key; phase A drops them once ended.
    void stopAttachedFxByKey(uint32_t key);
    // --- Script effect slots: four effect group ids (0 = empty) that scripts keep their
    // spawns in. Ids, not groups: a group that ended is simply not found any more.
    static constexpr uint32_t kEffectSlots = 4;
    uint32_t mEffectSlots[kEffectSlots] = {};
    void clearEffectSlots() {
        for (uint32_t& id : mEffectSlots) id = 0;
    }
    // The id goes into the first empty slot; false when all four are taken.
    bool addEffectSlot(uint32_t id) {
        for (uint32_t& slot : mEffectSlots) {
            if (slot == 0) {
                slot = id;
                return true;
            }
        }
        return false;
    }
    // Kills the records of the key and removes them.
    void removeAttachedFxByKey(uint32_t key);

    // --- Script waits and queries (tCharacterWait.cpp).
    // Claims the register for the wait marker this frame: true when the wait should be
    // evaluated, false when the same marker already was.
    bool checkScriptWait(int32_t index, const void* marker);
    // True while the wait of the kind goes on.
    bool testWait(uint8_t kind, uint8_t track, float value);
    bool hasVerticalMotion() const;
    uint8_t getMoveState() const;
    uint32_t testFlag(uint32_t index, uint32_t mask) const { return getFlagWord(index) & mask; }
    bool canStartEvent() const;
    // Whether the character takes commands now. The states that refuse commands (the pause
    // screen, the control byte's bit 1 before the first post-process pass, NoActive, hidden or
    // off screen) are the ones that hide it, so this is the visibility test's slot.
    bool canAct() const { return isVisible(); }
    // mMoveMode bit 0: walking to a point on its own, the pad's input held off, until the next
    // area's reset (resetMoveLimits).
    static constexpr uint32_t MOVE_MODE_AUTO = 1u << 0;
    // Walks to the point on its own: the move target reset with the point alone, the walk speed
    // from the database, the action requested, the pad's input held off.
    void startAutoMove(const Vx::Vec3& goal, int16_t action);
    // Into the first free per-frame effect slot; nothing when all four are taken.
    void addFrameEffect(uint32_t group);
    // Empties the four effect slots of the latest foot request.
    void clearFootEffects() { std::fill(std::begin(mFootEffects), std::end(mFootEffects), 0u); }
    // Slot 40: called by the movement step once the character has moved.
    virtual void moveHook() {}
    // Slot 41: the frame's displacement, the fall bit, the world matrix and the foot wear.
    virtual void updateMove();
    // Slot 43: the database's move speed of the index (0 walk, 1 run, 2 sprint) times
    // mMoveSpeedRate; 0 for another index or without a database.
    virtual float getMoveSpeed(uint8_t index) const;

    // --- Steps of the pre- and post-process passes whose work comes with later code; until
    // then they do nothing.
    // The hit resolution of the character's own attack against the characters of the three
    // teams, the live shots and the stage objects (tCharacterDamage.cpp).
    virtual void resolveAttackHits();
    // The body push of this character against another: both move apart by their shares of
    // the deepest overlap of their body volumes (tCharacterPush.cpp).
    void pushBody(tCharacter& other);
    // Moves the character by the push, stopping at the stage; what the stage stopped pushes
    // the other character back unless it holds PushbackBgNg.
    void applyPush(tCharacter& other, const Vx::Vec3& push);
    // The per-frame ground results cleared before the ground jobs: the probe may run again,
    // the stage step's push-out and slope class start from nothing.
    void resetGroundResults() {
        mSysFlag &= ~SYS_FLAG_GROUND_PROBED;
        mFieldPush = Vx::Vec3();
        mFieldSlope = 0;
    }
    // The ground probe and the stage step; run as jobs, each touching only its character.
    // The probe casts the ceiling and floor rays and fills the ground block, at most once a
    // frame.
    void probeGround();
    // Pushes the character out of the stage by its field capsule, swept along the frame's
    // move when the move is longer than the capsule is wide.
    void updateStageStep();
    // The field capsule: upright about the body, of the record's field radius and the height;
    // stepped lifts its bottom by 15 so that steps do not push.
    Vx::cResourceCollisionGrid::CAPSULE_T makeFieldCapsule(bool stepped) const;
    // ScreenOut, ScreenIn and Far for this frame (tCharacterScreen.cpp).
    void updateScreenState();
    // The "Night" ability contents with the night-eye effects on the eye joints.
    cChrAbilityContents* startNightEyes();
    // A defeated non-player's amber pickups and drop-group items (tCharacterReward.cpp).
    void dropDefeatRewards();
    // One dropped item on the circle of 30 about the centre, owned by the platoon or the
    // character; mode bit 0 gives it timer 90. Null when none is made.
    tItemObject* spawnDrop(const PICKUP_REQUEST_T& request, uint8_t mode);
    // The stage event of the stage's script for the character, kept, made or removed
    // (cChrStageEvent.cpp).
    void createStageEvent();

    // --- Creation.
    // Reads the creation record: team, colours, body, parent, Boss bit, enemy component,
    // status scaling, the player's WP maximum, lives and species extension.
    void setupFromParam(const iChrCreateParam& param);
    // The attack and shot resources (placeholders when absent), the character script with its
    // command lines, and for a non-player the AI script.
    void loadScript();
    void unloadScripts();
    // The combo and special-attack lines from mComboTable and mSpatkTable, whose commands lie
    // in the script's code (its image).
    void buildCommandLines(const tScriptCmd& script);
    // Places the character on the stage's ground below it: mode 0 the highest surface,
    // 1 the lowest, 2 a surface within its height of its feet; 3, or no stage, leaves it.
    void putOnGround(uint8_t mode);
    void resetGround();
    const std::string& getName() const { return mName; }
    std::shared_ptr<Vx::cModel> getModel() const { return mModel; }
    // Stops the bound effects and sounds and empties the list.
    void killAttachedFx();

    // A message to a script: {kind, value, character ids}, laid out as the scripts' own message
    // record so that the script reads all of it: the kind is the target message id (register
    // 33; 1 for character scripts), the value the message kind (register 34) and the ids (at most
    // four) the parameters.
    struct SCRIPT_MESSAGE_T : ::SCRIPT_MESSAGE_T {
        uint32_t mIdCount = 0;

        SCRIPT_MESSAGE_T(int32_t kind, int32_t value, const std::vector<uint32_t>& ids);
        int32_t kind() const { return mTargetId; }
        int32_t value() const { return mKind; }
        std::vector<uint32_t> ids() const { return {mParams, mParams + mIdCount}; }
    };
    void sendScriptMessage(int32_t kind, int32_t value, std::vector<uint32_t> ids);

    // The renderer's callback of the character's draw entries.
    static void drawCallback(void* object);
    // The opacity the draw gives the model: the model's current opacity, faded near the
    // camera unless CameraFade, the ability or the demo flag word's bit 6 keeps it, and no more
    // than the partner's when attached.
    float calcDrawAlpha() const;

    // Ability flag word B bits: attacks of characters and shots pass the character by.
    static constexpr uint32_t ABILITY_B_NO_DAMAGE_DIRECT = 1u << 7;
    static constexpr uint32_t ABILITY_B_NO_DAMAGE_SHOT = 1u << 8;
    static constexpr uint8_t kNoAttribute = 255;

    // The heroine's classes answer true.
    virtual bool isPlayer() const { return false; }
    // Whether the player's automatic guard takes a hit coming along the direction; no
    // character has one until the guard skills do.
    virtual bool acceptsAutoGuard(const Vx::Vec2& direction) const {
        (void)direction;
        return false;
    }

    // Whether the block may hit this character: the hit rules, in order (tCharacterDamage.cpp).
    virtual bool canBeHitBy(const cAttackData* data, const tCharacter* attacker) const;
    // The character's own attack attribute; kNoAttribute when it has none.
    virtual uint8_t getAttackAttribute() const { return mAttackAttribute; }
    // --- Collision volumes (tCharacterCollision.cpp).
    // Word 3: hits pass the character by; a body push does not move it (PushBack) or moves
    // only it (Push).
    static constexpr uint32_t SWITCH_FLAG_DAMAGE = 1u << 0;
    static constexpr uint32_t SWITCH_FLAG_PUSH = 1u << 17;
    static constexpr uint32_t SWITCH_FLAG_PUSH_BACK = 1u << 18;
    // Whether the sphere (point, distance) reaches the character's body: the distance from
    // its centre is at most distance plus the body radius. With SUB_FLAG_COLLISION_ON the
    // centre is first seen on the collision plane from the current camera.
    bool isWithinReach(const Vx::Vec3& point, float distance) const;
    // A volume on the joint (or the world matrix, see createJointAttachment), enabled and
    // active; the caller files it in the hit or the body list.
    std::unique_ptr<cChrCollisionSphere> createCollisionSphere(const char* joint, const Vx::Vec3& offset,
                                                               float radius) const;
    std::unique_ptr<cChrCollisionCapsule> createCollisionCapsule(const char* jointA, const Vx::Vec3& offsetA,
                                                                 const char* jointB, const Vx::Vec3& offsetB,
                                                                 float radius) const;
    // The body list becomes a copy of the hit list.
    void copyHitToBody();
    // Deletes every volume of both lists.
    void clearCollisions();
    // The hit volume whose point nearest the ray makes a smaller angle with it than best's,
    // within the ray's reach; true when one was taken into best.
    bool findInCone(const CHR_RAY_T& ray, CHR_CONE_HIT_T& best);
    // Each frame: every volume's projection switch, then its positions.
    void updateCollisions();
    // The attachment on the named joint with the offset; names that name no joint of the
    // model, and a character without a model, follow its world matrix.
    Vx::cAttachment createJointAttachment(const char* joint, const Vx::Vec3& offset) const;
    bool isRemoved() const { return mRemove != 0; }
    // The status's main life: the life of volumes bound to none.
    iChrLife* getMainLife() const { return mStatus ? &mStatus->mMain : nullptr; }
    // Every life back to full: the death flags cleared, each life's HP and cap at its own
    // maximum and its volumes active, the armour full, the player's WP full and the revive
    // enchantment ready again.
    virtual void restoreLife();
    // The battle numbers of the status; the player's forms answer their own.
    virtual uint16_t getAttack() const { return mStatus->getAttack(); }
    virtual uint16_t getDefense(uint8_t kind) const { return mStatus->getDefense(kind); }

    // --- Hits (tCharacterDamage.cpp).
    // The narrow test of the attack's sphere against one life group of the target and, on a
    // hit, the whole hit: registration, damage, statistics and the after-hit hook.
    bool hitTarget(const Vx::Vec3& centre, float radius, tCharacter& target, const cChrLifeGroup& group);
    // Hit statistics after a hit of the attacker on the target; attacking is the credited
    // character (the player for PlayerPower), or null.
    static void countHit(tCharacter* attacking, iAttacker& attacker, const cAttackData* data,
                         tCharacter& target);
    // Hit, combo and damage-dealt counters within their caps; the combo lasts 180 frames.
    void addHitCounts(int32_t hits, float damage);
    // The damage of the named attack of the thrower's attack resource on this (thrown)
    // character; 0 without a thrower or the attack.
    float damageTdown(const char* name, int16_t hits);
    // The running attack's data while it is active and a counter (Atemi); else null.
    const cAttackData* getActiveAttack() const;
    // Whether the amount would end the life: never for a dead character or life, nor under a
    // survive ability while death is not allowed.
    bool isLethalHit(const iChrLife& life, float amount) const;
    // The damage state, reaction bits and damage kind of a hit of the data.
    void setDamageState(DAMAGE_T& damage, const cAttackData& data);
    // The stiffness of the kind (1 damage, 2 guard) the data gives at its level.
    void setStiffTime(const cAttackData& data, uint8_t kind);
    // The back-hit bit and the hit angle of a hit coming along the direction.
    void setHitDirection(const cAttackData& data, DAMAGE_T& damage, const Vx::Vec2& direction);
    // Spawns the effect of the reference on the root, or plays its sound on the character.
    void spawnFxOnCharacter(const FX_REF_T& reference);
    // The hooks of a hit: on the attacking character, on the target before the damage is
    // delivered, and on the target after the hit was applied and counted.
    virtual void onHitGiven(tCharacter& target, iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                            const Vx::Vec3& direction);
    virtual void onHitTaken(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                            const Vx::Vec3& direction);
    virtual void afterHitTaken(iChrLife* life, tCharacter* attacking, const cAttackData* data,
                               const Vx::Vec3& contact, const Vx::Vec3& direction);

    uint32_t getId() const { return mId; }
    const Vx::Vec3& getPosition() const { return mPos; }
    // Writes the position and the translation of the world matrix together.
    void setPosition(const Vx::Vec3& position);

    // Word 6 is the union of the enabled ability containers' word B; 8-10 the current attack
    // data's AttackF, AttributeF and ThrowF (0 without data); any other index 0.
    // The plain words are read and written inline: the action update asks for them dozens of
    // times per character and frame.
    uint32_t getFlagWord(uint32_t word) const {
        return word < kFlagWordCount && word != kAbilityFlagWord ? mFlags[word] : getOtherFlagWord(word);
    }
    uint32_t getFlagWordOld(uint32_t word) const { return word < kFlagWordCount ? mFlagsOld[word] : 0u; }
    // Word 6 writes the base ability container's word; 8-10 and unknown words take no write.
    void setFlag(uint32_t word, uint32_t mask) {
        if (word < kFlagWordCount && word != kAbilityFlagWord)
            mFlags[word] |= mask;
        else
            setOtherFlag(word, mask, true);
    }
    void clearFlag(uint32_t word, uint32_t mask) {
        if (word < kFlagWordCount && word != kAbilityFlagWord)
            mFlags[word] &= ~mask;
        else
            setOtherFlag(word, mask, false);
    }

    // The action state allows starting an animation request at once; otherwise the request
    // waits in mAnmPlay.
    bool canStartAnimationRequest() const { return mbActionBusy == 0; }
    // The heroine's action mode (low four bits of her mode byte) is 1 or 3 while her
    // talk-suppression byte is set: talk rows leave her body alone then.
    bool isTalkSuppressed() const {
        const uint8_t mode = mPlayerMode & 0x0F;
        return (mode == 1 || mode == 3) && mTalkSuppress != 0;
    }

    // Unique, given by the character manager (first id 1).
    uint32_t mId = 0;
    // The character's platoon (0 none) and the height of the ground below it, next to the id:
    // a platoon's member count reads id and platoon of every character of the teams, and the
    // drops and floor bands read the height.
    uint32_t mPlatoonId = 0;
    float mGroundHeight = 0.0f;
    // The team that holds the character; set when a team adds it.
    cChrTeam* mTeam = nullptr;
    // Where attacks and shots aim at this character, in order.
    std::vector<CHR_TARGET_POINT_T> mTargetPoints;
    // The character the lock-on resolves to, or null.
    tCharacter* mpLockOnCharacter = nullptr;
    // The nearest targetable character in front of the camera, team by team with the team to
    // skip left out; a later team with any candidate wins (tCharacterScreen.cpp).
    tCharacter* findNearestTarget(const Vx::Vec3& point, const cChrTeam* team) const;
    // The candidate closest in angle to the direction, below the half-angle in degrees and
    // within the distance (negative: any), that the filter accepts.
    tCharacter* findTargetInCone(const Vx::Vec3& origin, const Vx::Vec3& direction, float distance,
                                 float halfAngle, const cChrTeam* team,
                                 std::function<bool(const tCharacter&, const tCharacter&)> filter) const;
    // Enter, stay and leave calls of the sensor areas about the centre.
    void updateSensorContacts();
    // Binds the character to a copy of the attachment under the parent id; null unbinds.
    void setAttachment(const Vx::cAttachment* attachment, uint32_t parentId);
    uint32_t getAttachId() const { return mAttachId; }
    // The attachment's world position when bound, else the position.
    Vx::Vec3 getWorldPosition() const;
    // The average of the eye entries on their joints, else half the height above the world
    // position.
    Vx::Vec3 getEyePoint() const;
    // cChrTarget's relation bits of the target point seen from the own point.
    uint32_t getRelationFlags(const Vx::Vec3& own, const Vx::Vec3& target) const;
    // The removal request: 0 none, 1 vanish, 2 vanish and drop, 3 kill and drop.
    uint8_t mRemove = 0;
    // On a 16-byte boundary, so that the translation row, which the body push's reject reads
    // of every other character, lies on one cache line; the members after it keep their place.
    alignas(16) Vx::Matrix mMatrix;
    std::vector<CHR_FIELD_VOLUME_T> mFieldVolumes;
    // The database record's name, the character's shot file (not owned) and the id of the
    // last shot it spawned (0 none).
    std::string mName;
    const cResourceShot* mShotResource = nullptr;
    uint32_t mLastShotId = 0;
    // Whether aims may stay on the character; the character's own attack attribute.
    uint8_t mbTargetable = 1;
    uint8_t mAttackAttribute = kNoAttribute;

    uint32_t mNameHash = 0;  // Vx::hashString of the database record's name
    uint8_t mbActionBusy = 0;
    CHR_ANM_REQUEST_T mAnmPlay;  // pending request
    // The animation to start when the current one ends, and its blend.
    uint32_t mAnmRequest = 0xFFFFFFFFu;
    uint8_t mAnmRequestBlend = 6;
    // What the main animation player was last told to play, and how often.
    CHR_ANM_REQUEST_T mAnmPlaying;
    uint32_t mAnmPlayCount = 0;

    // System status bits; bit 0 lets event volumes sense the character.
    static constexpr uint32_t SYS_FLAG_EVENT_CONTACT = 1u << 0;

    // The heroine's bytes.
    uint8_t mPlayerMode = 0;
    uint8_t mTalkSuppress = 0;
    // The player's arrival in an area: the stage's arrival sets the first to 1 and the second
    // to 0.
    uint8_t mAreaArrival[2] = {0, 0};

    // What the drops of a defeated character read besides its ground height and platoon:
    // its colour and body variants (low four bits each) and its named platoon.
    uint8_t mColor = 0;
    uint8_t mBody = 0;
    uint32_t mNamedPlatoonId = 0;
    // The two stage objects the character stands on and touches (null when none), and the
    // banquet value the festival hall reads to let her go barefoot.
    const iBgObject* mpTouchedBgObjects[2] = {nullptr, nullptr};
    float mBanquetValue = 0.0f;
    // The character's platoon (kind 0) or named platoon (kind 1) from the manager, or null.
    static cChrPlatoon* getPlatoon(const tCharacter* character, uint32_t kind);

    // --- The task's fields.
    std::mutex mMutex;
    float mSpeed = 1.0f;
    uint8_t mCameraId = 0;
    // Below 8 for a player; 15 none.
    uint8_t mPlayerNo = 15;
    uint32_t mAnmKeyLast = 0xFFFFFFFFu;
    uint32_t mAnmKeys[3] = {};
    int32_t mScriptAnswer = -1;
    float mAnmSkipTime = 0.0f;
    std::unique_ptr<cModelColorFade> mColorFade;
    std::unique_ptr<cModelColorFadeData> mFadePreset;
    float mFadeTime = 10.0f;
    Vx::cEasing<float> mAlpha;
    uint8_t mShadowCascade = 0;
    std::unique_ptr<cChrAutoIdling> mAutoIdling;
    uint8_t mLookAtBlend = 4;
    uint8_t mFootWear[3] = {255, 0, 255};  // current, default, request
    uint32_t mMoveMode = 0;
    Vx::Vec3 mPosOld;
    Vx::Vec3 mPosRequest;
    Vx::Vec2 mDrawOffset;
    Vx::Vec3 mCenterOld;
    std::string mBaseJoint;
    Vx::Vec3 mBaseOffset;
    Vx::Vec3 mPosDelta;
    float mTurnRate = 1.0f;
    // The velocity components by number and the move target, held in the movement step's block.
    cChrVelocity* const mVelocities[5] = {&mVelocity0, &mVelocity1, &mVelocity2, &mVelocity3, &mVelocity4};
    cChrMoveTarget* const mMoveTarget = &mMoveTargetData;
    cChrMoveTarget* getMoveTarget() const { return mMoveTarget; }
    float mFallGravity = 0.0f;
    // The ground block. mGroundPos stays at kNoGround while the probe finds nothing.
    static constexpr float kNoGround = -1000000.0f;
    Vx::Vec3 mGroundPos;
    Vx::Vec3 mGroundPosOld;
    Vx::Vec3 mSafePos;
    uint8_t mGroundKind = 0;
    // The floor ray's collision owner (a stage object, or null), and the active stage object
    // whose footprint holds the character.
    const void* mGroundObject = nullptr;
    const iBgObject* mGroundBgObject = nullptr;
    // Time on the ground since mSafePos was taken; -1 after a reset.
    float mGroundTime = -1.0f;
    // The effect receiver that took the character this frame.
    iEffectReceiver* mEffectReceiver = nullptr;
    // What the stage step pushed the character by this frame, and the push's slope class:
    // 0 within 60 degrees of straight up, 1 a wall, 2 a ceiling.
    Vx::Vec3 mFieldPush;
    uint8_t mFieldSlope = 0;
    Vx::Vec3 mCatchPos;
    Vx::Vec3 mCatchNormal;
    // A collision owner the floor ray passes through (what carries the character).
    const void* mRideObject = nullptr;
    // The take-on joints (model joint indices).
    std::vector<int32_t> mGroundJoints;
    // The first name slot scripts set and compare; a finished move target may store its end
    // name here.
    uint32_t mRequestName = 0;
    // User values, script bits, queued script addresses, name slots 1-3 and named values.
    CHR_SCRIPT_STATE_T mScriptState;
    CHR_FOOT_REQUEST_T mFootRequest;
    uint8_t mTiltAxis = 2;
    Vx::cAttachment mAttach;
    uint32_t mAttachId = 0;
    Vx::cEasing<float> mEaseYaw;
    int32_t mTurnAnm = -1;
    float mTurnAnmSpeed = 1.0f;
    float mMoveSpeedRate = 1.0f;
    std::unique_ptr<tScriptCmd> mScript;
    std::unique_ptr<tScriptCmd> mThrowScript;
    // The script's command-line tables, in script memory; -1 ends each.
    const uint8_t* mComboTable = nullptr;
    const uint8_t* mSpatkTable = nullptr;
    std::vector<void*> mFrameSlots;
    std::vector<uint32_t> mNotices;
    // The stiffness slot a hit has set; phase C makes it the current one.
    int32_t mStiffSlotPending = 0;
    uint16_t mActionOld = 0;
    uint32_t mActionCount = 0;
    struct ACTION_REQUEST_T {
        uint8_t mKind = 0;
        int16_t mAction = -1;
    } mActionRequest;
    int16_t mScriptAction = -1;
    uint8_t mActionClass = 0;
    std::unique_ptr<cChrNotice> mNotice;
    std::unique_ptr<cAttackInfo> mAttackInfos[2];
    const cResourceAttack* mAttackResource = nullptr;
    // The placeholders made when the files are absent; the character owns them.
    std::unique_ptr<cResourceAttack> mOwnAttackResource;
    std::unique_ptr<cResourceShot> mOwnShotResource;
    uint32_t mRigidBodyId = 0;
    // The character's rigid body in the physics world, or null; the world owns it.
    btRigidBody* mpRigidBody = nullptr;
    // The body height of the kind.
    float mHeight = 0.0f;
    uint32_t mHitCount = 0;
    uint32_t mAirHitCount = 0;
    float mDamageDealt = 0.0f;
    // A value scripts read and write; -1 at each action start unless kept.
    int16_t mActionMark = -1;
    uint8_t mActionMarkKeep = 0;
    // What the script's move-state query answers while not 0.
    uint8_t mMoveStateOverride = 0;
    // The input when the accepted command request was made.
    struct COMMAND_INPUT_T {
        uint32_t mButtons = 0;
        float mX = 0.0f;
        float mY = 0.0f;
    } mCommandInput;
    // The warning of an input table without its end is given once per table.
    const uint8_t* mInputTableWarned = nullptr;
    int16_t mThrowAction = -1;
    uint32_t mThrowPartner = 0;
    std::unique_ptr<cChrAi> mAi;
    std::unique_ptr<cChrEnemy> mEnemy;
    std::unique_ptr<cChrSound> mSound;
    uint32_t mFootEffects[4] = {};
    // An effect or sound bound to the character: flag bit 0 ties it to the current action,
    // bit 1 lets phase A drop it once both have ended.
    struct EFFECT_T {
        static constexpr uint32_t FLAG_ACTION = 1u << 0;
        static constexpr uint32_t FLAG_PRUNE = 1u << 1;
        // Stopped by an action start; kept until removed.
        static constexpr uint32_t FLAG_STOPPED = 1u << 2;
        // mCondition bits: each of 0-6 ends the effect when its state is left; 7 and 8 keep
        // it shown while the game view or the character is hidden.
        static constexpr uint32_t CONDITION_ACTION = 1u << 0;
        static constexpr uint32_t CONDITION_ATTACK = 1u << 1;
        static constexpr uint32_t CONDITION_THROW = 1u << 2;
        // Ends once neither the Damage request nor the Damage state holds.
        static constexpr uint32_t CONDITION_DAMAGE_ENDED = 1u << 3;
        static constexpr uint32_t CONDITION_DAMAGE = 1u << 4;
        static constexpr uint32_t CONDITION_DEAD = 1u << 5;
        static constexpr uint32_t CONDITION_FLOAT = 1u << 6;
        static constexpr uint32_t CONDITION_IGNORE_VIEW = 1u << 7;
        static constexpr uint32_t CONDITION_SHOW_HIDDEN = 1u << 8;
        uint32_t mNameHash = 0;
        uint32_t mFlags = 0;
        // The end and visibility conditions (bits 0-8).
        uint32_t mCondition = 0;
        uint32_t mGroupId = 0;
        int32_t mChannel = 0;  // audio channel serial, 0 none
        int16_t mAction = -1;  // the action it was spawned in
    };
    std::vector<EFFECT_T> mEffects;
    // Under mMutex.
    void addAttachedFx(const EFFECT_T& record);
    std::unique_ptr<cChrStageEvent> mStageEvent;
    // Areas entered and left in the last 10 frames.
    struct SENSOR_CONTACT_T {
        uint32_t mId = 0;
        float mAge = 0.0f;
    };
    std::vector<SENSOR_CONTACT_T> mSensorEntered;
    std::vector<SENSOR_CONTACT_T> mSensorLeft;
    // The joint the character's centre (and a speech balloon) is measured from; a script sets it.
    std::string mCenterJointName;
    cChrSpeak* getSpeak() const { return mSpeak.get(); }
    cChrFacial* getFacial() const { return mFacial.get(); }
    const std::string& getCenterJointName() const { return mCenterJointName; }
    std::unique_ptr<cChrTarget> mTarget;
    uint32_t mParentId = 0;
    uint32_t mLinkId = 0;
    std::unique_ptr<iChrEx> mChrEx;

    // The position plus the offset, turned by the character's orientation (the first three
    // rows of mMatrix) unless worldAxes is set.
    Vx::Vec3 localToWorld(const Vx::Vec3& offset, bool worldAxes = false) const;
    // --- Joints and attachments. Names beginning with "-" or "s" never name a joint.
    // Whether the model has the joint.
    bool hasJoint(const char* name) const;
    // The joint's world matrix; the character's world matrix without a model or joint.
    Vx::Matrix getJointMatrix(const char* name) const;
    // The model's transform offset of the joint, made neutral when the joint has none; null
    // without a model or for a name that names no joint (an offset of joint -1 would be
    // reported invalid by every model update).
    Vx::cModel::TRANSFORM_OFFSET_T* getJointInfo(const char* name);
    // The character's roll of the joint, made on first use; null where getJointInfo is.
    cChrJointRoll* getJointRoll(const char* name);
    void removeJointRoll(const char* name);
    // The base joint's world matrix when it names a joint, else the world matrix.
    Vx::Matrix getBaseMatrix() const;
    // Rebuilds mMatrix (the root joint "Y", else the angles and position) and mCenter (the
    // base offset through the base matrix), whose point becomes mMatrix's translation.
    virtual void updateMatrix();

    // --- Accessories: extra models in numbered slots, kept in creation order.
    // The accessory of the slot, made when there is none.
    cChrAccessory* getAccessory(uint32_t slot);
    cChrAccessory* findAccessory(uint32_t slot) const;
    void removeAccessory(uint32_t slot);
    std::vector<std::unique_ptr<cChrAccessory>> mAccessories;
    // Draws the model (the character's or an accessory's) with the rules of the character's
    // draw callback: opacity, shadow cascades and the draw offset.
    void drawModel(Vx::cModel& model, const uint8_t* cascades);

    // --- Model and animation.
    // Builds the model from its loaded file and applies the kind's model description; false
    // (logged) when the file is not loaded.
    virtual bool loadModel(const std::string& path);
    // The animations of the common resource, then of the colour resource.
    void registAnimationDataFromDatabase();
    // Fills the model's name map (lower-case base name hash -> key); null without a model.
    Vx::cModel* buildAnimationNameMap();
    // The key of the lower-case base name; -1 without a model, a name map or the name.
    int32_t findAnimationByName(const char* name) const;
    // The player of track 0 (main) or 1 to 3 (parts); null past them or without a model. With
    // take, track 0 cancels the pending animation and a parts track switches to its other
    // buffer when the current one is filled, at full weight.
    Vx::cAnimation* getAnimationTrack(uint32_t track, bool take);
    // The model's animation layer of a 1-based index (the parts animations), or null.
    Vx::cPartsAnimation* findAnimationLayer(uint8_t index) const;
    Vx::cAnimation* peekAnimationTrack(uint32_t track) { return getAnimationTrack(track, false); }
    // Poses the model; with animate it also advances the animation and what rides on it.
    virtual void updateModel(bool animate);
    // The model's root-joint movement, in the character's own frame, moves the character.
    void onRootMotion(Vx::cModel& model, const Vx::Vec3& d);
    // The shake of a hit stop the character takes part in, and the foot-wear height.
    void updateDrawOffset();
    // The colour-fade preset the state asks for: the script's, Dead, Entry, then buffs.
    const cModelColorFadeData* chooseColorFade() const;
    // Shows the chosen foot wear's meshes and hides the other entries'.
    void applyFootWear();
    // 0 X, 1 Y, 2 Z, 4 -X, 5 -Y, 6 -Z; anything else NaN.
    static Vx::Vec3 getAxisVector(uint8_t code);
    // The draw shake of a hit stop by frame counter modulo 10.
    static constexpr float kShakeTable[10][2] = {{0, 0}, {8, 0},  {0, 0}, {-8, 0},  {0, 8},
                                                 {0, 0}, {0, -8}, {8, 8}, {-8, -8}, {8, 8}};

    // --- Movement.
    // The velocity component of the index: 0 locomotion, 1 gravity, 2 knock-back, 3 its own
    // angle, 4 a direction. Null, with a warning, for any other index.
    cChrVelocity* getVelocity(uint8_t index) const;
    // The movement step of phase A: easings, velocities, move target, ride events, fall reset,
    // curve, joint rolls, turns, frame callbacks of kind 1 and limit regions.
    void updatePosition();
    // The (pitch, yaw, z) that turn the character from one point toward another, each blended
    // by its factor; the current angles when the points coincide.
    Vx::Vec3 calcLookAngles(const Vx::Vec3& from, const Vx::Vec3& to, const Vx::Vec2& factors) const;
    // A ballistic move from the centre that reaches the target after the time under the
    // gravity acceleration; flat keeps the depth.
    void setupJumpTo(const Vx::Vec3& target, float gravity, float time, bool flat);
    // An arc to the target: peaking there when it is higher, else falling onto it.
    void jumpToward(const Vx::Vec3& target, float time);
    // A move along the pad direction at the database speed of the index.
    void startInputMove(uint8_t speedIndex);
    // Stops every velocity and position easing; with the target also the move target, the
    // yaw easing and the curve.
    void resetMove(bool withTarget);
    // The easings the step plays onto the angles and the position. The mutable forms mark the
    // easing for the step for good, so a reference they hand out may be kept.
    enum : uint8_t {
        EASE_ANGLE = 1u << 0,
        EASE_TILT = 1u << 1,
        EASE_POS_X = 1u << 2,
        EASE_POS_Y = 1u << 3,
        EASE_POS_Z = 1u << 4
    };
    Vx::cEasing<Vx::Vec3>& getEaseAngle() { return markEase(mEaseAngle, EASE_ANGLE); }
    Vx::cEasing<float>& getEaseTilt() { return markEase(mEaseTilt, EASE_TILT); }
    Vx::cEasing<float>& getEasePosX() { return markEase(mEasePosX, EASE_POS_X); }
    Vx::cEasing<float>& getEasePosY() { return markEase(mEasePosY, EASE_POS_Y); }
    Vx::cEasing<float>& getEasePosZ() { return markEase(mEasePosZ, EASE_POS_Z); }
    const Vx::cEasing<Vx::Vec3>& getEaseAngle() const { return mEaseAngle; }
    const Vx::cEasing<float>& getEaseTilt() const { return mEaseTilt; }
    const Vx::cEasing<float>& getEasePosX() const { return mEasePosX; }
    const Vx::cEasing<float>& getEasePosY() const { return mEasePosY; }
    const Vx::cEasing<float>& getEasePosZ() const { return mEasePosZ; }
    const uint8_t& getEasesInUse() const { return mEasesInUse; }

    // A keyed callback run at a fixed point of the frame: kind 1 in the movement step once the
    // position is final. Flag bit 0 removes it after its first call.
    struct UPDATE_CALLBACK_T {
        static constexpr uint8_t FLAG_ONCE = 1u << 0;
        uint8_t mKind = 0;
        uint8_t mFlags = 0;
        uint32_t mKey = 0;
        std::function<void(tCharacter&)> mCallback;
    };
    // Under mMutex: appends unless the key is present.
    void addUpdateCallback(const UPDATE_CALLBACK_T& entry);
    void removeUpdateCallback(uint32_t key);
    // Under mMutex: every entry of the kind in order; a callback must not change the list.
    void runUpdateCallbacks(uint8_t kind);
    std::vector<UPDATE_CALLBACK_T> mUpdateCallbacks;

private:
    template <class T>
    T& markEase(T& easing, uint8_t bit) {
        mEasesInUse |= bit;
        return easing;
    }

public:
    // --- Ground.
    using RAY_HIT_T = Vx::cResourceCollisionGrid::RAY_RESULT_T;
    // Phase C: lands, leaves the ground and tells the effect receivers where the character is.
    void updateGround();
    // Takes a floor hit as the ground unless the character passes through its object.
    void setGround(const RAY_HIT_T& hit);
    // Whether the floor ray passes the collision owner: what carries the character, floors
    // that let its team through, and floors that let damaged, crashed characters through.
    bool passesThrough(const void* owner) const;
    // Whether the character stands within the stage object's footprint.
    bool isInFootprint(const iBgObject& object) const;
    // The lowest of the centre and the take-on joints.
    float getLowestJointHeight() const;
    // Appends the model's joint to the take-on joints; a warning and nothing without it.
    bool addTakeonJoint(const char* joint);

    // --- Placement and turning.
    // Pulls the character toward the caught edge and eases it there over 24 frames.
    void moveToCatchPoint(float side, float height, float blend);
    // Onto the side-view plane, facing along it.
    void snapToSideView();
    // Whether the facing points along the camera's right.
    bool checkCameraFacing() const;
    // Sets the angles and moves the character so the joint stays where it was.
    void setAnglesAroundJoint(const Vx::Vec3& angles, const char* joint);
    // The yaw the steering asks for, from the stick (side view) or the direction (free view).
    float calcFacingYaw(float yaw, const Vx::Vec2& direction, float rate) const;
    // The stick as direction bits relative to the camera: 0x20/0x10 right/left, 0x04/0x08
    // up/down, 0x01/0x02 toward/away from the view.
    uint8_t getStickDirectionBits(uint8_t mask) const;
    void startTurn(const CHR_TURN_REQUEST_T& request);
    // The region of the key, made with every side open when missing.
    cChrLimitRegion& getLimitRegion(uint32_t key) {
        cChrLimitRegion& region = mLimitRegions[key];
        mbHasLimitRegions = true;
        return region;
    }
    cChrLimitRegion* findLimitRegion(uint32_t key);
    void removeLimitRegion(uint32_t key) {
        mLimitRegions.erase(key);
        mbHasLimitRegions = !mLimitRegions.empty();
    }
    void clearLimitRegions() {
        mLimitRegions.clear();
        mbHasLimitRegions = false;
    }
    const std::map<uint32_t, cChrLimitRegion>& getLimitRegions() const { return mLimitRegions; }
    const bool& hasLimitRegions() const { return mbHasLimitRegions; }
    // The middle of every axis the merged regions bound on both sides; NaN elsewhere.
    Vx::Vec3 getLimitRegionCenter() const;
    bool canBeThrown(const cAttackData* data) const;
    // The camera of mCameraId when it exists, else the current one; null without either.
    Vx::tCamera* getCamera() const;
    // Prepares the foot request for the event; sets its point from the ground and the offset
    // and answers whether it holds one.
    void chrFoot_resetRequest(uint8_t footEvent);
    bool chrFoot_setRequestOffset(const Vx::Vec3& offset);

    // Set while the character walks or runs under its own control.
    uint8_t mbMoving = 0;
    // The kind byte: the low four bits are the character kind (2 the side-view camera leaves
    // out of the boss view).
    uint8_t mKind = 0;

private:
    void tearDown();
    // The flag words that are not plain words: the abilities' word and the attack data's.
    uint32_t getOtherFlagWord(uint32_t word) const;
    void setOtherFlag(uint32_t word, uint32_t mask, bool set);
    // The colour fade, opacity, look-at weights, idling, facial and pending animation of an
    // advanced frame.
    void advanceModelState(float dt);
    // The model's rotation for the current angles and tilt, rebuilt only when they change:
    // most characters hold their facing for many frames, off-screen ones above all.
    const Vx::Matrix& modelRotation();

    // What the kept model rotation was built from; a NaN angle never matches, so it is
    // rebuilt every frame.
    struct MODEL_ROTATION_T {
        Vx::Vec3 mAngle{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
        float mTilt = 0.0f;
        uint8_t mTiltAxis = 0;
        Vx::Matrix mMatrix;
    };
    MODEL_ROTATION_T mModelRotation;

    uint32_t mFlagsOld[kFlagWordCount] = {};
    std::atomic<bool> mbTornDown{false};
};

// Applies a request to a character at once: false for a request without an animation;
// otherwise the character's queued animation is cleared, the animation starts and a
// follow-up becomes the queued one.
bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character);
// Turn and animation requests with their start values.
CHR_TURN_REQUEST_T chrMove_initTurnRequest(float yaw);
// A turn toward the point; the current yaw when the point is (nearly) under the character.
CHR_TURN_REQUEST_T chrMove_initTurnRequestToward(const tCharacter& character, const Vx::Vec3& point);
CHR_ANM_REQUEST_T chrMove_initAnimationRequest();
// The attack power of the character's attacks: mAttack x the "OffenseRate" buff; the rate is
// multiplied by mAttackScale and the "AttackRate" buff.
float chr_getAttackPower(const tCharacter& character, uint8_t attribute, float& rate);
// 0 for an empty text, else the text's hash.
uint32_t chr_hashName(const char* text);
// The script command's form of tCharacter::addTakeonJoint.
bool chrMove_addTakeonJoint(tCharacter& character, const char* joint);
// Adds the step of the speed along the yaw to the displacement: flat in the air or on level
// ground; on a slope the horizontal step shortens and a vertical one is added.
void chr_moveAlongAngle(Vx::Vec3& displacement, const tCharacter& character, float speed, float yaw);
