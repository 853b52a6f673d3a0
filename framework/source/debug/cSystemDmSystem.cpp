/*
 * A debug page that gathers switches and modes from many managers: timing, display, cameras, HUD,
 * pause and language. onOpen creates the rows, execute turns pad input into a change on the row
 * under the cursor, and drawItem prints the current state straight from the owner. Owners are
 * fetched when needed and may be absent, so a row then ignores input and prints a fallback. Apart
 * from the time rate saved for switching back and the info choice kept in its row, the page stores
 * no settings of its own.
 */
#include "debug/cSystemDmSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "collision/sPhysics.h"
#include "debug/SystemDmShared.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "file/sFile.h"
#include "graphics/cBtDebugDraw.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "input/cPadButton.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/sConfig.h"
#include "system/sMain.h"
#include "system/sMainWindows.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

constexpr uint32_t kPadLeft = cDebugMenu::kPadLeft;
constexpr uint32_t kPadRight = cDebugMenu::kPadRight;
using system_dm::nameOf;
using system_dm::onOff;

// The name tables are indexed by the stored mode, so their order must follow the mode values.
constexpr const char* kWaitModeNames[] = {"Fix", "Variable", "NoLimit"};
constexpr const char* kWindowModeNames[] = {"Window", "FullScreen", "BorderlessFS"};
constexpr const char* kLanguageNames[] = {"Japanese",          "English", "ChineseTraditional",
                                          "ChineseSimplified", "Korean",  "Spanish"};
constexpr const char* kInfoNames[] = {"Camera", "File",  "Archive", "Loading",
                                      "Pad",    "Mouse", "Physics", "Resolution"};
// Shared by the wait mode, the window mode and the free camera type, which all run from 0 to 2.
// Giving one of them a fourth value means giving it a constant of its own.
constexpr int32_t kLastMode = 2;
constexpr int32_t kLastLanguage = 5;
// Voice uses only the first two entries of kLanguageNames, Japanese and English.
constexpr int32_t kLastVoiceLanguage = 1;
constexpr float kTimeRateStep = 0.01f;
// Keeps the time rate above zero: 0.01 stepped down once would be 0 and stays at 0.01.
constexpr float kSmallestTimeRate = 0.01f;

// A tree that is open and shows a page.
bool isTreeOpen(const cDebugMenuRoot* tree) {
    // Both conditions count, so an active tree without a page reads as closed.
    return tree != nullptr && tree->isActive() && tree->hasPage();
}

// Flips only the active state and does not look at whether the tree has a page. A null tree is
// ignored, so the results of the lookups below can be passed in untested.
void toggleTree(cDebugMenuRoot* tree) {
    if (tree) tree->setActive(!tree->isActive());
}

// Null when there is no renderer, and likewise in the two lookups after it when their manager is
// absent. isTreeOpen and toggleTree both accept that.
cDebugMenuRoot* sceneTree() {
    const sRenderer* renderer = sRenderer::get();
    return renderer ? renderer->getDebugMenu() : nullptr;
}

cDebugMenuRoot* hudTree() {
    const sHud* hud = sHud::get();
    return hud ? hud->getDebugRoot() : nullptr;
}

cDebugMenuRoot* fileTree() {
    const sFile* files = sFile::get();
    return files ? files->getDebugMenu() : nullptr;
}

// Falls back to 1, the same value the OK button treats as normal speed.
float timeRate() {
    const sMain* app = sMain::get();
    return app ? app->mDebugTimeScale : 1.0f;
}

// The limit `step` places further along the list; a limit that is not in the list stays.
int16_t stepFpsLimit(int16_t limit, int32_t step) {
    // Taken from the size of the list, so limits can be added to kFpsLimits without a change here.
    constexpr int32_t last = static_cast<int32_t>(std::size(cSystemDmSystem::kFpsLimits)) - 1;
    for (int32_t i = 0; i <= last; ++i) {
        if (cSystemDmSystem::kFpsLimits[i] == limit)
            return cSystemDmSystem::kFpsLimits[cDebugMenu::wrapStep(i, step, 0, last)];
    }
    return limit;
}

