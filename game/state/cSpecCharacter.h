#pragma once
#include <cstdint>

// The parameters and equipment of a playable character; the game state keeps one, the
// heroine.
class cSpecCharacter {
public:
    enum FLAG : uint8_t {
        FLAG_ILLUMINATE = 1u << 0,  // her lantern is lit
        FLAG_SUPER_RIZAVODI = 1u << 1,
        FLAG_NO_HUNGRY = 1u << 2,
        FLAG_NO_RUN = 1u << 3,
    };

    cSpecCharacter() = default;
    virtual ~cSpecCharacter() = default;
    cSpecCharacter(const cSpecCharacter&) = delete;
    cSpecCharacter& operator=(const cSpecCharacter&) = delete;

    uint8_t mFlags = 0;
};
