#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/RecursiveMutex.h"

// The system message line at the bottom centre of the screen: queued messages shown one after
// another with a typewriter reveal, each held for a time that grows with its length, and the
// line faded out when nothing is left. Messages may be added from parallel jobs; update runs on
// the main thread. One recursive lock covers both.
class cMsgSystem {
public:
    static constexpr uint32_t kHudList = 1;
    static constexpr float kRevealSpeed = 0.5f;
    static constexpr float kBottomMargin = 128.0f;
    static constexpr float kFadeOutFrames = 60.0f;
    static constexpr float kShortTime = 180.0f;
    static constexpr float kLongTime = 360.0f;

    struct ENTRY_T {
        std::string mText;
        int32_t mColour = -1;
    };

    cMsgSystem() = default;
    virtual ~cMsgSystem() = default;
    cMsgSystem(const cMsgSystem&) = delete;
    cMsgSystem& operator=(const cMsgSystem&) = delete;

    // The line's "Font" widget in the first group of the HUD list, centred on a screen of
    // the height; nothing without a HUD.
    void createWidget(float screenHeight);
    // Queued unless the scene drops system messages (0x400) or the line is closed.
    void addMessage(const std::string& text, int32_t colour);
    // Once a frame by the frame delta.
    void update(float delta);
    // Kills the widget, once.
    void close();
    bool isClosed() const { return mbClosed != 0; }

    // How long a message of the character count stays after its reveal: 180 frames up to 5
    // characters, 360 from 30, a smooth step between.
    static float getDisplayTime(uint32_t characters);

    int32_t mWidgetId = 0;
    std::deque<ENTRY_T> mQueue;
    float mTime = 0.0f;
    uint8_t mbClosed = 0;
    mutable platform::RecursiveMutex mMutex;
};
