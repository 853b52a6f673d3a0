#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// The species behaviour of the serpent boss's body: it makes its two heads, binds them to its
// neck and makes any of them again that is gone after a reset.
class cChrExOmizuchi : public iChrEx {
public:
    static constexpr uint32_t kHeadCount = 2;
    // The heads' records, in the order they are made.
    static constexpr const char* kHeads[kHeadCount] = {"OmizuchiDo", "OmizuchiKa"};

    explicit cChrExOmizuchi(tCharacter& owner);
    ~cChrExOmizuchi() override;

    void reset() override;
    void updateA() override;

    // Once the body has its model: each head whose recorded character is gone is made in the
    // body's team, on the task list after the body's, at the body's level, and bound to its
    // joint. A head without a record is left out with a warning.
    void spawnChildren();

    uint8_t mChildrenMade = 0;
    uint32_t mChildIds[kHeadCount] = {0, 0};
};
