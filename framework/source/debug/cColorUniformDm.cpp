/*
 * Edits and prints a uniform-colour filter through its debug page: onOpen lays out the lines,
 * execute applies the frame's step to the cursor line, and drawItem prints each line. Both look
 * the filter up again on each call and do nothing when it is not found.
 */
#include "debug/cColorUniformDm.h"

#include <algorithm>

#include "graphics/cColorUniform.h"

namespace Vx {

cColorUniformDm::cColorUniformDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cColorUniformDm::onOpen();
}

void cColorUniformDm::onOpen() {
    beginLines();
    addItem(LINE_COLOR);
    addItem(LINE_ALPHA);
}

void cColorUniformDm::execute() {
    cColorUniform* uniform = findTargetAs<cColorUniform>();
    cDebugMenuItem* item = getCursorItem();
    if (!uniform || !item) return;
    switch (item->mKind) {
        case LINE_COLOR: {
            const Vec3& current = uniform->mColor.mCurrent;
            float value[4] = {current.x, current.y, current.z, 1.0f};
            // Called even with a zero step, because a decide press moves to the next component in
            // here. setValue waits for a real step, so resting the cursor on the line leaves the
            // easing running.
            item->editVector(value, static_cast<float>(mStep) * 0.01f, true);
            if (mStep != 0) uniform->mColor.setValue(Vec3(value[0], value[1], value[2]));
            break;
        }
        case LINE_ALPHA:
            if (mStep != 0) {
                // One step is 0.01, so 0.50 with a step of 4 becomes 0.54, and 0.99 stops at 1.0.
                const float alpha = std::clamp(uniform->mAlpha.mCurrent + static_cast<float>(mStep) * 0.01f, 0.0f, 1.0f);
                uniform->mAlpha.setValue(alpha);
            }
            break;
        default:
            break;
    }
}

void cColorUniformDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const cColorUniform* uniform = findTargetAs<cColorUniform>();
    if (!uniform) return;
    switch (item.mKind) {
        case LINE_COLOR: {
            const Vec3& c = uniform->mColor.mCurrent;
            item.printColorF("MulColor : ", ColorF(c.x, c.y, c.z, 1.0f), isCursor, color, true);
            break;
        }
        case LINE_ALPHA:
            debug_print::format(color, "Alpha : %0.2f\n", uniform->mAlpha.mCurrent);
            break;
        default:
            break;
    }
}

}  // namespace Vx
