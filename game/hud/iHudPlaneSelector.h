#pragma once
#include <cstdint>

// A carousel of small HUD groups that the pause menu and the cooking list slide through. So
// far what the game HUD's list of selectors needs of it: its id, its per-frame state and the
// close timer that ends it.
class iHudPlaneSelector {
public:
    enum State : int32_t { STATE_NONE = 0, STATE_MOVED = 1, STATE_DECIDED = 2, STATE_CANCELLED = 3 };
    // A close timer below this has run out.
    static constexpr float kCloseEpsilon = 1e-5f;

    // Takes the next id of the process-wide counter (the first selector gets 1).
    iHudPlaneSelector();
    virtual ~iHudPlaneSelector() = default;
    iHudPlaneSelector(const iHudPlaneSelector&) = delete;
    iHudPlaneSelector& operator=(const iHudPlaneSelector&) = delete;

    // Which list the selector shows (0 equipment, 1 enchants, 2 skills, 3 cooking, 4 quests).
    virtual uint8_t getKind() const = 0;

    // Once a frame on the main thread: clears the state and counts the close timer down by the
    // timer's frame delta. False once the timer has run out: the owner then deletes it.
    bool update();

    int32_t getId() const { return mId; }
    int32_t getState() const { return mState; }
    // A positive value starts the count-down; -1 keeps the selector open.
    void setCloseTimer(float frames) { mCloseTimer = frames; }
    float getCloseTimer() const { return mCloseTimer; }
    // The entry of the plane in the middle (a cooking selector's cFoodMenu); null for the
    // empty entry and while the selector has no entries.
    virtual const void* getCurrentEntry() const { return nullptr; }

protected:
    int32_t mState = STATE_NONE;

private:
    int32_t mId;
    float mCloseTimer = -1.0f;
};
