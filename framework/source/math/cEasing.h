#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "math/Color.h"
#include "math/Vector.h"

#include "math/FloatMembers.h"

namespace Vx {

// Names of play modes, curve kinds and directions as data files spell them, indexed by value.
extern const char* const kEasingModeNames[4];
extern const char* const kEasingKindNames[8];
extern const char* const kEasingDirectionNames[3];

// The outgoing half of the bounce curve over x in [0, 1].
float easeOutBounce(float x);

// Weight of the start value for the curves that blend start and end by one scalar (Linear, Add,
// Sub, Back, Elastic, Bounce). r is the remaining fraction of the pass, 1 at its start, 0 at its end.
float easingWeight(uint8_t kind, uint8_t direction, float param, float r);

// The untyped part of an eased value: play mode, curve and clock. Owners keep easings by value and
// advance them from their own update with their own time step.
class iEasing {
public:
    enum Mode : uint8_t { NoActive = 0, Normal = 1, Repeat = 2, Loop = 3 };
    enum Kind : uint8_t {
        Linear = 0,
        Add = 1,
        Sub = 2,
        Parabolic = 3,
        QubicBezier = 4,
        Back = 5,
        Elastic = 6,
        Bounce = 7,
    };
    enum Direction : uint8_t { EaseIn = 0, EaseOut = 1, EaseIO = 2 };

    virtual ~iEasing() = default;
    virtual void update(float dt) = 0;
    // Multiplies the held values by k. The float easing returns its new current value.
    virtual float scale(float k) {
        (void)k;
        return 0.0f;
    }

    // Sets mode, duration and kind and rewinds the clock; the values are left alone. The curves that
    // take a direction read it from the sign of param.
    void start(uint8_t mode, float duration, uint8_t kind, float param);
    bool isActive() const { return mMode != NoActive; }

    uint8_t mMode = NoActive;
    uint8_t mKind = Linear;
    float mParam = 2.0f;
    // The direction of Back, Elastic and Bounce, which take it in place of param.
    uint8_t mDirection = EaseIn;
    float mTime = 0.0f;
    float mDuration = 0.0f;

protected:
    iEasing() = default;
    iEasing(const iEasing&) = default;
    iEasing& operator=(const iEasing&) = default;

    // The parabolic ramp must be positive and fit in the pass; otherwise it becomes the half pass.
    void clampRamp();
};

// A small float vector with component-wise arithmetic: the working form of values whose own type
// offers no operators (vectors and colours are eased through it).
template <int N>
struct EasingVector {
    float v[N];

    friend EasingVector operator+(EasingVector a, const EasingVector& b) {
        for (int i = 0; i < N; ++i) a.v[i] += b.v[i];
        return a;
    }
    friend EasingVector operator-(EasingVector a, const EasingVector& b) {
        for (int i = 0; i < N; ++i) a.v[i] -= b.v[i];
        return a;
    }
    friend EasingVector operator*(EasingVector a, float k) {
        for (int i = 0; i < N; ++i) a.v[i] *= k;
        return a;
    }
    friend EasingVector operator/(EasingVector a, float k) {
        for (int i = 0; i < N; ++i) a.v[i] /= k;
        return a;
    }
};

// How an eased type is compared, scaled and turned into the type the curves compute in (Work, which
// needs +, -, * float and / float). The default suits float and any type with those operators and ==.
template <class T>
struct EasingTraits {
    using Work = T;
    static Work toWork(const T& v) { return v; }
    static T fromWork(const Work& w) { return w; }
    static bool equals(const T& a, const T& b) { return a == b; }
    static T scaled(const T& v, float k) { return v * k; }
};

// Traits for a plain struct of float fields, named in component order:
//   template <> struct EasingTraits<Vec3> : ComponentEasingTraits<Vec3, &Vec3::x, &Vec3::y, &Vec3::z> {};
template <class T, float T::*... Members>
struct ComponentEasingTraits {
    using Access = FloatMembers<T, Members...>;
    using Work = EasingVector<Access::kCount>;

