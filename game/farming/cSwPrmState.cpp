/*
 * Reads a row's two coefficients unscaled, the pair that getInterpolated blends as low and high.
 */
#include "farming/cSwPrmState.h"

std::unique_ptr<iSoilworkParameter::ROW_T> cSwPrmState::createRow(const std::string& name, uint32_t code,
                                                                  const Vx::cResourceCsv::ROW_T& row) const {
    return readFloats<2>(name, code, row, 1.0f);
}
