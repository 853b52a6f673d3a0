// Command groups 4 and 5: arithmetic on 64-bit integers and on 64-bit floats.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "math/cEasing.h"
#include "script/ScriptCmdGroups.h"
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

int64_t scriptCmd_floatToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

void scriptCmd_integer(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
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
            record[tScript::REG_FLAG] = command == 2 ? u(a) - u(b) : u(a) & u(b);
            return;
        }
        case 4:
        case 5: {
            uint8_t desc = ip[3];
            uint64_t address;
            const int64_t a = script->getOperandSized(record, desc, address, ip, true);
            if (script->hasFault()) return;
            store(script, record, address, command == 4 ? u(a) + 1 : u(a) - 1, true);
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
            int64_t r;
            if (command == 29) {
                r = static_cast<int64_t>(u(a) + u(b));
                r = r < x ? x : (r > y ? y : r);
            } else {
                r = wrapStep(a, b, x, y);
            }
            store(script, record, address, u(r), true);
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
            uint64_t r = command == 17   ? (u(a) & u(b))
                         : command == 19 ? (u(a) | u(b))
                         : command == 21 ? (u(a) & ~u(b))
                                         : (u(a) ^ u(b));
            store(script, record, address, r, true);
            return;
        }
        case 26: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            store(script, record, a, b < 0 ? 0 - u(b) : u(b), false);
            return;
        }
        case 31: {
            uint64_t a;
            const int64_t r = script->getOperandV(record, ip, a);
            const int64_t g = script->getRegister(record, ip);
            const int64_t bl = script->getRegister(record, ip);
            const int64_t al = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const uint64_t word =
                (u(al) & 0xFF) << 24 | (u(r) & 0xFF) << 16 | (u(g) & 0xFF) << 8 | (u(bl) & 0xFF);
            store(script, record, a, word, true);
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
    bool flag = true;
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
            flag = false;
            break;
        case 28:
            r = u(b < x ? b : x);
            flag = false;
            break;
        default:
            break;
    }
    store(script, record, a, r, flag);
}

namespace {

double f32(double v) {
    return static_cast<float>(v);
}

constexpr double kFloatEpsilon = 0.00001;

}  // namespace

void scriptCmd_float(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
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
            const int64_t flag = a - b > kFloatEpsilon ? 1 : (b - a > kFloatEpsilon ? -1 : 0);
            record[tScript::REG_FLAG] = u(flag);
            return;
        }
        case 9:
        case 10: {
            uint64_t address;
            double b;
            double a = readFloatPair(script, record, ip, address, b);
            const double x = script->getFloatOperand(record, ip);
            const double y = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            a += b;
            if (command == 9) {
                a = a < x ? x : (a > y ? y : a);
            } else {
                if (a >= y) a -= y - x;
                if (x >= a) a += y - x;
            }
            script->storeFloatOperand(address, a);
            return;
        }
        case 22: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = std::isnan(static_cast<float>(v)) ? 1 : 0;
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
    const bool hasX = command >= 3 && command <= 7
                          ? true
                          : command == 11 || command == 14 || command == 20 || command == 21 || command == 23;
    const double x = hasX ? script->getFloatOperand(record, ip) : 0.0;
    const double y = command == 7 || command == 23 ? script->getFloatOperand(record, ip) : 0.0;
    if (script->hasFault()) return;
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
        case 17:
        case 18:
            script->storeOperand(a, u(scriptCmd_floatToInteger(command == 17 ? b : b + 0.5)));
            return;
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
    script->storeFloatOperand(a, r);
}
