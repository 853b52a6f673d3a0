/*
 * Lets a developer attach HUD widgets to a movable frame and shift their offsets inside it. Input
 * changes the chosen widget's attachment, which holds a pointer to the page's own matrix, so
 * moving that matrix with the mouse moves the frame the attached widgets refer to. The selection
 * is kept as an index into the main group and looked up again at each use, so a missing group or
 * widget simply yields nothing to edit. Because of the shared pointer, the destructor has to
 * detach the widgets before the matrix goes away.
 */
#include "widget/cHudDmFix.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "debug/cDebugMenuRoot.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"
#include "input/sKeyboard.h"
#include "math/cAttachment.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

namespace {

constexpr float kHighlightFall = 0.017f;
constexpr float kHighlightEnd = 1e-5f;
constexpr float kCrossSize = 50.0f;
constexpr float kLineHalf = 64.0f;
constexpr float kPivotSize = 100.0f;
constexpr uint32_t kPivotPriority = 128;

// The strength becomes the top byte of the colour and replaces any alpha in rgb. For 0xFFFF00 and
// 0.5 the alpha is 127 (127.5 cut off), which gives 0x7FFFFF00.
Color markColor(uint32_t rgb, float amount) {
    const auto alpha = static_cast<uint32_t>(std::clamp(amount, 0.0f, 1.0f) * 255.0f);
    return Color((rgb & 0x00FFFFFFu) | (alpha << 24));
}

Vec4 row(const Vec3& v, float w) {
    return Vec4(v.x, v.y, v.z, w);
}

// The same link with another offset: the frame (and joint) kept, the has-offset flag from
// the offset's length.
cAttachment withOffset(const cAttachment& attachment, const Vec3& offset) {
    return cAttachment(attachment.getTargetMatrix(), attachment.getJointMatrix(), offset);
}

}  // namespace

cHudGroup* cHudDmFix::mainGroup() {
    const sHud* hud = sHud::get();
    return hud ? hud->findGroup(0) : nullptr;
}

cHudDmFix::cHudDmFix(cDebugMenuRoot* root) : cDebugMenu(root, kTypeId) {
    mTitle = "HudMenu MatrixFix";
    mWidth = kDefaultWidth;
    // Without a current camera the frame is the identity at the origin.
    const sCamera* cameras = sCamera::get();
    if (const tCamera* camera = cameras ? cameras->findCamera(0) : nullptr) {
        // The rows hold right, up, direction and position. The axes take w = 0 and the position w
        // = 1, so translation applies to points and not to directions.
        mMatrix = Matrix(row(camera->getRight(), 0.0f), row(camera->getUp(), 0.0f), row(camera->getDirection(), 0.0f),
                         row(camera->mTarget, 1.0f));
    }
}

cHudDmFix::~cHudDmFix() {
    // A widget must not keep reading the frame once it is gone: every widget fixed to it
    // keeps its offset as a fixed place instead.
    const sHud* hud = sHud::get();
    if (!hud) return;
    // The manager is locked first and each group's widget mutex inside it; code that takes both
    // should keep this order, or two threads could block each other.
    cScopedLock lock(hud);
    for (uint32_t list = 0; list < sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            std::lock_guard<std::recursive_mutex> widgets(group->getWidgetMutex());
            for (tHudBase* widget : group->getWidgets()) {
                // The comparison is by address, so a widget attached to some other matrix keeps
                // its link even if the values are equal.
                if (widget->mAttachment.getTargetMatrix() == &mMatrix)
                    widget->mAttachment = cAttachment(widget->mAttachment.getOffset());
            }
        }
    }
}

void cHudDmFix::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "HudMenu MatrixFix";
    clearItems();
    // The line number becomes the item's mKind, which execute and drawItem switch on.
    for (int32_t line = 0; line < LINE_COUNT; ++line) addItem(line);
}

tHudBase* cHudDmFix::getSelectedHud() const {
    const cHudGroup* group = mainGroup();
    return group && mHudPos >= 0 ? group->getHud(static_cast<size_t>(mHudPos)) : nullptr;
}