// The next listed resolution narrower (left) or wider (right) than the current width; past
// either end of the list the other end.
void stepResolution(sConfig& config, bool wider) {
    const auto& list = config.mResolutionList;
    // Besides having nothing to choose, an empty list would make the front() and back() calls
    // below undefined.
    if (list.empty()) return;
    const sConfig::RESOLUTION_T* chosen = nullptr;
    if (wider) {
        // Takes the first wider entry, which is the nearest one only if the list runs from narrow
        // to wide. With widths 1280, 1600 and 1920, going wider from 1600 picks 1920, and going
        // wider from 1920 finds nothing and falls back to 1280.
        for (const auto& entry : list) {
            if (entry.mWidth > config.mResolutionW) {
                chosen = &entry;
                break;
            }
        }
        if (!chosen) chosen = &list.front();
    } else {
        // Walks the list backwards for the same reason, so the first narrower entry met is the
        // widest of them. From 1280 in the example above nothing is narrower, and the last entry,
        // 1920, is taken.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->mWidth < config.mResolutionW) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen) chosen = &list.back();
    }
    config.setResolution(chosen->mWidth, chosen->mHeight);
}

}  // namespace

void cSystemDmSystem::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "System";
    clearItems();
    // Makes a row for each value below LINE_COUNT, with the line number as the row's kind. The
    // four cases only add a header above the row that starts a group.
    for (int32_t line = 0; line < LINE_COUNT; ++line) {
        cDebugMenuItem& item = addItem(line);
        switch (line) {
            case LINE_PERFORMANCE:
                item.mHeader = "System";
                break;
            case LINE_WAIT_MODE:
                item.mHeader = "Wait";
                break;
            case LINE_RESOLUTION:
                item.mHeader = "Render";
                break;
            case LINE_INFO:
                item.mHeader = "Other";
                break;
            default:
                break;
        }
    }
}

const char* cSystemDmSystem::getInfoName(int32_t info) {
    return nameOf(kInfoNames, info);
}

// Reads the state from whoever owns the display, so a change made elsewhere is shown too. A
// missing owner or an unknown index counts as off. toggleInfo has the matching cases, and a new
// display needs one in both.
bool cSystemDmSystem::isInfoOn(int32_t info) {
    switch (info) {
        case INFO_CAMERA: {
            const sCamera* cameras = sCamera::get();
            return cameras && cameras->mbDebugPanel != 0;
        }
        case INFO_FILE:
            return isTreeOpen(fileTree());
        case INFO_ARCHIVE: {
            const sFile* files = sFile::get();
            return files && files->isArchiveListDisp();
        }
        case INFO_LOADING: {
            const sFile* files = sFile::get();
            return files && files->isLoadingDisp();
        }
        case INFO_PAD: {
            const sDebugMenu* menu = sDebugMenu::get();
            // The flag belongs to the debug menu, but without a pad manager the display counts as
            // off; toggleInfo asks for the same two objects before flipping it.
            return menu && sPad::get() && menu->mbPadInfoDisp != 0;
        }
        case INFO_MOUSE: {
            const sDebugMenu* menu = sDebugMenu::get();
            return menu && sMouseWindows::get() && menu->mbMouseInfoDisp != 0;
        }
        case INFO_PHYSICS: {
            const sPhysics* physics = sPhysics::get();
            const cBtDebugDraw* drawer = physics ? physics->getDebugDraw() : nullptr;
            return drawer && drawer->mbEnabled != 0;
        }
        case INFO_RESOLUTION: {
            const sConfig* config = sConfig::get();
            return config && config->mbResolutionInfoDisp;
        }
        default:
            return false;
    }
}

