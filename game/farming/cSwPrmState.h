#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "farming/iSoilworkParameter.h"

// The damage states' coefficients ("Param/Game/SoilworkState.csv"): per state rule, a pair
// (low, high) read interpolated, or a single value read as the first value.
class cSwPrmState : public iSoilworkParameter {
public:
    static constexpr const char* kPath = "Param/Game/SoilworkState.csv";

    uint8_t getKind() const override { return KIND_STATE; }
    const char* getPath() const override { return kPath; }
    std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                     const Vx::cResourceCsv::ROW_T& row) const override;
};
