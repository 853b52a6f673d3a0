#pragma once

#include <cstdint>

#include "input/iPadInterface.h"
#include "input/iPadObject.h"

namespace yoha::test {

// A pad back end that finds no device: tests add their own pads to the manager.
class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

// A pad of the plain kind (type 1) with nothing pressed until a test sets its state.
class StubPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 1; }
};

}  // namespace yoha::test
