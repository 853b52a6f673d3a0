/*
 * Reads a plain SDL joystick into the stick, hat and button fields shared by the pads, and drives
 * its rumble. The object owns the opened joystick from construction to destruction. Whether the
 * device can rumble is asked once, at construction, and that flag guards every later rumble call;
 * as it is set only for a non-null joystick, it also covers the null case.
 */
#include "input/cPadObjectDInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

void applyBackgroundSetting() {
    const sConfig* config = sConfig::get();
    // Without a configuration, background events stay off.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, config && config->mbBgExec ? "1" : "0");
}

// The hat's direction in degrees clockwise from up; -1 when centred.
int32_t hatDegrees(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 45;
        case SDL_HAT_RIGHT:
            return 90;
        case SDL_HAT_RIGHTDOWN:
            return 135;
        case SDL_HAT_DOWN:
            return 180;
        case SDL_HAT_LEFTDOWN:
            return 225;
        case SDL_HAT_LEFT:
            return 270;
        case SDL_HAT_LEFTUP:
            return 315;
        default:
            return -1;
    }
}

}  // namespace

cPadObjectDInput::cPadObjectDInput(SDL_Joystick* joystick, const std::string& name) : mpJoystick(joystick) {
    setName(name);
    applyBackgroundSetting();
    mbEffect = joystick != nullptr && SDL_JoystickHasRumble(joystick) == SDL_TRUE;
    // The second stick starts on these two axes; readState looks the choice up on each read, so it
    // can be changed later.
    mSubAxisX = AXIS_Z;
    mSubAxisY = AXIS_RZ;
}

cPadObjectDInput::~cPadObjectDInput() {
    if (mpJoystick) {
        // The rumble has to be stopped while the joystick is still open.
        if (mbEffect) SDL_JoystickRumble(mpJoystick, 0, 0, 0);
        SDL_JoystickClose(mpJoystick);
    }
}

void cPadObjectDInput::vibrate(uint32_t delay, int32_t duration) {
    const sConfig* config = sConfig::get();
    if (config == nullptr || !config->mbPadVibration || !mbEffect) return;
    mVibrationDuration = static_cast<float>(duration);
    mVibrationDelay = static_cast<float>(delay);
    // A delayed start is only noted here: the delay and duration are stored, and nothing in this
    // class counts them down.
    if (delay == 0) startVibration();
}

void cPadObjectDInput::startVibration() {
    // Both motors run at full strength. The length asked for is the largest the argument can hold,
    // not the stored duration, so the rumble is meant to be ended by stopVibration.
    if (mbEffect) SDL_JoystickRumble(mpJoystick, 0xFFFF, 0xFFFF, 0xFFFFFFFFu);
}

void cPadObjectDInput::stopVibration() {
    if (mbEffect) SDL_JoystickRumble(mpJoystick, 0, 0, 0);
}

bool cPadObjectDInput::reacquire() {
    // The SDL handle stays open, so there is nothing to acquire again; only the background setting
    // may have changed.
    applyBackgroundSetting();
    return true;
}

uint8_t cPadObjectDInput::deviceTypeOf(int32_t sdlJoystickType) {
    switch (sdlJoystickType) {
        case SDL_JOYSTICK_TYPE_WHEEL:
            return kTypeDriving;
        case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
            return kTypeFlight;
        case SDL_JOYSTICK_TYPE_THROTTLE:
            return kTypeSupplemental;
        case SDL_JOYSTICK_TYPE_ARCADE_STICK:
            return kTypeJoystick;
        default:
            // Kinds without a case of their own, the unknown one included, count as gamepads, so
            // enumeration accepts them.
            return kTypeGamepad;
    }
}

