#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

bool dialogsAvailable() {
    if (std::getenv("YOHA_NO_DIALOGS")) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool showMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind) {
    if (dialogsAvailable()) {
        Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return true;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return false;
}

}  // namespace platform
