/*
 * Turns GPU errors into exceptions: checkGl reads one, drains the rest through clearGlErrors and
 * hands the first to throwGl.
 */
#include "device/GlCheck.h"

#include <epoxy/gl.h>

#include "device/CGraphicsException.h"
#include "device/MainThread.h"

namespace Zarnik {

void clearGlErrors() {
    checkGlThread("clearGlErrors");
    // A lost context reports its error forever; bound the loop.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void checkGl(const char* text) {
    checkGlThread("checkGl");
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // GL can hold several error flags, and one left behind would be blamed on a later call.
    clearGlErrors();
    throwGl(text, error);
}

void throwGl(const char* text, uint32_t code) {
    throw CGraphicsException(text, static_cast<int32_t>(code == 0 ? GL_OUT_OF_MEMORY : code));
}

}  // namespace Zarnik
