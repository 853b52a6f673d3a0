#pragma once
#include "system/Singleton.h"

namespace Vx {

// The save layer. So far: the queue state the application waits on at shutdown; the save
// thread and its requests come with the save files.
class sSave : public Singleton, public GlobalInstance<sSave> {
public:
    sSave() = default;
    ~sSave() override = default;

    // No request queued or running.
    bool isIdle() const;
    // The save thread's queue is empty (read under its lock).
    bool isQueueEmpty() const;
    // Returns once the queue is empty, polling every millisecond.
    void waitQueueEmpty() const;
};

// The save layer's storage: the save folder under the data root.
class sSaveWindows : public sSave {
public:
    sSaveWindows() = default;
    ~sSaveWindows() override = default;
};

}  // namespace Vx
