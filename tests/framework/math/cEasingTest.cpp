#include "math/cEasing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct TestVec {
    float x, y;
};

struct TestColor {
    uint32_t argb;
};

}  // namespace

namespace Vx {
template <>
struct EasingTraits<TestVec> : ComponentEasingTraits<TestVec, &TestVec::x, &TestVec::y> {};
template <>
struct EasingTraits<TestColor> : PackedColorEasingTraits<TestColor> {};
}  // namespace Vx

namespace {

using Vx::cEasing;
using Vx::iEasing;

// A float easing from 0 to 1 over 10 units, read at a given time.
float curveAt(uint8_t kind, float param, float time) {
    cEasing<float> e;
    e.play(iEasing::Normal, 10.0f, kind, param, 0.0f, 1.0f, false);
    if (kind == iEasing::Parabolic) {
        e.update(0.0f);  // applies the ramp clamp
    }
    e.mTime = time;
    float out = -99.0f;
    e.evaluate(out, e.mStart, e.mEnd);
    return out;
}

struct CurveCase {
    const char* name;
    uint8_t kind;
    float param;  // for Back, Elastic and Bounce its sign picks the direction
    float time;
    float expected;
};

TEST(cEasing, CurvesFromStartToEnd) {
    const CurveCase cases[] = {
        {"linear", iEasing::Linear, 0.0f, 2.5f, 0.25f},
        {"add is t^k", iEasing::Add, 2.0f, 2.5f, 0.0625f},
        {"add cubic", iEasing::Add, 3.0f, 5.0f, 0.125f},
        {"sub decelerates", iEasing::Sub, 2.0f, 5.0f, 0.75f},
        // Ramp 2 over 10: a = 0.5 / (8 * 2) = 1/32; the three pieces meet at 2 and 8.
        {"parabolic accelerating", iEasing::Parabolic, 2.0f, 1.0f, 0.03125f},
        {"parabolic joins", iEasing::Parabolic, 2.0f, 2.0f, 0.125f},
        {"parabolic middle", iEasing::Parabolic, 2.0f, 5.0f, 0.5f},
        {"parabolic braking", iEasing::Parabolic, 2.0f, 9.0f, 0.96875f},
        // Handles at 1/3 make the Bézier a straight line; at 0 it is the smoothstep 3t^2 - 2t^3.
        {"bezier straight", iEasing::QubicBezier, 1.0f / 3.0f, 3.0f, 0.3f},
        {"bezier smoothstep", iEasing::QubicBezier, 0.0f, 2.5f, 0.15625f},
        {"back in undershoots", iEasing::Back, -1.0f, 5.0f, -0.0876975f},
        {"back out overshoots", iEasing::Back, 1.0f, 5.0f, 1.0876975f},
        {"back in-out", iEasing::Back, 0.0f, 5.0f, 0.5f},
        {"elastic in", iEasing::Elastic, -1.0f, 7.5f, -0.125f},
        {"elastic out", iEasing::Elastic, 1.0f, 2.5f, 1.125f},
        {"bounce in", iEasing::Bounce, -1.0f, 5.0f, 0.234375f},
        {"bounce out", iEasing::Bounce, 1.0f, 5.0f, 0.765625f},
        {"bounce in-out first half", iEasing::Bounce, 0.0f, 2.5f, 0.1171875f},
        {"bounce in-out second half", iEasing::Bounce, 0.0f, 7.5f, 0.8828125f},
    };
    for (const CurveCase& c : cases) {
        EXPECT_NEAR(curveAt(c.kind, c.param, c.time), c.expected, 2e-6f) << c.name;
    }
}

TEST(cEasing, EveryCurveStartsAtStartAndEndsAtEnd) {
    for (uint8_t kind = 0; kind <= iEasing::Bounce; ++kind) {
        for (float param : {-1.0f, 0.0f, 1.0f}) {
            const float p = (kind >= iEasing::Back) ? param : 2.0f;
            EXPECT_NEAR(curveAt(kind, p, 0.0f), 0.0f, 1e-5f) << int(kind) << " " << param;
            EXPECT_EQ(curveAt(kind, p, 10.0f), 1.0f) << int(kind) << " " << param;
        }
    }
}

TEST(cEasing, UnknownKindAndDirectionAreHarmless) {
    // Kind 9 has no curve and no direction: the value is left alone.
    cEasing<float> e;
    e.play(iEasing::Normal, 10.0f, 9, -1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(e.mParam, -1.0f);
    e.mCurrent = 0.7f;
    e.update(1.0f);
    EXPECT_EQ(e.mCurrent, 0.7f);

    // A direction outside the table falls back to the straight line.
    e.play(iEasing::Normal, 10.0f, iEasing::Bounce, 1.0f, 0.0f, 1.0f, false);
    e.mDirection = 7;
    e.mTime = 2.5f;
    float out = 0.0f;
    e.evaluate(out, e.mStart, e.mEnd);
    EXPECT_FLOAT_EQ(out, 0.25f);
}

struct PlayCase {
    const char* name;
    uint8_t mode;
    float duration;
    float dt;
    std::vector<float> currents;  // after each update
    std::vector<bool> active;
};

TEST(cEasing, PlayModesOverSeveralUpdates) {
    const PlayCase cases[] = {
        // The value is read before the clock moves; the end is set by the end of the pass.
        {"normal", iEasing::Normal, 10.0f, 4.0f, {0.0f, 0.4f, 1.0f, 1.0f}, {true, true, false, false}},
        {"normal of no duration", iEasing::Normal, 0.0f, 1.0f, {1.0f}, {false}},
        // Times 0, 4, 8, then 12 becomes 2: the remainder carries over.
        {"repeat",
         iEasing::Repeat,
         10.0f,
         4.0f,
         {0.0f, 0.4f, 0.8f, 0.2f, 0.6f},
         {true, true, true, true, true}},
        // Start and end swap and the clock restarts at 0 (the remainder is dropped).
        {"loop", iEasing::Loop, 10.0f, 4.0f, {0.0f, 0.4f, 0.8f, 1.0f, 0.6f}, {true, true, true, true, true}},
    };
    for (const PlayCase& c : cases) {
        cEasing<float> e;
        e.play(c.mode, c.duration, iEasing::Linear, 0.0f, 0.0f, 1.0f, false);
        for (size_t i = 0; i < c.currents.size(); ++i) {
            e.update(c.dt);
            EXPECT_FLOAT_EQ(e.mCurrent, c.currents[i]) << c.name << " update " << i;
            EXPECT_EQ(e.isActive(), c.active[i]) << c.name << " update " << i;
        }
    }

    cEasing<float> repeat;
    repeat.play(iEasing::Repeat, 10.0f, iEasing::Linear, 0.0f, 0.0f, 1.0f, false);
    for (int i = 0; i < 3; ++i) repeat.update(4.0f);
    EXPECT_FLOAT_EQ(repeat.mTime, 2.0f);

    cEasing<float> loop;
    loop.play(iEasing::Loop, 10.0f, iEasing::Linear, 0.0f, 0.0f, 1.0f, false);
    for (int i = 0; i < 3; ++i) loop.update(4.0f);
    EXPECT_EQ(loop.mTime, 0.0f);
    EXPECT_EQ(loop.mStart, 1.0f);
    EXPECT_EQ(loop.mEnd, 0.0f);
}

TEST(cEasing, StartStoresParamOrDirection) {
    struct {
        uint8_t kind;
        float param;
        uint8_t direction;
    } cases[] = {
        {iEasing::Elastic, -0.5f, iEasing::EaseIn}, {iEasing::Elastic, 0.000001f, iEasing::EaseIO},
        {iEasing::Back, 1e-5f, iEasing::EaseOut},   {iEasing::Bounce, -1e-5f, iEasing::EaseIn},
        {iEasing::Bounce, 0.0f, iEasing::EaseIO},
    };
    for (const auto& c : cases) {
        cEasing<float> e;
        e.mTime = 3.0f;
        e.start(iEasing::Repeat, 8.0f, c.kind, c.param);
        EXPECT_EQ(e.mDirection, c.direction) << int(c.kind) << " " << c.param;
        EXPECT_EQ(e.mParam, 2.0f);  // untouched
        EXPECT_EQ(e.mMode, iEasing::Repeat);
        EXPECT_EQ(e.mDuration, 8.0f);
        EXPECT_EQ(e.mTime, 0.0f);
    }
    cEasing<float> e;
    e.start(iEasing::Normal, 8.0f, iEasing::Sub, 3.5f);
    EXPECT_EQ(e.mParam, 3.5f);
}

TEST(cEasing, ParabolicRampIsClampedOnUpdate) {
    struct {
        float duration;
        float param;
        float ramp;
    } cases[] = {
        {10.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 1.0f},   {10.0f, 3.0f, 3.0f},
        {10.0f, 7.0f, 5.0f}, {10.0f, -2.0f, 5.0f},
    };
    for (const auto& c : cases) {
        cEasing<float> e;
        e.play(iEasing::Normal, c.duration, iEasing::Parabolic, c.param, 0.0f, 1.0f, false);
        e.update(0.1f);
        EXPECT_EQ(e.mParam, c.ramp) << c.duration << " " << c.param;
    }
}

TEST(cEasing, PlayWithEqualEndsStops) {
    cEasing<float> e;
    e.play(iEasing::Loop, 10.0f, iEasing::Linear, 0.0f, 0.0f, 1.0f, false);
    e.update(4.0f);
    e.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 3.0f, 3.0f, false);
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.mCurrent, 3.0f);
    EXPECT_EQ(e.mStart, 3.0f);
    EXPECT_EQ(e.mEnd, 3.0f);

