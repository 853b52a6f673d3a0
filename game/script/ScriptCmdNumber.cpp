// Command groups 4 and 5: arithmetic on 64-bit integers and on 64-bit floats.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "math/cEasing.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdTable.h"
#include "script/tScriptCmd.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::tScript;

namespace {

// Integer results are computed on unsigned words: scripts get the wrapping that compiled
// code gets, and the interpreter has no signed overflow.
uint64_t u(int64_t v) {
    return static_cast<uint64_t>(v);
}

void store(tScript* script, uint64_t* record, uint64_t address, uint64_t value, bool flag) {
    script->storeOperand(address, value);
    if (flag) record[tScript::REG_FLAG] = value;
}

// A and B of an in-place command, both read signed, with A's address.
int64_t readPair(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressA, int64_t& b) {
    uint8_t desc = ip[2];
    uint64_t addressB;
    const int64_t a = script->getOperandSized(record, desc, addressA, ip, false);
    b = script->getOperandSized(record, desc, addressB, ip, true);
    return a;
}

double readFloatPair(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressA, double& b) {
    uint8_t desc = ip[2];
    uint64_t addressB;
    const double a = script->getFloatRegister(record, desc, addressA, ip, false);
    b = script->getFloatRegister(record, desc, addressB, ip, true);
    return a;
}

int64_t divide(int64_t b, int64_t x) {
    if (x == 0) return 0;
    if (x == -1) return static_cast<int64_t>(0 - u(b));
    return b / x;
}

int64_t remainder(int64_t b, int64_t x) {
    if (x == 0 || x == -1) return 0;
    return b % x;
}

int64_t wrapStep(int64_t a, int64_t b, int64_t x, int64_t y) {
    if (x == y) return x;
    const auto w = static_cast<int64_t>(u(a) + u(b));
    if (w < x) return y;
    if (w > y) return x;
    return w;
}

}  // namespace

