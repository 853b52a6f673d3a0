#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdTable.h"
#include "script/tScript.h"
#include "system/cRandomPool.h"

// The quick forms of the frequent commands of groups 2, 4, 5 and 6, and the computations they
// share with the groups' full handlers. A quick form does its instruction wholly, through
// tScript::cQuickView, or not at all: anything outside its forms (an operand or store the
// view's fast path refuses, a jump target outside the image) leaves everything as it was, and
// the full handler then does the instruction with its checks and log lines.
//
// Each is forced inline and written as a function of the command number, so that wherever it
// is called with a constant number only that command's code remains.
namespace scriptCmdQuick {

using Vx::tScript;
using ReadAs = tScript::ReadAs;

// The commands with a quick form, by group (scriptCmd_quickRun has a case for each).
inline constexpr uint64_t kJumpQuickCommands = scriptCmd_mask({0, 1, 2, 3, 4, 5, 6, 7, 8});
inline constexpr uint64_t kIntegerQuickCommands =
    scriptCmd_mask({1,  2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 15, 16,
                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
inline constexpr uint64_t kFloatQuickCommands =
    scriptCmd_mask({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
inline constexpr uint64_t kAddressQuickCommands = scriptCmd_mask({1, 3, 5, 6, 9, 10, 11, 12});

// Integer results are computed on unsigned words: scripts get the wrapping that compiled
// code gets, and the interpreter has no signed overflow.
inline uint64_t u(int64_t v) {
    return static_cast<uint64_t>(v);
}

inline int64_t divide(int64_t b, int64_t x) {
    if (x == 0) return 0;
    if (x == -1) return static_cast<int64_t>(0 - u(b));
    return b / x;
}

inline int64_t remainder(int64_t b, int64_t x) {
    if (x == 0 || x == -1) return 0;
    return b % x;
}

inline int64_t wrapStep(int64_t a, int64_t b, int64_t x, int64_t y) {
    if (x == y) return x;
    const auto w = static_cast<int64_t>(u(a) + u(b));
    if (w < x) return y;
    if (w > y) return x;
    return w;
}

// A = B op X of commands 9-28 (but 17, 19, 21, 23 and 26, which take other operands).
inline uint64_t binaryResult(uint32_t command, int64_t b, int64_t x) {
    uint64_t r = 0;
    switch (command) {
        case 9:
            r = u(b) + u(x);
            break;
        case 10:
            r = u(b) - u(x);
            break;
        case 11:
            r = u(b) * u(x);
            break;
        case 12:
            r = u(divide(b, x));
            break;
        case 13:
            r = u(remainder(b, x));
            break;
        case 14:
            r = u(b) << (u(x) & 63);
            break;
        case 15:
            r = u(b >> (u(x) & 63));
            break;
        case 16:
            r = u(scriptCmd_floatToInteger(std::pow(static_cast<float>(b), static_cast<float>(x))));
            break;
        case 18:
            r = u(b) & u(x);
            break;
        case 20:
            r = u(b) | u(x);
            break;
        case 22:
            r = u(b) & ~u(x);
            break;
        case 24:
            r = u(b) ^ u(x);
            break;
        case 25:
            r = u(int64_t{Vx::randomInt(static_cast<int32_t>(b), static_cast<int32_t>(x))});
            break;
        case 27:
            r = u(b > x ? b : x);
            break;
        case 28:
            r = u(b < x ? b : x);
            break;
        default:
            break;
    }
    return r;
}

constexpr bool binarySetsFlag(uint32_t command) {
    return command != 27 && command != 28;
}

// 2: A - B; 3: A & B.
inline uint64_t compareResult(uint32_t command, int64_t a, int64_t b) {
    return command == 2 ? u(a) - u(b) : u(a) & u(b);
}

// 4: A + 1; 5: A - 1.
inline uint64_t stepResult(uint32_t command, int64_t a) {
    return command == 4 ? u(a) + 1 : u(a) - 1;
}

// 17, 19, 21, 23: A op= B.
inline uint64_t inPlaceResult(uint32_t command, int64_t a, int64_t b) {
    return command == 17   ? (u(a) & u(b))
           : command == 19 ? (u(a) | u(b))
           : command == 21 ? (u(a) & ~u(b))
                           : (u(a) ^ u(b));
}

inline uint64_t absolute(int64_t b) {
    return b < 0 ? 0 - u(b) : u(b);
}

// 29: A + B clamped to [X, Y]; 30: A + B wrapped around [X, Y].
inline uint64_t boundedResult(uint32_t command, int64_t a, int64_t b, int64_t x, int64_t y) {
    if (command == 30) return u(wrapStep(a, b, x, y));
    const auto r = static_cast<int64_t>(u(a) + u(b));
    return u(r < x ? x : (r > y ? y : r));
}

// The commands whose operands take the readers' fast path all at once (registers, immediates,
// cells of the variables) and whose result goes to a register or a variable cell, done in one
// go. Anything else is left to integerCommand, with nothing changed.
[[gnu::always_inline]] inline bool integerQuick(const tScript::cQuickView& view, uint64_t* record,
                                                const uint8_t*& ip, uint32_t command) {
    constexpr auto S = ReadAs::Signed;
    // A stored into: a register or a cell of the variables.
    constexpr auto ST = ReadAs::SignedTarget;
    constexpr auto UT = ReadAs::UnsignedTarget;
    switch (command) {
        case 2:
        case 3: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<S, S>(record, ip, o)) return false;
            record[tScript::REG_FLAG] =
                compareResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]));
            ip = o.mpNext;
            return true;
        }
        case 4:
        case 5: {
            tScript::OPERANDS_T<1> o;
            if (!view.readOne<ST>(record, ip, o)) return false;
            const uint64_t r = stepResult(command, static_cast<int64_t>(o.mValue[0]));
            view.store(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 1:
        case 6:
        case 26: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<UT, S>(record, ip, o)) return false;
            const auto b = static_cast<int64_t>(o.mValue[1]);
            const uint64_t r = command == 1   ? u(b)
                               : command == 6 ? std::bit_cast<uint64_t>(static_cast<double>(b))
                                              : absolute(b);
            view.store(o.mAddress[0], r);
            if (command == 1) record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 17:
        case 19:
        case 21:
        case 23: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<ST, S>(record, ip, o)) return false;
            const uint64_t r =
                inPlaceResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]));
            view.store(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 29:
        case 30: {
            tScript::OPERANDS_T<4> o;
            if (!view.read<ST, S, S, S>(record, ip, o)) {
                return false;
            }
            const uint64_t r =
                boundedResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]),
                              static_cast<int64_t>(o.mValue[2]), static_cast<int64_t>(o.mValue[3]));
            view.store(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        default: {
            // A = B op X, 9-28.
            tScript::OPERANDS_T<3> o;
            if (!view.read<UT, S, S>(record, ip, o)) return false;
            const uint64_t r =
                binaryResult(command, static_cast<int64_t>(o.mValue[1]), static_cast<int64_t>(o.mValue[2]));
            view.store(o.mAddress[0], r);
            if (binarySetsFlag(command)) record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
    }
}