// Flips the display that isInfoOn reports for the same index. When the owner is missing, or the
// index is unknown, nothing happens.
void cSystemDmSystem::toggleInfo(int32_t info) {
    switch (info) {
        case INFO_CAMERA:
            if (sCamera* cameras = sCamera::get()) cameras->mbDebugPanel = cameras->mbDebugPanel ? 0 : 1;
            break;
        case INFO_FILE:
            toggleTree(fileTree());
            break;
        case INFO_ARCHIVE:
            if (sFile* files = sFile::get()) files->setArchiveListDisp(!files->isArchiveListDisp());
            break;
        case INFO_LOADING:
            if (sFile* files = sFile::get()) files->setLoadingDisp(!files->isLoadingDisp());
            break;
        case INFO_PAD:
            if (sDebugMenu* menu = sDebugMenu::get(); menu && sPad::get()) {
                menu->mbPadInfoDisp = menu->mbPadInfoDisp ? 0 : 1;
            }
            break;
        case INFO_MOUSE:
            if (sDebugMenu* menu = sDebugMenu::get(); menu && sMouseWindows::get()) {
                menu->mbMouseInfoDisp = menu->mbMouseInfoDisp ? 0 : 1;
            }
            break;
        case INFO_PHYSICS: {
            // The drawer is made on first use; without a world there is nothing to draw.
            sPhysics* physics = sPhysics::get();
            if (!physics || !physics->getWorld()) break;
            if (!physics->getDebugDraw()) physics->setDebugDraw(new cBtDebugDraw());
            // Asked for again and not reused from the test above, because on first use the drawer
            // has only just been set.
            cBtDebugDraw* drawer = physics->getDebugDraw();
            drawer->mbEnabled = drawer->mbEnabled ? 0 : 1;
            break;
        }
        case INFO_RESOLUTION:
            if (sConfig* config = sConfig::get())
                config->mbResolutionInfoDisp = !config->mbResolutionInfoDisp;
            break;
        default:
            break;
    }
}

