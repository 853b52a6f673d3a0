/*
 * Shows modal SDL message boxes and falls back to standard error when that is not possible. Both
 * showMessageBox and askYesNo first ask dialogsAvailable, then hold a MessageBoxShowing while SDL
 * blocks, which is what isMessageBoxShowing reports on.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// A count instead of a flag, so that overlapping boxes keep it above zero until the last one
// closes; atomic, so they may be on different threads.
std::atomic<int> gShowing{0};

}  // namespace

MessageBoxShowing::MessageBoxShowing() {
    ++gShowing;
}

MessageBoxShowing::~MessageBoxShowing() {
    --gShowing;
}

bool isMessageBoxShowing() {
    return gShowing.load() > 0;
}

bool dialogsAvailable() {
    // Presence alone counts, so even an empty YOHA_NO_DIALOGS turns dialogs off, whereas the
    // display variables must be non-empty.
    if (std::getenv("YOHA_NO_DIALOGS")) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool showMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind) {
    if (dialogsAvailable()) {
        Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        MessageBoxShowing showing;
        // On failure control leaves this block, which ends the showing mark, and goes on to the
        // standard error output.
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return true;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return false;
}

bool askYesNo(const std::string& caption, const std::string& text) {
    if (dialogsAvailable()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.title = caption.c_str();
        data.message = text.c_str();
        data.numbuttons = 2;
        data.buttons = buttons;
        int answer = 0;
        MessageBoxShowing showing;
        // SDL stores the id of the pressed button in answer; 1 is Yes, and any other value, such
        // as that of a box closed without a choice, counts as No.
        if (SDL_ShowMessageBox(&data, &answer) == 0) return answer == 1;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return false;
}

}  // namespace platform
