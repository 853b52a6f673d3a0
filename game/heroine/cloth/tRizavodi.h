#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "heroine/cloth/cRizavodiPoint.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

class cRizavodiTop;
class cRizavodiTopEx;
class tCharacter;

// The cloth ribbon: a task that owns the anchor points and the two free ends of the cloth,
// steps them once a frame with shared wind, gravity and time, keeps the cloth's state and
// builds the band of vertices the ribbon is drawn with: from the tip's free end up its chain,
// along a spline through the anchors' tails, then down the far end's chain.
//
// Its owner (a character's cloth component or a doll) makes it, appends one point per anchor
// and adds it to the task manager; the ribbon kills itself once its owner's task finishes.
class tRizavodi : public Vx::Task {
public:
    enum : uint8_t { STATE_STOWED = 0, STATE_OUT = 1, STATE_RETURNING = 2 };
    // mFlag bits the owner sets later.
    enum : uint8_t { FLAG_HIDDEN = 0x10, FLAG_BURST = 0x20 };
    static constexpr uint8_t kTaskList = 3;
    static constexpr uint16_t kDefaultPriority = 0x1040;
    static constexpr uint32_t kMaxVertices = 576;
    // A first anchor that moves this far in one frame snaps the whole cloth onto the owner.
    static constexpr float kSnapDistance = 300.0f;
    // A free end's last pair.
    static constexpr uint32_t kClearColor = 0x00FFFFFFu;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // What the owner hands the ribbon. Absent callables count as visible, opaque white and no
    // position; without a matrix the ribbon works in world space (identity).
    struct PARAM_T {
        Vx::Task* mOwner = nullptr;
        std::function<const Vx::Vec3&()> mPositionFunc;
        std::function<const Vx::Matrix&()> mMatrixFunc;
        std::function<bool()> mVisibleFunc;
        std::function<Vx::Color()> mColorFunc;
        // The character test leaves out the owner's team and the band fades near its head.
        uint32_t mSkipOwnTeam = 0;
    };

    struct VERTEX_T {
        Vx::Vec3 mPosition;
        uint32_t mColor = 0;
        float mU = 0.0f;
        float mV = 0.0f;
    };

    tRizavodi(const PARAM_T& param, uint8_t flag);
    ~tRizavodi() override;

    void start() override;
    void updateA() override;
    void updateB() override;
    void updateC() override {}
    void kill() override;

    // Before the ribbon starts: one anchor point more. Refused once the ends hang from the
    // points.
    bool addPoint(const RIZAVODI_ANCHOR_T& anchor);
    // Both ends learn of the change, then the state is taken and its clock restarts.
    void setState(uint8_t state);
    // Rebuilds mVertices, mVertexCount and the bounds.
    void buildBand();

    // The owner's world matrix, the identity without a matrix callable.
    const Vx::Matrix& getMatrix() const;
    // The owner's position, or null without a position callable.
    const Vx::Vec3* getPosition() const;
    bool isVisible() const { return !mVisibleFunc || mVisibleFunc(); }
    // The band colour: alpha, red, green, blue from the top byte down; white without a colour
    // callable.
    uint32_t getBandColor() const;
    // Whether the drawing leaves the ribbon out this frame: hidden by its flag, by its owner,
    // or, for a ribbon shown on the current camera, while the game hides every character.
    bool isHidden() const;
    // The owner when it is a character, else null.
    tCharacter* getOwnerCharacter() const;
    float getStretch() const;

    Vx::Task* mOwner;
    std::function<const Vx::Vec3&()> mPositionFunc;
    std::function<const Vx::Matrix&()> mMatrixFunc;
    std::function<bool()> mVisibleFunc;
    std::function<Vx::Color()> mColorFunc;
    uint32_t mSkipOwnTeam;
    uint8_t mFlag;
    uint32_t mCameraMask = 0;
    uint16_t mPriority = kDefaultPriority;
    std::vector<cRizavodiPoint> mPoints;
    std::unique_ptr<cRizavodiTop> mFarEnd;
    std::unique_ptr<cRizavodiTopEx> mTip;
    float mWindStrength = 0.0f;
    float mWindScale = 1.0f;
    float mWindRate = 0.3f;
    float mGravity = 0.2f;
    float mTime = 0.0f;
    float mTimePrev = 0.0f;
    uint8_t mState = STATE_STOWED;
    uint8_t mStatePrev = STATE_STOWED;
    float mStateTime = 0.0f;
    VERTEX_T mVertices[kMaxVertices];
    uint32_t mVertexCount = 0;
    Vx::Vec3 mBoundsMin;
    Vx::Vec3 mBoundsMax;
    // Called once when the ribbon is killed, so that an owner holding the ribbon lets go of it
    // before the task manager deletes it.
    std::function<void()> mOnKill;

private:
    // Every point and both ends back onto the anchors.
    void snap();
    bool mbStarted = false;
    // The band overflow is reported once per ribbon.
    bool mbOverflowWarned = false;
};
