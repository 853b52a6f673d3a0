#include "system/sMainWindows.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>

#include "device/Device.h"
#include "device/Window.h"
#include "device/debugPrint.h"
#include "graphics/sGraphics.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "platform/Display.h"
#include "platform/InstanceLock.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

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

constexpr const char* kMultipleInstanceMessages[] = {
    "複数起動はできません。",
    "Cannot have multiple instances open at once.",
    "無法同時啟動多個遊戲",
    "无法同时启动多个游戏",
    "게임을 여러 개 기동할 수는 없습니다.",
    "No se pueden tener varias instancias abiertas a la vez.",
};

}  // namespace

sMainWindows::sMainWindows(const std::string& workingFolder) {
    platform::DisplayMode desktop;
    if (platform::getDesktopDisplayMode(desktop)) {
        mDesktopWidth = desktop.width;
        mDesktopHeight = desktop.height;
    }
    mExecutablePath = platform::getExecutablePath();
    mExecutableFolder = platform::getExecutableFolder();
    const std::string& folder = workingFolder.empty() ? mExecutableFolder : workingFolder;
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        Zarnik::debugPrint("sMainWindows: cannot enter the program's folder %s", folder.c_str());
    }
}

sMainWindows::~sMainWindows() = default;

bool sMainWindows::init(const char* appName) {
    sMain::init(appName);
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
    // through the device layer's device-change messages: nothing to register.
}

void sMainWindows::applyWindowMode() {
    const sConfig* config = sConfig::get();
    if (!config || !Zarnik::isInitialized()) return;
    const sGraphics* graphics = sGraphics::get();
    int32_t renderWidth = graphics ? graphics->mScreen.mRenderWidth : config->mResolutionW;
    int32_t renderHeight = graphics ? graphics->mScreen.mRenderHeight : config->mResolutionH;
    if (renderWidth == 0) renderWidth = Zarnik::getClientWidth();
    if (renderHeight == 0) renderHeight = Zarnik::getClientHeight();
    if (renderWidth <= 0 || renderHeight <= 0) return;
    const int32_t desktopWidth = mDesktopWidth > 0 ? mDesktopWidth : renderWidth;
    const int32_t desktopHeight = mDesktopHeight > 0 ? mDesktopHeight : renderHeight;
    const float a = static_cast<float>(renderHeight) / static_cast<float>(renderWidth);
    const float d = static_cast<float>(desktopHeight) / static_cast<float>(desktopWidth);
    const bool sameAspect = std::fabs(a - d) < 0.00001f;
    SDL_Window* window = Zarnik::getWindowHandle();

    switch (config->mWindowMode) {
        case 1: {
            const int32_t width = sameAspect ? renderWidth : desktopWidth;
            const int32_t height = sameAspect ? renderHeight : desktopHeight;
            if (!Zarnik::setFullscreenState(2, width, height)) {
                Zarnik::setFullscreenState(0, renderWidth, renderHeight);
            }
            break;
        }
        case 2: {
            int32_t width = desktopWidth;
            int32_t height = desktopHeight;
            if (!sameAspect && !config->mbBorderlessCinesco) {
                if (a > d) {
                    width = static_cast<int32_t>(static_cast<float>(desktopHeight) / a);
                } else {
                    height = static_cast<int32_t>(static_cast<float>(desktopWidth) * a);
                }
            }
            const int32_t left = (desktopWidth - width) / 2;
            const int32_t top = (desktopHeight - height) / 2;
            const int32_t rect[4] = {left, top, left + width, top + height};
            Zarnik::setFullscreenState(1, width, height, sameAspect ? nullptr : rect);
            if (window) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
            break;
        }
        default: {
            // The window manager draws the frame; the window is centred on the screen.
            int32_t rect[4];
            Zarnik::computeWindowRect(0, renderWidth, renderHeight, true, rect);
            Zarnik::setFullscreenState(0, renderWidth, renderHeight, rect);
            if (window) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
            // Leaving exclusive full screen, the window is placed again on the next frame.
            if (mLastWindowMode == 1) {
                if (const sTimer* timer = sTimer::get()) mReapplyFrame = timer->mFrameCount;
            }
            break;
        }
    }
    mLastWindowMode = config->mWindowMode;
}

void sMainWindows::updateWindow() {
    if (mReapplyFrame == 0) return;
    const sTimer* timer = sTimer::get();
    if (timer && timer->mFrameCount > mReapplyFrame) {
        mReapplyFrame = 0;
        applyWindowMode();
    }
}

bool sMainWindows::messageHook(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case Zarnik::WINDOW_MESSAGE_ACTIVATE: {
            const sConfig* config = sConfig::get();
            const bool borderless = config != nullptr && config->mWindowMode == 2;
            if (wParam != 0) {
                mbActive = true;
                if (borderless && window) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
            } else {
                // The focus went to another program: the window system gives no focus
                // messages for the program's own message boxes.
                mbActive = false;
                if (borderless && window) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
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
        case Zarnik::WINDOW_MESSAGE_SYSKEYDOWN:
        case Zarnik::WINDOW_MESSAGE_CHAR:
            if (sKeyboard* keyboard = sKeyboard::get()) keyboard->handleMessage(message, wParam, lParam);
            break;
        default:
            break;
    }
    return handleMessage(message, wParam, lParam);
}

void sMainWindows::setTitle(const std::string& title) {
    mTitle = title;
    if (SDL_Window* window = Zarnik::getWindowHandle()) SDL_SetWindowTitle(window, mTitle.c_str());
}

uint8_t sMainWindows::getLanguageOfLocale(uint32_t localeId) {
    for (const LOCALE_LANGUAGE_T& row : kLocaleLanguages) {
        if (row.mLocaleId == localeId || row.mLocaleId == 0) return row.mLanguage;
    }
    return 1;
}

const char* sMainWindows::getMultipleInstanceMessage(uint8_t language) {
    constexpr uint8_t count = sizeof(kMultipleInstanceMessages) / sizeof(kMultipleInstanceMessages[0]);
    return kMultipleInstanceMessages[language < count ? language : 1];
}

}  // namespace Vx
