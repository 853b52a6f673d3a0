#pragma once
#include <memory>

#include "stage/tBgHome.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"

// The village outdoor stage, where the farming half of the game is played. So far it holds
// the paddy's rice renderer (kind 0) and soil, made with it.
class tBgHomeOut : public tBgHome {
public:
    explicit tBgHomeOut(cBgDatabase& database);
    ~tBgHomeOut() override = default;

    bool isHomeOut() const override { return true; }
    // The stage as the village outdoor stage: live (state below 2) and answering isHomeOut;
    // null otherwise.
    static tBgHomeOut* asHomeOut(tBg* task);

    tTanbo* getTanbo() const { return mpTanbo.get(); }
    tSoil* getSoil() const { return mpSoil.get(); }

    // The paddy ducks of a new year, and the duck door shut again when they are not renewed.
    // The ducks come with the village's animals; until then these count their calls.
    void spawnDucks() { ++mSpawnDucksCount; }
    void resetAigamoDoor() { ++mResetAigamoDoorCount; }
    uint32_t mSpawnDucksCount = 0;
    uint32_t mResetAigamoDoorCount = 0;

private:
    std::unique_ptr<tTanbo> mpTanbo;
    std::unique_ptr<tSoil> mpSoil;
};

// The village outdoors at the festival; its own behaviour comes with its Part.
class tBgHomeOutMatsuri : public tBgHomeOut {
public:
    using tBgHomeOut::tBgHomeOut;
};
