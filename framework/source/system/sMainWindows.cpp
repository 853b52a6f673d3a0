/*
 * Runs the desktop side of the application: start-up, window placement, window messages, hooks,
 * opening files and naming screenshots. The constructor reads the desktop size and enters the
 * working folder, on which the relative paths used later depend. init takes the instance lock and
 * registers a hook that passes device-layer messages to messageHook; initWindow then places the
 * window once the device layer is up. messageHook updates the active flag, forwards input to the
 * mouse, keyboard and pad objects, and runs the registered callbacks. applyWindowMode may ask for
 * a second placement, which updateWindow carries out on a later frame.
 */
#include "system/sMainWindows.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "device/Device.h"
#include "device/RenderTarget.h"
#include "device/Window.h"
#include "device/debugPrint.h"
#include "file/cPath.h"
#include "graphics/sGraphics.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "platform/Display.h"
#include "platform/InstanceLock.h"
#include "platform/KeyState.h"
#include "platform/LocalTime.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

// mLanguage is an index into the message tables below. A locale id of 0 matches everything in
// getLanguageOfLocale, so a row placed after such a row would never be reached.
struct LOCALE_LANGUAGE_T {
    uint32_t mLocaleId;
    uint8_t mLanguage;
};

// Tried in order; the last row takes any other locale.
constexpr LOCALE_LANGUAGE_T kLocaleLanguages[] = {
    {platform::kLocaleJapanese, 0},        {platform::kLocaleEnglishUS, 1},
    {platform::kLocaleEnglishCanada, 1},   {platform::kLocaleChinesePRC, 3},
    {platform::kLocaleChineseHongKong, 2}, {platform::kLocaleChineseTaiwan, 2},
    {platform::kLocaleKorean, 4},          {0, 1},
};

// Indexed by language number, so the order must agree with kLocaleLanguages; index 1 is the
// fallback for numbers out of range.
constexpr const char* kMultipleInstanceMessages[] = {
    "複数起動はできません。",
    "Cannot have multiple instances open at once.",
    "無法同時啟動多個遊戲",
    "无法同时启动多个游戏",
    "게임을 여러 개 기동할 수는 없습니다.",
    "No se pueden tener varias instancias abiertas a la vez.",
};

// Same language order as the table above. The Escape handling checks the index against a literal
// 6, so a change in the number of texts has to be made there as well.
constexpr const char* kExitMessages[] = {
    "終了してもよろしいですか？", "Exit the game?",           "確定要結束遊戲嗎？",
    "确定要结束游戏吗？",         "게임을 종료하시겠습니까?", "¿Salir del juego?",
};

constexpr uint64_t kKeyEscape = 27;
constexpr uint64_t kKeyPrintScreen = 44;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyInsert = 45;
// A dropped path must fit this buffer with its terminating zero.
constexpr size_t kMaxDropPathBytes = 520;

// The window takes dropped files only while someone handles them.
void acceptDrops(bool accept) {
    // Before the video subsystem is up the request is dropped, not remembered; initWindow repeats
    // it from the handler list.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    const int state = accept ? SDL_ENABLE : SDL_DISABLE;
    SDL_EventState(SDL_DROPBEGIN, state);
    SDL_EventState(SDL_DROPFILE, state);
    SDL_EventState(SDL_DROPTEXT, state);
    SDL_EventState(SDL_DROPCOMPLETE, state);
}

}  // namespace

sMainWindows::sMainWindows(const std::string& workingFolder) {
    platform::DisplayMode desktop;
    // If the query fails both sizes stay 0, and applyWindowMode then uses the render size as the
    // desktop size.
    if (platform::getDesktopDisplayMode(desktop)) {
        mDesktopWidth = desktop.width;
        mDesktopHeight = desktop.height;
    }
    mExecutablePath = platform::getExecutablePath();
    mExecutableFolder = platform::getExecutableFolder();
    // Only the folder to enter is replaced here; mExecutableFolder keeps naming the executable's
    // own folder.
    const std::string& folder = workingFolder.empty() ? mExecutableFolder : workingFolder;
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        Zarnik::debugPrint("sMainWindows: cannot enter the program's folder %s", folder.c_str());
    }
}

