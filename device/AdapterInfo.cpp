/*
 * Reads the GL renderer string only with a context on the main thread; otherwise, or on null,
 * returns empty.
 */
#include "device/AdapterInfo.h"

#include <epoxy/gl.h>

#include "device/MainThread.h"

namespace Zarnik {

std::string getAdapterDescription() {
    if (!hasGpuContext() || !isMainThread()) return std::string();
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

}  // namespace Zarnik
