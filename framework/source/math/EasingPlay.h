#pragma once
#include <cstdint>
#include <type_traits>

#include "math/cEasing.h"

namespace Vx {

// iEasing::start in a form the compiler can inline, for code that starts easings on a whole
// crowd of objects each frame; iEasing::start is this function.
inline void startEasing(iEasing& easing, uint8_t mode, float duration, uint8_t kind, float param) {
    easing.mMode = mode;
    easing.mDuration = duration;
    easing.mKind = kind;
    easing.mTime = 0.0f;
    if (kind == iEasing::Back || kind == iEasing::Elastic || kind == iEasing::Bounce) {
        if (param <= -1e-5f) {
            easing.mDirection = iEasing::EaseIn;
        } else if (param >= 1e-5f) {
            easing.mDirection = iEasing::EaseOut;
        } else {
            easing.mDirection = iEasing::EaseIO;
        }
    } else {
        easing.mParam = param;
    }
}

// cEasing<T>::play with the set-up inlined: from the same arguments the easing ends in the same
// state as play leaves it.
template <class T>
void playEasing(cEasing<T>& easing, uint8_t mode, float duration, uint8_t kind, float param, const T& from,
                const T& to, bool force) {
    // Callers order moves to new places: equal ends are the exception.
    if (!force && cEasing<T>::Traits::equals(from, to)) [[unlikely]] {
        easing.mMode = iEasing::NoActive;
    } else {
        startEasing(easing, mode, duration, kind, param);
    }
    if constexpr (std::is_same_v<T, Vec3>) {
        // Field by field: copied whole, a vector built in registers by the caller goes through
        // the stack first, and that round trip sits at the end of the caller's chain.
        easing.mCurrent.x = from.x;
        easing.mCurrent.y = from.y;
        easing.mCurrent.z = from.z;
        easing.mStart.x = from.x;
        easing.mStart.y = from.y;
        easing.mStart.z = from.z;
        easing.mEnd.x = to.x;
        easing.mEnd.y = to.y;
        easing.mEnd.z = to.z;
    } else {
        easing.mCurrent = from;
        easing.mStart = from;
        easing.mEnd = to;
    }
}

}  // namespace Vx