// Defined here because the header only forward-declares platform::InstanceLock, and the unique_ptr
// needs the complete type to delete it.
sMainWindows::~sMainWindows() = default;

bool sMainWindows::init(const char* appName) {
    // Must come first: the lock and the message box below use the mAppName it stores.
    sMain::init(appName);
    // Kept in a member so that the lock object lives as long as the application and not just for
    // this check.
    mInstanceLock = std::make_unique<platform::InstanceLock>(mAppName);
    switch (mInstanceLock->acquire()) {
        case platform::InstanceLock::Status::Acquired:
            break;
        case platform::InstanceLock::Status::HeldByOther: {
            const uint8_t language = getLanguageOfLocale(platform::getUserLocaleId());
            platform::showMessageBox(mAppName, getMultipleInstanceMessage(language));
            mInstanceLock.reset();
            mbRunning = false;
            return false;
        }
        case platform::InstanceLock::Status::Failed:
            // Without a lock file the check cannot be made; running beats refusing to start.
            Zarnik::debugPrint("sMainWindows::init: no instance lock at %s; starting unchecked",
                               mInstanceLock->getPath().c_str());
            break;
    }
    // Reached only when start-up goes ahead, so a refused second instance leaves no hook behind.
    // The cast also gives null when the global application object is of another kind.
    if (!mbHookDisable) {
        // The hook finds the application through its global pointer, so a hook left in the
        // list after the application is gone answers nothing.
        Zarnik::windowMessageHooks.push_back(
            [](SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
                auto* app = dynamic_cast<sMainWindows*>(sMain::get());
                return app != nullptr && app->messageHook(window, message, wParam, lParam);
            });
    }
    return true;
}

void sMainWindows::initWindow() {
    applyWindowMode();
    // Print Screen arrives as an ordinary key message here, and pads report their arrival
    // through the device layer's device-change messages: nothing to register. The screen
    // saver and the monitor's power saving stay off while the program runs.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DisableScreenSaver();
    // Handlers may have been added before the video subsystem started, when acceptDrops could do
    // nothing; this brings the event state in line with the list.
    acceptDrops(!mDropHandlers.empty());
}

// Works out the render size, compares its shape with the desktop's and asks the device layer for
// the matching state. When the configuration, the device layer or a usable size is missing it
// returns early and leaves mLastWindowMode as it was.
void sMainWindows::applyWindowMode() {
    const sConfig* config = sConfig::get();
    if (!config || !Zarnik::isInitialized()) return;
    const sGraphics* graphics = sGraphics::get();
    int32_t renderWidth = graphics ? graphics->mScreen.mRenderWidth : config->mResolutionW;
    int32_t renderHeight = graphics ? graphics->mScreen.mRenderHeight : config->mResolutionH;
    if (renderWidth == 0) renderWidth = Zarnik::getClientWidth();
    if (renderHeight == 0) renderHeight = Zarnik::getClientHeight();
    // Both values are divisors or factors of the aspect ratios below, so zero or negative sizes
    // must stop here.
    if (renderWidth <= 0 || renderHeight <= 0) return;
    const int32_t desktopWidth = mDesktopWidth > 0 ? mDesktopWidth : renderWidth;
    const int32_t desktopHeight = mDesktopHeight > 0 ? mDesktopHeight : renderHeight;
    const float a = static_cast<float>(renderHeight) / static_cast<float>(renderWidth);
    const float d = static_cast<float>(desktopHeight) / static_cast<float>(desktopWidth);
    // Ratios are height over width: 1280x720 and 1920x1080 both give 0.5625 and count as equal.
    // The tolerance absorbs float rounding.
    const bool sameAspect = std::fabs(a - d) < 0.00001f;
    SDL_Window* window = Zarnik::getWindowHandle();

    // The configuration and setWindowState number their modes differently: configured 1 asks for
    // state 2, configured 2 for state 1, and anything else for state 0.
    switch (config->mWindowMode) {
        case 1: {
            const int32_t width = sameAspect ? renderWidth : desktopWidth;
            const int32_t height = sameAspect ? renderHeight : desktopHeight;
            // When full screen is refused, the window falls back to state 0 at the render size
            // instead of keeping an undefined placement.
            if (!setWindowState(2, width, height, nullptr))
                setWindowState(0, renderWidth, renderHeight, nullptr);
            break;
        }
        case 2: {
            int32_t width = desktopWidth;
            int32_t height = desktopHeight;
            if (!sameAspect && !config->mbBorderlessCinesco) {
                // Shrinks one side to keep the picture's shape. On a 1920x1080 desktop, a 1024x768
                // picture has a = 0.75 > 0.5625, so the width becomes 1080 / 0.75 = 1440;
                // 2560x1080 has a = 0.421875, so the height becomes 1920 * 0.421875 = 810.
                if (a > d) {
                    width = static_cast<int32_t>(static_cast<float>(desktopHeight) / a);
                } else {
                    height = static_cast<int32_t>(static_cast<float>(desktopWidth) * a);
                }
            }
            const int32_t left = (desktopWidth - width) / 2;
            const int32_t top = (desktopHeight - height) / 2;
            // Edges, not a size: the 1440 wide picture is centred with left = 240 and becomes
            // {240, 0, 1680, 1080}.
            const int32_t rect[4] = {left, top, left + width, top + height};
            setWindowState(1, width, height, sameAspect ? nullptr : rect);
            if (window) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
            break;
        }
        default: {
            // The window manager draws the frame; the window is centred on the screen.
            int32_t rect[4];
            Zarnik::computeWindowRect(0, renderWidth, renderHeight, true, rect);
            setWindowState(0, renderWidth, renderHeight, rect);
            if (window) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
            // Leaving exclusive full screen, the window is placed again on the next frame.
            if (mLastWindowMode == 1) {
                if (const sTimer* timer = sTimer::get()) mReapplyFrame = timer->mFrameCount;
            }
            break;
        }
    }
    // Stored last because the windowed case compares against the previous mode. It also ends the
    // repeat: on the second placement the value is no longer 1, so no further one is requested.
    mLastWindowMode = config->mWindowMode;
}