inline double f32(double v) {
    return static_cast<float>(v);
}

constexpr double kFloatEpsilon = 0.00001;

// Which of commands 1-23 (but 2, 9, 10 and 22) take X, and Y behind it.
constexpr bool floatTakesX(uint32_t command) {
    return (command >= 3 && command <= 7) || command == 11 || command == 14 || command == 20 ||
           command == 21 || command == 23;
}

constexpr bool floatTakesY(uint32_t command) {
    return command == 7 || command == 23;
}

// 17: B toward zero; 18: B rounded half up.
inline uint64_t truncated(uint32_t command, double b) {
    return u(scriptCmd_floatToInteger(command == 17 ? b : b + 0.5));
}

// A = f(B, X, Y) of commands 1-23 (but 2, 9, 10, 17, 18 and 22).
inline double floatResult(uint32_t command, double b, double x, double y) {
    double r = 0.0;
    switch (command) {
        case 1:
            r = b;
            break;
        case 3:
            r = b + x;
            break;
        case 4:
            r = b - x;
            break;
        case 5:
            r = b * x;
            break;
        case 6:
            r = b / x;
            break;
        case 7:
            r = b + (x - b) * y;
            break;
        case 8:
            r = f32(b) < 0.0 ? 0.0 : (f32(b) > 1.0 ? 1.0 : f32(b));
            break;
        case 11:
            r = Vx::randomFloat(static_cast<float>(b), static_cast<float>(x));
            break;
        case 12:
            r = std::sin(static_cast<float>(b) * 0.017453292f);
            break;
        case 13:
            r = std::cos(static_cast<float>(b) * 0.017453292f);
            break;
        case 14:
            r = std::atan2(static_cast<float>(b), static_cast<float>(x));
            break;
        case 15:
            r = b * 0.017453292;
            break;
        case 16:
            r = b * 57.295776;
            break;
        case 19:
            r = std::fabs(static_cast<float>(b));
            break;
        case 20:
            r = static_cast<float>(b) < static_cast<float>(x) ? f32(b) : f32(x);
            break;
        case 21:
            r = static_cast<float>(b) > static_cast<float>(x) ? f32(b) : f32(x);
            break;
        case 23: {
            const float span = static_cast<float>(x) - static_cast<float>(b);
            if (span == 0.0f) {
                r = 0.0;
            } else {
                const float t = (static_cast<float>(y) - static_cast<float>(b)) / span;
                r = t < 0.0f ? 0.0 : (t > 1.0f ? 1.0 : double{t});
            }
            break;
        }
        default:
            break;
    }
    return r;
}