void cSystemDmSystem::execute() {
    cDebugMenuItem* item = getCursorItem();
    if (!item) return;
    const uint32_t pressed = debug_input::padPressed();
    // Three kinds of input drive the rows. sideways is a left or right press, toggled also accepts
    // OK, and mStep gives the amount and direction for values that are stepped. Some rows test
    // mStep alone, others need a sideways press before they use it.
    const bool sideways = (pressed & (kPadLeft | kPadRight)) != 0;
    const bool toggled = sideways || (pressed & cPadButton::kOk) != 0;
    sConfig* config = sConfig::get();

    switch (item->mKind) {
        case LINE_PERFORMANCE:
            if (toggled && config) config->mbPerformanceDisp = !config->mbPerformanceDisp;
            break;
        case LINE_MULTI_TASK:
            // Flips single-task mode, which drawItem prints the other way round as MultiTask.
            if (sTask* tasks = sTask::get(); toggled && tasks) tasks->setSingleTask(!tasks->isSingleTask());
            break;
        case LINE_BACKGROUND:
            if (toggled && config) config->mbBgExec = !config->mbBgExec;
            break;
        case LINE_WAIT_MODE:
            if (sTimer* timer = sTimer::get(); sideways && timer) {
                timer->mWaitMode = static_cast<uint8_t>(cDebugMenu::wrapStep(timer->mWaitMode, mStep, 0, kLastMode));
            }
            break;
        case LINE_VSYNC:
            if (toggled && config) config->mbVsync = !config->mbVsync;
            break;
        case LINE_FPS_LIMIT:
            // Depends on mStep alone, with no sideways press needed, unlike the wait mode above.
            if (sTimer* timer = sTimer::get(); mStep != 0 && timer) {
                timer->mFpsLimit = stepFpsLimit(timer->mFpsLimit, mStep);
            }
            break;
        case LINE_TIME_RATE: {
            sMain* app = sMain::get();
            if (!app) break;
            float& rate = app->mDebugTimeScale;
            // The step is applied before OK is looked at, so if both come in one call the stepped
            // rate is the one that gets saved.
            if (mStep != 0)
                rate = std::max(rate + static_cast<float>(mStep) * kTimeRateStep, kSmallestTimeRate);
            if ((pressed & cPadButton::kOk) != 0) {
                // OK switches between normal speed and the last other rate: at 0.50 it saves 0.50
                // and sets 1, and the next OK brings 0.50 back. The comparison has a tolerance
                // because adding 0.01 again and again in floating point may not land exactly on 1.
                if (std::fabs(rate - 1.0f) < 1e-5f) {
                    rate = mSavedTimeRate;
                } else {
                    mSavedTimeRate = rate;
                    rate = 1.0f;
                }
            }
            break;
        }
        case LINE_RESOLUTION:
            // The direction comes from the pad bits and not from mStep. If left and right are both
            // pressed, left wins.
            if (config && (pressed & kPadLeft) != 0) {
                stepResolution(*config, false);
            } else if (config && (pressed & kPadRight) != 0) {
                stepResolution(*config, true);
            }
            break;
        case LINE_WINDOW_MODE:
            if (sideways && config) {
                config->setWindowMode(static_cast<uint8_t>(cDebugMenu::wrapStep(config->mWindowMode, mStep, 0, kLastMode)));
            }
            break;
        case LINE_BORDERLESS_CINESCO:
            if (sideways && config) {
                config->mbBorderlessCinesco = !config->mbBorderlessCinesco;
                // Mode 2 is the borderless full-screen entry of kWindowModeNames. Only there is
                // the window mode applied again at once; in the other modes just the flag changes.
                if (config->mWindowMode == 2) {
                    // The cast gives null both when there is no application object and when it is
                    // not a sMainWindows, so one test covers the two.
                    if (auto* app = dynamic_cast<sMainWindows*>(sMain::get())) app->applyWindowMode();
                }
            }
            break;
        case LINE_FREE_CAMERA:
            if (sCamera* cameras = sCamera::get(); sideways && cameras) {
                cameras->mFreeCameraType =
                    static_cast<uint8_t>(cDebugMenu::wrapStep(cameras->mFreeCameraType, mStep, 0, kLastMode));
            }
            break;
        case LINE_SCENE_MENU:
            if (sideways) toggleTree(sceneTree());
            break;
        case LINE_INFO: {
            // Choosing an info uses the repeat input, while OK below uses the press input that the
            // rest of the method works from.
            const uint32_t repeat = debug_input::padRepeat();
            int32_t info = item->getParam(0);
            if ((repeat & kPadLeft) != 0) info = cDebugMenu::wrapStep(info, -1, 0, INFO_COUNT - 1);
            if ((repeat & kPadRight) != 0) info = cDebugMenu::wrapStep(info, 1, 0, INFO_COUNT - 1);
            // The choice lives in the row's parameter 0, where drawItem finds it. It is stored
            // before OK is handled, so OK acts on the info that the row will show.
            item->setParam(0, info);
            if ((pressed & cPadButton::kOk) != 0) toggleInfo(info);
            break;
        }
        case LINE_HUD_MENU:
            if (sideways) toggleTree(hudTree());
            break;
        case LINE_HUD_SHOW:
            // Exclusive or flips the hide bit alone and leaves the other global flags as they
            // were.
            if (sHud* hud = sHud::get(); sideways && hud) hud->mGlobalFlags ^= sHud::kGlobalHide;
            break;
        case LINE_DEBUG_PAUSE:
            if (sPause* pause = sPause::get(); sideways && pause)
                pause->setFlags(pause->getFlags() ^ sPause::FLAG_KEY);
            break;
        case LINE_KEYBOARD_MOUSE_DEVELOP:
            if (sideways && config) config->mbPadDevelop = !config->mbPadDevelop;
            break;
        case LINE_LANGUAGE:
            if (config && mStep != 0) {
                const uint8_t language =
                    static_cast<uint8_t>(cDebugMenu::wrapStep(config->mLanguage, mStep, 0, kLastLanguage));
                // A step can end on the language already set, and then the HUD is not refreshed.
                // The new language is stored before refreshAll, so code run by the refresh sees
                // it.
                if (language != config->mLanguage) {
                    config->mLanguage = language;
                    if (sHud* hud = sHud::get()) hud->refreshAll(0);
                }
            }
            break;
        case LINE_VOICE_LANGUAGE:
            if (config && mStep != 0) {
                const uint8_t previous = config->mVoiceLanguage;
                config->mVoiceLanguage = static_cast<uint8_t>(cDebugMenu::wrapStep(previous, mStep, 0, kLastVoiceLanguage));
                // The callback runs only on a real change and only if one is set. It receives the
                // old language as its argument, since the configuration already holds the new one.
                if (config->mVoiceLanguage != previous && config->mOnVoiceLanguageChanged) {
                    config->mOnVoiceLanguageChanged(previous);
                }
            }
            break;
        default:
            break;
    }
}

