#pragma once
#include <cstdint>
#include <vector>

class tBg;

// The sound and scenery of one season on a stage. The stage task makes one for the calendar's
// season and hands it to its scene, which updates it each frame; when the season moves on, the
// object fades its sounds out (leaving) while the next season's object starts, and the scene
// deletes it once its channels have ended.
class iBgSeason {
public:
    enum STATE : uint8_t { STATE_NEW = 0, STATE_RUNNING = 1, STATE_LEAVING = 2, STATE_FINISHED = 3 };
    static constexpr uint8_t kNightUnknown = 0xFF;
    static constexpr int32_t kLeaveFadeFrames = 300;

    explicit iBgSeason(tBg* stage) : mpStage(stage) {}
    // Stops every channel still listed at once.
    virtual ~iBgSeason();
    iBgSeason(const iBgSeason&) = delete;
    iBgSeason& operator=(const iBgSeason&) = delete;

    // 0 spring, 1 summer, 2 autumn, 3 winter.
    virtual uint8_t getSeason() const = 0;
    // Starts a new object, follows day and night (the first update always reports it), leaves
    // when the calendar's season is another, and drops ended channels from the list.
    virtual void update();
    // Finished objects become state 3; returns isFinished.
    virtual bool checkFinished();
    // Once: the sounds fade out over kLeaveFadeFrames and the state becomes leaving.
    virtual void leave();
    // Leaving (or later) and no listed channel still live.
    virtual bool isFinished() const;
    virtual void start();
    virtual void onDayNightChanged() {}

    // Asks the audio manager to stop every listed channel with the fade; the keys stay listed
    // until their channels have ended.
    void fadeOutSounds(int32_t frames);

    tBg* mpStage;
    uint8_t mState = STATE_NEW;
    uint8_t mNight = kNightUnknown;
    // Channel keys the object started and still owns.
    std::vector<int32_t> mSoundIds;
};
