// The base widget's editor rows: what the HUD editor page shows and changes of every widget.
#include <cmath>
#include <cstdio>
#include <string>

#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuItem.h"
#include "file/cPath.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "input/sKeyboard.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

// Lists a widget's common properties on the editor page, changes the one under the cursor and
// prints each row. addDebugItems adds rows numbered kDebugBaseId plus a DebugRow value; editDebug
// and printDebug subtract the base from a row's mKind and switch on the result, so the three must
// agree on the enum. A row keeps its selected component, colour corner or flag bit in mComponent
// and mValue, while the page holds the parent candidate that editDebugParent steps through and
// applies. Eased values are read from mCurrent and written with setValue.
const char* const tHudBase::kBlendNames[14] = {"None",          "AlphaTest",  "Normal",          "Add",
                                               "Subtract",      "Multiply",   "Multiply x2",     "Screen",
                                               "PreMul_Normal", "PreMul_Add", "PreMul_Subtract", "Exclusion",
                                               "Minimize",      "Maximize"};
// Indexed by mDrawPass, in the same order as kPassLayers in the header; the two tables have to
// change together.
const char* const tHudBase::kPassNames[4] = {"Screen", "ScreenPost", "Main", "Main(Opacity)"};
// Follows the order of the Align enum. Both mAlign and mAttachPlace index it, so 4 is "CC" for
// either.
const char* const tHudBase::kPlaceNames[9] = {"LT", "CT", "RT", "LC", "CC", "RC", "LB", "CB", "RB"};

