#pragma once
#include <cstdint>

#include "system/Singleton.h"

namespace Vx {

// The platform connection: the program's link to the storefront client it was started from.
class sDrm : public Singleton, public GlobalInstance<sDrm> {
public:
    sDrm() = default;
    ~sDrm() override = default;

    virtual bool isAvailable() { return false; }
    // Once a frame.
    virtual void update() {}
    // The client's game language as a text-language index, 255 when it has none.
    virtual uint8_t getLanguage() { return 255; }
};

// The storefront client's connection (platform/StoreClient.h). No such client exists on
// this system: its start reports failure and the program runs without it.
class sDrmSteam : public sDrm {
public:
    sDrmSteam();
    ~sDrmSteam() override = default;

    bool isAvailable() override { return true; }
    uint8_t getLanguage() override;
    bool isInitialized() const { return mbInitialized; }

private:
    bool mbInitialized = false;
};

}  // namespace Vx
