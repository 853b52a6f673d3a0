#pragma once
#include <cstdint>

// Where the heroine is within the in-game process. So far only the arrival record's flag
// word, which the game-over scene reads; the areas, loading and arrival come later.
class cStage {
public:
    // The arrival record of an area move.
    struct MOVE_T {
        // Bit 0: first area of the process; bit 1: place the heroine on arrival; bit 2: reset
        // the heroine on arrival (no game over while it is set); bit 3: no place name; bit 5:
        // arrival done, music and place name pending.
        enum : uint32_t {
            FLAG_FIRST_AREA = 1u << 0,
            FLAG_PLACE_PLAYER = 1u << 1,
            FLAG_RESET_PLAYER = 1u << 2,
            FLAG_NO_PLACE_NAME = 1u << 3,
            FLAG_ARRIVED = 1u << 5,
        };
        uint32_t mFlags = 0;
    };

    cStage() = default;
    virtual ~cStage() = default;

    MOVE_T mMove;
};
