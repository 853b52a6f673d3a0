#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "farming/iSoilworkParameter.h"

// The growth codes ("Param/Game/SoilworkGrow.csv"): per growth condition or soilwork
// result, the share of the gain each of the six qualities receives. The CSV holds
// percentages (25 is a quarter of the gain).
class cSwPrmGrow : public iSoilworkParameter {
public:
    static constexpr const char* kPath = "Param/Game/SoilworkGrow.csv";

    uint8_t getKind() const override { return KIND_GROW; }
    const char* getPath() const override { return kPath; }
    std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                     const Vx::cResourceCsv::ROW_T& row) const override;

    // gains[i] += row value i * weight for the six qualities; a missing code is logged and
    // adds nothing.
    void apply(float (&gains)[kQualityCount], uint32_t code, float weight) const;
};
