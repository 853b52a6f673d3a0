#pragma once
#include <cstddef>

namespace Vx {

// Indexed access to the float fields of a plain value type, named by member pointers in component
// order. Generic code (easing, range text) walks components through it, so a value type needs no
// operators or index operator of its own to be eased or written out.
template <class T, float T::*... Members>
struct FloatMembers {
    static constexpr int kCount = static_cast<int>(sizeof...(Members));
    static_assert(kCount > 0, "a value type needs at least one component");

    static float get(const T& value, int i) { return value.*kMembers[i]; }
    static void set(T& value, int i, float f) { value.*kMembers[i] = f; }

private:
    static constexpr float T::*kMembers[] = {Members...};
};

}  // namespace Vx
