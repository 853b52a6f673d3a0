#pragma once
#include <atomic>
#include <type_traits>

namespace Vx {

// A value that one thread writes while others may read it at any time, and whose readers need
// no ordering with anything else: every access is a relaxed atomic load or store. It reads and
// assigns like the plain value. The compound assignments are read-modify-write operations, so
// two writers never lose each other's bits.
template <class T>
class RelaxedAtomic {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    RelaxedAtomic() = default;
    constexpr RelaxedAtomic(T value) : mValue(value) {}  // NOLINT: reads like the plain value
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    T load() const { return mValue.load(std::memory_order_relaxed); }
    operator T() const { return load(); }  // NOLINT
    RelaxedAtomic& operator=(T value) {
        mValue.store(value, std::memory_order_relaxed);
        return *this;
    }

    RelaxedAtomic& operator|=(T bits) requires std::is_integral_v<T> {
        mValue.fetch_or(bits, std::memory_order_relaxed);
        return *this;
    }
    RelaxedAtomic& operator&=(T bits) requires std::is_integral_v<T> {
        mValue.fetch_and(bits, std::memory_order_relaxed);
        return *this;
    }
    RelaxedAtomic& operator+=(T amount) {
        T expected = load();
        while (!mValue.compare_exchange_weak(expected, static_cast<T>(expected + amount),
                                             std::memory_order_relaxed)) {
        }
        return *this;
    }
    RelaxedAtomic& operator-=(T amount) {
        T expected = load();
        while (!mValue.compare_exchange_weak(expected, static_cast<T>(expected - amount),
                                             std::memory_order_relaxed)) {
        }
        return *this;
    }

private:
    std::atomic<T> mValue{};
};

}  // namespace Vx
