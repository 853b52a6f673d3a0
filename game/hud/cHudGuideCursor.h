#pragma once
#include <cstdint>
#include <functional>

namespace Vx {
class cHudGroup;
}  // namespace Vx

// The state of a guide cursor: the marker a HUD script draws over a place in the world while
// its owner's callback lets it. It is the user object of the cursor's HUD group and goes with
// the group (the close hook that HUD command 84 installs deletes it).
class cHudGuideCursor {
public:
    // The owner's answer for the cursor; the cursor script decides what each value does.
    using Callback = std::function<uint8_t(cHudGuideCursor&)>;

    explicit cHudGuideCursor(int32_t groupId);
    virtual ~cHudGuideCursor();
    cHudGuideCursor(const cHudGuideCursor&) = delete;
    cHudGuideCursor& operator=(const cHudGuideCursor&) = delete;

    // 1 while the game's mode word has bit 0 set or the player is in a soilwork step, else 0;
    // raised to the callback's answer when that is larger. Marks the cursor asked.
    uint8_t getState();

    int32_t getGroupId() const { return mGroupId; }
    bool wasAsked() const { return mbAsked; }
    bool hasCallback() const { return static_cast<bool>(mCallback); }
    // Replaces the callback the cursor holds (an empty one removes it).
    void setCallback(Callback callback) { mCallback = std::move(callback); }

    // The group's user object as a cursor, when it is a live one: the slot may hold other
    // objects a screen keeps there.
    static cHudGuideCursor* fromGroup(const Vx::cHudGroup& group);
    // Makes the group's cursor unless it has one; the group's close hook deletes it, after
    // calling the hook the group had. The group's cursor either way.
    static cHudGuideCursor* createFor(Vx::cHudGroup& group);

private:
    int32_t mGroupId;
    Callback mCallback;
    bool mbAsked = false;
};