bool cHudDmFix::update() {
    // Set ahead of the base step, so that an execute run from there sees this frame's press and
    // not the last one's.
    mbDecide = isCurrentTree() && debug_input::decidePressed();
    const bool back = cDebugMenu::update();
    if (sKeyboard::heldNow(kMatrixKey)) {
        const sCamera* cameras = sCamera::get();
        editMatrix(cameras ? cameras->findCamera(0) : nullptr);
    }
    return back;
}

void cHudDmFix::editMatrix(tCamera* camera) {
    const sCamera* cameras = sCamera::get();
    if (!camera || !cameras) return;
    camera->clearFlags(tCamera::FLAG_FREE);
    const uint32_t buttons = cameras->getMouseButtons();
    const bool left = (buttons & sCamera::BUTTON_LEFT) != 0;
    const bool right = (buttons & sCamera::BUTTON_RIGHT) != 0;
    // A button acts here only while the other is up; with both held the frame neither moves nor
    // turns.
    if (left && !right) {
        const Vec3 move = camera->calcViewVector(kMoveRate);
        mMatrix.r3 = Vec4(mMatrix.r3.x + move.x, mMatrix.r3.y + move.y, mMatrix.r3.z + move.z, 1.0f);
    }
    // Tested after the drag, so a double click wins over a move made in the same call. Only the
    // position returns to the origin; the axes stay.
    if (buttons & sCamera::BUTTON_LEFT_DOUBLE) mMatrix.r3 = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    if (right && !left) {
        // The horizontal mouse motion drives both turns: a motion of 50 gives 5 degrees, applied
        // about the camera's up axis and then about its right axis.
        const float degrees = cameras->getMouseMotion().x * kTurnDegrees;
        mMatrix.rotateAxisDegrees(camera->getUp(), degrees);
        mMatrix.rotateAxisDegrees(camera->getRight(), degrees);
    }
    if (buttons & sCamera::BUTTON_RIGHT_DOUBLE) {
        // The position is saved first because assigning the identity would also reset the fourth
        // row.
        const Vec4 position = mMatrix.r3;
        mMatrix = Matrix::identity;
        mMatrix.r3 = position;
    }
}

void cHudDmFix::execute() {
    const cDebugMenuItem* item = getCursorItem();
    cHudGroup* group = mainGroup();
    if (!item || !group) return;
    // Held to the end of the method, so the count, the chosen widget and the edit of its
    // attachment all fall under one lock. The mutex is recursive, so a callee that locks it again
    // on this thread does not block.
    std::lock_guard<std::recursive_mutex> lock(group->getWidgetMutex());
    const auto count = static_cast<int32_t>(group->getWidgetCount());
    if (item->mKind == LINE_HUD) {
        if (count <= 0) return;
        const uint32_t repeat = debug_input::padRepeat();
        if (repeat & kPadLeft) {
            // Stepping wraps at both ends: with five widgets, left from 0 goes to 4 and right from
            // 4 goes to 0.
            mHudPos = static_cast<int16_t>(mHudPos - 1 < 0 ? count - 1 : mHudPos - 1);
            mHighlight = 1.0f;
        }
        if (repeat & kPadRight) {
            mHudPos = static_cast<int16_t>(mHudPos + 1 > count - 1 ? 0 : mHudPos + 1);
            mHighlight = 1.0f;
        }
        return;
    }
    tHudBase* widget = getSelectedHud();
    if (!widget) return;
    cAttachment& link = widget->mAttachment;
    Vec3 offset = link.getOffset();
    switch (item->mKind) {
        case LINE_FIX:
            if (!mbDecide) break;
            // Toggles the link, whichever matrix it points to. The offset numbers carry over
            // unconverted, so the same values are read as a fixed place in one state and as an
            // offset in the frame in the other.
            link = link.hasTarget() ? cAttachment(offset) : cAttachment(&mMatrix, offset);
            break;
        case LINE_OFFSET_X:
            // The step is added to one axis and the whole attachment is rebuilt, since the target
            // and joint pointers have to survive the change.
            offset.x += static_cast<float>(mStep);
            link = withOffset(link, offset);
            break;
        case LINE_OFFSET_Y:
            offset.y += static_cast<float>(mStep);
            link = withOffset(link, offset);
            break;
        case LINE_OFFSET_Z:
            offset.z += static_cast<float>(mStep);
            link = withOffset(link, offset);
            break;
        default:
            break;
    }
}

