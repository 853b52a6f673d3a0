// The flower-wave stage's records from script data: the input's first 160 bytes as the match
// parameters and the rest as wave records of 64 bytes (mode 0 by tier, then mode 1 by index),
// each handed over with the bytes left after its start so short tails are refused. Then the
// current record for every mode and wave, the flower's box test on a few moves, bloom changes,
// the wave bonus and a few frames of the wave step (no character manager: nothing spawns).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/Vector.h"
#include "stage/cBgDatabase.h"
#include "stage/tBgMiyakoHanasaka.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cBgDatabase database;
    database.mTaskClass = cBgDatabase::TASK_MIYAKO_HANASAKA;
    auto stage = std::make_unique<tBgMiyakoHanasaka>(database);
    stage->setParamRecord(data, size);
    size_t at = tBgMiyakoHanasaka::kParamRecordSize;
    for (uint8_t index = 0; index < 24 && at < size; ++index, at += tBgMiyakoHanasaka::kWaveRecordSize) {
        const uint8_t mode = index < 4 ? 0 : 1;
        stage->setWaveRecord(mode, index < 4 ? index : static_cast<uint8_t>(index - 4), data + at, size - at);
    }
    uint64_t sum = 0;
    for (uint8_t mode = 0; mode < 3; ++mode) {
        stage->mMode = mode;
        for (const uint8_t wave : {0, 1, 3, 4, 19, 98, 255}) {
            stage->mWaveNumber = wave;
            sum += stage->getWaveValue() + stage->getTier();
        }
    }
    stage->mMode = size > 0 ? static_cast<uint8_t>(data[0] & 1) : 0;
    stage->mWaveNumber = size > 1 ? data[1] : 0;
    const Vx::Vec3 moves[][2] = {
        {{-500, 100, 0}, {500, 100, 0}}, {{0, 400, 0}, {0, 350, 0}}, {{1, 2, 3}, {1, 2, 3}}};
    for (const auto& move : moves) sum += stage->isHeadingForFlower(move[0], move[1], 10.0f);
    stage->beginWave();
    stage->mState = 2;
    for (int frame = 0; frame < 4; ++frame) {
        stage->addBloom(frame % 2 ? 30.0f : -45.0f);
        stage->updateA();
    }
    stage->finishWave();
    sum += stage->getMatchScore() + stage->getDisplayedScore();
    volatile uint64_t sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
