#pragma once
#include <cstdint>
#include <memory>

#include "system/sMain.h"

namespace platform {
class InstanceLock;
}

namespace Vx {

// The desktop application: it makes the executable's folder the working folder, so
// every relative file name of the program resolves there, and refuses a second
// instance of the program.
class sMainWindows : public sMain {
public:
    sMainWindows();
    ~sMainWindows() override;

    // The single-instance check. When another instance holds the application's lock,
    // the message of the user's locale is shown, the running flag is cleared and the
    // result is false.
    bool init(const char* appName) override;
    bool isActive() override { return mbActive; }
    void setActive(bool active) { mbActive = active; }

    // The configuration's resolution and window-mode setters call these two in this order
    // after storing the new value: the first lets the game prepare for the mode change,
    // the second places the window for the configured mode.
    virtual void onWindowModeChanging(uint8_t /*mode*/) {}
    virtual void applyWindowMode() {}

    // The text language of a locale identifier: 0 Japanese, 1 English, 2 Traditional
    // Chinese, 3 Simplified Chinese, 4 Korean (5, Spanish, is never chosen by locale).
    static uint8_t getLanguageOfLocale(uint32_t localeId);
    // "Cannot have multiple instances open at once." in the language's text.
    static const char* getMultipleInstanceMessage(uint8_t language);

private:
    std::unique_ptr<platform::InstanceLock> mInstanceLock;
    bool mbActive = true;
};

}  // namespace Vx
