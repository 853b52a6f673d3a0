#pragma once
#include <cstdint>

#include "system/Singleton.h"
#include "system/iProcess.h"

class sResource;

// The now-loading indicator of the root process: its HUD group, made with the common
// resources. Destroying it kills the group's widgets.
class cNowLoading {
public:
    cNowLoading() = default;
    ~cNowLoading();
    cNowLoading(const cNowLoading&) = delete;
    cNowLoading& operator=(const cNowLoading&) = delete;

    int32_t mGroupId = 0;
    uint8_t mbShow = 0;
    float mTime = 0.0f;
};

// The first process: it stays until the game ends, and the frame loop ends with it. Its
// create fills the script command table and starts the common resources, which it deletes
// when it goes; the title and the in-game process come with the game flow.
class sRootProcess : public Vx::iProcess, public Vx::GlobalInstance<sRootProcess> {
public:
    sRootProcess();
    ~sRootProcess() override;

    void create() override;

    // Debug switches; the configuration keeps bit 1 (gauges off) and bit 3 (automatic levels).
    uint32_t mDebugFlags = 0;
    cNowLoading mNowLoading;

private:
    // The common resources this process created.
    sResource* mpResource = nullptr;
};