namespace {

// Layout units or rotation units per unit of mouse motion: a drag of 10 gives a change of 3.
constexpr float kMouseRate = 0.3f;
constexpr int32_t kDefaultLayoutHeight = 720;

// Index of the lowest set bit, for example 3 for 0x8 and 1 for 0x6. An empty mask gives 0, the
// same answer as for bit 0, and must be caught first because the loop would never find a bit to
// stop at.
int32_t lowestBit(uint32_t mask) {
    if (mask == 0) return 0;
    int32_t n = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Falls back to 720 both without a graphics object and for a height of zero or less, so the
// division in editUnitScale has a positive divisor.
float layoutHeight() {
    const sGraphics* graphics = sGraphics::get();
    const int32_t h = graphics ? graphics->getVirtualHeight() : kDefaultLayoutHeight;
    return static_cast<float>(h > 0 ? h : kDefaultLayoutHeight);
}

// Layout units to the editing mode's units.
float editUnitScale() {
    // With a layout height of 720 the factor is 1.5 in 1080 mode and 1 otherwise. Sizes are
    // multiplied by it for display and stepping, and divided by it before they are stored.
    const sHud* hud = sHud::get();
    const float lines = hud && hud->m1080Mode ? 1080.0f : 720.0f;
    return lines / layoutHeight();
}

template <class E>
Vec3 easedVec(const std::array<E, 3>& e) {
    return Vec3{e[0].mCurrent, e[1].mCurrent, e[2].mCurrent};
}

// Goes through each easing's setValue instead of writing mCurrent, the counterpart of easedVec for
// all three axes.
template <class E>
void setEased(std::array<E, 3>& e, const Vec3& v) {
    e[0].setValue(v.x);
    e[1].setValue(v.y);
    e[2].setValue(v.z);
}

// The vector editor on three components: decide moves to the next component, the step goes
// to the selected one.
void editComponents(cDebugMenuItem& item, float (&v)[3], float delta, bool decide) {
    // The component advances before the delta is added, so a decide and a step in the same call
    // change the newly selected component. After component 2 it wraps to 0.
    if (decide) item.mComponent = (item.mComponent + 1) % 3;
    // Other rows may have left a value outside the array here; it is brought back to 0 before it
    // is used as an index.
    if (item.mComponent < 0 || item.mComponent > 2) item.mComponent = 0;
    v[item.mComponent] += delta;
}

std::string flagNames(uint32_t flags) {
    std::string text;
    // The bound must match the size of kHudFlagNames; higher bits are not printed. Flags of 0x5
    // give the names of bits 0 and 2 joined by a comma.
    for (int i = 0; i < 18; ++i) {
        if ((flags & (1u << i)) == 0) continue;
        if (!text.empty()) text += ",";
        text += tHudBase::kHudFlagNames[i];
    }
    return text;
}

}  // namespace

// Walks up from the given widget through its parents looking for this one. A null widget gives
// false, and so does a walk that has not met this widget after 65536 steps.
bool tHudBase::isSelfOrAncestorOf(const tHudBase* widget) const {
    // The chain is bounded by the group's size so that a cycle made elsewhere cannot hang it.
    for (int guard = 0; widget && guard < 65536; ++guard, widget = widget->mpParent) {
        if (widget == this) return true;
    }
    return false;
}

void tHudBase::addDebugItems(cHudDmParam& page) {
    const uint32_t base = kDebugBaseId;
    page.addRow(base + DBG_NAME, 0, "Hud Base");
    for (uint32_t k = DBG_POS; k <= DBG_ROT; ++k) page.addRow(base + k);
    // Four rows share one kind and differ only in the corner number, which editDebug and
    // printDebug read back from mValue to choose the colour.
    for (int32_t corner = 0; corner < 4; ++corner) page.addRow(base + DBG_COLOR, corner);
    for (uint32_t k = DBG_ALPHA; k <= DBG_PARENT; ++k) page.addRow(base + k);
    // Attach place and relative sizes refer to a parent, so these rows exist only while there is
    // one. That is why editDebugParent asks for a rebuild whenever the link changes.
    if (mpParent) {
        for (uint32_t k = DBG_ATTACH; k <= DBG_REL_HEIGHT; ++k) page.addRow(base + k);
    }
    for (uint32_t k = DBG_ALIGN; k <= DBG_HUDF; ++k) page.addRow(base + k);
    // Starts the choice at the present parent, with 0 standing for none, so that a decide without
    // any step leaves the link as it is.
    page.mParentCandidate = mpParent ? mpParent->getId() : 0;
}

void tHudBase::editDebug(cHudDmParam& page) {
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    // The subtraction is unsigned: a kind below the base wraps to a huge number, so the single
    // comparison that follows rejects rows on either side of the base's range.
    const uint32_t k = static_cast<uint32_t>(item->mKind) - kDebugBaseId;
    if (k >= DBG_COUNT) return;
    const int32_t s = page.getStep();
    const bool decide = page.isDecide();
    const float step = static_cast<float>(s);
    switch (k) {
        case DBG_NAME:
            if (sKeyboard* keyboard = sKeyboard::get()) {
                std::string name = keyboard->editText(mName);
                // setName runs only for a real change, since renaming also affects the group's
                // searches by name.
                if (name != mName) setName(std::move(name));
            }
            break;
        case DBG_POS: {
            if (s != 0 || decide) {
                const Vec3 p = easedVec(mPos);
                float v[3] = {p.x, p.y, p.z};
                editComponents(*item, v, step, decide);
                setEased(mPos, Vec3{v[0], v[1], v[2]});
            }
            // Called even without a step or decide, because mouse dragging has its own input and
            // must work while the page's keys are idle.
            editDebugMouse(false);
            break;
        }
        case DBG_SIZE: {
            if (s == 0 && !decide) break;
            const float f = editUnitScale();
            // Stepping happens in the editing mode's units. At a factor of 1.5 a width of 100 is
            // edited as 150, and one step up stores 151 / 1.5, about 100.67.
            float v[2] = {mWidth * f, mHeight * f};
            if (decide) item->mComponent = item->mComponent == 0 ? 1 : 0;
            v[item->mComponent == 0 ? 0 : 1] += step;
            // Decide also snaps both sides to whole editing units, not just the selected one:
            // 150.75 becomes 151.
            if (decide) {
                v[0] = std::round(v[0]);
                v[1] = std::round(v[1]);
            }
            mWidth = v[0] / f;
            mHeight = v[1] / f;
            // The size easing holds its own copy of the size, so it is given the new one to keep
            // the two in agreement.
            if (mpSizeEasing) mpSizeEasing->setValue(Vec2{mWidth, mHeight});
            break;
        }
        case DBG_SCALE: {
            if (s == 0 && !decide) break;
            const Vec3 c = easedVec(mScale);
            float v[3] = {c.x, c.y, c.z};
            editComponents(*item, v, step * 0.01f, decide);
            setEased(mScale, Vec3{v[0], v[1], v[2]});
            break;
        }
        case DBG_ROT: {
            if (s != 0 || decide) {
                const Vec3 r = easedVec(mRot);
                float v[3] = {r.x, r.y, r.z};
                editComponents(*item, v, step, decide);
                setEased(mRot, Vec3{v[0], v[1], v[2]});
            }
            editDebugMouse(true);
            break;
        }
        case DBG_COLOR: {
            if (s == 0 && !decide) break;
            const int32_t corner = item->mValue & 3;
            Color colour = mColor[corner].mCurrent;
            item->editColorComponent(colour, s, true, decide);
            mColor[corner].setValue(colour);
            // Corners 1 to 3 mark the widget as having separate corner colours. Editing corner 0
            // alone leaves the state bit as it was.
            if (corner != 0) mState |= STATE_FOUR_COLORS;
            break;
        }
        case DBG_ALPHA: {
            if (s == 0) break;
            float a = mAlpha.mCurrent + step * 0.01f;
            // Passing an end jumps to the other one instead of clamping: a step up from 1.0 gives
            // 0, and a step below 0 gives 1.
            if (a < 0.0f)
                a = 1.0f;
            else if (a > 1.0f)
                a = 0.0f;
            mAlpha.setValue(a);
            break;
        }
        case DBG_BLEND:
            mBlend = static_cast<uint8_t>(cDebugMenu::wrapStep(mBlend, s, 0, 13));
            break;
        case DBG_PASS:
            mDrawPass = static_cast<uint8_t>(cDebugMenu::wrapStep(mDrawPass, s, 0, 3));
            break;
        case DBG_PRIORITY:
            DrawPriority = static_cast<uint16_t>(cDebugMenu::wrapStep(DrawPriority, s, 0, 65535));
            break;
        case DBG_CAMERA:
            // A step reduces the mask to a single camera: 0x6 has lowest bit 1, so one step up
            // gives 0x4. Without the test for zero, merely resting on the row would drop the other
            // bits of a mask with several cameras.
            if (s != 0) mCameraFlag = 1u << cDebugMenu::wrapStep(lowestBit(mCameraFlag), s, 0, 31);
            break;
        case DBG_PARENT:
            editDebugParent(page, s, decide);
            break;
        case DBG_ATTACH:
            mAttachPlace = static_cast<uint8_t>(cDebugMenu::wrapStep(mAttachPlace, s, 0, 8));
            break;
        case DBG_REL_WIDTH:
        case DBG_REL_HEIGHT: {
            int16_t& value = k == DBG_REL_WIDTH ? mParentRelativeWidth : mParentRelativeHeight;
            // The first step away from "not set" lands on 0 whatever its size, because
            // kNoRelativeSize is a marker and not a number to count from.
            if (s != 0) value = value == kNoRelativeSize ? 0 : static_cast<int16_t>(value + s);
            // Comes after the step so that decide wins when both arrive together, and the size is
            // unset again.
            if (decide) value = kNoRelativeSize;
            break;
        }
        case DBG_ALIGN:
            mAlign = static_cast<uint8_t>(cDebugMenu::wrapStep(mAlign, s, 0, 8));
            break;
        case DBG_MOUSEOVER:
            if (sKeyboard* keyboard = sKeyboard::get()) {
                const std::string before = mpMouseOverCode ? *mpMouseOverCode : std::string();
                const std::string after = keyboard->editText(before);
                if (after != before) setMouseOverCode(after);
            }
            break;
        case DBG_HUDF: {
            // Stepping only selects a bit; the flag itself is toggled by decide further down.
            item->mValue = cDebugMenu::wrapStep(item->mValue, s, 0, 17);
            if (!decide) break;
            const uint32_t bit = 1u << item->mValue;
            mHudF ^= bit;
            if (bit == HUDF_3D) {
                // 2D and 3D positions have different meanings, so the old one is dropped. Entering
                // 3D puts the widget at the origin; leaving it puts the widget at the middle of a
                // 16:9 layout, which for a height of 720 is (640, 360, 0).
                if (mHudF & HUDF_3D) {
                    setEased(mPos, Vec3{});
                } else {
                    const float h = layoutHeight();
                    setEased(mPos, Vec3{std::trunc(h * 1.7777778f) * 0.5f, h * 0.5f, 0.0f});
                }
            }
            break;
        }
        default:
            break;
    }
}

void tHudBase::editDebugParent(cHudDmParam& page, int32_t step, bool decide) {
    if (step != 0 && mpGroup && mpGroup->getWidgetCount() > 1) {
        const std::vector<tHudBase*> widgets = mpGroup->copyWidgets();
        const int32_t count = static_cast<int32_t>(widgets.size());
        // Only the direction of the step counts; a large step still moves one widget along the
        // list.
        const int32_t dir = step > 0 ? 1 : -1;
        int32_t index = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (widgets[i]->getId() == page.mParentCandidate) index = i;
        }
        // A candidate not found in the list starts at entry 0. Otherwise adding count keeps the
        // remainder from going negative: with 5 widgets, one back from 0 is (0 - 1 + 5) % 5 = 4.
        index = index < 0 ? 0 : (index + dir + count) % count;
        // The widget itself and everything below it can never be its parent: that would
        // make the chain a loop.
        uint32_t candidate = 0;
        // Skips on in the same direction past unsuitable widgets, trying each entry at most once.
        // If none qualifies, the candidate stays 0.
        for (int32_t tries = 0; tries < count; ++tries) {
            if (!isSelfOrAncestorOf(widgets[index])) {
                candidate = widgets[index]->getId();
                break;
            }
            index = (index + dir + count) % count;
        }
        page.mParentCandidate = candidate;
    }
    if (decide) {
        const sHud* hud = sHud::get();
        tHudBase* parent = hud ? hud->findHudByHash(page.mParentCandidate) : nullptr;
        // Checked again at the moment of applying, since the candidate is only an id kept on the
        // page and the chain may have changed after it was picked. A rejected or unknown candidate
        // means no parent.
        if (parent && isSelfOrAncestorOf(parent)) parent = nullptr;
        if (parent != mpParent) {
            mpParent = parent;
            if (parent) {
                // mPos is relative to the parent, so the present world position is converted into
                // the new parent's space. Rotation and scale are not converted.
                const Vec3 world = mWorldMatrix.getTranslation();
                setEased(mPos, Vec3::transform(world, inverseMatrix(parent->getWorldMatrix())));
                const uint8_t parentList = parent->getList();
                // A child has to compute one task list after its parent to read that parent's
                // final values of the frame, so the widget and what hangs below it are moved when
                // the lists do not fit.
                if (parentList != kNoList && getList() != parentList + 1)
                    setTaskListRecursive(static_cast<uint8_t>(parentList + 1));
                inheritParentDisplay();
            }
            // The parent is not among the inputs compared for reuse of the local matrix, so the
            // stored one must be dropped by hand.
            mbLocalInputsValid = false;
            page.requestRebuild();
        }
    }
    if (sKeyboard::pressedNow(sKeyboard::KEY_DELETE) && mpParent) {
        mpParent = nullptr;
        mbLocalInputsValid = false;
        page.requestRebuild();
    }
}

