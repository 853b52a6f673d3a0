#pragma once
#include <cstdint>

#include "system/Singleton.h"

// The root of the live game state. Its lock guards the inventory walks and the event
// state's pending messages; its parts come with the game state.
class sSpec : public Vx::Singleton, public Vx::GlobalInstance<sSpec> {
public:
    enum Flag : uint32_t {
        FLAG_EVENT_DISABLE = 1u << 0,
        FLAG_EVENT_FLAG_FIX = 1u << 1,
        FLAG_DAILY_EVENT_NO_CHECK = 1u << 2,
        FLAG_NPC_DEBUG_INFO = 1u << 3,
        FLAG_INITIALIZED_GAME_START = 1u << 4,
    };

    sSpec() = default;
    ~sSpec() override = default;

    uint32_t mFlags = 0;
};
