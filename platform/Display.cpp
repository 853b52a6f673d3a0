/*
 * Reads the desktop mode of SDL's display 0, starting the video subsystem for the query only when
 * it is not already up.
 */
#include "platform/Display.h"

#include <SDL.h>

namespace platform {

bool getDesktopDisplayMode(DisplayMode& out) {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode{};
    const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    // Comes before the failure return so that a failed query gives the subsystem back too.
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!ok) return false;
    out.width = mode.w;
    out.height = mode.h;
    out.refreshRate = mode.refresh_rate;
    return true;
}

}  // namespace platform
