// Command group 62: a widget's colour (one colour, four corner colours or a mix of two) and its
// alpha. The first operand is the widget's handle; a missing widget does nothing.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "math/Color.h"
#include "widget/tHudBase.h"

using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;
using hudScript::findWidget;
using Vx::Color;
using Vx::tScript;

namespace {

constexpr uint32_t kCornerCount = 4;

bool hasGradient(const Vx::tHudBase& w) {
    return (w.mState & Vx::tHudBase::STATE_FOUR_COLORS) != 0;
}
void setGradient(Vx::tHudBase& w, bool on) {
    if (on) {
        w.mState |= Vx::tHudBase::STATE_FOUR_COLORS;
    } else {
        w.mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
    }
}

// A colour set (block null) or eased into one corner.
void paint(Vx::tHudBase& w, uint32_t corner, const EASING_BLOCK_T* block, Color color) {
    if (block) {
        hudScript::easeTo(w.mColor[corner], *block, color);
    } else {
        w.mColor[corner].setValue(color);
    }
}

// Every corner with the gradient flag, else corner 0 only.
void paintWidget(Vx::tHudBase& w, const EASING_BLOCK_T* block, Color color) {
    const uint32_t corners = hasGradient(w) ? kCornerCount : 1;
    for (uint32_t k = 0; k < corners; ++k) paint(w, k, block, color);
}

// Corners 0 and 2 take a, 1 and 3 b (pairs02); or 0 and 1 take a, 2 and 3 b.
void paintPairs(Vx::tHudBase& w, bool pairs02, const EASING_BLOCK_T* block, Color a, Color b) {
    for (uint32_t k = 0; k < kCornerCount; ++k) {
        const bool first = pairs02 ? (k % 2) == 0 : k < 2;
        paint(w, k, block, first ? a : b);
    }
    setGradient(w, true);
}

// One byte of the mix: the whole part of t (y - x) + x, kept to its low 8 bits. A value past
// the 64-bit range saturates and NaN gives 0, as scripts narrow floats.
uint8_t mixByte(float t, uint32_t x, uint32_t y) {
    const double v = t * (static_cast<float>(y) - static_cast<float>(x)) + static_cast<float>(x);
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return static_cast<uint8_t>(std::numeric_limits<int64_t>::max());
    if (v <= -9223372036854775808.0) return static_cast<uint8_t>(std::numeric_limits<int64_t>::min());
    return static_cast<uint8_t>(static_cast<int64_t>(v));
}

Color mix(float t, uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        out |= uint32_t{mixByte(t, (a >> shift) & 0xFFu, (b >> shift) & 0xFFu)} << shift;
    }
    return Color(out);
}

}  // namespace

void scriptCmdHudColor(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    switch (command) {
        case 0: {  // hudColor_setGradient
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            if (Vx::tHudBase* w = findWidget(handle)) setGradient(*w, true);
            return;
        }
        case 1:     // hudColor_set
        case 3:     // hudColor_ease
        case 6:     // hudColor_setCorner
        case 7:     // hudColor_easeCorner
        case 8:     // hudColor_setPairs02
        case 10:    // hudColor_easePairs02
        case 11:    // hudColor_setPairs01
        case 13:    // hudColor_easePairs01
        case 15:    // hudColor_setAlpha
        case 16: {  // hudColor_easeAlpha
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const bool eased = command == 3 || command == 7 || command == 10 || command == 13 || command == 16;
            const EASING_BLOCK_T block = eased ? in.easing() : EASING_BLOCK_T{};
            const uint32_t corner = command == 6 || command == 7 ? in.word() & 0xFFu : 0;
            const uint32_t a = in.word();
            const uint32_t b = command >= 8 && command <= 13 ? in.word() : 0;
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(handle);
            if (!w) return;
            const EASING_BLOCK_T* easing = eased ? &block : nullptr;
            switch (command) {
                case 1:
                case 3:
                    paintWidget(*w, easing, Color(a));
                    break;
                case 6:
                case 7:
                    // A corner index past the four names no corner.
                    if (corner >= kCornerCount) break;
                    paint(*w, corner, easing, Color(a));
                    setGradient(*w, true);
                    break;
                case 8:
                case 10:
                    paintPairs(*w, true, easing, Color(a), Color(b));
                    break;
                case 11:
                case 13:
                    paintPairs(*w, false, easing, Color(a), Color(b));
                    break;
                case 15:
                    w->mAlpha.setValue(std::bit_cast<float>(a));
                    break;
                default:
                    hudScript::easeTo(w->mAlpha, block, std::bit_cast<float>(a));
                    break;
            }
            return;
        }
        case 2:    // hudColor_setR
        case 4:    // hudColor_easeR
        case 9:    // hudColor_setPairs02R
        case 12: {  // hudColor_setPairs01R
            int64_t handle = 0, a = 0;
            s->getRegisterRef(r, ip, handle, a);
            const int64_t b = command == 9 || command == 12 ? s->getRegister(r, ip) : 0;
            cInlineReader in(s, ip);
            const EASING_BLOCK_T block = command == 4 ? in.easing() : EASING_BLOCK_T{};
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            if (!w) return;
            const Color ca(static_cast<uint32_t>(a));
            if (command == 2 || command == 4) {
                paintWidget(*w, command == 4 ? &block : nullptr, ca);
            } else {
                paintPairs(*w, command == 9, nullptr, ca, Color(static_cast<uint32_t>(b)));
            }
            return;
        }
        case 5: {  // hudColor_mix
            int64_t handle = 0;
            double t = 0.0;
            s->getPointerOperand2(r, ip, handle, t);
            cInlineReader in(s, ip);
            const uint32_t a = in.word();
            const uint32_t b = in.word();
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            if (!w) return;
            w->mColor[0].setValue(mix(static_cast<float>(t), a, b));
            setGradient(*w, false);
            return;
        }
        case 14: {  // hudColor_setAlphaCeiling: the chain's lowest is what draws
            int64_t handle = 0;
            double f = 0.0;
            s->getPointerOperand2(r, ip, handle, f);
            if (s->hasFault()) return;
            if (Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle))) w->mBrightness = static_cast<float>(f);
            return;
        }
        default:
            // Past the table: reported, and the thread's run ends for the frame on it.
            s->undefinedCommand(ip);
            return;
    }
}
