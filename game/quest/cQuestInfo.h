#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class cQuest;
class cSpecEvent;
namespace Vx {
class cHudGroup;
class tHudBase;
}  // namespace Vx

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
    // The layouts of the title and of one requirement line; both groups live in HUD list 1.
    static constexpr const char* kTitleLayout = "Param/Hud/GameMain/QuestInfoTitle.json";
    static constexpr const char* kLineLayout = "Param/Hud/GameMain/QuestInfoTicket.json";
    static constexpr const char* kKohakuLayout = "Param/Hud/GameMain/KohakuGet.json";
    static constexpr const char* kSoilworkTitleLayout = "Param/Hud/Soilwork/SoilworkTitle.json";
    static constexpr uint32_t kHudList = 1;
    // Each line sits this far below the one before.
    static constexpr float kLineStep = 32.0f;
    static constexpr uint32_t kCompleteColour = 0xFF80FF80u;
    static constexpr uint32_t kOpenColour = 0xFFFFFFFFu;

    // Builds the title and one line group per value (at least one) for the shown quest; with
    // no shown quest the display is closed instead.
    void openHud();
    // Fills the title and the lines from the shown quest: box, requirement text and progress.
    void refreshHud();
    // The screen box of the title and of every line's texts.
    void updateBounds();
    // Kills the title's and the lines' widgets and forgets their groups.
    void closeHud();
    // The in-game process's start: nothing shown, no line groups, a fade time of 30, no queued
    // or pending events; a shown quest that is still active is shown again.
    void resetForGame();

    // Whether the display may be seen now: not hidden by script, the player not held by an
    // event while the in-game process is in its event state (unless her action mode is 4),
    // and its box clear of every speech balloon (raised by 32 at the top), the kohaku gain
    // display, the soilwork hint and the first notice of each notice list.
    bool isUnobstructed() const;
    // The per-frame fade: a change of visibility restarts the clock, and the groups' alpha
    // follows it over kFadeFrames, in or out.
    void updateFade(float delta);
    // The widget hashes of the first notice of each of the game screen's notice lists. The
    // default (also after setting null) reads the game screen's two cNoticeList lists.
    using NoticeSource = std::function<std::vector<uint32_t>()>;
    static void setNoticeSource(NoticeSource source);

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
    // The screen box of the texts (min, max) from updateBounds.
    float mBoxMin[3] = {0.0f, 0.0f, 0.0f};
    float mBoxMax[3] = {0.0f, 0.0f, 0.0f};

private:
    // The widgets that may cover the display besides the balloons.
    std::vector<Vx::tHudBase*> collectCovers() const;

    const cSpecEvent& mOwner;
    mutable std::mutex mMutex;
    std::vector<QUEST_INFO_EVENT_T> mPending;  // under mMutex
};
