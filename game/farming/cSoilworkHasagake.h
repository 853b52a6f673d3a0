#pragma once
#include <cstdint>

#include "farming/iSoilwork.h"

// Hanging: the heroine carries the bundles from the field to the ten drying racks, two a rack.
// The more bundles hang, the longer the work took; the step ends once the field is cleared and
// she carries none, or the racks are full, and opens the drying.
class cSoilworkHasagake : public iSoilwork {
public:
    static constexpr float kHeroineHalfDepth = 300.0f;
    static constexpr const char* kCompleteScript = "Script/process/Tanbo/Complete/Complete_Hasagake.vxs";

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_HASAGAKE; }
    // The bundles in the field take one step; the farming heroine working in a paddy stands
    // within 300 of its middle in depth.
    void initialize() override;
    // The deadline, else an empty field while she carries nothing, else full racks.
    bool isFinished() override;
    void evaluate() override;
    // 2 hours with fewer than two bundles on the racks, rising to 8 with twenty.
    float getWorkHours() const override;
    uint8_t getDeadlineIndex() const override { return 2; }

    // The bundles on the ten racks together.
    uint32_t countHungBundles() const;
};
