#pragma once
#include "system/Singleton.h"
#include "system/iProcess.h"

// The first process: it stays until the game ends, and the frame loop ends with it. So far
// it only runs; the common resources and the title come with the game flow.
class sRootProcess : public Vx::iProcess, public Vx::GlobalInstance<sRootProcess> {
public:
    sRootProcess();
    ~sRootProcess() override = default;

    void create() override {}

    // Debug switches; the configuration keeps bit 1 (gauges off) and bit 3 (automatic levels).
    uint32_t mDebugFlags = 0;
};
