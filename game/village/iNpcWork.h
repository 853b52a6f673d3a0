#pragma once
#include <cstdint>
#include <string>

struct NPC_PEOPLE_SAVE_T;

// An errand a villager is on (type 0 gathering on the world map). The villager owns it.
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
    // Appends the work's line of the villagers' debug page.
    virtual void debugPrint(std::string& out) const { (void)out; }
    // Fills the work's members of the villager's save record.
    virtual void capture(NPC_PEOPLE_SAVE_T& record) const { (void)record; }

    static const char* getStateName(uint8_t state);

    uint8_t mState = STATE_ACTIVE;
};