// 2: the sign of A - B, differences within the epsilon counting as none.
inline uint64_t floatCompare(double a, double b) {
    return u(a - b > kFloatEpsilon ? 1 : (b - a > kFloatEpsilon ? -1 : 0));
}

// 9: A + B clamped to [X, Y]; 10: A + B wrapped once around [X, Y].
inline double floatBounded(uint32_t command, double a, double b, double x, double y) {
    a += b;
    if (command == 9) return a < x ? x : (a > y ? y : a);
    if (a >= y) a -= y - x;
    if (x >= a) a += y - x;
    return a;
}

inline uint64_t isNan(double v) {
    return std::isnan(static_cast<float>(v)) ? 1 : 0;
}

// The float commands of the form A = f(B[, X[, Y]]) done as integerQuick does them; kCount
// operands in all.
template <size_t kCount>
[[gnu::always_inline]] inline bool floatQuickApply(const tScript::cQuickView& view, const uint64_t* record,
                                                   const uint8_t*& ip, uint32_t command) {
    constexpr auto F = ReadAs::Float;
    constexpr auto UT = ReadAs::UnsignedTarget;
    tScript::OPERANDS_T<kCount> o;
    bool read;
    if constexpr (kCount == 2) {
        read = view.read<UT, F>(record, ip, o);
    } else if constexpr (kCount == 3) {
        read = view.read<UT, F, F>(record, ip, o);
    } else {
        read = view.read<UT, F, F, F>(record, ip, o);
    }
    if (!read) return false;
    const double b = std::bit_cast<double>(o.mValue[1]);
    double x = 0.0, y = 0.0;
    if constexpr (kCount > 2) x = std::bit_cast<double>(o.mValue[2]);
    if constexpr (kCount > 3) y = std::bit_cast<double>(o.mValue[3]);
    const uint64_t r = command == 17 || command == 18
                           ? truncated(command, b)
                           : std::bit_cast<uint64_t>(floatResult(command, b, x, y));
    view.store(o.mAddress[0], r);
    ip = o.mpNext;
    return true;
}

[[gnu::always_inline]] inline bool floatQuick(const tScript::cQuickView& view, uint64_t* record,
                                              const uint8_t*& ip, uint32_t command) {
    constexpr auto F = ReadAs::Float;
    const auto f = [](uint64_t bits) { return std::bit_cast<double>(bits); };
    switch (command) {
        case 2: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<F, F>(record, ip, o)) return false;
            record[tScript::REG_FLAG] = floatCompare(f(o.mValue[0]), f(o.mValue[1]));
            ip = o.mpNext;
            return true;
        }
        case 9:
        case 10: {
            tScript::OPERANDS_T<4> o;
            if (!view.read<ReadAs::FloatTarget, F, F, F>(record, ip, o)) {
                return false;
            }
            const double r =
                floatBounded(command, f(o.mValue[0]), f(o.mValue[1]), f(o.mValue[2]), f(o.mValue[3]));
            view.store(o.mAddress[0], std::bit_cast<uint64_t>(r));
            ip = o.mpNext;
            return true;
        }
        case 22: {
            tScript::OPERANDS_T<1> o;
            if (!view.readOne<F>(record, ip, o)) return false;
            record[tScript::REG_FLAG] = isNan(f(o.mValue[0]));
            ip = o.mpNext;
            return true;
        }
        default:
            if (floatTakesY(command)) return floatQuickApply<4>(view, record, ip, command);
            if (floatTakesX(command)) return floatQuickApply<3>(view, record, ip, command);
            return floatQuickApply<2>(view, record, ip, command);
    }
}

