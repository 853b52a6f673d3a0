#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "farming/iSoilworkParameter.h"

// The living things' coefficients ("Param/Game/SoilworkLive.csv"): per weed, insect or animal
// rule, a pair (low, high) read interpolated, or a single value read as the first value.
class cSwPrmLive : public iSoilworkParameter {
public:
    static constexpr const char* kPath = "Param/Game/SoilworkLive.csv";

    uint8_t getKind() const override { return KIND_LIVE; }
    const char* getPath() const override { return kPath; }
    std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                     const Vx::cResourceCsv::ROW_T& row) const override;
};
