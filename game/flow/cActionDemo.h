#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "event/cDemoTalk.h"

// The state of the demo scene (scripted conversation scene) that plays in the in-game
// process: its name and flags, the conversation player, and the hint that an already-seen
// demo can be sped up.
class cActionDemo {
public:
    // Flag word bits: a demo runs, it may be paused, it is never fast-forwarded. Scripts own
    // the others.
    enum : uint32_t { FLAG_ACTIVE = 1u << 0, FLAG_PAUSABLE = 1u << 2, FLAG_NO_FAST_FORWARD = 1u << 8 };
    static constexpr const char* kGuidePath = "Param/Hud/System/HiSpeedGuide.json";
    static constexpr uint32_t kGuideHudList = 1;
    static constexpr float kGuideTime = 240.0f;
    // Keyboard key and pad button mask that, while the pause key is in use, must go with the
    // pause request to show the hint.
    static constexpr int32_t kGuideKey = 282;
    static constexpr uint32_t kGuidePadMask = 256;

    cActionDemo();
    virtual ~cActionDemo();
    cActionDemo(const cActionDemo&) = delete;
    cActionDemo& operator=(const cActionDemo&) = delete;

    // The demo's key in the seen set: the current stage's name with the demo's (the demo's
    // alone without a stage).
    uint32_t getSeenHash() const;
    // Marks a named demo seen.
    void finish();
    // finish, then back to no demo: name, time, flags, demo flags and named values cleared,
    // the conversation idle, the hint gone, and the depth-of-field values at their targets
    // at once.
    void reset();
    // A demo runs that may be fast-forwarded, has a name, and was seen before.
    bool isSeenRunning() const;
    // Once a frame by the frame delta and the game clock's scaled delta: dead balloons
    // dropped, the hint shown or timed out, and a running demo's time and conversation
    // advanced.
    void update(float delta, float scaledDelta);

    std::string mName;
    float mTime = 0.0f;
    uint32_t mFlags = 0;
    uint64_t mDemoFlags = 0;
    std::unordered_map<uint32_t, int32_t> mValues;
    std::unique_ptr<cDemoTalk> mTalk;
    int32_t mGuideGroupId = -1;
    float mGuideTime = 0.0f;

private:
    void killGuide();
    void pruneBalloons();
    bool isGuideRequested() const;
    void startTalkAnimations();
};
