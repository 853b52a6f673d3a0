#pragma once
#include <string>
#include <vector>

#include "system/Singleton.h"

class cBgDatabase;
class tBg;

// The stage database and the live stages; the database is read with the common resources.
// The first live stage task is the current stage.
class sBg : public Vx::Singleton, public Vx::GlobalInstance<sBg> {
public:
    // The task list stages run in.
    static constexpr uint8_t kTaskList = 5;

    sBg() = default;
    ~sBg() override;

    // Appends the stage to the live tasks and, when a task scheduler runs, hands it to the
    // scheduler (which owns it from then on).
    void addTask(tBg* task);
    // Kills every live stage task and empties the list.
    void killTasks();
    // The current stage, or null.
    tBg* getCurrentTask() const { return mTasks.empty() ? nullptr : mTasks.front(); }

    // The stages whose data is loaded now, in load order (not owned; the database owns its
    // stages).
    void addLoadedStage(cBgDatabase* stage);
    void removeLoadedStage(cBgDatabase* stage);
    std::vector<cBgDatabase*> getLoadedStages() const;
    // The first loaded stage's story voice folder; false when no stage is loaded.
    bool getStoryVoiceDir(std::string& out) const;

    // Sets up the stage database once the common resources are in. The database comes with
    // the stage definitions; until then this only counts the calls.
    void setup();
    uint32_t mSetupCount = 0;

private:
    // Not owned: the tasks belong to the scheduler.
    std::vector<tBg*> mTasks;
    std::vector<cBgDatabase*> mLoadedStages;  // under the singleton's lock
};