void tHudBase::editDebugMouse(bool rotation) {
    (void)rotation;
    if (!sKeyboard::heldNow(sKeyboard::KEY_SHIFT)) return;
    sCamera* cameras = sCamera::get();
    if (cameras) {
        cameras->mLockBits |= sCamera::LOCK_ALL;
        const uint32_t buttons = cameras->getMouseButtons();
        const Vec2 delta = cameras->getMouseMotion();
        const tCamera* camera = cameras->getActiveCamera();
        // A 3D widget moves by a vector from the active camera; a 2D one, or any widget without a
        // camera, uses the raw mouse motion in x and y.
        const Vec3 m = is3d() && camera ? camera->calcViewVector(1.0f) : Vec3{delta.x, delta.y, 0.0f};
        const bool left = (buttons & sCamera::BUTTON_LEFT) != 0;
        const bool right = (buttons & sCamera::BUTTON_RIGHT) != 0;
        // Both buttons are tested first, as the single-button branches would otherwise take the
        // drag. Vertical motion then moves the widget along the camera's direction, or along z
        // without a camera.
        if (left && right) {
            const Vec3 forward = camera ? camera->getDirection() : Vec3{0.0f, 0.0f, 1.0f};
            setEased(mPos, easedVec(mPos) + forward * (-kMouseRate * m.y));
        } else if (left) {
            setEased(mPos, easedVec(mPos) + m * kMouseRate);
        } else if (right) {
            Vec3 r = easedVec(mRot);
            // Vertical motion turns around x and horizontal motion around y, taken from the raw
            // mouse motion even for a 3D widget.
            r.x += kMouseRate * delta.y;
            r.y += kMouseRate * delta.x;
            setEased(mRot, r);
        }
        // Separate from the chain above, so a roll around z can be combined with a move or turn in
        // the same call. The rotation is read again to include what the right button just changed.
        if (buttons & sCamera::BUTTON_MIDDLE) {
            Vec3 r = easedVec(mRot);
            r.z -= kMouseRate * m.x;
            setEased(mRot, r);
        }
    }
    // Still needs Shift, because of the early return at the top, but works without a camera
    // manager.
    if (sKeyboard::pressedNow(sKeyboard::KEY_INSERT)) {
        const Vec3 p = easedVec(mPos);
        const Vec3 r = easedVec(mRot);
        char text[256];
        // Positions are rounded to whole units and rotations to one decimal, so the copied lines
        // can differ slightly from the widget's exact values.
        std::snprintf(text, sizeof(text),
                      "\t\thud_setPos( HUD_,\t_POS3(%0.0f, %0.0f, %0.0f) );\n"
                      "\t\thud_setRot( HUD_,\t_DEG3(%0.1f, %0.1f, %0.1f) );\n",
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z));
        copyToClipboard(text);
    }
}