namespace {

// A = B op X of commands 9-28 (but 17, 19, 21, 23 and 26, which take other operands).
uint64_t binaryResult(uint32_t command, int64_t b, int64_t x) {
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
uint64_t compareResult(uint32_t command, int64_t a, int64_t b) {
    return command == 2 ? u(a) - u(b) : u(a) & u(b);
}

// 4: A + 1; 5: A - 1.
uint64_t stepResult(uint32_t command, int64_t a) {
    return command == 4 ? u(a) + 1 : u(a) - 1;
}

// 17, 19, 21, 23: A op= B.
uint64_t inPlaceResult(uint32_t command, int64_t a, int64_t b) {
    return command == 17   ? (u(a) & u(b))
           : command == 19 ? (u(a) | u(b))
           : command == 21 ? (u(a) & ~u(b))
                           : (u(a) ^ u(b));
}

uint64_t absolute(int64_t b) {
    return b < 0 ? 0 - u(b) : u(b);
}

// 29: A + B clamped to [X, Y]; 30: A + B wrapped around [X, Y].
uint64_t boundedResult(uint32_t command, int64_t a, int64_t b, int64_t x, int64_t y) {
    if (command == 30) return u(wrapStep(a, b, x, y));
    const auto r = static_cast<int64_t>(u(a) + u(b));
    return u(r < x ? x : (r > y ? y : r));
}

uint64_t colour(int64_t r, int64_t g, int64_t b, int64_t a) {
    return (u(a) & 0xFF) << 24 | (u(r) & 0xFF) << 16 | (u(g) & 0xFF) << 8 | (u(b) & 0xFF);
}

[[gnu::always_inline]] inline void integerCommand(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                  uint32_t command) {
    switch (command) {
        case 0: {
            const int64_t v = script->getRegister(record, ip);
            if (script->hasFault()) return;
            VX_LOG("sScript[%s] : 0x%x(%d) ", script->getName().c_str(), static_cast<unsigned>(v),
                   static_cast<int>(static_cast<int32_t>(v)));
            return;
        }
        case 1: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            store(script, record, a, u(b), true);
            return;
        }
        case 2:
        case 3: {
            int64_t a, b;
            script->getRegisterRef(record, ip, a, b);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = compareResult(command, a, b);
            return;
        }
        case 4:
        case 5: {
            uint8_t desc = ip[3];
            uint64_t address;
            const int64_t a = script->getOperandSized(record, desc, address, ip, true);
            if (script->hasFault()) return;
            store(script, record, address, stepResult(command, a), true);
            return;
        }
        case 6: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            script->storeFloatOperand(a, static_cast<double>(b));
            return;
        }
        case 7:
        case 8: {
            const int64_t v = script->getRegister(record, ip);
            const auto offset = static_cast<int32_t>(script->readInlineWord(ip, 0));
            if (script->hasFault()) return;
            if ((v == 0) == (command == 7)) {
                ip = script->getJumpTarget(record, offset);
            } else {
                ip += 4;
            }
            return;
        }
        case 29:
        case 30: {
            uint64_t address;
            int64_t b;
            const int64_t a = readPair(script, record, ip, address, b);
            const int64_t x = script->getRegister(record, ip);
            const int64_t y = script->getRegister(record, ip);
            if (script->hasFault()) return;
            store(script, record, address, boundedResult(command, a, b, x, y), true);
            return;
        }
        case 17:
        case 19:
        case 21:
        case 23: {
            uint64_t address;
            int64_t b;
            const int64_t a = readPair(script, record, ip, address, b);
            if (script->hasFault()) return;
            store(script, record, address, inPlaceResult(command, a, b), true);
            return;
        }
        case 26: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            store(script, record, a, absolute(b), false);
            return;
        }
        case 31: {
            uint64_t a;
            const int64_t r = script->getOperandV(record, ip, a);
            const int64_t g = script->getRegister(record, ip);
            const int64_t bl = script->getRegister(record, ip);
            const int64_t al = script->getRegister(record, ip);
            if (script->hasFault()) return;
            store(script, record, a, colour(r, g, bl, al), true);
            return;
        }
        default:
            break;
    }
    if (command < 9 || command > 28) {
        script->undefinedCommand(ip);
        return;
    }
    // A = B op X.
    uint64_t a;
    const int64_t b = script->getOperandV(record, ip, a);
    const int64_t x = script->getRegister(record, ip);
    if (script->hasFault()) return;
    store(script, record, a, binaryResult(command, b, x), binarySetsFlag(command));
}

using ReadAs = tScript::ReadAs;

// The commands whose operands take the readers' fast path all at once (registers, immediates,
// cells of the variables) and whose result goes to a register or a variable cell, done in one
// go. Anything else is left to integerCommand, with nothing changed.
[[gnu::always_inline]] inline bool integerQuick(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                uint32_t command) {
    constexpr auto S = ReadAs::Signed;
    constexpr auto U = ReadAs::Unsigned;
    switch (command) {
        case 2:
        case 3: {
            tScript::OPERANDS_T<2> o;
            if (!script->quickRead<S, S>(record, ip, o)) return false;
            record[tScript::REG_FLAG] =
                compareResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]));
            ip = o.mpNext;
            return true;
        }
        case 4:
        case 5: {
            tScript::OPERANDS_T<1> o;
            if (!script->quickReadOne<S>(record, ip, o) || !script->isQuickStore(o.mAddress[0])) return false;
            const uint64_t r = stepResult(command, static_cast<int64_t>(o.mValue[0]));
            script->quickStore(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 1:
        case 6:
        case 26: {
            tScript::OPERANDS_T<2> o;
            if (!script->quickRead<U, S>(record, ip, o) || !script->isQuickStore(o.mAddress[0])) return false;
            const auto b = static_cast<int64_t>(o.mValue[1]);
            const uint64_t r = command == 1   ? u(b)
                               : command == 6 ? std::bit_cast<uint64_t>(static_cast<double>(b))
                                              : absolute(b);
            script->quickStore(o.mAddress[0], r);
            if (command == 1) record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 17:
        case 19:
        case 21:
        case 23: {
            tScript::OPERANDS_T<2> o;
            if (!script->quickRead<S, S>(record, ip, o) || !script->isQuickStore(o.mAddress[0])) return false;
            const uint64_t r =
                inPlaceResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]));
            script->quickStore(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        case 29:
        case 30: {
            tScript::OPERANDS_T<4> o;
            if (!script->quickRead<S, S, S, S>(record, ip, o) || !script->isQuickStore(o.mAddress[0])) {
                return false;
            }
            const uint64_t r =
                boundedResult(command, static_cast<int64_t>(o.mValue[0]), static_cast<int64_t>(o.mValue[1]),
                              static_cast<int64_t>(o.mValue[2]), static_cast<int64_t>(o.mValue[3]));
            script->quickStore(o.mAddress[0], r);
            record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
        default: {
            // A = B op X, 9-28.
            tScript::OPERANDS_T<3> o;
            if (!script->quickRead<U, S, S>(record, ip, o) || !script->isQuickStore(o.mAddress[0]))
                return false;
            const uint64_t r =
                binaryResult(command, static_cast<int64_t>(o.mValue[1]), static_cast<int64_t>(o.mValue[2]));
            script->quickStore(o.mAddress[0], r);
            if (binarySetsFlag(command)) record[tScript::REG_FLAG] = r;
            ip = o.mpNext;
            return true;
        }
    }
}

constexpr auto kIntegerCommands =
    scriptCmd_makeTable<integerCommand, 32, integerQuick,
                        scriptCmd_mask({1,  2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})>();

}  // namespace

