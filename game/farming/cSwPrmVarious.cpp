/*
 * Parses rows that name their own number type and converts on reading to the type the caller asks
 * for. createRow fills just the list that matches mType, and both getters pick their list by that
 * type. When createRow returns null, load stores that null under the code, so find gives null and
 * the element getters give 0.
 */
#include "farming/cSwPrmVarious.h"

#include <cmath>

#include "system/StringUtil.h"

namespace {

// A float cut towards zero into an int32_t; NaN reads 0 and values out of range are
// clamped (the plain conversion would be undefined for them).
int32_t toInt(float value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    // INT32_MAX has no exact float; 2147483648 is the first float the cast could not hold, hence
    // >=.
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

float cSwPrmVarious::VARIOUS_T::getFloat(size_t i) const {
    // An int beyond 2^24 may be rounded here, as a float holds 24 significant bits.
    if (mType == TYPE_INT) return i < mInts.size() ? static_cast<float>(mInts[i]) : 0.0f;
    return i < mFloats.size() ? mFloats[i] : 0.0f;
}

int32_t cSwPrmVarious::VARIOUS_T::getInt(size_t i) const {
    if (mType == TYPE_INT) return i < mInts.size() ? mInts[i] : 0;
    // 2.9 reads as 2 and -2.9 as -2.
    return i < mFloats.size() ? toInt(mFloats[i]) : 0;
}

std::unique_ptr<iSoilworkParameter::ROW_T> cSwPrmVarious::createRow(
    const std::string& name, uint32_t code, const Vx::cResourceCsv::ROW_T& row) const {
    const std::string& type = row.getCell(1);
    const bool isInt = type == "int";
    if (!isInt && type != "float") return nullptr;
    const std::vector<std::string> pieces = Vx::splitString(row.getCell(2), ' ');
    if (pieces.empty()) return nullptr;
    auto out = std::make_unique<VARIOUS_T>(name, code);
    out->mType = isInt ? TYPE_INT : TYPE_FLOAT;
    for (const std::string& piece : pieces) {
        if (isInt) {
            out->mInts.push_back(Vx::parseIntBase0<int32_t>(piece));
        } else {
            out->mFloats.push_back(readFloat(piece));
        }
    }
    return out;
}

float cSwPrmVarious::getFloatElement(uint32_t code, size_t i) const {
    const VARIOUS_T* row = findVarious(code);
    return row ? row->getFloat(i) : 0.0f;
}

int32_t cSwPrmVarious::getIntElement(uint32_t code, size_t i) const {
    const VARIOUS_T* row = findVarious(code);
    return row ? row->getInt(i) : 0;
}
