#pragma once
#include <cstdint>

#include "farming/iSoilwork.h"

class tTanemomiSenbetsu;

// Seed selection: the heroine sorts the seed in a tub of plain, mud or salt water at her spot
// (the tub's scene is tTanemomiSenbetsu). The step fixes the year's seedling count, turns the
// water's concentration into the crop's gains, sows the nursery and starts the crop.
class cSoilworkSenbetsu : public iSoilworkPlayer {
public:
    static constexpr uint8_t kToolDoroTsubo = 2;
    static constexpr uint8_t kToolShioTsubo = 3;
    // The year's seedlings: kFirstSeedlings, doubled for every harvest so far, at most
    // kMostSeedlings (all of them in free play).
    static constexpr uint16_t kFirstSeedlings = 50;
    static constexpr uint16_t kMostSeedlings = 500;

    using iSoilworkPlayer::iSoilworkPlayer;

    uint8_t getType() const override { return TYPE_SENBETSU; }
    // The year's seedling count; before the story lets her sort the seed (and outside free
    // play) the step is finished at once.
    void initialize() override;
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 0; }

    // The seedling count of a year after a number of harvests.
    static uint16_t calcSeedlingCount(uint16_t harvests, bool freePlay);

    // The tub's task while it lives; not owned (the task forgets itself here when it goes).
    tTanemomiSenbetsu* mpTask = nullptr;
};
