#pragma once
#include <cstdint>

#include "stage/tBgDungeon.h"

class iBgObject;

// The main boss's arena: a pool of stagnant oil whose surface the scripts raise and lower.
// While any oil stands, the stage flag "Oil_On" is set, and the oil's water surface shows in
// proportion to its height.
class tBgMokuMainBoss : public tBgDungeon {
public:
    static constexpr const char* kOilObject = "StagnantOil";
    static constexpr uint32_t kOilFlag = 0xDA613939u;  // hashString("Oil_On")
    static constexpr float kOilLow = 177.0f;
    static constexpr float kOilHigh = 197.0f;
    // A full rise or fall takes this many frames.
    static constexpr float kOilFrames = 150.0f;
    static constexpr float kOilSpeed = (kOilHigh - kOilLow) / kOilFrames;

    using tBgDungeon::tBgDungeon;

    // The dungeon's load, the oil object, and the callbacks raiseOil (0) and lowerOil (1).
    bool load() override;
    void updateA() override;

    void raiseOil() { mbRising = 1; }
    void lowerOil() { mbRising = 0; }
    bool isRising() const { return mbRising != 0; }
    iBgObject* getOilObject() const { return mpOil; }

private:
    iBgObject* mpOil = nullptr;
    uint8_t mbRising = 0;
};