bool sMainWindows::setWindowState(int32_t mode, int32_t width, int32_t height, const int32_t* rect) {
    return Zarnik::setFullscreenState(mode, width, height, rect);
}

void sMainWindows::updateWindow() {
    if (mReapplyFrame == 0) return;
    const sTimer* timer = sTimer::get();
    // A request made in frame 100 is served from frame 101 on. It is cleared before the call so
    // that applyWindowMode is free to set a new one.
    if (timer && timer->mFrameCount > mReapplyFrame) {
        mReapplyFrame = 0;
        applyWindowMode();
    }
}

// Only the Escape handling returns true directly. Every other path, including messages already
// forwarded to the mouse or keyboard, ends in handleMessage, so a derived class sees those too.
bool sMainWindows::messageHook(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case Zarnik::WINDOW_MESSAGE_ACTIVATE: {
            const sConfig* config = sConfig::get();
            const bool borderless = config != nullptr && config->mWindowMode == 2;
            if (wParam != 0) {
                mbActive = true;
                if (borderless && window) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
                // The lock is held while the callbacks run, so other threads wait to add or remove
                // hooks. The loop walks the live list, unlike the drop handling below, so a
                // callback must not change it.
                cScopedLock lock(this);
                for (const HOOK_ENTRY_T<ActivateHook>& entry : mActivateHooks) {
                    if (entry.mCallback) entry.mCallback();
                }
            } else if (!platform::isMessageBoxShowing()) {
                // The focus went elsewhere than to one of the program's own message boxes.
                mbActive = false;
                if (borderless && window) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
            }
            break;
        }
        case Zarnik::WINDOW_MESSAGE_DROPFILES: {
            // For this message lParam carries the address of the list of dropped paths; the list
            // is only read here.
            const auto* files =
                reinterpret_cast<const std::vector<std::string>*>(static_cast<intptr_t>(lParam));
            if (mDropHandlers.empty() || files == nullptr || files->empty()) break;
            const std::string& first = files->front();
            // The comparison leaves room for the terminating zero: 519 bytes pass, 520 are
            // refused.
            if (first.size() >= kMaxDropPathBytes) {
                VX_WARNING("Dropped path too long (%zu bytes); ignored", first.size());
                break;
            }
            const cPath path(first);
            if (path.empty()) break;
            // A handler may change the list; the drop goes to the handlers it began with.
            const std::vector<HOOK_ENTRY_T<DropHandler>> handlers = mDropHandlers;
            for (const HOOK_ENTRY_T<DropHandler>& entry : handlers) {
                if (entry.mCallback) entry.mCallback(path);
            }
            break;
        }
        case Zarnik::WINDOW_MESSAGE_MOUSEMOVE:
        case Zarnik::WINDOW_MESSAGE_LBUTTONDOWN:
        case Zarnik::WINDOW_MESSAGE_LBUTTONUP:
        case Zarnik::WINDOW_MESSAGE_LBUTTONDBLCLK:
        case Zarnik::WINDOW_MESSAGE_RBUTTONDOWN:
        case Zarnik::WINDOW_MESSAGE_RBUTTONUP:
        case Zarnik::WINDOW_MESSAGE_RBUTTONDBLCLK:
        case Zarnik::WINDOW_MESSAGE_MBUTTONDOWN:
        case Zarnik::WINDOW_MESSAGE_MBUTTONUP:
        case Zarnik::WINDOW_MESSAGE_MBUTTONDBLCLK:
        case Zarnik::WINDOW_MESSAGE_MOUSEWHEEL:
            if (sMouseWindows* mouse = sMouseWindows::get()) {
                mouse->handleMessage(window, message, wParam, lParam);
            }
            break;
        case Zarnik::WINDOW_MESSAGE_DEVICECHANGE:
            if (wParam == Zarnik::DEVICE_ARRIVAL || wParam == Zarnik::DEVICE_REMOVE_COMPLETE) {
                const sConfig* config = sConfig::get();
                // Without a configuration the notice still goes through, and pads that have no
                // interface yet are told of every arrival or removal.
                sPad* pad = sPad::get();
                // A notice about a device the pads already hold, or have never held, changes
                // nothing.
                if (pad && !(config && config->mbPadDeviceNoReset) &&
                    (!pad->getInterface() || pad->getInterface()->isDeviceChange(wParam, lParam))) {
                    pad->notifyDeviceChange();
                }
            }
            break;
        case Zarnik::WINDOW_MESSAGE_KEYDOWN:
            // With the confirmation turned off, Escape is not special and goes on to the keyboard
            // like other keys.
            if (wParam == kKeyEscape && mbExitConfirmation) {
                // Device window mode 2 skips the question and closes at once. Elsewhere a "no"
                // returns true, so the keyboard object never sees that key press.
                if (Zarnik::getWindowMode() != 2) {
                    const sConfig* config = sConfig::get();
                    const uint8_t language = config ? config->getTableLanguage() : 1;
                    if (!platform::askYesNo(mTitle, kExitMessages[language < 6 ? language : 1])) return true;
                }
                // The exit is queued as a window close event, the same kind a user's close
                // produces, so nothing is shut down inside the hook itself.
                SDL_Event close{};
                close.type = SDL_WINDOWEVENT;
                close.window.event = SDL_WINDOWEVENT_CLOSE;
                close.window.windowID = window ? SDL_GetWindowID(window) : 0;
                SDL_PushEvent(&close);
                return true;
            }
            if (wParam == kKeyPrintScreen) {
                // Insert is tested before Home, so holding both gives 2. Leaving the switch here
                // keeps Print Screen away from the keyboard object.
                mScreenShotRequest = platform::getAsyncKeyState(platform::KeyKind::VirtualKey, kKeyInsert) ? 2
                                     : platform::getAsyncKeyState(platform::KeyKind::VirtualKey, kKeyHome)
                                         ? 3
                                         : 1;
                break;
            }
            [[fallthrough]];
        case Zarnik::WINDOW_MESSAGE_SYSKEYDOWN:
        case Zarnik::WINDOW_MESSAGE_CHAR:
            if (sKeyboard* keyboard = sKeyboard::get()) keyboard->handleMessage(message, wParam, lParam);
            break;
        default:
            break;
    }
    return handleMessage(message, wParam, lParam);
}

