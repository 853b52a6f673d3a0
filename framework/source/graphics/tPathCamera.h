#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/tMoveCamera.h"

namespace Vx {

// A camera that follows paths: groups of keys (time, position, target, twist, fov) joined
// by Catmull-Rom splines. When the time reaches the end of the current group the camera
// switches to the next group, if one is named, carrying the overshoot; a switch asked for
// in the middle starts the next group from the camera's pose.
class tPathCamera : public tMoveCamera {
public:
    static constexpr uint16_t kNoGroup = 0xFFFF;

    class cKey {
    public:
        virtual ~cKey() = default;

        float mTime = 0.0f;
        Vec3 mPosition{0.0f, 200.0f, 500.0f};
        Vec3 mTarget;
        float mTwist = 0.0f;
        float mFov = 40.0f;
    };

    class Group {
    public:
        Group() = default;
        virtual ~Group() = default;
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        // Appended in ascending time.
        cKey* addKey(float time, const Vec3& position, const Vec3& target, float twist, float fov);
        // The time of the last key; 0 without keys.
        float getDuration() const;
        size_t getKeyCount() const { return mKeys.size(); }
        const cKey* getKey(size_t i) const { return i < mKeys.size() ? mKeys[i].get() : nullptr; }
        // The four keys of the spline segment at parameter u (0 .. key count - 1); the group
        // needs at least one key.
        void getControlKeys(float u, const cKey* out[4]) const;
        // (twist, fov) at parameter u.
        Vec2 evalTwistFov(float u) const;

        std::vector<std::unique_ptr<cKey>> mKeys;
        // The camera's pose when the group became current.
        cKey mStartKey;
        Group* mpPrev = nullptr;
        Group* mpNext = nullptr;
        // The first segment starts at the start key instead of the first key.
        uint8_t mbStartFromCamera = 0;
    };

    explicit tPathCamera(uint8_t id);
    ~tPathCamera() override;

    // The move camera's reset; no switch pending, not evaluated.
    void reset() override;
    // In mode Path: a pending switch, then the pose from the path.
    void updateMove(bool keepUpdating) override;
    // In mode Path while playing: the time advances; an end asks for a switch or ends the
    // path.
    void updatePath() override;
    // The pose at the present time of the current group.
    void evaluate();
    // A negative time is the current group's duration.
    void setTime(float time);
    void setTimeRate(float fraction);
    // Only with a current group: the next group (kNoGroup for none), and whether it stays
    // the next one after a switch.
    void setNext(uint16_t index, uint8_t repeat);
    void clearGroups();

    // Appends an empty group; its index is the group count before the call.
    Group* addGroup();
    Group* getGroup(uint16_t index) const;
    Group* getCurrentGroup() const { return getGroup(mCurrentGroup); }
    size_t getGroupCount() const { return mGroups.size(); }
    // The spline parameter of a time in a group: 0 .. key count - 1.
    static float calcParameter(const Group& group, float time);

    std::vector<std::unique_ptr<Group>> mGroups;
    uint16_t mCurrentGroup = 0;
    uint16_t mNextGroup = kNoGroup;
    uint8_t mbPlaying = 1;
    uint8_t mbEnded = 0;
    uint8_t mbEvaluated = 0;
    float mTime = 0.0f;
    float mPrevTime = 0.0f;
    uint8_t mbSwitchPending = 0;
    uint8_t mbRepeatNext = 0;

private:
    float getCurrentDuration() const;
};

}  // namespace Vx
