/*
 * Implements the text conversions and the float comparisons of the story flags; the other
 * operations are inline in the header.
 */
#include "state/iEventFlag.h"

#include <cmath>
#include <cstdlib>

#include "system/StringUtil.h"

char iEventFlag::getTypeLetter(uint8_t type) {
    switch (type) {
        case TYPE_BOOL:
            return 'b';
        case TYPE_INT:
            return 's';
        case TYPE_FLOAT:
            return 'f';
        default:
            return '?';
    }
}

std::string cEventFlag<int>::getDisplayText() const {
    return Vx::formatString("%d/%d", mValue, mTarget);
}

void cEventFlag<int>::setFromText(const char* text) {
    mValue = Vx::parseIntBase0<int32_t>(text);
}

std::string cEventFlag<float>::getDisplayText() const {
    return Vx::formatString("%f/%f", mValue, mTarget);
}

void cEventFlag<float>::setFromText(const char* text) {
    // strtof returns 0 for text that does not start with a number, the same result as for null.
    mValue = text ? std::strtof(text, nullptr) : 0.0f;
}

// Values closer than 0.00001 count as equal, because float arithmetic and the six decimals of "%f"
// need not reproduce a value exactly.
bool cEventFlag<float>::isTargetReached() const {
    return std::fabs(mValue - mTarget) < 1e-5f;
}

bool cEventFlag<float>::isDefault() const {
    return std::fabs(mValue - mDefault) < 1e-5f;
}

std::string cEventFlag<float>::getValueText() const {
    return Vx::formatString("%f", mValue);
}