// The value moves and the jumps done in one go when their operands take the readers' fast
// path, their result goes to a register or a variable cell and their target is a whole word
// of the image; anything else is left to addressCommand, with nothing changed.
[[gnu::always_inline]] inline bool addressQuick(const tScript::cQuickView& view, uint64_t* record,
                                                const uint8_t*& ip, uint32_t command) {
    constexpr auto U = tScript::ReadAs::Unsigned;
    switch (command) {
        case 1:
        case 5:
        case 6: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<ReadAs::UnsignedTarget, U>(record, ip, o)) return false;
            const uint64_t b = o.mValue[1];
            const uint64_t base = view.imageRegister();
            const uint64_t value = command == 1 ? b : (command == 5 ? base + b : b - base);
            view.store(o.mAddress[0], value);
            if (command == 1) record[tScript::REG_FLAG] = value;
            ip = o.mpNext;
            return true;
        }
        case 3: {
            tScript::OPERANDS_T<2> o;
            if (!view.read<U, U>(record, ip, o)) return false;
            record[tScript::REG_FLAG] = o.mValue[0] - o.mValue[1];
            ip = o.mpNext;
            return true;
        }
        default:
            break;
    }
    // 9-12: jumps.
    tScript::OPERANDS_T<1> o;
    if (!view.readOne<U>(record, ip, o)) return false;
    if (command == 12) {
        // The loop on register 2: a counter of 1 runs out (and becomes 0), any other value
        // jumps, counting down unless it is negative.
        const auto c = static_cast<int64_t>(record[tScript::REG_LOOP]);
        if (c == 1) {
            record[tScript::REG_LOOP] = 0;
            ip = o.mpNext;
            return true;
        }
        const uint8_t* target = view.jumpTarget(static_cast<int64_t>(o.mValue[0]));
        if (!target) return false;
        if (c >= 0) record[tScript::REG_LOOP] = static_cast<uint64_t>(c) - 1;
        ip = target;
        return true;
    }
    const uint8_t* target = view.jumpTarget(static_cast<int64_t>(o.mValue[0]));
    const bool zero = record[tScript::REG_FLAG] == 0;
    bool taken = true;
    if (command == 10 || command == 11) taken = zero == (command == 10);
    if (!taken) {
        // Compiled scripts keep a word behind 10 and 11.
        ip = o.mpNext + 4;
        return true;
    }
    if (!target) return false;
    ip = target;
    return true;
}

// Conditions 0-8 on the flag register: always, == 0, != 0, > 0, >= 0, < 0, <= 0, < 0, >= 0.
// Three bits per condition, one for each sign of the flag (negative, zero, positive).
constexpr uint32_t kConditionMasks =
    07 | 02 << 3 | 05 << 6 | 04 << 9 | 06 << 12 | 01 << 15 | 03 << 18 | 01 << 21 | 06 << 24;

inline bool testFlag(uint32_t condition, int64_t f) {
    if (condition > 8) return false;
    const uint32_t sign = uint32_t{f > 0} + uint32_t{f >= 0};
    return (kConditionMasks >> (condition * 3 + sign)) & 1u;
}

// The conditional jumps 0-8 without a check that could fail, each with its condition fixed:
// whatever would be refused goes the checked way, which leaves nothing behind to call back for.
// View: a tScript::cQuickView, or anything with its inlineWord and jumpTarget.
template <class View>
[[gnu::always_inline]] inline bool jumpQuick(const View& view, uint64_t* record, const uint8_t*& ip,
                                             uint32_t command) {
    const uint8_t* p = ip;
    uint32_t offset;
    if (!view.inlineWord(p, 1, offset)) return false;
    if (!testFlag(command, static_cast<int64_t>(record[tScript::REG_FLAG]))) {
        ip = p + 8;
        return true;
    }
    const uint8_t* target = view.jumpTarget(static_cast<int32_t>(offset));
    if (!target) return false;
    ip = target;
    return true;
}

}  // namespace scriptCmdQuick
