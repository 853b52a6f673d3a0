#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "math/Vector.h"
#include "math/cEasing.h"

class cEventObject;
class tCharacter;
class tScriptCmd;

// What a character attends to each frame: another character, an event object, a position or
// a direction, chosen by a script or found among the three teams; and the point its head and
// eyes look at (cChrTarget.cpp).
class cChrTarget {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_EVENT = 1, KIND_POSITION = 2, KIND_DIRECTION = 3, KIND_NONE = 4 };
    // mFlag bits 0-5, recomputed every update.
    static constexpr uint32_t RELATION_FRONT = 0x01;
    static constexpr uint32_t RELATION_BACK = 0x02;
    static constexpr uint32_t RELATION_ABOVE = 0x04;
    static constexpr uint32_t RELATION_BELOW = 0x08;
    static constexpr uint32_t RELATION_LEFT = 0x10;
    static constexpr uint32_t RELATION_RIGHT = 0x20;
    static constexpr uint32_t RELATION_MASK = 0x3F;
    // Bit 7 is dropped with the scripted target.
    static constexpr uint32_t FLAG_SCRIPT_HOLD = 0x80;

    // A target set by a script.
    class iTarget {
    public:
        virtual ~iTarget() = default;
        virtual uint8_t getKind() const = 0;
        virtual void update(tCharacter& character) { (void)character; }
    };
    // No target at all, and no search.
    class cTargetDisable : public iTarget {
    public:
        uint8_t getKind() const override { return 0; }
    };
    // The first character of the database name hash; the search when there is none.
    class cTargetCharacter : public iTarget {
    public:
        explicit cTargetCharacter(uint32_t nameHash) : mNameHash(nameHash) {}
        uint8_t getKind() const override { return 1; }
        uint32_t mNameHash = 0;
    };
    class cTargetPosition : public iTarget {
    public:
        explicit cTargetPosition(const Vx::Vec3& position) : mPosition(position) {}
        uint8_t getKind() const override { return 2; }
        Vx::Vec3 mPosition;
    };
    // A direction by yaw and pitch in degrees.
    class cTargetAngle : public iTarget {
    public:
        explicit cTargetAngle(const Vx::Vec2& angles) : mAngles(angles) {}
        uint8_t getKind() const override { return 3; }
        Vx::Vec2 mAngles;
    };
    class cTargetAngleEasing : public iTarget {
    public:
        uint8_t getKind() const override { return 4; }
        void update(tCharacter& character) override;
        Vx::cEasing<Vx::Vec2> mAngles;
    };

    // A selection's answer.
    struct CANDIDATE_T {
        uint8_t mKind = KIND_NONE;
        tCharacter* mpCharacter = nullptr;
        cEventObject* mpEvent = nullptr;
        Vx::Vec3 mPoint;
        Vx::Vec2 mAngles;
        float mDistance = 0.0f;
    };

    cChrTarget();
    ~cChrTarget();
    cChrTarget(const cChrTarget&) = delete;
    cChrTarget& operator=(const cChrTarget&) = delete;

    // Back to no target.
    void reset();
    // Once a frame from the post-process pass.
    void update(tCharacter& character);
    CANDIDATE_T findTarget(tCharacter& character, const Vx::Vec3& facing) const;
    // From the previous look point to the new one; a point behind the character is not
    // blended from.
    void startLookBlend(const tCharacter& character, const Vx::Vec3& previous);
    // The target character while it is in a team; null for other kinds.
    tCharacter* getCharacter() const;
    void setFlags(uint32_t mask) { mFlag |= mask; }
    void clearFlags(uint32_t mask) { mFlag &= ~mask; }
    bool testFlags(uint32_t mask) const { return (mFlag & mask) != 0; }
    // Replaces the scripted target (null drops it) and clears bit 7.
    void setScriptTarget(std::unique_ptr<iTarget> target);
    // The unit direction from the eye to the point, unless the head would turn too far from
    // the default direction for a near target; then the default.
    Vx::Vec3 limitLookDirection(const Vx::Vec3& direction, const Vx::Vec3& eye, const Vx::Vec3& point);
    // The target point; NaN without a target.
    Vx::Vec3 getTargetPoint() const { return mPoint; }
    bool isNone() const { return mKind == KIND_NONE; }
    const Vx::Vec3& getCenterPoint() const { return mCenterPoint; }

    uint8_t mKind = KIND_NONE;
    uint32_t mTargetId = 0;
    uint32_t mFlag = 0;
    Vx::Vec3 mCenterPoint{NAN, NAN, NAN};
    Vx::Vec3 mPoint{NAN, NAN, NAN};
    // Where the character looks, and where it looked before the last change; NaN none.
    Vx::Vec3 mLookPoint{NAN, NAN, NAN};
    Vx::Vec3 mLastLookPoint{NAN, NAN, NAN};
    Vx::cEasing<float> mLookBlend;
    uint8_t mLimited = 0;
    float mDistance = 0.0f;
    float mDistanceXZ = 0.0f;
    float mDistanceY = 0.0f;
    float mSideAngle = 0.0f;
    uint8_t mChangeCount = 0;
    float mTime = 0.0f;
    std::unique_ptr<iTarget> mScriptTarget;
};

// A character's stage event: the talk volume that follows the character and runs its stage
// script, the prompt, an optional checker script run every frame, and the marker shown over
// the character while flag bit 0 is set (cChrStageEvent.cpp).
class cChrStageEvent {
public:
    static constexpr uint32_t FLAG_MARKER = 1u << 0;

    cChrStageEvent();
    ~cChrStageEvent();
    cChrStageEvent(const cChrStageEvent&) = delete;
    cChrStageEvent& operator=(const cChrStageEvent&) = delete;

    // The stage event of the owner for the script path and its hash, with the checker of the
    // folder when one is registered.
    static std::unique_ptr<cChrStageEvent> initialize(tCharacter& owner, const std::string& folder,
                                                      const std::string& path, uint32_t hash);
    // Once a frame from the owner's first phase: the checker script.
    void updateChecker();
    // The renderer's callback for the marker.
    static void drawMarker(void* object);

    tCharacter* mOwner = nullptr;
    uint32_t mHash = 0;
    std::string mLabel;
    uint32_t mLabelHash = 0;
    uint32_t mFlags = 0;
    // The talk volume (owned when made by initialize) and a second volume scripts may add.
    cEventObject* mpEventObject = nullptr;
    cEventObject* mpEventObject2 = nullptr;
    std::unique_ptr<cEventObject> mSphere;
    std::unique_ptr<tScriptCmd> mChecker;
    int32_t mFiles[2] = {-1, -1};
};