void tHudBase::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    const uint32_t k = static_cast<uint32_t>(item.mKind) - kDebugBaseId;
    if (k >= DBG_COUNT) return;
    switch (k) {
        case DBG_NAME:
            debug_print::format(color, "Name : \"%s\"\n", mName.c_str());
            break;
        case DBG_POS:
            item.printVector3(4, "Pos   : ", easedVec(mPos), editing, color);
            break;
        case DBG_SIZE: {
            const float f = editUnitScale();
            const sHud* hud = sHud::get();
            const float v[2] = {mWidth * f, mHeight * f};
            item.printVector(hud && hud->m1080Mode ? 2 : 4, "WH    : ", v, editing, color);
            break;
        }
        case DBG_SCALE:
            item.printVector3(2, "Scale : ", easedVec(mScale), editing, color);
            break;
        case DBG_ROT:
            item.printVector3(5, "Rotate: ", easedVec(mRot), editing, color);
            break;
        case DBG_COLOR: {
            static const char* const kCorners[4] = {
                "Color LT : ", "Color LB : ", "Color RT : ", "Color RB : "};
            const int32_t corner = item.mValue & 3;
            item.printColor(kCorners[corner], mColor[corner].mCurrent, editing, color, true);
            break;
        }
        case DBG_ALPHA:
            debug_print::format(color, "Alpha   : %4.2f\n", static_cast<double>(mAlpha.mCurrent));
            break;
        case DBG_BLEND:
            // The name lookup guards its index separately from the printed number: an out-of-range
            // blend still shows its own number, next to the name of entry 0.
            debug_print::format(color, "Blend   : %d/%d \"%s\"\n", mBlend, 13,
                                kBlendNames[mBlend < 14 ? mBlend : 0]);
            break;
        case DBG_PASS:
            debug_print::format(color, "DrawPass : %d/%d \"%s\"\n", mDrawPass, 3, kPassNames[mDrawPass & 3]);
            break;
        case DBG_PRIORITY:
            // Shown relative to the default of 4096, while editDebug steps the raw value: 4100
            // prints as 4 and 0 as -4096.
            debug_print::format(color, "DrawPriority : %d\n", int{DrawPriority} - 4096);
            break;
        case DBG_CAMERA:
            debug_print::format(color, "DrawCamera : %d\n", lowestBit(mCameraFlag));
            break;
        case DBG_PARENT: {
            // Both numbers are positions in the group's list, not ids; -1 stands for no parent, no
            // candidate or no group.
            int32_t current = -1;
            int32_t candidate = -1;
            if (mpGroup) {
                current = mpParent ? mpGroup->indexOfHud(mpParent->getId()) : -1;
                candidate = page.mParentCandidate ? mpGroup->indexOfHud(page.mParentCandidate) : -1;
            }
            debug_print::format(color, "Parent  : %d -> %d\n", current, candidate);
            // While the row is being edited, the candidate is outlined in green and the current
            // parent in magenta, so the choice can be seen on screen before decide applies it.
            if (editing) {
                if (const sHud* hud = sHud::get())
                    page.outline(hud->findHudByHash(page.mParentCandidate), 0xFF00FF00u, false);
                page.outline(mpParent, 0xFFFF00FFu, true);
            }
            break;
        }
        case DBG_ATTACH:
            debug_print::format(color, "Parent Attach : %d/%d \"%s\"\n", mAttachPlace, 8,
                                kPlaceNames[mAttachPlace < 9 ? mAttachPlace : 4]);
            break;
        case DBG_REL_WIDTH:
        case DBG_REL_HEIGHT: {
            const int16_t value = k == DBG_REL_WIDTH ? mParentRelativeWidth : mParentRelativeHeight;
            const std::string text = value == kNoRelativeSize ? std::string("-") : std::to_string(value);
            debug_print::format(
                color, k == DBG_REL_WIDTH ? "Parent Relative Width  : %s\n" : "Parent Relative Height : %s\n",
                text.c_str());
            break;
        }
        case DBG_ALIGN:
            debug_print::format(color, "Align   : %d/%d \"%s\"\n", mAlign, 8,
                                kPlaceNames[mAlign < 9 ? mAlign : 4]);
            break;
        case DBG_MOUSEOVER:
            debug_print::format(color, "MouseOverCode : %s\n",
                                mpMouseOverCode ? mpMouseOverCode->c_str() : "");
            break;
        case DBG_HUDF:
            // The left side lists the flags that are set; the right side names the one decide
            // would toggle, with an index outside the table shown as entry 0.
            debug_print::format(color, "HUDF    : %s << %s\n", flagNames(mHudF).c_str(),
                                kHudFlagNames[item.mValue >= 0 && item.mValue < 18 ? item.mValue : 0]);
            break;
        default:
            break;
    }
}

}  // namespace Vx
