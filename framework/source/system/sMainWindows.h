#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/sMain.h"

struct SDL_Window;

namespace platform {
class InstanceLock;
}

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

class cPath;

// The desktop application: it makes the executable's folder the working folder, so
// every relative file name of the program resolves there, refuses a second instance of
// the program, places the window for the configured window mode and follows its
// activation.
class sMainWindows : public sMain {
public:
    // workingFolder empty: the executable's folder. Tests run the application in a folder
    // of their own.
    explicit sMainWindows(const std::string& workingFolder = std::string());
    ~sMainWindows() override;

    // The single-instance check. When another instance holds the application's lock,
    // the message of the user's locale is shown, the running flag is cleared and the
    // result is false. Otherwise the window-message hook joins the device layer's hooks.
    bool init(const char* appName) override;
    // Once the device layer is up: the window placed for the configured mode.
    void initWindow() override;
    int32_t getDisplayWidth() override { return mDesktopWidth; }
    int32_t getDisplayHeight() override { return mDesktopHeight; }
    bool isActive() override { return mbActive; }
    void setActive(bool active) { mbActive = active; }
    // Places the window once more when a switch out of full screen asked for it.
    void updateWindow() override;

    // The configuration's resolution and window-mode setters call these two in this order
    // after storing the new value: the first lets the game prepare for the mode change,
    // the second places the window for the configured mode (0 windowed, 1 full screen,
    // 2 borderless full screen).
    virtual void onWindowModeChanging(uint8_t /*mode*/) {}
    virtual void applyWindowMode();
    // The desktop size the window is placed on (read from the screen at construction).
    void setDesktopSize(int32_t width, int32_t height) {
        mDesktopWidth = width;
        mDesktopHeight = height;
    }
    // The device layer's window mode switch (see Zarnik::setFullscreenState); false when the
    // window system refused it.
    virtual bool setWindowState(int32_t mode, int32_t width, int32_t height, const int32_t* rect);
    // The final answer of the window-message hook for a message it does not take itself.
    virtual bool handleMessage(uint32_t /*message*/, uint64_t /*wParam*/, int64_t /*lParam*/) {
        return false;
    }

    // The window-message hook: true when the message was handled here.
    bool messageHook(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam);

    // Stores the title and shows it on the window when one exists.
    void setTitle(const std::string& title);
    const std::string& getTitle() const { return mTitle; }
    void setExitConfirmation(bool confirm) { mbExitConfirmation = confirm; }
    bool isExitConfirmation() const { return mbExitConfirmation; }
    uint64_t getReapplyFrame() const { return mReapplyFrame; }
    uint8_t getLastWindowMode() const { return mLastWindowMode; }

    using ActivateHook = std::function<void()>;
    using DropHandler = std::function<void(const cPath& path)>;
    // Called, under the object's lock and in order, whenever the window becomes active.
    // Ids count from 1.
    uint32_t addActivateHook(ActivateHook hook);
    void removeActivateHook(uint32_t id);
    void clearActivateHooks();
    size_t getActivateHookCount();
    // Called with the first file of every drop on the window. The window accepts drops only
    // while a handler exists. Main thread only; ids count from 1.
    uint32_t addDropHandler(DropHandler handler);
    void removeDropHandler(uint32_t id);
    void clearDropHandlers();
    size_t getDropHandlerCount() const { return mDropHandlers.size(); }

    // Opens a file of the program's folder (a path relative to it) with the user's program
    // for it. Paths leading out of the folder are refused with a log line.
    bool shellOpen(const std::string& relativePath);

    // Screenshot request from Print Screen: 0 none, 1 plain, 2 with Insert, 3 with Home. The
    // renderer takes the screenshot at the end of the frame and clears it.
    uint8_t getScreenShotRequest() const { return mScreenShotRequest; }
    void setScreenShotRequest(uint8_t request) { mScreenShotRequest = request; }
    // Saves the target as "ScreenShot/YYMMDD_NNNN.png" in the working folder with the first
    // free number of the day. Returns the name, empty when the target could not be saved.
    std::string makeScreenShotName(Zarnik::CRenderTarget& target);

    // The crash report: handlers for the fatal signals (on an alternate stack) and for an
    // exception nobody catches. Not installed while a debugger is attached. The report is
    // written once; then the process ends by its signal and no shutdown runs.
    static void installExceptionFilter();
    // Writes the application error report into the log: a fault at `faultAddress`, or the
    // current stack when it is 0.
    static void exceptionFilter(uint64_t faultAddress);

    // The text language of a locale identifier: 0 Japanese, 1 English, 2 Traditional
    // Chinese, 3 Simplified Chinese, 4 Korean (5, Spanish, is never chosen by locale).
    static uint8_t getLanguageOfLocale(uint32_t localeId);
    // "Cannot have multiple instances open at once." in the language's text.
    static const char* getMultipleInstanceMessage(uint8_t language);

private:
    int32_t mDesktopWidth = 0;
    int32_t mDesktopHeight = 0;
    std::unique_ptr<platform::InstanceLock> mInstanceLock;
    std::string mTitle;
    bool mbActive = true;
    uint8_t mLastWindowMode = 0xFF;
    uint64_t mReapplyFrame = 0;
    bool mbHookDisable = false;
    bool mbExitConfirmation = true;
    uint8_t mScreenShotRequest = 0;
    template <class T>
    struct HOOK_ENTRY_T {
        uint32_t mId;
        T mCallback;
    };
    std::vector<HOOK_ENTRY_T<ActivateHook>> mActivateHooks;
    std::vector<HOOK_ENTRY_T<DropHandler>> mDropHandlers;
    std::atomic<uint32_t> mActivateHookId{0};
    std::atomic<uint32_t> mDropHandlerId{0};
};

}  // namespace Vx
