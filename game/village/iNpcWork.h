#pragma once
#include <cstdint>

// An errand a villager is on (type 0 gathering on the world map). The villager owns it. So far
// its type and state; the gathering work joins with the world map.
class iNpcWork {
public:
    enum STATE : uint8_t { STATE_ACTIVE, STATE_REPORT, STATE_FINISH };
    static constexpr uint8_t kTypeCollect = 0;
    // The save's mark for a villager without a work.
    static constexpr uint8_t kNoWork = 255;

    iNpcWork() = default;
    virtual ~iNpcWork() = default;
    iNpcWork(const iNpcWork&) = delete;
    iNpcWork& operator=(const iNpcWork&) = delete;

    virtual uint8_t getType() const = 0;
    virtual void finish() { mState = STATE_FINISH; }
    // False once the work is over (the villager then deletes it).
    virtual bool update() { return true; }

    uint8_t mState = STATE_ACTIVE;
};
