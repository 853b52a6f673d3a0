#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quest/cQuestRequire.h"
#include "quest/iQuestValue.h"
#include "system/Object.h"

namespace Vx {
class tHudMenu;
}
class cResourceQuest;
class cSpecEvent;
class tScriptCmd;

// A quest in progress: a quest script (under "Script/quest/<owner>/<key>") running as a
// script task, the quest's row in its owner's quest table, and the progress the script
// moves on. The event state starts quests, updates them once a frame and deletes the ones
// whose update answers false. The quest is the owner object of its script's context, so
// the quest commands reach it from the script.
class cQuest : public Vx::Object {
public:
    static constexpr uint8_t kNoStage = 0xFF;

    // The quest of a loaded script, or null (logged): the script must be ready in the file
    // manager, its folder must name a quest owner and its key a row of that owner's table
    // in the event state. The quest holds a reference to the script's file until it goes.
    // The script's first step runs at once.
    static std::unique_ptr<cQuest> create(const std::string& path, cSpecEvent& event);
    // A quest of a row with no script task yet (create adds the task; tests and tools use it
    // as it is: its first update removes it).
    cQuest(const cResourceQuest& row, int32_t id, std::string path, cSpecEvent& event);
    ~cQuest() override;
    cQuest(const cQuest&) = delete;
    cQuest& operator=(const cQuest&) = delete;

    // One frame: the values read their sources, the progress requested by the script or
    // earned by completing every value is taken (a new stage starts with no values), the
    // script runs, and a quest whose script asked to complete is handed to the completion
    // bookkeeping. False when the quest is to be removed (completed, already finished, or
    // its script ended).
    bool update();
    // The pause menu's quest page: one row per value (at least one) with its box, requirement
    // text and progress; rows past them are deleted and the page's fixed selection settings
    // are written.
    void buildRequirementMenu(Vx::tHudMenu& menu) const;

    // The requirement list with the id, or null.
    cQuestRequire* findRequire(uint8_t id) const;
    // The requirement list with the id, made empty and appended when there is none.
    cQuestRequire& getRequire(uint8_t id);
    cSpecEvent& getEvent() const { return mEvent; }

    const std::string& getScriptPath() const { return mScriptPath; }
    // The task while its script runs; null once the script ended.
    tScriptCmd* getScript() const { return mpScript; }

    const cResourceQuest* mpRow = nullptr;
    int32_t mId = -1;  // the script file's handle: the quest's identity
    uint8_t mFinished = 0;
    uint8_t mCompleteRequested = 0;
    uint8_t mStage = 0;
    uint8_t mSubStage = 0;
    uint8_t mAdvanceRequested = 0;
    uint8_t mRequestedStage = kNoStage;
    // The requirement values of the current stage, in creation order.
    std::vector<std::unique_ptr<iQuestValue>> mValues;
    // The requirement lists, at most one per id, in the order the script asked for them.
    std::vector<std::unique_ptr<cQuestRequire>> mRequires;

private:
    cSpecEvent& mEvent;
    std::string mScriptPath;
    std::unique_ptr<tScriptCmd> mpTask;
    // The slot the task clears when its script ends; the task itself stays owned above.
    tScriptCmd* mpScript = nullptr;
};
