#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "math/cRangeValue.h"

namespace Vx {

// A statistic achievements are measured on: a value kept within its range that, unless
// flagged otherwise, only rises.
class iAchieveStat {
public:
    enum : uint32_t { FLAG_ARROW_DECREASE = 1u << 0 };
    enum VALUE_TYPE : uint8_t { VALUE_NONE = 0, VALUE_INT = 1, VALUE_FLOAT = 2 };
    // Float values closer than this count as unchanged.
    static constexpr float kFloatEpsilon = 1e-5f;

    iAchieveStat() = default;
    virtual ~iAchieveStat() = default;
    iAchieveStat(const iAchieveStat&) = delete;
    iAchieveStat& operator=(const iAchieveStat&) = delete;

    virtual VALUE_TYPE valueType() const { return VALUE_NONE; }
    // Back to the start value.
    virtual void reset() {}
    // How far the value has come from its start towards the threshold, 0 to 1.
    virtual float progress(float threshold) const {
        (void)threshold;
        return 0.0f;
    }
    virtual std::string toText() const { return {}; }
    virtual int32_t getInt() const { return 0; }
    virtual float getFloat() const { return 0.0f; }

    // The set rule: the value limited to the range is stored when the statistic may go down
    // or it is above the current value. True when the stored value changed.
    virtual bool setInt(int32_t value) {
        (void)value;
        return false;
    }
    virtual bool setFloat(float value) {
        (void)value;
        return false;
    }

    bool mayDecrease() const { return (mFlags & FLAG_ARROW_DECREASE) != 0; }

    uint32_t mFlags = 0;
    std::string mName;
    uint32_t mNameHash = 0;
};

template <class T>
class cAchieveStat : public iAchieveStat {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);

public:
    cAchieveStat() = default;

    VALUE_TYPE valueType() const override { return std::is_same_v<T, int> ? VALUE_INT : VALUE_FLOAT; }
    void reset() override { mValue = mStart; }
    float progress(float threshold) const override {
        const float start = static_cast<float>(mStart);
        if (threshold == start) return 0.0f;
        const float p = (static_cast<float>(mValue) - start) / (threshold - start);
        return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    }
    std::string toText() const override {
        char text[64];
        if constexpr (std::is_same_v<T, int>) {
            std::snprintf(text, sizeof(text), "%d", mValue);
        } else {
            std::snprintf(text, sizeof(text), "%f", static_cast<double>(mValue));
        }
        return text;
    }
    int32_t getInt() const override {
        if constexpr (std::is_same_v<T, int>) {
            return mValue;
        } else {
            // Truncated; values beyond the int32 range saturate rather than overflow.
            if (!(mValue > -2147483648.0f)) return mValue != mValue ? 0 : INT32_MIN;
            if (!(mValue < 2147483648.0f)) return INT32_MAX;
            return static_cast<int32_t>(mValue);
        }
    }
    float getFloat() const override { return static_cast<float>(mValue); }

    bool setInt(int32_t value) override { return set(static_cast<T>(value)); }
    bool setFloat(float value) override {
        if (std::isnan(value)) return false;
        if constexpr (std::is_same_v<T, int>) {
            if (value <= -2147483648.0f) return set(INT32_MIN);
            if (value >= 2147483648.0f) return set(INT32_MAX);
        }
        return set(static_cast<T>(value));
    }

    T mValue{};
    T mStart{};
    cRangeValue<T> mRange;

private:
    bool set(T value) {
        T limited = value;
        if (limited < mRange.mMin) limited = mRange.mMin;
        if (limited > mRange.mMax) limited = mRange.mMax;
        if (!mayDecrease() && !(limited > mValue)) return false;
        if constexpr (std::is_same_v<T, int>) {
            if (limited == mValue) return false;
        } else {
            if (std::fabs(limited - mValue) < kFloatEpsilon) return false;
        }
        mValue = limited;
        return true;
    }
};

}  // namespace Vx
