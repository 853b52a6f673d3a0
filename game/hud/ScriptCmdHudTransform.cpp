// Command group 61: position, rotation, scale and size of a widget, set at once or eased, its
// shake and fixed-point attachment, and placing it over a point of the world. The first
// operand is the widget's handle; a missing widget does nothing and stores 0 where a result
// goes.
#include <array>
#include <string>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "math/Matrix.h"
#include "math/cAttachment.h"
#include "widget/cHudNode.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;
using hudScript::findWidget;
using hudScript::setFloatResult;
using hudScript::setResult;
using Vx::tScript;

namespace {

using Axes = std::array<Vx::cEasing<float>, 3>;

// The width of a text widget's text per unit of the fitted scale.
constexpr float kTextMarginUnit = 26.0f;

// Commands 29-31 drop the widget's size easing, which the widget keeps to itself; the width and
// height keep their values.
class cSizeEasingDrop : public Vx::tHudBase {
public:
    // Naming the member through the derived class meets the access rule and yields a pointer to a
    // member of tHudBase itself. It can therefore be applied to any widget; no cSizeEasingDrop
    // object is ever made and nothing is cast.
    static void drop(Vx::tHudBase& w) { (w.*&cSizeEasingDrop::mpSizeEasing).reset(); }
};

// The three easings a command of the group works on.
Axes& axesOf(Vx::tHudBase& w, uint8_t command) {
    // Commands up to 9 take position, 10 to 13 rotation, and the rest scale, so 12 gives mRot and
    // 18 gives mScale. Callers pass only commands that work on one of the three; the size commands
    // share the numbering but must not come here.
    if (command <= 9) return w.mPos;
    if (command <= 13) return w.mRot;
    return w.mScale;
}

// Selector of the eased single-axis commands: 0-2 an axis, 3-5 the same with the target taken
// from the current value; others do nothing.
void easeAxis(Axes& axes, uint32_t selector, const EASING_BLOCK_T& block, float target) {
    // The range is checked before the remainder, which would otherwise turn a selector such as 7
    // into a valid axis.
    if (selector > 5) return;
    Vx::cEasing<float>& easing = axes[selector % 3];
    // Selector 4 with target 10 works on axis 1 (4 % 3). If that axis now stands at 25, the easing
    // ends at 35.
    if (selector >= 3) target += easing.mCurrent;
    hudScript::easeTo(easing, block, target);
}

// Each axis has its own easing, so a vector is set as three separate values. Position, rotation,
// scale and placeOver all go through here.
void setAxes(Axes& axes, const Vx::Vec3& v) {
    axes[0].setValue(v.x);
    axes[1].setValue(v.y);
    axes[2].setValue(v.z);
}

// The three axes get the same block, so they run with the same easing settings, each in its own
// easing object.
void easeAxes(Axes& axes, const EASING_BLOCK_T& block, const Vx::Vec3& v) {
    hudScript::easeTo(axes[0], block, v.x);
    hudScript::easeTo(axes[1], block, v.y);
    hudScript::easeTo(axes[2], block, v.z);
}

// 32-37: the size easing from a start (or where it is) to an end size.
void easeSize(Vx::tHudBase& w, const EASING_BLOCK_T& block, const Vx::Vec2* start, const Vx::Vec2& end) {
    // Width and height share one easing of a Vec2. A command that moves only one of them must
    // therefore still supply the other, which the caller fills in from the current size.
    Vx::cEasing<Vx::Vec2>& easing = w.getSizeEasing();
    // A null start means the easing sets out from where it stands; a given start replaces that
    // first.
    if (start) {
        hudScript::easeFromTo(easing, block, *start, end);
    } else {
        hudScript::easeTo(easing, block, end);
    }
}

// The world point of the object a script names for 38: a widget, one of its nodes or a
// character; false for anything else.
bool worldPointOf(tScript* s, uint64_t handle, Vx::Vec3& point) {
    // The order of the lookups decides which object a handle means: widgets first, then the
    // script's nodes, then characters. Point is written only on the paths that return true.
    if (const Vx::tHudBase* widget = findWidget(handle)) {
        point = widget->getWorldMatrix().getTranslation();
        return true;
    }
    if (const Vx::cHudNode* node = hudScript::findNode(s, handle)) {
        // A node gives the current value of its position easing, whereas a widget gives the
        // translation of its world matrix.
        point = node->mPosition.mCurrent;
        return true;
    }
    const sCharacter* characters = sCharacter::get();
    // The cast only makes a value to look up. The pointer is not followed until isLiveCharacter
    // has accepted it, because a script may still hold the address of a character that is gone.
    const auto* character = reinterpret_cast<const tCharacter*>(static_cast<uintptr_t>(handle));
    if (characters && characters->isLiveCharacter(character)) {
        point = character->getPosition();
        return true;
    }
    return false;
}

// Projects the point through camera 0 and writes the result as the widget's position. Without a
// camera the widget stays where it was.
void placeOver(Vx::tHudBase& w, const Vx::Vec3& point) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return;
    const Vx::cViewport& viewport = camera->getViewport();
    const Vx::Vec3 screen = Vx::projectToScreen(point, viewport.mWidth, viewport.mHeight,
                                                camera->getProjectionMatrix(), camera->getViewMatrix());
    // The position is worked out once, when the command runs. To keep a widget over a moving
    // object the script has to repeat the command.
    setAxes(w.mPos, screen);
}