    static Work toWork(const T& v) {
        Work w;
        for (int i = 0; i < Access::kCount; ++i) w.v[i] = Access::get(v, i);
        return w;
    }
    static T fromWork(const Work& w) {
        T v{};
        for (int i = 0; i < Access::kCount; ++i) Access::set(v, i, w.v[i]);
        return v;
    }
    static bool equals(const T& a, const T& b) {
        for (int i = 0; i < Access::kCount; ++i) {
            if (Access::get(a, i) != Access::get(b, i)) return false;
        }
        return true;
    }
    static T scaled(T v, float k) {
        for (int i = 0; i < Access::kCount; ++i) Access::set(v, i, Access::get(v, i) * k);
        return v;
    }
};

// Traits for a colour held as one packed 32-bit 0xAARRGGBB value. The curve runs on the four channels
// as fractions of 255 and the result is truncated back into bytes; scaling saturates R, G and B and
// keeps alpha.
template <class C>
struct PackedColorEasingTraits {
    static_assert(sizeof(C) == 4 && std::is_trivially_copyable_v<C>, "a packed colour is one 32-bit value");
    using Work = EasingVector<4>;  // channels from the low byte up: B, G, R, A

    static Work toWork(const C& c) {
        const uint32_t packed = std::bit_cast<uint32_t>(c);
        Work w;
        for (int i = 0; i < 4; ++i) w.v[i] = static_cast<float>((packed >> (8 * i)) & 0xFFu) / 255.0f;
        return w;
    }
    static C fromWork(const Work& w) {
        uint32_t packed = 0;
        for (int i = 0; i < 4; ++i) packed |= toByte(w.v[i] * 255.0f) << (8 * i);
        return std::bit_cast<C>(packed);
    }
    static bool equals(const C& a, const C& b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    }
    static C scaled(const C& c, float k) {
        return std::bit_cast<C>(Color::scaleRgb(std::bit_cast<Color>(c), k));
    }

private:
    // Clamped to 0..255 and truncated; NaN gives 0.
    static uint32_t toByte(float x) {
        if (!(x > 0.0f)) return 0;
        return x < 255.0f ? static_cast<uint32_t>(x) : 255u;
    }
};

// The curve value of a four-channel value (red, green, blue, alpha) at the easing's present time;
// the one evaluation behind cEasing<Color> and cEasing<ColorF>. Kinds above Bounce give start.
ColorF evalEasing4(const iEasing& easing, const ColorF& start, const ColorF& end);

// A value that moves from start to end over a duration along a curve, once, repeatedly or back and
// forth. The owner reads mCurrent after each update.
template <class T>
class cEasing : public iEasing {
    // calcValue works on a cEasing<float>; clang 14 also checks it in instantiations whose
    // constraint rules it out, where the helper is another specialisation.
    template <class> friend class cEasing;

public:
    using Traits = EasingTraits<T>;

    cEasing() : mCurrent{}, mStart{}, mEnd{} {}
    cEasing(const cEasing&) = default;
    cEasing& operator=(const cEasing&) = default;

    // Starts a pass from `from` to `to`. When they are equal and force is false the easing stops
    // instead. Either way current and start become from, end becomes to.
    void play(uint8_t mode, float duration, uint8_t kind, float param, const T& from, const T& to,
              bool force) {
        if (!force && Traits::equals(from, to)) {
            mMode = NoActive;
        } else {
            start(mode, duration, kind, param);
        }
        mCurrent = from;
        mStart = from;
        mEnd = to;
    }

    // play() from wherever the value is now.
    void playFromCurrent(uint8_t mode, float duration, uint8_t kind, float param, const T& to, bool force) {
        if (!force && Traits::equals(mCurrent, to)) {
            mMode = NoActive;
        } else {
            start(mode, duration, kind, param);
        }
        mStart = mCurrent;
        mEnd = to;
    }

    void setValue(const T& v) {
        mMode = NoActive;
        mCurrent = v;
        mStart = v;
        mEnd = v;
    }

    // The value is taken before the clock moves, so a pass shows its start value on its first update
    // and its end value is set by the end-of-pass step.
    void update(float dt) override {
        if (mMode == NoActive) return;
        if (mKind == Parabolic) clampRamp();
        evaluate(mCurrent, mStart, mEnd);
        mTime += dt;
        if (mTime > mDuration) endPass();
    }

    float scale(float k) override {
        mCurrent = Traits::scaled(mCurrent, k);
        mStart = Traits::scaled(mStart, k);
        mEnd = Traits::scaled(mEnd, k);
        if constexpr (std::is_same_v<T, float>) {
            return mCurrent;
        } else {
            return 0.0f;
        }
    }

