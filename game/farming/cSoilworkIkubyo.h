#pragma once
#include "farming/iSoilwork.h"

// Raising seedlings: the seed sown thick or thin grows in the nursery until the seedlings are
// taken into the inventory. The sowing tool and the nursery's warmth give the crop's gains.
class cSoilworkIkubyo : public iSoilwork {
public:
    static constexpr uint8_t kToolAtsumaki = 4;
    static constexpr uint8_t kToolUsumaki = 5;
    // The planting notice waits for this much crop progress.
    static constexpr float kNoticeProgress = 0.125f;

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_IKUBYO; }
    // The deadline, else done once seedlings are in the inventory.
    bool isFinished() override;
    // Posts the planting notice once, on a morning the seedlings have grown enough.
    void update() override;
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 1; }

    bool mbNoticeShown = false;
};