    e.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 3.0f, 3.0f, true);
    EXPECT_TRUE(e.isActive());

    // From the current value: a target equal to it stops, another one starts from it.
    e.setValue(2.0f);
    e.playFromCurrent(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 2.0f, false);
    EXPECT_FALSE(e.isActive());
    e.mCurrent = 0.5f;
    e.playFromCurrent(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 2.0f, false);
    EXPECT_TRUE(e.isActive());
    EXPECT_EQ(e.mStart, 0.5f);
    EXPECT_EQ(e.mEnd, 2.0f);
    EXPECT_EQ(e.mCurrent, 0.5f);
}

TEST(cEasing, CalcValue) {
    for (float time : {-1.0f, 0.0f, 3.0f, 100.0f}) {
        EXPECT_EQ(cEasing<float>::calcValue(10.0f, time, iEasing::Elastic, 1.0f, 4.0f, 4.0f), 4.0f);
    }
    EXPECT_FLOAT_EQ(cEasing<float>::calcValue(10.0f, 5.0f, iEasing::Linear, 0.0f, 2.0f, 4.0f), 3.0f);
    // Parabolic with no ramp takes the half pass: the value at the middle is the mean.
    EXPECT_FLOAT_EQ(cEasing<float>::calcValue(10.0f, 5.0f, iEasing::Parabolic, 0.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(cEasing<float>::calcValue(10.0f, 2.5f, iEasing::Add, 2.0f, 0.0f, 1.0f), 0.0625f);
    // A duration beyond any int still meets the mean at its middle.
    EXPECT_NEAR(cEasing<float>::calcValue(6.0e9f, 3.0e9f, iEasing::Parabolic, 0.0f, 0.0f, 1.0f), 0.5f, 1e-3f);
}

TEST(cEasing, ComponentsFollowTheFloatCurve) {
    // Vectors use one weight for every component, and run Parabolic and Bézier per component.
    const TestVec from{1.0f, 10.0f};
    const TestVec to{-3.0f, 20.0f};
    struct {
        uint8_t kind;
        float param;
    } kinds[] = {{iEasing::Back, 1.0f},
                 {iEasing::Elastic, 0.0f},
                 {iEasing::Parabolic, 3.0f},
                 {iEasing::QubicBezier, 0.2f},
                 {iEasing::Add, 1.5f}};
    for (const auto& k : kinds) {
        cEasing<TestVec> v;
        cEasing<float> x;
        cEasing<float> y;
        v.play(iEasing::Normal, 12.0f, k.kind, k.param, from, to, false);
        x.play(iEasing::Normal, 12.0f, k.kind, k.param, from.x, to.x, false);
        y.play(iEasing::Normal, 12.0f, k.kind, k.param, from.y, to.y, false);
        for (int i = 0; i < 14; ++i) {
            v.update(1.0f);
            x.update(1.0f);
            y.update(1.0f);
            EXPECT_EQ(v.mCurrent.x, x.mCurrent) << int(k.kind) << " step " << i;
            EXPECT_EQ(v.mCurrent.y, y.mCurrent) << int(k.kind) << " step " << i;
        }
        EXPECT_FALSE(v.isActive());
    }

    cEasing<TestVec> v;
    v.play(iEasing::Normal, 12.0f, iEasing::Linear, 0.0f, from, TestVec{1.0f, 10.0f}, false);
    EXPECT_FALSE(v.isActive());
    v.scale(2.0f);
    EXPECT_EQ(v.mEnd.x, 2.0f);
    EXPECT_EQ(v.mEnd.y, 20.0f);
}

TEST(cEasing, PackedColorChannels) {
    struct {
        const char* name;
        uint32_t from, to;
        float time;  // of 4
        uint32_t expected;
    } cases[] = {
        // Channels run as fractions of 255 and are truncated back: 127.5 gives 127.
        {"half way", 0x00000000u, 0xFFFFFFFFu, 2.0f, 0x7F7F7F7Fu},
        {"each channel on its own", 0xFF00FF00u, 0x00FF00FFu, 1.0f, 0xBF3FBF3Fu},
        // At the start the blend end + (start - end) can land a hair below start, and truncation
        // then takes the byte below (0x12 and 0x34 here).
        {"start", 0x12345678u, 0x9ABCDEF0u, 0.0f, 0x11335678u},
        {"end", 0x12345678u, 0x9ABCDEF0u, 4.0f, 0x9ABCDEF0u},
    };
    for (const auto& c : cases) {
        cEasing<TestColor> e;
        e.play(iEasing::Normal, 4.0f, iEasing::Linear, 0.0f, TestColor{c.from}, TestColor{c.to}, false);
        e.mTime = c.time;
        TestColor out{0};
        e.evaluate(out, e.mStart, e.mEnd);
        EXPECT_EQ(out.argb, c.expected) << c.name;
    }

    // Every byte survives the trip through a fraction of 255 (a held colour does not fade).
    for (uint32_t b = 0; b < 256; ++b) {
        const uint32_t packed = b * 0x01010101u;
        cEasing<TestColor> e;
        e.play(iEasing::Normal, 4.0f, iEasing::Linear, 0.0f, TestColor{packed}, TestColor{packed}, true);
        e.update(1.0f);
        EXPECT_EQ(e.mCurrent.argb, packed);
    }

    // Back overshoots past the end: the channels saturate instead of wrapping.
    cEasing<TestColor> back;
    back.play(iEasing::Normal, 10.0f, iEasing::Back, 1.0f, TestColor{0x00000000u}, TestColor{0xFFFFFFFFu},
              false);
    back.mTime = 5.0f;
    TestColor out{0};
    back.evaluate(out, back.mStart, back.mEnd);
    EXPECT_EQ(out.argb, 0xFFFFFFFFu);
}

TEST(cEasing, Scale) {
    cEasing<float> f;
    f.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 1.0f, 3.0f, false);
    f.mCurrent = 2.0f;
    EXPECT_EQ(f.scale(0.5f), 1.0f);
    EXPECT_EQ(f.mStart, 0.5f);
    EXPECT_EQ(f.mEnd, 1.5f);

    // R, G and B saturate at 255; alpha stays.
    cEasing<TestColor> c;
    c.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, TestColor{0x80FF4010u}, TestColor{0x10808080u},
           false);
    c.scale(2.0f);
    EXPECT_EQ(c.mCurrent.argb, 0x80FF8020u);
    EXPECT_EQ(c.mStart.argb, 0x80FF8020u);
    EXPECT_EQ(c.mEnd.argb, 0x10FFFFFFu);
    c.scale(-1.0f);
    EXPECT_EQ(c.mEnd.argb, 0x10000000u);
}