void scriptCmd_integer(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    kIntegerCommands[ip[1]](script, record, ip, group);
}

const Vx::ScriptCommandGroup* scriptCmd_integerCommands() {
    return kIntegerCommands.data();
}

namespace {

double f32(double v) {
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
uint64_t truncated(uint32_t command, double b) {
    return u(scriptCmd_floatToInteger(command == 17 ? b : b + 0.5));
}

// A = f(B, X, Y) of commands 1-23 (but 2, 9, 10, 17, 18 and 22).
double floatResult(uint32_t command, double b, double x, double y) {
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
uint64_t floatCompare(double a, double b) {
    return u(a - b > kFloatEpsilon ? 1 : (b - a > kFloatEpsilon ? -1 : 0));
}

// 9: A + B clamped to [X, Y]; 10: A + B wrapped once around [X, Y].
double floatBounded(uint32_t command, double a, double b, double x, double y) {
    a += b;
    if (command == 9) return a < x ? x : (a > y ? y : a);
    if (a >= y) a -= y - x;
    if (x >= a) a += y - x;
    return a;
}

uint64_t isNan(double v) {
    return std::isnan(static_cast<float>(v)) ? 1 : 0;
}

[[gnu::always_inline]] inline void floatCommand(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                uint32_t command) {
    switch (command) {
        case 0: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            VX_LOG("sScript[%s] : %4.2f ", script->getName().c_str(), v);
            return;
        }
        case 2: {
            double a, b;
            script->getPointerOperand(record, ip, a, b);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = floatCompare(a, b);
            return;
        }
        case 9:
        case 10: {
            uint64_t address;
            double b;
            const double a = readFloatPair(script, record, ip, address, b);
            const double x = script->getFloatOperand(record, ip);
            const double y = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            script->storeFloatOperand(address, floatBounded(command, a, b, x, y));
            return;
        }
        case 22: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = isNan(v);
            return;
        }
        case 24: {
            const double t = script->getFloatOperand(record, ip);
            uint32_t words[5];
            for (uint32_t i = 0; i < 5; ++i) words[i] = script->readInlineWord(ip, i);
            if (script->hasFault()) return;
            const float value = Vx::cEasing<float>::calcValue(
                static_cast<float>(static_cast<int32_t>(words[0])), static_cast<float>(t),
                static_cast<uint8_t>(words[1]), std::bit_cast<float>(words[2]),
                std::bit_cast<float>(words[3]), std::bit_cast<float>(words[4]));
            record[tScript::REG_RESULT] = std::bit_cast<uint64_t>(double{value});
            ip += 20;
            return;
        }
        default:
            break;
    }
    if (command == 0 || command > 23) {
        script->undefinedCommand(ip);
        return;
    }
    uint64_t a;
    const double b = script->getFloatOperandV(record, ip, a);
    const double x = floatTakesX(command) ? script->getFloatOperand(record, ip) : 0.0;
    const double y = floatTakesY(command) ? script->getFloatOperand(record, ip) : 0.0;
    if (script->hasFault()) return;
    if (command == 17 || command == 18) {
        script->storeOperand(a, truncated(command, b));
        return;
    }
    script->storeFloatOperand(a, floatResult(command, b, x, y));
}

// The float commands of the form A = f(B[, X[, Y]]) done as integerQuick does them; kCount
// operands in all.
template <size_t kCount>
[[gnu::always_inline]] inline bool floatQuickApply(tScript* script, const uint64_t* record,
                                                   const uint8_t*& ip, uint32_t command) {
    constexpr auto F = ReadAs::Float;
    constexpr auto U = ReadAs::Unsigned;
    tScript::OPERANDS_T<kCount> o;
    bool read;
    if constexpr (kCount == 2) {
        read = script->quickRead<U, F>(record, ip, o);
    } else if constexpr (kCount == 3) {
        read = script->quickRead<U, F, F>(record, ip, o);
    } else {
        read = script->quickRead<U, F, F, F>(record, ip, o);
    }
    if (!read || !script->isQuickStore(o.mAddress[0])) return false;
    const double b = std::bit_cast<double>(o.mValue[1]);
    double x = 0.0, y = 0.0;
    if constexpr (kCount > 2) x = std::bit_cast<double>(o.mValue[2]);
    if constexpr (kCount > 3) y = std::bit_cast<double>(o.mValue[3]);
    const uint64_t r = command == 17 || command == 18
                           ? truncated(command, b)
                           : std::bit_cast<uint64_t>(floatResult(command, b, x, y));
    script->quickStore(o.mAddress[0], r);
    ip = o.mpNext;
    return true;
}

[[gnu::always_inline]] inline bool floatQuick(tScript* script, uint64_t* record, const uint8_t*& ip,
                                              uint32_t command) {
    constexpr auto F = ReadAs::Float;
    const auto f = [](uint64_t bits) { return std::bit_cast<double>(bits); };
    switch (command) {
        case 2: {
            tScript::OPERANDS_T<2> o;
            if (!script->quickRead<F, F>(record, ip, o)) return false;
            record[tScript::REG_FLAG] = floatCompare(f(o.mValue[0]), f(o.mValue[1]));
            ip = o.mpNext;
            return true;
        }
        case 9:
        case 10: {
            tScript::OPERANDS_T<4> o;
            if (!script->quickRead<F, F, F, F>(record, ip, o) || !script->isQuickStore(o.mAddress[0])) {
                return false;
            }
            const double r =
                floatBounded(command, f(o.mValue[0]), f(o.mValue[1]), f(o.mValue[2]), f(o.mValue[3]));
            script->quickStore(o.mAddress[0], std::bit_cast<uint64_t>(r));
            ip = o.mpNext;
            return true;
        }
        case 22: {
            tScript::OPERANDS_T<1> o;
            if (!script->quickReadOne<F>(record, ip, o)) return false;
            record[tScript::REG_FLAG] = isNan(f(o.mValue[0]));
            ip = o.mpNext;
            return true;
        }
        default:
            if (floatTakesY(command)) return floatQuickApply<4>(script, record, ip, command);
            if (floatTakesX(command)) return floatQuickApply<3>(script, record, ip, command);
            return floatQuickApply<2>(script, record, ip, command);
    }
}

constexpr auto kFloatCommands =
    scriptCmd_makeTable<floatCommand, 25, floatQuick,
                        scriptCmd_mask({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})>();

}  // namespace

void scriptCmd_float(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    kFloatCommands[ip[1]](script, record, ip, group);
}

const Vx::ScriptCommandGroup* scriptCmd_floatCommands() {
    return kFloatCommands.data();
}
