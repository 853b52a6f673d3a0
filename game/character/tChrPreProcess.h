#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "system/Task.h"

class tCharacter;

// Runs before every character (task list 1): each character's pending position, the status
// and night eyes at a change of day and night, the removal requests of the previous frame and
// the ids queued for removal, so that every character starts the frame settled.
class tChrPreProcess : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 1;

    tChrPreProcess() = default;
    ~tChrPreProcess() override = default;

    void updateA() override;

    // Queues the character for removal; any thread. The id waits while the character's
    // stage event is busy and is dropped when no character has it.
    void requestRemove(uint32_t id);
    // Takes every removal request of the id back.
    void cancelRemove(uint32_t id);
    size_t getQueuedCount() const;

    // Whether the character's stage event runs a script, which must end before the character
    // may go.
    static bool isEventBusy(const tCharacter& character);

private:
    void applyDayNightChange();
    void removeMembers();
    void serveRemoveQueue();

    mutable std::mutex mMutex;
    std::vector<uint32_t> mRemoveIds;
};
