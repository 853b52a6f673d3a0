/*
 * Turns a list position into a row code and adds that row's weighted distance from 1 to six
 * running values, so buffs sum instead of multiplying.
 */
#include "farming/cSwPrmGrowBuff.h"

#include "system/sLogger.h"

std::unique_ptr<iSoilworkParameter::ROW_T> cSwPrmGrowBuff::createRow(
    const std::string& name, uint32_t code, const Vx::cResourceCsv::ROW_T& row) const {
    return readFloats<kQualityCount>(name, code, row, 1.0f);
}

void cSwPrmGrowBuff::apply(float (&values)[kQualityCount], uint8_t kind, uint32_t index, float weight) const {
    const std::vector<uint32_t>* codes = kind == BUFF_LIVE    ? &mLiveCodes
                                         : kind == BUFF_STATE ? &mStateCodes
                                                              : nullptr;
    // An unknown kind leaves codes null; the short-circuit then skips both the size test and the
    // element read.
    const ROW_T* row = codes && index < codes->size() ? find((*codes)[index]) : nullptr;
    if (!row) {
        VX_WARNING("cSwPrmGrowBuff::apply: Code not found");
        return;
    }
    // A multiplier of 1.2 at weight 0.5 adds 0.1, and 0.8 takes 0.1 away.
    for (size_t i = 0; i < kQualityCount; ++i) values[i] += (row->getFloat(i) - 1.0f) * weight;
}