void cHudDmFix::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const cHudGroup* group = mainGroup();
    const tHudBase* widget = getSelectedHud();
    const Vec3 offset = widget ? widget->mAttachment.getOffset() : Vec3{};
    switch (item.mKind) {
        case LINE_HUD: {
            const auto count = group ? static_cast<int32_t>(group->getWidgetCount()) : 0;
            // Both figures count from 0, so the second is the last index and not the number of
            // widgets: the first of five shows as 0/4.
            debug_print::format(color, "HUD : %d/%d \n", mHudPos, count - 1);
            break;
        }
        case LINE_FIX:
            debug_print::format(color, "Fix      : %s\n", widget && widget->mAttachment.hasTarget() ? "ON" : "OFF");
            break;
        case LINE_OFFSET_X:
            debug_print::format(color, "Offset X : %5.1f\n", static_cast<double>(offset.x));
            break;
        case LINE_OFFSET_Y:
            debug_print::format(color, "       Y : %5.1f\n", static_cast<double>(offset.y));
            break;
        case LINE_OFFSET_Z:
            debug_print::format(color, "       Z : %5.1f\n", static_cast<double>(offset.z));
            break;
        default:
            break;
    }
}

void cHudDmFix::draw() {
    const tHudBase* widget = getSelectedHud();
    sPrim* prims = sPrim::get();
    // The marker is drawn before the fade below, so a fresh highlight of 1 appears once at full
    // strength.
    if (widget && mHighlight >= kHighlightEnd && prims) {
        const Color color = markColor(kMarkColor, mHighlight);
        const Vec3 at = widget->getWorldMatrix().getTranslation();
        if (widget->is3d()) {
            prims->addPrimCross(cPrimCross(at, kCrossSize, color), 0, widget->mCameraFlag);
        } else {
            // A flat widget gets a cross of two lines, each 128 units long and centred on its
            // world position.
            prims->addPrim2Line(cPrim2Line(Vec2{at.x - kLineHalf, at.y}, Vec2{at.x + kLineHalf, at.y}, color, color));
            prims->addPrim2Line(cPrim2Line(Vec2{at.x, at.y - kLineHalf}, Vec2{at.x, at.y + kLineHalf}, color, color));
        }
    }
    if (mHighlight >= kHighlightEnd) {
        sTimer* timer = sTimer::get();
        // With a delta of 1 the highlight falls from 1 to 0 in 59 draws (1 / 0.017 is about 58.8).
        // Without a timer each draw counts as a delta of 1.
        mHighlight = std::clamp(mHighlight - kHighlightFall * (timer ? timer->getDeltaTime() : 1.0f), 0.0f, 1.0f);
    }
    if (prims) {
        const Matrix& m = mMatrix;
        prims->addPrimPivot(cPrimPivot(Vec3{m.r0.x, m.r0.y, m.r0.z}, Vec3{m.r1.x, m.r1.y, m.r1.z},
                                       Vec3{m.r2.x, m.r2.y, m.r2.z}, m.getTranslation(), kPivotSize),
                            kPivotPriority);
    }
    if (widget) {
        const Vec3 p = widget->mAttachment.getPosition();
        debug_print::format(cDebugMenuItem::kDefaultColor, "Matrix Pos : %5.1f,%5.1f,%5.1f\n", static_cast<double>(p.x),
                            static_cast<double>(p.y), static_cast<double>(p.z));
        debug_print::text(cDebugMenuItem::kDefaultColor, "F11 : Matrix Edit\n");
    }
}

}  // namespace Vx