// Commands whose second operand is a float (or, for 9, 20 and 26-28, another value).
void withFloat(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    int64_t handle = 0;
    double f = 0.0;
    // The handle and the float come first in the instruction. Inline words and further operands
    // follow, so each case reads its own only after this call.
    s->getPointerOperand2(r, ip, handle, f);
    cInlineReader in(s, ip);
    const float value = static_cast<float>(f);
    switch (command) {
        case 1:    // hud_setPosAxis
        case 10:   // hud_setRotAxis
        case 15: {  // hud_setScaleAxis
            // The axis is read before the widget is looked up, so ip passes the whole instruction
            // even when the widget is missing.
            const uint32_t axis = in.word();
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            if (w && axis < 3) axesOf(*w, command)[axis].setValue(value);
            return;
        }
        case 3:    // hud_setPosR
        case 5: {  // hud_attachPosR
            // Each read moves ip, so y and z are read in separate statements that fix their order.
            const float y = static_cast<float>(s->getFloatOperand(r, ip));
            const float z = static_cast<float>(s->getFloatOperand(r, ip));
            if (s->hasFault()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            if (!w) return;
            if (command == 3) {
                setAxes(w->mPos, {value, y, z});
            } else {
                // Replaces the widget's attachment with a fixed point and leaves mPos as it is,
                // where command 3 does the reverse.
                w->mAttachment = Vx::cAttachment(Vx::Vec3(value, y, z));
            }
            return;
        }
        case 7:     // hud_easePosAxisR
        case 18: {  // hud_easeScaleAxisR
            // The selector precedes the easing block in the instruction, and the target has
            // already come in as the float operand.
            const uint32_t selector = in.word();
            const EASING_BLOCK_T block = in.easing();
            if (!in.ok()) return;
            if (Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle)))
                easeAxis(axesOf(*w, command), selector, block, value);
            return;
        }
        case 23:    // hud_setWidth
        case 24:    // hud_setHeight
        case 29:    // hud_setWidthStop
        case 30:    // hud_setHeightStop
        case 31: {  // hud_setSizeStop
            // Only 31 carries a second float. It is read before the lookup, so that a missing
            // widget does not leave ip in the middle of the operands.
            const float h = command == 31 ? static_cast<float>(s->getFloatOperand(r, ip)) : 0.0f;
            if (s->hasFault()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            if (!w) return;
            // Of the commands in this case only 29 to 31 drop the size easing; 23 and 24 write the
            // field and leave any easing in place.
            if (command >= 29) cSizeEasingDrop::drop(*w);
            if (command == 23 || command == 29 || command == 31) w->mWidth = value;
            if (command == 24 || command == 30) w->mHeight = value;
            if (command == 31) w->mHeight = h;
            return;
        }
        default:
            return;
    }
}

}  // namespace

