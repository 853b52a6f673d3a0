#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "collision/iCollision.h"
#include "combat/cAttack.h"
#include "combat/cAttackTarget.h"
#include "combat/cResourceShot.h"
#include "combat/cShotDrawModel.h"
#include "combat/cShotPhysics.h"
#include "combat/iShotOwner.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cRangeValue.h"
#include "system/RelaxedAtomic.h"
#include "system/Task.h"

namespace Vx {
class tEftBase;
class cEftGroup;
}
class cChrTeam;
class iAttacker;
class iShot;
class iBgObject;
class tCharacter;
class tScriptCmd;

// The message a shot's script gets when the shot hits a character (sub-kind 0) or an attack
// hits the shot (sub-kind 1).
struct SHOT_HIT_MESSAGE_T : Vx::TASK_MESSAGE_T {
    static constexpr int32_t kKind = 2;
    enum : uint8_t { SUB_CHARACTER = 0, SUB_ATTACKED = 1 };

    SHOT_HIT_MESSAGE_T() {
        mKind = kKind;
        mSize = sizeof(SHOT_HIT_MESSAGE_T);
    }
    uint8_t mSubKind = SUB_CHARACTER;
    tCharacter* mpCharacter = nullptr;  // sub-kind 0
    const cAttack* mpAttack = nullptr;
    Vx::Vec3 mContact;
    Vx::Vec3 mDirection;
};

// The element's movement block as the class its type reads (missile, beam or laser), or null
// when the element is of another type.
template <class MOVE>
const MOVE* moveBlockOf(const cResourceShotElem& element, uint8_t type) {
    return element.getBasic().Type == type ? static_cast<const MOVE*>(element.getMove()) : nullptr;
}

// The task every projectile runs on. Made by the shot manager from a named shot, given an
// owner, placed and aimed (setTransform), started (initialize) and finished; it carries an
// attack whose hit volumes follow its hit segments.
class iShot : public Vx::Task {
public:
    // The task list shots run in.
    static constexpr uint8_t kTaskList = 6;

    // State word bits.
    enum : uint32_t {
        STATE_END_OFF_SCREEN = 0x1,
        STATE_END_LIFE = 0x2,
        STATE_END_ATTACK = 0x4,
        STATE_END_FIELD = 0x8,
        STATE_END_CLASH = 0x10,
        STATE_END_PLAYER_PLANE = 0x20,
        STATE_SEEN = 0x40,
        STATE_BOUND_TO_OWNER = 0x80,
        STATE_RADIUS_GROWS = 0x100,
        STATE_STUCK = 0x200,
        STATE_SPREAD_REQUEST = 0x400,
        STATE_MISSILE_CLASH = 0x800,
        STATE_SLOWED = 0x1000,
        STATE_END_ACTIONS_RUN = 0x2000,
    };
    enum : uint8_t { FINISH_LIVE = 0, FINISH_FINISHING = 1, FINISH_FINISHED = 2 };
    enum : uint8_t { DESTROYER_CHARACTER = 0, DESTROYER_BG = 1, DESTROYER_NONE = 255 };
    // Muzzle and follow sounds carry this far (twice with CoordSoundDecayX2).
    static constexpr float kSoundDistance = 800.0f;
    // End and field-contact sounds carry this far.
    static constexpr float kImpactSoundDistance = 1200.0f;
    static constexpr float kBeginForceRange = 100.0f;
    // Offers to the effect receivers reach this far.
    static constexpr float kReceiverRange = 100.0f;
    // Shots that were never seen on screen end off screen at this age.
    static constexpr float kOffScreenAge = 30.0f;
    // MoveGround: a ground step of this height or more per time unit ends the shot.
    static constexpr float kGroundStepLimit = 15.0f;
    // Field rays against the stage: surface kind 5 (which passes the objects shots fly
    // through), position filter on, against the collision grids.
    static constexpr uint16_t kFieldRayMask = 5;