uint32_t sMainWindows::addActivateHook(ActivateHook hook) {
    cScopedLock lock(this);
    // Counting up before use makes 1 the first id, and removing a hook does not free its id for
    // the next one.
    const uint32_t id = ++mActivateHookId;
    mActivateHooks.push_back({id, std::move(hook)});
    return id;
}

void sMainWindows::removeActivateHook(uint32_t id) {
    cScopedLock lock(this);
    // An unknown id changes nothing; erasing from the vector keeps the calling order of the
    // remaining hooks.
    for (auto it = mActivateHooks.begin(); it != mActivateHooks.end(); ++it) {
        if (it->mId == id) {
            mActivateHooks.erase(it);
            return;
        }
    }
}

void sMainWindows::clearActivateHooks() {
    cScopedLock lock(this);
    mActivateHooks.clear();
}

size_t sMainWindows::getActivateHookCount() {
    cScopedLock lock(this);
    return mActivateHooks.size();
}

uint32_t sMainWindows::addDropHandler(DropHandler handler) {
    acceptDrops(true);
    const uint32_t id = ++mDropHandlerId;
    mDropHandlers.push_back({id, std::move(handler)});
    return id;
}

void sMainWindows::removeDropHandler(uint32_t id) {
    for (auto it = mDropHandlers.begin(); it != mDropHandlers.end(); ++it) {
        if (it->mId == id) {
            mDropHandlers.erase(it);
            break;
        }
    }
    // Tested after the removal, so drops stay enabled until the last handler has gone.
    if (mDropHandlers.empty()) acceptDrops(false);
}