    // The curve's value at the present time between the given ends. Unknown kinds leave out as it is.
    void evaluate(T& out, const T& start, const T& end) const {
        if constexpr (std::is_same_v<T, Color> || std::is_same_v<T, ColorF>) {
            if (mKind > Bounce && mDuration >= 1e-5f && mTime < mDuration) return;
            if constexpr (std::is_same_v<T, Color>) {
                out = Color::fromColorF(evalEasing4(*this, start.toColorF(), end.toColorF()));
            } else {
                out = evalEasing4(*this, start, end);
            }
        } else {
            evaluateCurve(out, start, end);
        }
    }

    // The curve itself, on the traits' working form.
    void evaluateCurve(T& out, const T& start, const T& end) const {
        if (mDuration < 1e-5f) {
            out = start;
            return;
        }
        if (mTime >= mDuration) {
            out = end;
            return;
        }
        if (mKind > Bounce) return;
        const float r = (mDuration - mTime) / mDuration;
        if (mKind == Elastic) {
            if (r < 1e-5f) {
                out = end;
                return;
            }
            if (r > 0.99999f) {
                out = start;
                return;
            }
        }
        out = Traits::fromWork(curve(Traits::toWork(start), Traits::toWork(end), r));
    }

    // The value of a float curve at a given time, without keeping an easing.
    static float calcValue(float duration, float time, uint8_t kind, float param, float from,
                           float to) requires std::is_same_v<T, float> {
        if (from == to) return from;
        cEasing<float> e;
        e.start(Normal, duration, kind, param);
        e.mCurrent = from;
        e.mStart = from;
        e.mEnd = to;
        e.mTime = time;
        if (kind == Parabolic) e.clampRamp();
        float out = from;
        e.evaluate(out, e.mStart, e.mEnd);
        return out;
    }

    T mCurrent;
    T mStart;
    T mEnd;

private:
    using Work = typename Traits::Work;

    Work curve(const Work& s, const Work& e, float r) const {
        const float t = 1.0f - r;
        if (mKind == Parabolic) {
            const float n = halfPassFrames();
            const float h = mParam;
            const Work a = (e - s) / 2.0f / ((2.0f * n - h) * h);
            if (mTime < h) return s + a * (mTime * mTime);
            if (mTime < mDuration - h) return (s + e) / 2.0f + a * (2.0f * h) * (mTime - n);
            const float u = mTime - mDuration;
            return e - a * (u * u);
        }
        if (mKind == QubicBezier) {
            const float p = mParam;
            const Work p1 = s + (e - s) * p;
            const Work p2 = e + (s - e) * p;
            return s + (p1 - s) * (3.0f * t) + (s - p1 * 2.0f + p2) * (3.0f * t * t) +
                   (e - s + (p1 - p2) * 3.0f) * (t * t * t);
        }
        return e + (s - e) * easingWeight(mKind, mDirection, mParam, r);
    }

    // Whole frames of half a pass, at least one. Kept in float: a duration read from data can
    // exceed any int (or be NaN), and converting such a float to int is undefined.
    float halfPassFrames() const {
        const float half = mDuration * 0.5f;
        return half >= 2.0f ? std::floor(half) : 1.0f;
    }

    void endPass() {
        switch (mMode) {
            case Normal:
                mCurrent = mEnd;
                mMode = NoActive;
                break;
            case Repeat:
                mTime -= mDuration;
                break;
            case Loop:
                std::swap(mStart, mEnd);
                mTime = 0.0f;
                break;
            default:
                break;
        }
    }
};

template <>
struct EasingTraits<Vec2> : ComponentEasingTraits<Vec2, &Vec2::x, &Vec2::y> {};
template <>
struct EasingTraits<Vec3> : ComponentEasingTraits<Vec3, &Vec3::x, &Vec3::y, &Vec3::z> {};
template <>
struct EasingTraits<ColorF> : ComponentEasingTraits<ColorF, &ColorF::r, &ColorF::g, &ColorF::b, &ColorF::a> {
};
template <>
struct EasingTraits<Color> : PackedColorEasingTraits<Color> {};

extern template class cEasing<float>;
extern template class cEasing<Vec2>;
extern template class cEasing<Vec3>;
extern template class cEasing<Color>;
extern template class cEasing<ColorF>;

}  // namespace Vx