TEST(cEasing, NewAndCopied) {
    cEasing<float> e;
    EXPECT_EQ(e.mMode, 0);
    EXPECT_EQ(e.mKind, 0);
    EXPECT_EQ(e.mParam, 2.0f);
    EXPECT_EQ(e.mTime, 0.0f);
    EXPECT_EQ(e.mDuration, 0.0f);
    EXPECT_EQ(e.mCurrent, 0.0f);
    EXPECT_EQ(e.mStart, 0.0f);
    EXPECT_EQ(e.mEnd, 0.0f);
    e.update(1.0f);  // stopped: nothing moves
    EXPECT_EQ(e.mTime, 0.0f);

    e.play(iEasing::Repeat, 6.0f, iEasing::Bounce, -1.0f, 1.0f, 2.0f, false);
    e.update(2.0f);
    cEasing<float> copy = e;
    EXPECT_EQ(copy.mMode, e.mMode);
    EXPECT_EQ(copy.mDirection, e.mDirection);
    EXPECT_EQ(copy.mTime, e.mTime);
    copy.update(1.0f);
    e.update(1.0f);
    EXPECT_EQ(copy.mCurrent, e.mCurrent);

    cEasing<TestVec> v;
    EXPECT_EQ(v.mCurrent.x, 0.0f);
    EXPECT_EQ(v.mEnd.y, 0.0f);
}

TEST(cEasing, NameTables) {
    EXPECT_STREQ(Vx::kEasingModeNames[iEasing::Loop], "Loop");
    EXPECT_STREQ(Vx::kEasingKindNames[iEasing::QubicBezier], "QubicBezier");
    EXPECT_STREQ(Vx::kEasingKindNames[iEasing::Bounce], "Bounce");
    EXPECT_STREQ(Vx::kEasingDirectionNames[iEasing::EaseIO], "EaseIO");
}

}  // namespace
