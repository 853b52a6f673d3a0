#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class cQuest;
class cSpecEvent;

// One notice of the quest-info display that quest scripts read to play their notices.
struct QUEST_INFO_EVENT_T {
    int32_t mQuestId = -1;
    uint8_t mKind = 0xFF;
    uint8_t mStage = 0xFF;  // the quest's progress when the event was made; 0xFF none
    uint8_t mIndex = 0xFF;  // the value index of value events; 0xFF none
    std::string mText;
    bool operator==(const QUEST_INFO_EVENT_T&) const = default;
};

// The quest-info display: which quest the player follows, the HUD groups that show it, its
// fade, and the queue of its events. A member of the event state; every caller runs on the
// main thread, and the pending events are guarded by the display's own mutex.
class cQuestInfo {
public:
    enum KIND : uint8_t {
        KIND_SHOWN = 0,
        KIND_HIDDEN = 1,
        KIND_VALUE_CHANGED = 2,
        KIND_VALUE_COMPLETE = 3,
        KIND_STAGE = 4,
        KIND_COMPLETE = 5,
        KIND_START = 6,
    };
    // The frames a change of visibility fades over.
    static constexpr float kFadeFrames = 30.0f;

    explicit cQuestInfo(const cSpecEvent& owner);
    virtual ~cQuestInfo();
    cQuestInfo(const cQuestInfo&) = delete;
    cQuestInfo& operator=(const cQuestInfo&) = delete;

    // An event of the shown quest: its id (-1 while the game state is not set up) and the
    // progress of the active quest with that id (0xFF when none).
    QUEST_INFO_EVENT_T makeEvent(uint8_t kind, uint8_t index = 0xFF) const;
    // Queues an event of the kind for the shown quest.
    void pushEvent(uint8_t kind) { pushEvent(makeEvent(kind)); }
    void pushEvent(const QUEST_INFO_EVENT_T& event);

    // Makes a quest (or none) the shown one; the old one's leaving and the new one's
    // showing are queued. The HUD groups are left to the scripts.
    void setQuest(const cQuest* quest);
    // The active quest with the shown id, or null.
    cQuest* getQuest() const;
    // Kills the title's and the lines' widgets and forgets their groups.
    void closeHud();
    // The in-game process's start: nothing shown, no line groups, a fade time of 30, no queued
    // or pending events; a shown quest that is still active is shown again.
    void resetForGame();

    // Whether the display may be seen now.
    bool isUnobstructed() const { return mHidden == 0; }

    // The per-frame move of the pending events behind the queue, in order.
    void movePendingEvents();
    std::vector<QUEST_INFO_EVENT_T> getPendingEvents() const;

    int32_t mTitleGroup = -1;
    std::vector<int32_t> mLineGroups;
    int32_t mCurrent = -1;
    int32_t mPrevious = -1;
    uint8_t mHidden = 0;
    uint8_t mShown = 0;
    float mFadeTime = 0.0f;
    // While set, completing the shown quest does not pick another one.
    uint8_t mKeepSelection = 0;
    std::vector<QUEST_INFO_EVENT_T> mQueue;

private:
    const cSpecEvent& mOwner;
    mutable std::mutex mMutex;
    std::vector<QUEST_INFO_EVENT_T> mPending;  // under mMutex
};