void sMainWindows::clearDropHandlers() {
    acceptDrops(false);
    mDropHandlers.clear();
}

bool sMainWindows::shellOpen(const std::string& relativePath) {
    if (!platform::isPathInsideFolder(relativePath)) {
        VX_WARNING("shellOpen: %s is not inside the program's folder; not opened", relativePath.c_str());
        return false;
    }
    // The working folder: the executable's, which the constructor entered.
    std::error_code error;
    // With the error code overload a failure does not throw; the test below then stops before the
    // shell is called with an empty folder.
    const std::string folder = std::filesystem::current_path(error).string();
    if (error || !platform::shellOpen(folder, relativePath)) {
        VX_WARNING("shellOpen: cannot open %s", relativePath.c_str());
        return false;
    }
    return true;
}

std::string sMainWindows::makeScreenShotName(Zarnik::CRenderTarget& target) {
    static constexpr const char* kFolder = "ScreenShot/";
    std::error_code error;
    // An existing folder is not an error. If it cannot be created, saving the image is where the
    // failure shows.
    std::filesystem::create_directories(kFolder, error);
    const platform::LocalTime now = platform::getLocalTime();
    char name[64];
    for (uint32_t counter = 0;; ++counter) {
        // With year % 100 = 31, month 3 and day 7 the first name tried is
        // ScreenShot/310307_0000.png. The number widens past 9999, and even ten digits fit the 64
        // byte buffer.
        std::snprintf(name, sizeof(name), "%s%02d%02d%02d_%04u.png", kFolder, now.year % 100, now.month,
                      now.day, counter);
        // On an error exists reports false, so the search ends with this name instead of looping
        // on.
        if (!std::filesystem::exists(name, error)) break;
    }
    if (!target.saveAsPng(name)) {
        VX_WARNING("Screenshot %s could not be written", name);
        return std::string();
    }
    return name;
}

void sMainWindows::setTitle(const std::string& title) {
    // Kept even when there is no window yet, and also handed to the exit question.
    mTitle = title;
    if (SDL_Window* window = Zarnik::getWindowHandle()) SDL_SetWindowTitle(window, mTitle.c_str());
}

uint8_t sMainWindows::getLanguageOfLocale(uint32_t localeId) {
    for (const LOCALE_LANGUAGE_T& row : kLocaleLanguages) {
        // An unlisted locale runs through to the row with id 0 and gets 1, English.
        if (row.mLocaleId == localeId || row.mLocaleId == 0) return row.mLanguage;
    }
    return 1;
}

const char* sMainWindows::getMultipleInstanceMessage(uint8_t language) {
    // Taken from the table itself, so an added text is accepted without a change here; with six
    // texts, 5 picks the Spanish one and 6 falls back to English.
    constexpr uint8_t count = sizeof(kMultipleInstanceMessages) / sizeof(kMultipleInstanceMessages[0]);
    return kMultipleInstanceMessages[language < count ? language : 1];
}

}  // namespace Vx
