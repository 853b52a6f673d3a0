#pragma once
#include "system/Singleton.h"

// Holds the system file's parsed blocks once they are read; applying them comes with the
// save blocks.
class sSystem : public Vx::Singleton, public Vx::GlobalInstance<sSystem> {
public:
    sSystem() = default;
    ~sSystem() override = default;

    // Whether the system file's blocks were read and parsed.
    bool hasSystemData() const { return false; }
};