// Prints each row from the owner's present state. Where the owner is missing, number rows show 0
// and switches mostly show off; the exceptions are the time rate, which shows 1, and the MultiTask
// and HudShow rows, which read as on.
void cSystemDmSystem::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const sConfig* config = sConfig::get();
    const sTimer* timer = sTimer::get();
    switch (item.mKind) {
        case LINE_PERFORMANCE:
            debug_print::format(color, "Performance : %s\n", onOff(config && config->mbPerformanceDisp));
            break;
        case LINE_MULTI_TASK: {
            const sTask* tasks = sTask::get();
            // The text is the reverse of the stored single-task state, so it reads as on while
            // tasks are not held to single mode.
            debug_print::format(color, "MultiTask   : %s\n", onOff(!tasks || !tasks->isSingleTask()));
            break;
        }
        case LINE_BACKGROUND:
            debug_print::format(color, "Background  : %s\n", onOff(config && config->mbBgExec));
            break;
        case LINE_WAIT_MODE: {
            const int32_t mode = timer ? timer->mWaitMode : 0;
            debug_print::format(color, "WaitMode    : %d/%d %s\n", mode, kLastMode,
                                nameOf(kWaitModeNames, mode));
            break;
        }
        case LINE_VSYNC:
            debug_print::format(color, "Vsync       : %s\n", onOff(config && config->mbVsync));
            break;
        case LINE_FPS_LIMIT:
            debug_print::format(color, "FpsLimit    : %d\n", timer ? timer->mFpsLimit : 0);
            break;
        case LINE_TIME_RATE:
            debug_print::format(color, "TimeRate    : %0.2f\n", static_cast<double>(timeRate()));
            break;
        case LINE_RESOLUTION:
            debug_print::format(color, "Resolution  : %dx%d\n", config ? config->mResolutionW : 0,
                                config ? config->mResolutionH : 0);
            break;
        case LINE_WINDOW_MODE: {
            const int32_t mode = config ? config->mWindowMode : 0;
            debug_print::format(color, "WindowMode  : %d/%d %s\n", mode, kLastMode,
                                nameOf(kWindowModeNames, mode));
            break;
        }
        case LINE_BORDERLESS_CINESCO:
            debug_print::format(color, "BorderlessCinesco : %s\n",
                                onOff(config && config->mbBorderlessCinesco));
            break;
        case LINE_FREE_CAMERA: {
            const sCamera* cameras = sCamera::get();
            const int32_t type = cameras ? cameras->mFreeCameraType : 0;
            // The names come from sCamera's own table, while the highest type printed is this
            // file's kLastMode, so the two must agree.
            debug_print::format(color, "FreeCamera  : %d/%d %s\n", type, kLastMode,
                                nameOf(sCamera::kFreeCameraTypeNames, type));
            break;
        }
        case LINE_SCENE_MENU:
            debug_print::format(color, "SceneMenu   : %s\n", onOff(isTreeOpen(sceneTree())));
            break;
        case LINE_INFO: {
            const int32_t info = item.getParam(0);
            // The number after the slash is the highest index, not the count of displays.
            debug_print::format(color, "Info %d/%d(%s) : %s\n", info, INFO_COUNT - 1, getInfoName(info),
                                onOff(isInfoOn(info)));
            break;
        }
        case LINE_HUD_MENU:
            debug_print::format(color, "HudMenu     : %s\n", onOff(isTreeOpen(hudTree())));
            break;
        case LINE_HUD_SHOW: {
            const sHud* hud = sHud::get();
            debug_print::format(color, "HudShow     : %s\n",
                                onOff(!hud || (hud->mGlobalFlags & sHud::kGlobalHide) == 0));
            break;
        }
        case LINE_DEBUG_PAUSE: {
            const sPause* pause = sPause::get();
            debug_print::format(color, "Debug Pause : %s\n",
                                onOff(pause && (pause->getFlags() & sPause::FLAG_KEY) != 0));
            break;
        }
        case LINE_KEYBOARD_MOUSE_DEVELOP:
            debug_print::format(color, "KeyboardMouseDevelop : %s\n", onOff(config && config->mbPadDevelop));
            break;
        case LINE_LANGUAGE: {
            const int32_t language = config ? config->mLanguage : 0;
            debug_print::format(color, "Language    : %d/%d %s\n", language, kLastLanguage,
                                nameOf(kLanguageNames, language));
            break;
        }
        case LINE_VOICE_LANGUAGE: {
            const int32_t voice = config ? config->mVoiceLanguage : 0;
            // Looks the voice up in the text language table, so voice 1 is printed as "1/1
            // English".
            debug_print::format(color, "Vo-Language : %d/%d %s\n", voice, kLastVoiceLanguage,
                                nameOf(kLanguageNames, voice));
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
