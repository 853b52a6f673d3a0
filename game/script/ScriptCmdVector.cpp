// Command group 7: three- and four-component vectors. A vector operand is read for its
// address: three (four) consecutive doubles in a register block or the variable memory.
// Components are rounded to 32-bit floats, combined in that precision and stored back as
// doubles.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "math/Vector.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::tScript;
using Vx::Vec3;
using Vx::Vec4;

namespace {

// n 32-bit inline floats behind the operands; false (fault raised) when they leave the image.
bool inlineFloats(tScript* script, const uint8_t* ip, float* out, uint32_t n) {
    // Does not move ip: the caller adds four bytes per float, and only after this has returned
    // true, since out must not be used after a fault.
    for (uint32_t i = 0; i < n; ++i) out[i] = std::bit_cast<float>(script->readInlineWord(ip, i));
    return !script->hasFault();
}

// The result register holds the bits of a double, so the float is widened before its bits are
// stored.
void setResult(uint64_t* record, float value) {
    record[tScript::REG_RESULT] = std::bit_cast<uint64_t>(double{value});
}

// The address of A (descriptor byte 2) and of B (byte 3).
void addressPair(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& a, uint64_t& b) {
    script->getOperandAtV(record, ip, a, b);
}

// Drops the operand's value and keeps its address. ip moves behind the operand, so the calls must
// follow the order of the operands in the instruction.
uint64_t addressOne(tScript* script, uint64_t* record, const uint8_t*& ip) {
    uint64_t address = 0;
    script->getOperandAt(record, ip, address);
    return address;
}

// Picks a random point around centre in the x-z plane and keeps the height. The angle is measured
// from the z axis: 0 moves the point by r along z, a quarter turn by r along x.
Vec3 ringPoint(const Vec3& centre, float r1, float r2) {
    float r = r1;
    // Nearly equal radii use r1 and draw no random number for the radius, so the number of draws
    // depends on the operands. The radii may come in either order: 5 and 3 with u = 0.5 give 4.
    if (std::fabs(r1 - r2) >= 0.00001f) {
        const float u = std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
        r = r1 + (r2 - r1) * u;
    }
    const float phi = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
    return {centre.x + r * std::sin(phi), centre.y, centre.z + r * std::cos(phi)};
}

}  // namespace

