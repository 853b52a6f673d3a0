#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "math/Color.h"
#include "math/FloatMembers.h"
#include "math/Vector.h"

namespace Vx {

// The default integer range of parameter descriptors; the minimum is one above the smallest int32.
inline constexpr int32_t kRangeIntDefaultMin = -2147483647;
inline constexpr int32_t kRangeIntDefaultMax = 2147483647;

namespace rangeText {

// Numbers of a comma-separated text, in order. A piece with no number in it is skipped;
// nothing throws.
std::vector<float> splitCommaFloats(std::string_view text);
// Integers as 64-bit values (base 0: "0x" hexadecimal, a leading 0 octal, else decimal); the caller
// keeps the low bits of its field's width.
std::vector<int64_t> parseSigned(std::string_view text);
std::vector<uint64_t> parseUnsigned(std::string_view text);

// The shortest text of a float with 0 to 4 decimals.
std::string floatText(float value);
// "0x" and lower-case hexadecimal digits without leading zeros.
std::string hexText(uint32_t value);

// Reports a text that held no number for a range to take.
void reportEmpty(std::string_view text);

}  // namespace rangeText

// How a range's value type maps to the numbers of its text form: kCount numbers per value, read and
// written one by one. The default covers arithmetic types; vector and colour types specialise it.
template <class T>
struct RangeTraits {
    static_assert(std::is_arithmetic_v<T>, "specialise RangeTraits for this type");
    static constexpr int kCount = 1;
    // Between the numbers of the minimum and those of the maximum.
    static constexpr const char* kGroupSeparator = ",";

    static bool read(std::string_view text, T* out, int n) {
        if constexpr (std::is_floating_point_v<T>) {
            return take(rangeText::splitCommaFloats(text), out, n);
        } else if constexpr (std::is_signed_v<T>) {
            return take(rangeText::parseSigned(text), out, n);
        } else {
            return take(rangeText::parseUnsigned(text), out, n);
        }
    }
    static std::string text(const T& v) {
        if constexpr (std::is_floating_point_v<T>) {
            return rangeText::floatText(static_cast<float>(v));
        } else if constexpr (std::is_signed_v<T>) {
            return std::to_string(static_cast<int64_t>(v));
        } else {
            return std::to_string(static_cast<uint64_t>(v));
        }
    }

private:
    // Value i takes number i; past the end of the list, the last number.
    template <class N>
    static bool take(const std::vector<N>& numbers, T* out, int n) {
        if (numbers.empty()) return false;
        for (int i = 0; i < n; ++i) {
            const size_t k =
                static_cast<size_t>(i) < numbers.size() ? static_cast<size_t>(i) : numbers.size() - 1;
            out[i] = static_cast<T>(numbers[k]);
        }
        return true;
    }
};

// Traits for a plain struct of float fields, named in component order:
//   template <> struct RangeTraits<Vec3> : ComponentRangeTraits<Vec3, ",  ", &Vec3::x, &Vec3::y, &Vec3::z>
//   {};
template <class T, const char* Separator, float T::*... Members>
struct ComponentRangeTraits {
    using Access = FloatMembers<T, Members...>;
    static constexpr int kCount = Access::kCount;
    static constexpr const char* kGroupSeparator = Separator;

    static bool read(std::string_view text, T* out, int n) {
        const std::vector<float> numbers = rangeText::splitCommaFloats(text);
        if (numbers.empty()) return false;
        for (int v = 0; v < n; ++v) {
            for (int c = 0; c < kCount; ++c) {
                const size_t i = static_cast<size_t>(v * kCount + c);
                Access::set(out[v], c, numbers[i < numbers.size() ? i : numbers.size() - 1]);
            }
        }
        return true;
    }
    static std::string text(const T& v) {
        std::string s;
        for (int c = 0; c < kCount; ++c) {
            if (c > 0) s += ',';
            s += rangeText::floatText(Access::get(v, c));
        }
        return s;
    }
};

// Separators between the minimum's and the maximum's numbers in text.
inline constexpr char kRangeSeparatorTight[] = ",";
inline constexpr char kRangeSeparatorSpaced[] = ",  ";

// A minimum and a maximum of one value type; one comma-separated text value in data files.
template <class T>
class cRangeValue {
public:
    cRangeValue() : mMin{}, mMax{} {}
    cRangeValue(const T& min, const T& max) : mMin(min), mMax(max) {}
    cRangeValue(const cRangeValue&) = default;
    cRangeValue& operator=(const cRangeValue&) = default;
    virtual ~cRangeValue() = default;

    // Reads the numbers of the minimum, then those of the maximum. A short list repeats its last
    // number; a text without any number leaves the range as it is, is reported, and gives false.
    bool fromText(std::string_view text) {
        using Tr = RangeTraits<T>;
        T values[2] = {mMin, mMax};
        if (!Tr::read(text, values, 2)) {
            rangeText::reportEmpty(text);
            return false;
        }
        mMin = values[0];
        mMax = values[1];
        return true;
    }

    void set(const T& min, const T& max) {
        mMin = min;
        mMax = max;
    }

    std::string toText() const {
        using Tr = RangeTraits<T>;
        return Tr::text(mMin) + Tr::kGroupSeparator + Tr::text(mMax);
    }

    T mMin;
    T mMax;
};

// A range with a current value that setNow keeps inside it.
template <class T>
class cRangeNow : public cRangeValue<T> {
public:
    enum Mode : uint8_t { Clamp = 0, Wrap = 1 };

    // Clamp holds the value at the nearer end; Wrap sends it to the other end (the overshoot is not
    // carried over); any other mode stores it unlimited.
    void setNow(T v) {
        if (mMode == Clamp) {
            mNow = v < this->mMin ? this->mMin : (v > this->mMax ? this->mMax : v);
        } else if (mMode == Wrap) {
            mNow = v < this->mMin ? this->mMax : (v > this->mMax ? this->mMin : v);
        } else {
            mNow = v;
        }
    }

    uint8_t mMode = Clamp;
    T mNow{};
};

// The value types of the engine's ranges. Vec3 and ColorF ranges set their two groups apart with
// ",  "; Vec2 pairs are written tight, as the eye-limit ranges of the data files are.
template <>
struct RangeTraits<Vec2> : ComponentRangeTraits<Vec2, kRangeSeparatorTight, &Vec2::x, &Vec2::y> {};
template <>
struct RangeTraits<Vec3> : ComponentRangeTraits<Vec3, kRangeSeparatorSpaced, &Vec3::x, &Vec3::y, &Vec3::z> {};
template <>
struct RangeTraits<ColorF>
    : ComponentRangeTraits<ColorF, kRangeSeparatorSpaced, &ColorF::r, &ColorF::g, &ColorF::b, &ColorF::a> {};

// A packed colour is one number, 0xAARRGGBB, written in hexadecimal as flag words are and read
// back in any base the integer reader takes.
template <>
struct RangeTraits<Color> {
    static constexpr int kCount = 1;
    static constexpr const char* kGroupSeparator = kRangeSeparatorTight;

    static bool read(std::string_view text, Color* out, int n) {
        uint32_t values[2] = {};
        if (n > 2 || !RangeTraits<uint32_t>::read(text, values, n)) return false;
        for (int i = 0; i < n; ++i) out[i] = Color(values[i]);
        return true;
    }
    static std::string text(const Color& v) { return rangeText::hexText(v.value); }
};

}  // namespace Vx