    // Hit volume i of the attack belongs to segment i.
    struct SEGMENT_T {
        uint8_t mIndex = 0;  // position in the movement block's Collisions
        Vx::Vec3 mStart;
        Vx::Vec3 mEnd;
    };
    struct SPREAD_TIMER_T {
        uint16_t mCount = 0;
        uint32_t mLastAge = 0;
    };
    struct DESTROYER_T {
        uint8_t mKind = DESTROYER_NONE;
        uint32_t mId = 0;
        uint16_t mSubId = 0;
    };

    // Only the shot manager makes shots; the element outlives them.
    iShot(uint32_t id, const cResourceShotElem* element);
    ~iShot() override;

    // Task slots.
    // Phase A, a job per shot: the live or finishing update, the script, the age and the
    // periodic spreads.
    void updateA() override;
    // Phase B: the owner check, the attack's update and the hit pass.
    void updateB() override;
    void kill() override { finish(); }
    float getDeltaTime() override { return getFrameTime(); }
    // Model draws sort after the stage's, shots of one team together.
    static constexpr uint16_t kDrawPriority = 4176;

    // The kind's type number.
    virtual uint8_t getType() const = 0;
    // Lasers and shields bind themselves to an attachment; others do nothing.
    virtual void attach(const Vx::cAttachment& attachment, uint8_t axis, float roll);
    virtual void initialize();
    // The owner is gone: a shot bound to it starts finishing; its power is kept.
    virtual void releaseOwner();
    virtual Vx::Vec3 getTipPosition() const { return mMatrix.getTranslation(); }
    // A live shot's frame: end conditions, movement, field contact, hit volumes, the screen,
    // the body and the player's plane.
    virtual void updateAlive();
    // The kind's movement and how it keeps its hit segments.
    virtual void moveStep() {}
    virtual void updateSegments() {}
    // The world box of the two corners of the local bounds.
    virtual Vx::cRangeValue<Vx::Vec3> getBounds() const;

    // A finishing shot's frame: the end actions once, then the finish timer.
    void updateEnding();
    // The straight movement: flag 0 integrates the position, 1 leaves it to the caller.
    // Speed, acceleration, gravity, travelled length, ground following, the moved matrix and
    // the wake offered to the effect receivers.
    void move(uint8_t flag);
    void updateMovedMatrix();
    // Field contact of the frame: the contact effect, the contact count and its end.
    void updateField();
    // Whether the frame's movement touched the field: stopping at it (or bouncing off it with
    // mFieldReflect), sticking by FloorFix and WallFix. The contact point and normal out.
    bool testField(Vx::Vec3& hit, Vx::Vec3& normal);
    // The plane y = 0 as the field when no game process runs.
    bool testGroundPlane(Vx::Vec3& hit) const;
    // A script's kick: a Fire attack bursts the spreads that have not spawned (true);
    // anything else frees the shot and sends it along x by the side of the direction.
    bool kick(const cAttack& attack, const Vx::Vec3& direction, const Vx::Vec2& speeds);
    // The children of spread block 0 or 1 around the shot, and the debris pieces of its model.
    // Not among the task's slots; virtual so that a kind or a test double may watch them.
    virtual void spawnSpread(uint32_t number);
    virtual void spawnDebris();
    // The draw phase: the shot joins its draw type's batch, or registers its model's draw.
    void draw() override;
    // The draw-list callback, with the shot.
    static void drawModelCallback(void* shot);

    void setOwnerCharacter(const tCharacter& character);
    void setOwnerBg(const iBgObject& object);
    // Places and aims the shot: position, direction, roll in degrees.
    void setTransform(const Vx::Vec3& position, const Vx::Vec3& direction, float roll);
    // The orientation toward the attack target, when the shot has one within its aim angle.
    bool aimAtTarget(const Vx::Vec3& position, const Vx::Vec3& direction, Vx::Quaternion& out) const;
    void applyRoll(const Vx::Vec3& direction, float angle);
    void applyAngleOffset(const Vx::cRangeValue<float>& range);
    // Task state at least dying; the follow sound and effect are let go, owned parts deleted.
    void finish();
    // Starts finishing at once with the reason bits; the age runs out with the life.
    void requestFinish(uint32_t reason);
    // Starts finishing; true when the current step should return at once (no finish time).
    bool endNow() {
        mFinish = FINISH_FINISHING;
        return mFinishTimer < 0.00001f;
    }
    // Starts finishing by its own attack (vanish count, FinishPierce).
    void finishByAttack() {
        mFinish = FINISH_FINISHING;
        mStateWord |= STATE_END_ATTACK;
    }

