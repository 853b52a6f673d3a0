#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/RecursiveMutex.h"

class tCharacter;

// The loop sounds a character keeps playing (hums, breathing, running water). A loop bound
// to the action it started in fades out once the character starts another one. The list is
// guarded by the component's own lock: scripts, the update and vanish reach it from
// different phases.
class cChrSound {
public:
    enum OPTION : uint8_t {
        OPTION_KEEP_ON_ACTION = 1u << 0,  // survives a change of action
        OPTION_ALLOW_SAME = 1u << 1,      // may play beside a live loop of the same sound
    };

    class cLoopSound {
    public:
        cLoopSound(int32_t channel, uint8_t fadeFrames, int16_t action, bool stopWithAction);
        // Stops the channel when it still plays.
        virtual ~cLoopSound();
        cLoopSound(const cLoopSound&) = delete;
        cLoopSound& operator=(const cLoopSound&) = delete;

        uint32_t mSerial;  // process-wide, from 1; the channel's owner tag
        int32_t mChannel;  // the engine's channel serial
        uint8_t mFadeFrames;  // 0: stop at once
        int16_t mAction;      // the owner's action when it started
        bool mbStopWithAction;
    };

    cChrSound() = default;
    virtual ~cChrSound();
    cChrSound(const cChrSound&) = delete;
    cChrSound& operator=(const cChrSound&) = delete;

    // Plays sound id of pool 0 as a loop of the character (play flags as the front end's);
    // null when the sound does not play or, without OPTION_ALLOW_SAME, the same sound is
    // already live here. The record stays owned by the component.
    cLoopSound* playLoop(tCharacter& owner, uint8_t fadeFrames, uint16_t sound, uint32_t playFlags,
                         uint8_t options);
    // Once a frame in phase A: ended loops go; action-bound loops of an earlier action fade.
    void update(tCharacter& owner);
    // Stops every loop sound and drops it (vanish, reset).
    void stopAll();

    size_t getLoopCount() const;
    // The loop of a serial, or null; valid until the next update or stop.
    const cLoopSound* findLoop(uint32_t serial) const;
    platform::RecursiveMutex& getMutex() { return mMutex; }

private:
    std::vector<std::unique_ptr<cLoopSound>> mLoops;
    mutable platform::RecursiveMutex mMutex;
};