void scriptCmdHudTransform(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t) {
    // The command number is the second byte of the instruction. It must be taken before the first
    // operand is read, since reading moves ip.
    const uint8_t command = ip[1];
    switch (command) {
        case 0:     // hud_getPos
        case 14:    // hud_getScale
        case 21:    // hud_getWidth
        case 22: {  // hud_getHeight
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            // Only the position and scale queries, 0 and 14, carry an axis word. Reading one for
            // 21 or 22 would swallow the start of the next instruction.
            const uint32_t axis = command <= 14 ? in.word() : 0;
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(handle);
            if (!w) {
                setResult(r, 0);
                return;
            }
            if (command == 21 || command == 22) {
                setFloatResult(r, double{command == 21 ? w->mWidth : w->mHeight});
            } else if (axis < 3) {
                // An axis of 3 or more on a widget that exists stores no result at all, unlike a
                // missing widget, which stores 0.
                setFloatResult(r, double{axesOf(*w, command)[axis].mCurrent});
            }
            return;
        }
        case 1:
        case 3:
        case 5:
        case 7:
        case 10:
        case 15:
        case 18:
        case 23:
        case 24:
        case 29:
        case 30:
        case 31:
            // No operand may be read before this call, because withFloat decodes the instruction
            // from its start.
            withFloat(s, r, ip, command);
            return;
        case 2:     // hud_setPos
        case 4:     // hud_attachPos
        case 11:    // hud_setRot
        case 16:    // hud_setScale
        case 8:     // hud_easePos
        case 13:    // hud_easeRot
        case 19: {  // hud_easeScale
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const bool eased = command == 8 || command == 13 || command == 19;
            // The eased commands have their block ahead of the vector, the others have the vector
            // alone; the default block only fills the variable.
            const EASING_BLOCK_T block = eased ? in.easing() : EASING_BLOCK_T{};
            const Vx::Vec3 v = in.vec3();
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(handle);
            if (!w) return;
            if (command == 4) {
                // Attaches to a fixed point given inline, the counterpart of command 5, which
                // takes its three numbers from operands.
                w->mAttachment = Vx::cAttachment(v);
            } else if (eased) {
                easeAxes(axesOf(*w, command), block, v);
            } else {
                setAxes(axesOf(*w, command), v);
            }
            return;
        }
        case 6:     // hud_easePosAxis
        case 12:    // hud_easeRotAxis
        case 17: {  // hud_easeScaleAxis
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const uint32_t selector = in.word();
            const EASING_BLOCK_T block = in.easing();
            // Here the target is an inline number after the block, while 7 and 18 take it from a
            // float operand.
            const float target = in.real();
            if (!in.ok()) return;
            if (Vx::tHudBase* w = findWidget(handle)) easeAxis(axesOf(*w, command), selector, block, target);
            return;
        }
        case 9: {  // hud_shake
            int64_t handle = 0, duration = 0;
            s->getRegisterRef(r, ip, handle, duration);
            const int64_t amplitude = s->getRegister(r, ip);
            if (s->hasFault()) return;
            // Both values are cut to eight bits, so a duration of 300 reaches startShake as 44.
            if (Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle)))
                w->startShake(static_cast<uint8_t>(duration), static_cast<uint8_t>(amplitude));
            return;
        }
        case 20: {  // hud_fitScaleToText
            int64_t handle = 0, text = 0;
            s->getRegisterRef(r, ip, handle, text);
            const float margin = static_cast<float>(s->getFloatOperand(r, ip));
            if (s->hasFault()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            // The cast gives null both for a missing widget and for one that is not a text widget,
            // so one test below covers both.
            const auto* font = dynamic_cast<const Vx::tHudFont*>(findWidget(static_cast<uint64_t>(text)));
            if (!w || !font) return;
            const float scale = font->getText().empty() ? 0.0f : font->mWidth / w->mWidth + margin * kTextMarginUnit;
            // Only the first axis of the scale is set; the other two keep their values.
            w->mScale[0].setValue(scale);
            return;
        }
        case 25: {  // hud_setSize
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const float width = in.real();
            const float height = in.real();
            if (!in.ok()) return;
            // Writes the two fields alone; a size easing the widget has is neither dropped nor
            // changed here.
            if (Vx::tHudBase* w = findWidget(handle)) {
                w->mWidth = width;
                w->mHeight = height;
            }
            return;
        }
        case 26:    // hud_setWidthFrom
        case 27:    // hud_setHeightFrom
        case 28: {  // hud_setSizeFrom
            int64_t handle = 0, from = 0;
            s->getRegisterRef(r, ip, handle, from);
            cInlineReader in(s, ip);
            const float first = in.real();
            // Only 28 carries a second number, the one for the height; 26 and 27 use the first for
            // the side they set.
            const float second = command == 28 ? in.real() : 0.0f;
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            const Vx::tHudBase* b = findWidget(static_cast<uint64_t>(from));
            if (!w || !b) return;
            // The inline number is added to the other widget's side: a width of 120 with -20 gives
            // 100. Both widgets must exist, otherwise nothing is written.
            if (command == 26) w->mWidth = b->mWidth + first;
            if (command == 27) w->mHeight = b->mHeight + first;
            if (command == 28) {
                w->mWidth = b->mWidth + first;
                w->mHeight = b->mHeight + second;
            }
            return;
        }
        case 32:    // hud_easeWidth
        case 33:    // hud_easeWidthTo
        case 34:    // hud_easeHeight
        case 35:    // hud_easeHeightTo
        case 36:    // hud_easeSize
        case 37: {  // hud_easeSizeTo
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const EASING_BLOCK_T block = in.easing();
            // The even commands, 32, 34 and 36, carry a start ahead of the end; the odd ones set
            // out from the current size.
            const bool fromStart = command == 32 || command == 34 || command == 36;
            Vx::Vec2 start;
            Vx::Vec2 end;
            if (command <= 35) {
                // For one side the number lands in x whichever side is meant; the code below moves
                // it to y for the height commands.
                start.x = fromStart ? in.real() : 0.0f;
                end.x = in.real();
            } else {
                start.x = fromStart ? in.real() : 0.0f;
                start.y = fromStart ? in.real() : 0.0f;
                end.x = in.real();
                end.y = in.real();
            }
            if (!in.ok()) return;
            Vx::tHudBase* w = findWidget(handle);
            if (!w) return;
            // A copy of the size as it stands, taken before the easing is changed, to fill the
            // side that a command leaves alone.
            const Vx::Vec2 now = w->getSizeEasing().mCurrent;
            if (command <= 33) {
                // Width commands keep the height where it is.
                start = Vx::Vec2(start.x, now.y);
                end = Vx::Vec2(end.x, now.y);
            } else if (command <= 35) {
                // With a current size of 200 by 50 and an end of 80, the end becomes 200 by 80, so
                // only the height moves.
                start = Vx::Vec2(now.x, start.x);
                end = Vx::Vec2(now.x, end.x);
            }
            // Without a start in the instruction the null makes easeSize ignore the start filled
            // in above.
            easeSize(*w, block, fromStart ? &start : nullptr, end);
            return;
        }
        case 38: {  // hud_placeOver
            int64_t handle = 0, object = 0;
            s->getRegisterRef(r, ip, handle, object);
            if (s->hasFault()) return;
            Vx::tHudBase* w = findWidget(static_cast<uint64_t>(handle));
            Vx::Vec3 point;
            // The point holds a usable value only after worldPointOf returns true, so placeOver
            // must stay behind that test.
            if (w && worldPointOf(s, static_cast<uint64_t>(object), point)) placeOver(*w, point);
            return;
        }
        default:
            // Past the table: reported, and the thread's run ends for the frame on it.
            s->undefinedCommand(ip);
            return;
    }
}
