#pragma once
#include <vector>

#include "system/Singleton.h"
#include "system/iProcess.h"

namespace Vx {

// The process manager: every process in one list, updated and drawn in list order.
// The program runs while the list is not empty. Main thread only.
class sProcess : public Singleton, public GlobalInstance<sProcess> {
public:
    sProcess();
    ~sProcess() override;

    // Calls create, marks the process pushed and appends it; it runs from the next update.
    // The manager owns it from here on.
    void push(iProcess* process, iProcess* caller = nullptr);
    // The per-frame state machine.
    void update();
    // Before the task draw phase: drawActive (loading or running), then draw.
    void draw();
    // After the task draw phase: drawLateActive (loading or running), then drawLate.
    void drawLate();

    // The first running process (its time scale is the frame's), or null.
    iProcess* getRunningProcess() const;
    bool isEmpty() const { return mProcesses.empty(); }
    const std::vector<iProcess*>& getProcesses() const { return mProcesses; }

private:
    static bool isLoadPending();
    void remove(size_t index);

    std::vector<iProcess*> mProcesses;
};

}  // namespace Vx
