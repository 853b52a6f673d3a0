#pragma once
#include <cstdint>
#include <memory>

#include "farming/iSoilwork.h"

class cDakkokuAshibumi;

// Threshing: the heroine threshes the dried bundles one by one at her spot, with threshing
// sticks, the comb thresher or the treadle thresher (which the scripts create and remove). The
// step ends when no bundle is left; its evaluation records when and with what she threshed,
// adds the cracked grains of threshing and opens the hulling.
class cSoilworkDakkoku : public iSoilworkPlayer {
public:
    static constexpr uint8_t kToolKokibashi = 6;
    static constexpr uint8_t kToolSenbakoki = 7;
    // Experience per bundle threshed by hand or with the comb.
    static constexpr float kXpPerBundle = 2.0f;
    static constexpr uint8_t kCrackedGrainState = 8;

    explicit cSoilworkDakkoku(cSpecTanboSoil* soil);
    ~cSoilworkDakkoku() override;

    uint8_t getType() const override { return TYPE_DAKKOKU; }
    // The bundles to thresh: the cut hills, at least one.
    void initialize() override;
    // The deadline, or no bundle left.
    bool isFinished() override;
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 2; }
    uint8_t getSkipPenaltyIndex() const override { return 2; }
    // 1 - bundles left / cut hills, within 0..1 (without cut hills: done once none is left).
    float getProgress() const override;
    // At the treadle thresher she works at spot 0; otherwise at the spot she stood at before.
    bool isAtSpot(const tYoruneFarm& heroine) const override;
    // The save record carries the bundles left.
    void writeBackup(SOILWORK_RECORD_T& record) const override;
    void readBackup(const SOILWORK_RECORD_T& record) override;

    // Bundles left += n, kept within 0..65535; by threshing sticks or comb every bundle of the
    // decrease n gives 2 experience of that tool (the whole decrease, even past 0). Returns
    // how far the count moved.
    int32_t addBundles(int32_t n);
    // A new treadle thresher in place of the one held.
    void createThresher();
    void destroyThresher();
    cDakkokuAshibumi* getThresher() const { return mpThresher.get(); }

    // Bundles still to thresh.
    uint16_t mIneCount = 1;

private:
    std::unique_ptr<cDakkokuAshibumi> mpThresher;
};