// Cases decode their operands first, check for a fault, and only then touch vectors. Sources are
// read into locals before A is written, so A may name the same block as B or X.
void scriptCmd_vector(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    switch (command) {
        case 0: {
            const uint64_t v = addressOne(script, record, ip);
            if (script->hasFault()) return;
            const Vec3 value = script->getVec3Operand(v);
            VX_PRINT("(%4.2f,%4.2f,%4.2f)\n", value.x, value.y, value.z);
            return;
        }
        case 1: {
            const uint64_t a = addressOne(script, record, ip);
            float f[3];
            // The address reader has moved ip to the first float, so the indexes start at 0; the
            // 12 added below are three floats of four bytes.
            if (script->hasFault() || !inlineFloats(script, ip, f, 3)) return;
            script->setVec3Operand(a, {f[0], f[1], f[2]});
            ip += 12;
            return;
        }
        case 2: {
            uint64_t a;
            // Only A is used as an address here. B, X and Y are ordinary numbers that become the
            // three components.
            const double b = script->getFloatOperandV(record, ip, a);
            const double x = script->getFloatOperand(record, ip);
            const double y = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            script->setVec3Operand(a, {static_cast<float>(b), static_cast<float>(x), static_cast<float>(y)});
            return;
        }
        case 3: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            if (script->hasFault()) return;
            // Even a plain copy passes through 32-bit floats, so it is not exact to the bit: a
            // double 0.1 arrives as about 0.10000000149.
            script->setVec3Operand(a, script->getVec3Operand(b));
            return;
        }
        case 4:
        case 5: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            const uint64_t x = addressOne(script, record, ip);
            if (script->hasFault()) return;
            const Vec3 vb = script->getVec3Operand(b);
            const Vec3 vx = script->getVec3Operand(x);
            // For command 5 the order matters: it is B minus X, so 5 and 2 give 3.
            script->setVec3Operand(a, command == 4 ? vb + vx : vb - vx);
            return;
        }
        case 6: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            // The factor is rounded to a float before the multiplication, like the components.
            const auto s = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            script->setVec3Operand(a, script->getVec3Operand(b) * s);
            return;
        }
        case 7: {
            uint64_t a;
            const auto t = static_cast<float>(script->getFloatOperandV(record, ip, a));
            float f[6];
            if (script->hasFault() || !inlineFloats(script, ip, f, 6)) return;
            const Vec3 p{f[0], f[1], f[2]};
            const Vec3 q{f[3], f[4], f[5]};
            // t is not limited to 0..1: between 2 and 6, 0.25 gives 3 and 1.5 gives 8, beyond the
            // end point.
            script->setVec3Operand(a, p + (q - p) * t);
            // Six floats of four bytes, both end points, lie behind the operands.
            ip += 24;
            return;
        }
        case 8: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            const uint64_t x = addressOne(script, record, ip);
            const auto t = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            const Vec3 vb = script->getVec3Operand(b);
            const Vec3 vx = script->getVec3Operand(x);
            // The same blend as command 7, but with both end points read from operands. At t = 1
            // the result can differ from X in the last bits, because the difference is rounded
            // before it is added back.
            script->setVec3Operand(a, vb + (vx - vb) * t);
            return;
        }
        case 9:
        case 10: {
            const uint64_t v = addressOne(script, record, ip);
            if (script->hasFault()) return;
            const Vec3 value = script->getVec3Operand(v);
            // For (3, 0, 4), command 9 gives 5 and command 10 gives 25.
            setResult(record, command == 9 ? value.length() : value.lengthSq());
            return;
        }
        case 11: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            if (script->hasFault()) return;
            script->setVec3Operand(a, Vec3::normalize(script->getVec3Operand(b)));
            return;
        }
        case 12:
        case 13: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            if (script->hasFault()) return;
            // A is a source here and is not written; the distance goes to the result register.
            const Vec3 va = script->getVec3Operand(a);
            const Vec3 vb = script->getVec3Operand(b);
            if (command == 12) {
                setResult(record, Vec3::distance(va, vb));
            } else {
                // Command 13 leaves out the height: from (0, 10, 0) to (3, 0, 4) it gives 5, where
                // command 12 gives about 11.18.
                const float dx = va.x - vb.x;
                const float dz = va.z - vb.z;
                setResult(record, std::sqrt(dx * dx + dz * dz));
            }
            return;
        }
        case 14: {
            const uint64_t a = addressOne(script, record, ip);
            if (script->hasFault()) return;
            // The old contents of A are not read, so it need not hold a vector beforehand.
            script->setVec3Operand(a, Vx::randomDirection());
            return;
        }
        case 15: {
            uint64_t a;
            const int64_t axis = script->getOperandV(record, ip, a);
            const auto a1 = static_cast<float>(script->getFloatOperand(record, ip));
            const auto a2 = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            // Only the low 8 bits of the axis number are passed on.
            script->setVec3Operand(a, Vec3::fromAngles(static_cast<uint8_t>(axis), a1, a2));
            return;
        }
        case 16: {
            uint64_t a;
            const auto r1 = static_cast<float>(script->getFloatOperandV(record, ip, a));
            const auto r2 = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            // A is both the centre and the destination. Running the command again on the same
            // vector therefore starts from the last point picked, so a script that needs a fixed
            // centre has to restore it first.
            script->setVec3Operand(a, ringPoint(script->getVec3Operand(a), r1, r2));
            return;
        }
        case 17: {
            // A's value is the address of three 32-bit floats; B, X and Y are destinations.
            uint8_t desc = ip[2];
            uint64_t addressA, b;
            // For A the value is kept and its address ignored, the reverse of the other operands.
            // Both calls work on the same ip, so A has to be read before B.
            const uint64_t source = script->getOperand(record, desc, addressA, ip, false);
            script->getOperand(record, desc, b, ip, true);
            const uint64_t x = addressOne(script, record, ip);
            const uint64_t y = addressOne(script, record, ip);
            if (script->hasFault()) return;
            float values[3];
            // All three floats are copied out before the first store, so a destination may overlap
            // the source. The source holds packed 32-bit floats, not the doubles that vector
            // operands use.
            script->readBytes(source, values, sizeof(values));
            // Each component has a destination of its own, so the three need not lie next to each
            // other.
            script->storeFloatOperand(b, values[0]);
            script->storeFloatOperand(x, values[1]);
            script->storeFloatOperand(y, values[2]);
            return;
        }
        case 18: {
            const uint64_t a = addressOne(script, record, ip);
            float f[4];
            if (script->hasFault() || !inlineFloats(script, ip, f, 4)) return;
            script->setVec4Operand(a, {f[0], f[1], f[2], f[3]});
            // Four floats of four bytes.
            ip += 16;
            return;
        }
        case 19: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            if (script->hasFault()) return;
            script->setVec4Operand(a, script->getVec4Operand(b));
            return;
        }
        case 20: {
            uint64_t a, b;
            addressPair(script, record, ip, a, b);
            const auto s = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            const Vec4 v = script->getVec4Operand(b);
            // The factor applies to w as well as to the other three components.
            script->setVec4Operand(a, {v.x * s, v.y * s, v.z * s, v.w * s});
            return;
        }
        default:
            // Reached by command numbers from 21 up.
            script->undefinedCommand(ip);
            return;
    }
}
