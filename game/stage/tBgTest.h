#pragma once
#include "stage/tBgDungeon.h"

// A test stage. Its sea surface comes with the sea; so far its start turns the clear colour
// opaque black.
class tBgTest : public tBgDungeon {
public:
    static constexpr uint32_t kClearColor = 0xFF000000u;
    using tBgDungeon::tBgDungeon;
    void start() override;
};
