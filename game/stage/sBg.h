#pragma once
#include <vector>

#include "system/Singleton.h"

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

private:
    // Not owned: the tasks belong to the scheduler.
    std::vector<tBg*> mTasks;
};