const char* cPadObjectDInput::deviceTypeLine(uint8_t deviceType) {
    static const char* const kLines[] = {
        "  DeviceType : DEVICE [不明]",
        "  DeviceType : MOUSE [マウスまたはマウス類似デバイス (トラックボールなど)]",
        "  DeviceType : KEYBOARD [キーボードまたはキーボード類似デバイス]",
        "  DeviceType : JOYSTICK [ジョイスティック]",
        "  DeviceType : GAMEPAD [ゲームパッド]",
        "  DeviceType : DRIVING [ステアリング用デバイス]",
        "  DeviceType : FLIGHT [フライト シミュレーション用コントローラ]",
        "  DeviceType : 1STPERSON [一人称型のアクション ゲーム デバイス]",
        "  DeviceType : DEVICECTRL "
        "[アプリケーションのコンテキストから別タイプのデバイスの制御に使われる入力デバイス]",
        "  DeviceType : SCREENPOINTER [スクリーン ポインタ]",
        "  DeviceType : REMOTE [リモート コントロール デバイス]",
        "  DeviceType : SUPPLEMENTAL [ホイールと共に使うペダルなど、アプリケーションのメイン "
        "コントロールに適さない機能を備えた特殊デバイス]",
    };
    // The table starts at type 17, so type 20 reads entry 3, the joystick line. Its order and its
    // twelve entries must match the range tested here; two entries are split literals that the
    // compiler joins.
    if (deviceType >= 17 && deviceType <= 28) return kLines[deviceType - 17];
    return "  DeviceType : ----";
}

void cPadObjectDInput::printInfo() {
    sLogger* logger = sLogger::get();
    if (logger == nullptr) return;
    SDL_Joystick* j = mpJoystick;
    logger->print("[DirectInput] \"%s\"\n", mName.c_str());
    logger->print("  Attached : %s\n", j && SDL_JoystickGetAttached(j) ? "Enable" : "Disable");
    logger->print("%s  %s\n",
                  deviceTypeLine(deviceTypeOf(j ? SDL_JoystickGetType(j) : SDL_JOYSTICK_TYPE_UNKNOWN)),
                  "HID(USB etc...)");
    logger->print("  %dAxes, %dButtons, %dPOV\n", j ? SDL_JoystickNumAxes(j) : 0,
                  j ? SDL_JoystickNumButtons(j) : 0, j ? SDL_JoystickNumHats(j) : 0);
    logger->print("  ForceFeedback : %s\n", mbEffect ? "Enable" : "Disable");
    logger->print("  FirmwareRevision : %d, HardwareRevision : %d, DriverVersion : %d\n", 0, 0, 0);
    logger->print("\n");
}

void cPadObjectDInput::readState() {
    SDL_Joystick* j = mpJoystick;
    // A missing or detached device leaves the fields as they were.
    if (j == nullptr || !SDL_JoystickGetAttached(j)) return;
    const int32_t axisCount = std::min(SDL_JoystickNumAxes(j), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const float raw = i < axisCount ? static_cast<float>(SDL_JoystickGetAxis(j, i)) : 0.0f;
        // Raw values run from -32768 to 32767, so the lowest one divides to slightly below -1 and
        // needs the clamp. Axes the device lacks read as 0.
        mAxes[i] = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
    }
    mMain = Vec2(mAxes[AXIS_X], mAxes[AXIS_Y]);
    // The remainder keeps a chosen axis number inside the six entries.
    mSub = Vec2(mAxes[mSubAxisX % 6], mAxes[mSubAxisY % 6]);
    if (SDL_JoystickNumHats(j) > 0) {
        const int32_t degrees = hatDegrees(SDL_JoystickGetHat(j, 0));
        if (degrees >= 0) {
            const double a = static_cast<double>(degrees) * M_PI / 180.0;
            // Up is negative y, as on the sticks: 0 degrees gives (0, -1), 90 gives (1, 0) and 45
            // gives about (0.71, -0.71).
            mPov = Vec2(static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)));
        }
    }
    // Bits from 15 up belong to the stick and pad directions in the button word, so further
    // buttons are dropped.
    const int32_t buttonCount = std::min(SDL_JoystickNumButtons(j), 15);
    for (int32_t i = 0; i < buttonCount; ++i) {
        // Bits are only added, so the word must have been cleared for the frame beforehand, as
        // cPadButton::beginFrame does. Button 3 sets 0x8.
        if (SDL_JoystickGetButton(j, i)) mButtons.mData |= 1u << i;
    }
}

}  // namespace Vx
