/*
 * Reads the desktop mode and user locale at construction; a failed display query leaves the base
 * class defaults.
 */
#include "system/cInitializerWindows.h"

#include "platform/Display.h"
#include "platform/Locale.h"

namespace Vx {

cInitializerWindows::cInitializerWindows() {
    platform::DisplayMode mode;
    if (platform::getDesktopDisplayMode(mode)) {
        mDesktopWidth = mode.width;
        mDesktopHeight = mode.height;
        // An unreported rate keeps 60.
        if (mode.refreshRate > 0) mRefreshRate = mode.refreshRate;
    }
    mLocaleId = platform::getUserLocaleId();
}

}  // namespace Vx
