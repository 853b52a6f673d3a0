#pragma once
#include "system/Singleton.h"

// The cut-scene database; empty until it is read with the common resources.
class sCinema : public Vx::Singleton, public Vx::GlobalInstance<sCinema> {
public:
    sCinema() = default;
    ~sCinema() override = default;

    // Reads the cut-scene database "Param/Cinema/Database.json" once the common resources
    // are in. The database comes with the cut-scene player; until then this only counts the
    // calls.
    void setup() { ++mSetupCount; }
    uint32_t mSetupCount = 0;
};