    // The attacker's attack against this shot: team rules, clash levels, hit limits and the
    // shot's first volume; on contact the hit is registered and the shot may be destroyed or
    // worn down. True on contact.
    bool takeAttack(iAttacker& attacker);
    // Whether a block may touch this shot at all: the shot is live and the block outclasses
    // its own clash level, or the shot takes damage.
    bool isOpenTo(const cAttackData& data) const;
    // The shot's hit pass of a frame: other shots, characters, stage objects.
    void updateHits();
    // The shot's attack against one character; true once the character may be hit (also
    // when out of reach), for the caller to clip the beam at it.
    bool hitCharacter(tCharacter& target, tCharacter* ownerCharacter);
    // Shortens the shot at the deepest contact with the character's field volumes.
    void clipBeamToCharacter(const tCharacter& target);
    // Ends the first hit segment at the contact less the segment's radius.
    void clipBeam(const Vx::iCollision::HIT_T& contact);
    // The character behind the owner when the owner is a character owner, else null.
    tCharacter* getOwnerCharacter() const;

    // Hands the message to the shot's script. A script finished by its own handler stays
    // until the run returns.
    void sendScriptMessage(const Vx::TASK_MESSAGE_T& message);
    // Runs the script's update once, kept alive the same way.
    void runScript();
    void setScript(std::unique_ptr<tScriptCmd> script);

    // The follow effect's callback for each of its elements.
    void onEffectElement(Vx::tEftBase* element);
    float getFrameTime() const;

    float getMaxCollisionRadius() const;
    bool is3D() const;
    bool isOffScreen() const;
    // The owner callback of an effect group bound to the shot with the id, once per element
    // update: while the shot is listed the element holds when the shot stands still (unless
    // the group's watch bit 7 is set); once it is not, the group is let go (detached) and
    // fades out. Bind it with bindAttachedFx.
    static void updateAttachedFx(uint32_t shotId, Vx::tEftBase* element);
    void bindAttachedFx(Vx::cEftGroup& group) const;
    // The moved matrix when the shot keeps one, else the world matrix.
    const Vx::Matrix& getFrame() const { return mpMovedMatrix ? *mpMovedMatrix : mMatrix; }
    Vx::Vec3 getPosition() const { return mMatrix.getTranslation(); }
    void setPosition(const Vx::Vec3& p) { mMatrix.r3 = Vx::Vec4(p.x, p.y, p.z, 1.0f); }
    Vx::Vec3 getForward() const { return {mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z}; }
    // The world matrix's rotation rows from the orientation; the position row stays.
    void applyRotation();
    // Where aims at this shot point: its position as of its last phase B (or placing), so
    // that the jobs of phase A read it while the shot itself moves.
    const Vx::Vec3& getAimPosition() const { return mAimPosition; }
    // The orientation of a direction: the shortest arc onto -z for a 2.5D shot, the frame
    // with it as z axis for a 3D one.
    Vx::Quaternion orientationOf(const Vx::Vec3& direction) const;

    // Set once initialize has run; the Single rule passes over shots that other threads are
    // still starting.
    bool isStarted() const { return mbStarted.load(std::memory_order_acquire); }
    uint32_t getId() const { return mId; }
    const cResourceShotElem* getElement() const { return mpElement; }
    iShotOwner* getOwner() const { return mpOwner.get(); }
    void setOwner(std::unique_ptr<iShotOwner> owner) { mpOwner = std::move(owner); }
    tScriptCmd* getScript() const { return mpScript.get(); }
    Vx::Matrix* getMovedMatrix() const { return mpMovedMatrix.get(); }
    const std::array<SPREAD_TIMER_T, 2>* getSpreadTimers() const { return mpSpreadTimers.get(); }
    cShotDrawModel* getDrawModel() const { return mpDrawModel.get(); }
    cShotPhysics* getPhysics() const { return mpPhysics.get(); }

