/*
 * Scales percentage cells to fractions when a row is created, so that apply can add weighted
 * shares straight onto the caller's six running gains.
 */
#include "farming/cSwPrmGrow.h"

#include "system/sLogger.h"

std::unique_ptr<iSoilworkParameter::ROW_T> cSwPrmGrow::createRow(const std::string& name, uint32_t code,
                                                                 const Vx::cResourceCsv::ROW_T& row) const {
    return readFloats<kQualityCount>(name, code, row, 0.01f);
}

void cSwPrmGrow::apply(float (&gains)[kQualityCount], uint32_t code, float weight) const {
    const ROW_T* row = find(code);
    if (!row) {
        VX_WARNING("cSwPrmGrow::apply: Code not found");
        return;
    }
    // A cell of 25 is held as 0.25 and with weight 2 adds 0.5.
    for (size_t i = 0; i < kQualityCount; ++i) gains[i] += row->getFloat(i) * weight;
}