    uint32_t mOwnerKey = 0;
    uint8_t mOwnerVariant = 0;
    float mOwnPower = 0.0f;
    float mPowerRate = 1.0f;
    cChrTeam* mpTeam = nullptr;
    cAttackTarget mTarget;
    uint32_t mParentId = 0;
    // Other shots' phase A jobs read these three (aims at this shot check them) while this
    // shot's own job writes them.
    Vx::RelaxedAtomic<uint32_t> mStateWord{0};
    Vx::RelaxedAtomic<uint8_t> mFinish{FINISH_LIVE};
    int16_t mLife = 0;
    float mAge = 0.0f;
    Vx::RelaxedAtomic<float> mFinishTimer{0.0f};
    uint8_t mClashStrength = 0;
    Vx::Matrix mMatrix;
    Vx::Vec3 mPrevPosition;
    Vx::Quaternion mRotation;
    Vx::Vec3 mVelocity;
    float mLength = 0.0f;
    cAttack mAttack;
    std::vector<SEGMENT_T> mSegments;
    Vx::cRangeValue<Vx::Vec3> mBounds;
    uint8_t mFieldHitCount = 0;
    float mFieldHitTime = 0.0f;
    int32_t mFieldFxTime = -1;
    float mGroundHeight;
    float mGroundCheckAge = 0.0f;
    DESTROYER_T mDestroyer;
    uint32_t mFollowGroupId = 0;
    uint32_t mFollowSoundKey = 0;  // the follow sound channel's serial
    std::function<int32_t(iShot*)> mUpdateHook;
    std::function<void(iShot*)> mEndHook;

protected:
    // The follow rule of plain bullets: each segment's start takes its old end, its end the
    // sphere's offset in the world matrix, so the capsule sweeps the last update's path.
    void followSegments();
    // The box of both points of every segment, each grown by its sphere's radius; empty
    // (+max, -max) without segments.
    Vx::cRangeValue<Vx::Vec3> getSegmentBox() const;
    // The frame's movement (frame time x velocity) and the direction the field is tested
    // along: a laser's forward axis, otherwise the unit velocity.
    void getFieldMotion(Vx::Vec3& motion, Vx::Vec3& direction) const;
    // The ground height below the shot for MoveGround; NaN when no ground is in reach.
    float findGround() const;
    // Offers the shot's wake to the effect receivers.
    void offerWake(float speed) const;
    // The field-contact effect and sound of the attack's current block, by the interval rule;
    // a fast bouncing shot shows them at every contact.
    void playContactEffect(const Vx::Vec3& hit, const Vx::Vec3& normal, float speed);
    void runEndActions();
    // Lasers and shields: the orientation carries the attachment's axis onto -z (in every view
    // mode) and is rolled; the position is the attachment's (its offset when unbound).
    void placeOnAttachment(const Vx::cAttachment& attachment, uint8_t axis, float roll);
    // Sticking by FloorFix and WallFix; the floor test reads (y, x) of the given vector.
    bool stickByFlags(const Vx::Vec3& surface);

    const cResourceShotElem* mpElement;
    Vx::Vec3 mAimPosition;

private:
    void playMuzzleSound(const Vx::Vec3& position, float distance);
    void playFollowSound(float distance);
    // The follow effect and sound let go of the frames they are bound to.
    void releaseFollowers();

    uint32_t mId;
    std::atomic<bool> mbStarted{false};
    std::unique_ptr<iShotOwner> mpOwner;
    std::unique_ptr<Vx::Matrix> mpMovedMatrix;
    std::unique_ptr<cShotDrawModel> mpDrawModel;
    std::unique_ptr<std::array<SPREAD_TIMER_T, 2>> mpSpreadTimers;
    std::unique_ptr<tScriptCmd> mpScript;
    // Scripts let go while one of their runs was under way; deleted when the runs return, or
    // with the shot.
    std::vector<std::unique_ptr<tScriptCmd>> mRetiredScripts;
    // The hit pass's copy of the live list.
    std::vector<iShot*> mHitWalk;
    uint32_t mScriptRuns = 0;
    std::unique_ptr<cShotPhysics> mpPhysics;
};
