/*
 * Runs the program from start to exit: init builds the managers, run repeats frame until the
 * program quits or no process is left, and shutdown saves and takes everything down. The managers
 * find each other through global pointers, so the order of creation and destruction is part of how
 * this works. A frame settles the pause state, updates input, processes and tasks if the window
 * may run, then draws and waits for the frame's end. Configuration and save data come before the
 * graphics device, because the device is started with the configured resolution and feature level.
 */
#include "sMain.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "audio/nFrameworkAudioCb.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "collision/sCollision.h"
#include "combat/sPhysics.h"
#include "combat/sShot.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/Device.h"
#include "device/RenderTypes.h"
#include "device/debugPrint.h"
#include "effect/EffectFileHooks.h"
#include "effect/sEffect.h"
#include "event/sCinema.h"
#include "event/sEvent.h"
#include "file/GameReadCallbacks.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "flow/sRootProcess.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "render/sShader.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "state/sSystem.h"
#include "system/APP_SETUP_T.h"
#include "system/LifeRecord.h"
#include "system/SystemReport.h"
#include "system/cInitializerWindows.h"
#include "system/cRandomPool.h"
#include "system/sAchieveSteam.h"
#include "system/sDrmSteam.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTask.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudCircle.h"

namespace {

// Names of the task lists shown by the timing overlay; lists 12 to 31 stay unnamed.
constexpr const char* kTaskListNames[] = {"Process",  "ChrPre",   "Chr0",     "Chr1", "ChrPost", "Bg",
                                          "Shot/Hud", "Phy/Hud0", "Phy/Hud1", "Hud2", "Hud3",    "Eft/Cam"};

// Window titles by text language: Japanese, English, Traditional and Simplified Chinese,
// Korean, Spanish.
constexpr const char* kWindowTitles[] = {"ヨハ", "Yoha", "Yoha", "Yoha", "요하", "Yoha"};

// The game's blend modes, after the device layer's three built-in ones.
constexpr Zarnik::BLEND_MODE_T kBlendModes[] = {
    {1, 4, 1, 0, 1, 1, 0, 0}, {1, 4, 1, 2, 1, 1, 2, 0}, {1, 6, 0, 0, 1, 5, 0, 3}, {1, 6, 2, 0, 8, 4, 0, 4},
    {1, 7, 1, 0, 9, 1, 0, 2}, {1, 1, 5, 0, 1, 5, 0, 5}, {1, 1, 1, 0, 1, 1, 0, 5}, {1, 1, 1, 2, 1, 1, 2, 5},
    {1, 7, 3, 0, 9, 5, 0, 2}, {1, 1, 1, 3, 1, 1, 3, 0}, {1, 1, 1, 4, 1, 1, 4, 0},
};

// Direct3D feature-level numbers, kept in the device record for its users.
constexpr int32_t kFeatureLevel11_0 = 0xB000;
constexpr int32_t kFeatureLevel10_1 = 0xA100;
constexpr int32_t kFeatureLevel10_0 = 0xA000;

constexpr uint32_t kProcessCapacity = 16;
constexpr uint32_t kPrimLayerTable = 0x08030206;
constexpr uint16_t kEffectSetting16 = 1035;
constexpr uint32_t kEffectSetting32 = 0x10400000;
constexpr uint8_t kHudSetting8 = 7;
constexpr uint16_t kHudSetting16 = 0x1020;
constexpr uint8_t kPrintDefaultLayer = 8;

// Deleting a null pointer does nothing, so shutdown may name a manager that was never created.
// Several are deleted through their base type, for example Vx::sDrm for the sDrmSteam made in
// init, which depends on virtual destructors.
template <class T>
void destroy() {
    delete T::get();
}

void printRule() {
    VX_PRINT("=========================================================\n");
}

// Paused and not stepping a single frame.
bool isGamePaused() {
    return Vx::sPause::isHaltedNow();
}

// The feature-level list of a configured level: the levels from it down to 10_0, of which
// only the first is asked for.
int32_t buildFeatureLevels(uint8_t dxFeature, int32_t (&levels)[3]) {
    // 2 gives 11_0, 10_1, 10_0 and a count of 3; 0 gives 10_0 alone. The last level is added
    // without a test, so the list is never empty and its first entry is the configured level.
    int32_t count = 0;
    if (dxFeature >= 2) levels[count++] = kFeatureLevel11_0;
    if (dxFeature >= 1) levels[count++] = kFeatureLevel10_1;
    levels[count++] = kFeatureLevel10_0;
    return count;
}

}  // namespace

sMain::sMain() : sMain(OPTIONS_T{}) {}

// The base class is constructed before mOptions, so the working folder is read while options is
// still whole; the move happens afterwards.
sMain::sMain(OPTIONS_T options) : Vx::sMainWindows(options.mWorkingFolder), mOptions(std::move(options)) {}

// Returns false when the base fails or the device does not start; only the second case sets the
// exit status here. After a device failure none of the managers below exist, which is why later
// code tests the global pointers.
bool sMain::init(const char* appName) {
    if (!Vx::sMainWindows::init(appName)) return false;

    new Vx::sDrmSteam();
    Vx::setDataRoot("dataWin");
    // The configuration's constructor reads the locale from the initializer, so one must be there
    // first. An initializer that already exists is kept.
    if (!Vx::iInitializer::get()) new Vx::cInitializerWindows();
    sConfig* config = new sConfig();
    sSave* save = new sSave();
    save->readSystemData();
    // The settings must be loaded before startDevice, which takes the resolution and feature level
    // from them.
    save->loadConfigAndSystemData();

    if (!startDevice()) {
        mExitStatus = 1;
        return false;
    }
    setWindowTitle();
    // Escape is an ordinary key in this program.
    setExitConfirmation(false);
    // Set before the managers are built, since mbDevelop decides further down which debug menus
    // are created.
    Vx::gAppSetup = Vx::APP_SETUP_T{mAppName.c_str(), 1, mOptions.mbDevelop, false, false};

    new Vx::sLogger(mAppName.c_str());
    // A clock given in the options replaces the system clock for the whole run.
    Vx::sTimer* timer = new Vx::sTimer(mOptions.mClock ? *mOptions.mClock : Vx::sTimer::systemClock());
    Vx::sTask* task = new Vx::sTask();
    new Vx::cRandomPool();

    Vx::initGraphics(config->mResolutionW, config->mResolutionH);
    Vx::sEffect* effect = new Vx::sEffect();
    Vx::sAudio* audio = new Vx::sAudio(Vx::nAudio::SETTING_T{100, 1, 0, 8});

    new Vx::sPause();
    new Vx::sCollision();
    Vx::sRenderer* renderer = new Vx::sRenderer();
    Vx::sShadow* shadow = new Vx::sShadow();
    Vx::sTexture* texture = new Vx::sTexture();
    new Vx::sLight();
    new Vx::sFog();
    // The built-in model shaders "Constant" and "Depth"; the fixed table finds "Depth" until
    // the game's shaders join it.
    (new Vx::sShader())->reset();
    Vx::cModel::setupFixedShaders();
    Vx::sFile* file = new Vx::sFile();
    new Vx::sKeyboard();
    new Vx::sMouseWindows();
    new Vx::sPad();
    Vx::installEffectFileHooks(*effect);
    Vx::writeSystemReport(*config);
    // Sound files are read through the file manager, the sound archives or disk.
    Vx::nFrameworkAudioCb::install();
    // The framework's input-layout description joins here with its subsystem; the device
    // layer already holds the standard vertex formats.
    Vx::tHudCircle::createSharedIndexBuffer();

    new Vx::sDebugMenu();
    if (Vx::gAppSetup.mbDevelop) file->createDebugMenu();
    Vx::sProcess* process = new Vx::sProcess();
    Vx::sHud* hud = new Vx::sHud();
    new Vx::sFont();
    new Vx::sAchieveSteam();

    timer->mFpsLimit = config->mFpsLimit;
    timer->mWaitMode = config->mWaitMode;
    // The names go to lists 0 to 11 in table order, so a new name in the middle of the table would
    // shift all the later ones.
    uint8_t list = 0;
    for (const char* name : kTaskListNames) task->getTotInfo(list++).mName = name;
    Vx::sGraphics::get()->mScreen = Vx::sGraphics::SCREEN_T{720, static_cast<int32_t>(config->mResolutionW),
                                                            static_cast<int32_t>(config->mResolutionH)};
    Vx::sPrim::get()->setLayerTable(kPrimLayerTable);
    if (Vx::gAppSetup.mbDevelop) renderer->createDebugMenu();
    // The shadow setting is turned into one edge length, used for both sides: the targets are
    // square.
    const uint32_t shadowSize = Vx::sConfig::getShadowMapSize(config->mShadow);
    shadow->createTargets(shadowSize, shadowSize);
    effect->setSettings(kEffectSetting16, kEffectSetting32);
    // List 11 is the last one named above, "Eft/Cam".
    audio->setTaskList(11);
    Vx::cAudioVolume* volume = audio->getVolume();
    volume->setLevel(Vx::cAudioVolume::SLOT_MASTER, config->mSoundVolMaster);
    volume->setLevel(Vx::cAudioVolume::SLOT_BGM, config->mSoundVolBgm);
    volume->setLevel(Vx::cAudioVolume::SLOT_SE, config->mSoundVolSe);
    volume->setLevel(Vx::cAudioVolume::SLOT_VOICE, config->mSoundVolVoice);
    // The game's file-kind callbacks join the file manager here, after the framework's.
    registerGameReadCallbacks(*file);
    hud->setSettings(kHudSetting8, kHudSetting16);

    Vx::sFile::READ_PARAM_T systemArchive;
    systemArchive.mSync = 1;
    // Keep this read ahead of the font lookups: it is marked synchronous, and the debug font
    // textures are fetched by name right after it.
    file->read("System.arc", systemArchive);

    Vx::sPrint* print = Vx::sPrint::get();
    print->mDefaultLayer = kPrintDefaultLayer;
    print->setFonts(texture->getTextureView(Vx::sTexture::nameToId("Texture/System/DebugFont12.zktex")),
                    texture->getTextureView(Vx::sTexture::nameToId("Texture/System/DebugFont18.zktex")));

    initWindow();

    printRule();
    VX_PRINT("\tApplication Start\n");
    printRule();

    // From here on the game's own managers are made, on top of the framework's. Unqualified names
    // such as sShader and sHud mean the game's classes; the framework's classes of the same name
    // need Vx::.
    new sPhysics();
    new sAudio();
    new sEffect();
    sShader* shader = new sShader();
    shader->resetWind();
    new sCharacter();
    new sBg();
    new sShot();
    new sHud();
    new sSpec();
    new sEvent();
    new sCinema();
    // The system file read without error at the start fills the seen demos; its achievement
    // block waits for the common resources.
    (new sSystem())->loadSystemData();
    // The pad manager exists by now, which the hooks need; without it this call would do nothing.
    config->installPadHooks();
    // The root process goes in last, when every manager it may use exists. It also keeps the loop
    // alive: with an empty process manager isLoopRunning is false and run would return at once.
    process->push(new sRootProcess());
    return true;
}

// Needs the configuration object. Both ways of failing, a false result and a standard exception,
// end as false, so init can leave with exit status 1.
bool sMain::startDevice() {
    const Vx::sConfig* config = Vx::sConfig::get();
    int32_t featureLevels[3];
    buildFeatureLevels(config->mDxFeature, featureLevels);

    Zarnik::INITIALIZE_PARAM_T param;
    param.blendModes = kBlendModes;
    param.blendModeCount = static_cast<int32_t>(std::size(kBlendModes));
    param.deviceOnly = false;
    param.className = "ZarnikClass";
    param.title = "Zarnik";
    param.width = config->mResolutionW;
    param.height = config->mResolutionH;
    param.tripleBuffering = true;
    param.window = nullptr;
    param.showCommand = 5;
    param.resizable = false;
    param.centered = false;
    // This points at the local array, so param must not be kept beyond this function.
    param.featureLevels = featureLevels;
    param.featureLevelCount = 1;
    param.windowMode = 0;
    param.allowAltEnter = true;
    param.srgb = false;
    param.gpuSkinning = true;
    param.vertexRingBlockSize = 1u << 20;
    param.vertexRingInitialSize = 1u << 20;
    param.indexRingBlockSize = 256u << 10;
    param.indexRingInitialSize = 256u << 10;
    param.streamOutRingBlockSize = 1u << 20;
    param.streamOutRingInitialSize = 2u << 20;
    try {
        // Without a display the device layer has said why in one line.
        if (!Zarnik::initialize(param)) return false;
    } catch (const std::exception& e) {
        Zarnik::debugPrint("The graphics device did not start: %s", e.what());
        return false;
    }
    // Recorded only after a successful start; shutdown writes the matching end under the same
    // condition.
    VX_RECORD_LIFE("Zarnik", true);
    return true;
}

void sMain::setWindowTitle() {
    const Vx::sConfig* config = Vx::sConfig::get();
    // The language number is used directly as an index, so the titles must stay in language order.
    // Without a configuration the English title is used.
    setTitle(kWindowTitles[config ? config->getTableLanguage() : Vx::sConfig::kLanguageEnglish]);
}

bool sMain::isLoopRunning() const {
    const Vx::sProcess* process = Vx::sProcess::get();
    return !Zarnik::getQuitFlag() && process != nullptr && !process->isEmpty();
}

// The callback gets the number of frames already finished, 0 on the first pass. frame() raises the
// count before the tests, so mExitAfterFrames = 3 stops after the third frame. A value of 0 turns
// either test off. The fault test comes first and wins when both name the same frame.
void sMain::run() {
    while (isLoopRunning()) {
        if (mOptions.mBeforeFrame) mOptions.mBeforeFrame(mFramesRun);
        frame();
        if (mOptions.mFaultAfterFrames != 0 && mFramesRun >= mOptions.mFaultAfterFrames) raise(SIGSEGV);
        if (mOptions.mExitAfterFrames != 0 && mFramesRun >= mOptions.mExitAfterFrames) break;
    }
}

// The pause state is updated and handed to the task manager before anything else runs, so all task
// phases of a frame see one value. The frame counter also advances while an inactive window skips
// the update.
void sMain::frame() {
    Vx::sTask* task = Vx::sTask::get();
    if (Vx::sPause* pause = Vx::sPause::get()) pause->update();
    if (task) task->setPause(isGamePaused());
    updateSystemStatus();

    // An inactive window stops the game, unless it is told to run in the background;
    // drawing, saving and pacing go on either way.
    const Vx::sConfig* config = Vx::sConfig::get();
    if (isActive() || (config && config->mbBgExec)) updateFrame();

    drawFrame();

    // The quit test is passed along so that the timer can check it during its end-of-frame work.
    if (Vx::sTimer* timer = Vx::sTimer::get()) timer->frameEnd([] { return Zarnik::getQuitFlag(); });
    ++mFramesRun;
}

void sMain::updateFrame() {
    float speed = 1.0f;
    if (Vx::gAppSetup.mbDevelop) {
        // Without develop mode the debug scale and the speed-up keys have no effect, and speed
        // starts at 1.
        speed = mDebugTimeScale;
        if (!Vx::sDebugMenu::isInputTakenNow()) {
            const bool keys = Vx::sKeyboard::heldNow(Vx::sKeyboard::KEY_RCTRL) &&
                              Vx::sKeyboard::heldNow(Vx::sKeyboard::KEY_END);
            Vx::sPad* pad = Vx::sPad::get();
            const bool trigger =
                pad != nullptr && pad->isPressed(Vx::sPad::KIND_HELD, Vx::sPad::kLeftTrigger) != 0;
            // The keys and the trigger together still give one factor of 4, not 16.
            if (keys || trigger) speed *= 4.0f;
        }
    }
    Vx::sProcess* process = Vx::sProcess::get();
    if (Vx::iProcess* running = process ? process->getRunningProcess() : nullptr) {
        // The cap applies to the product: a debug speed of 4 and a process scale of 2 would make 8
        // and are held to 4. With no running process the speed is passed on without the cap.
        speed = std::min(4.0f, speed * running->getTimeScale());
    }

    Vx::sTimer* timer = Vx::sTimer::get();
    timer->frameBegin(speed);

    Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
    // Input is read before the camera, debug keys, menus and processes, so all of them work with
    // this frame's state. The camera gets its mouse state by hand just before its own update.
    if (Vx::sKeyboard* keyboard = Vx::sKeyboard::get()) keyboard->update();
    if (mouse) mouse->update();
    if (Vx::sPad* pad = Vx::sPad::get()) pad->update();

    Vx::sCamera* camera = Vx::sCamera::get();
    if (camera && mouse) {
        const Vx::sMouseWindows::STATE_T& state = mouse->getState();
        camera->setMouseState(state.mFrameFlags, state.mPosition, state.mMovement);
    }
    if (Vx::sConfig* config = Vx::sConfig::get()) config->updateDebugKeys();
    if (camera) camera->update();

    if (Vx::sDebugMenu* debugMenu = Vx::sDebugMenu::get()) debugMenu->update();
    if (Vx::sHud* hud = Vx::sHud::get()) hud->update();
    updateWindow();
    if (process) process->update();
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->update();

    // Sampled after the processes have updated, so a pause begun by one of them already stops the
    // wind and the effect clean-up in this frame. The task manager still has the value from the
    // start of frame().
    const bool paused = isGamePaused();
    if (!paused) {
        if (sShader* shader = sShader::get()) shader->updateWind();
    }
    ::sEffect* gameEffect = ::sEffect::get();
    if (!paused) {
        // The in-game process's time stop stills and then slows the framework effects.
        if (const iGame* game = iGame::get()) {
            if (Vx::sEffect* effect = Vx::sEffect::get())
                effect->setTimeScale(iGame::getEffectTimeScale(game->mTime));
        }
        if (gameEffect) gameEffect->dropEndedTasks();
    }
    Vx::sTask* task = Vx::sTask::get();
    // Called in a pause as well, with the task manager's state passed in, so the effects decide
    // themselves what to hold.
    if (Vx::sEffect* effect = Vx::sEffect::get()) effect->updateGroups(task != nullptr && task->isPause());

    if (Vx::sAudio* audio = Vx::sAudio::get()) audio->update();
    if (::sAudio* gameAudio = ::sAudio::get()) gameAudio->updateFades(timer->getDeltaTime());

    if (::sHud* gameHud = ::sHud::get()) {
        // Ended tasks are dropped before the task phases run and, unlike the game's effects, also
        // during a pause.
        gameHud->dropEndedTasks();
        gameHud->updatePlaneSelectors();
    }
    updateTasks();

    // After the task phases: time scale, receiver pruning, depth of field, scene copy, blur slots.
    if (gameEffect) gameEffect->updateFrame(timer->getDeltaTime());
}

void sMain::updateTasks() {
    if (Vx::sTask* task = Vx::sTask::get()) task->updateFrame();
}

// Runs in each frame, even when an inactive window has skipped updateFrame, so saving and drawing
// go on. HUD priorities are sorted before the tasks draw, late process drawing follows the tasks,
// and the renderer comes after all of these, just before the frame is ended.
void sMain::drawFrame() {
    if (Vx::sDrm* drm = Vx::sDrm::get()) drm->update();
    if (Vx::sDebugMenu* debugMenu = Vx::sDebugMenu::get()) debugMenu->draw();

    Vx::sProcess* process = Vx::sProcess::get();
    if (process) process->draw();
    if (Vx::sHud* hud = Vx::sHud::get()) hud->applyGroupHook();
    if (::sHud* gameHud = ::sHud::get()) gameHud->sortPriorities();
    if (Vx::sTask* task = Vx::sTask::get()) task->draw();
    if (process) process->drawLate();
    // The file manager's loading and archive displays; off unless switched on.
    if (Vx::sFile* file = Vx::sFile::get()) {
        file->drawLoadingInfo();
        file->drawArchiveList();
    }
    if (sSave* save = sSave::get()) save->update();

    const Vx::sConfig* config = Vx::sConfig::get();
    // The performance display takes the place of the plain frame rate when both are switched on.
    if (config && config->mbPerformanceDisp) {
        drawPerformance();
    } else if (config && config->mbFpsDisp) {
        if (Vx::sPrint* print = Vx::sPrint::get()) {
            const Vx::sGraphics* graphics = Vx::sGraphics::get();
            const int32_t h = graphics ? graphics->getVirtualHeight() : 720;
            char text[32];
            const int length = std::snprintf(text, sizeof(text), "%dfps",
                                             static_cast<int32_t>(Zarnik::getFramesPerSecond()));
            const int32_t w = static_cast<int32_t>(static_cast<float>(h) * 1.7777778f);
            // At a height of 720 the width is 1280. The text "60fps" has 5 characters, so it
            // starts at x = 1280 - 7 * 8 = 1224 and y = 688: two columns of 8 are left free at the
            // right edge.
            print->pushLocate(static_cast<float>(w - (length + 2) * 8), static_cast<float>(h - 32));
            print->print("%s", text);
            print->popLocate();
        }
    }

    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->render();
    endFrame();
}

sMain::~sMain() {
    // The test keeps a program already shut down by hand from being taken down a second time.
    if (isRunning()) shutdown();
}

void sMain::shutdown() {
    Vx::sConfig* config = Vx::sConfig::get();
    if (Vx::sFile* file = Vx::sFile::get(); config && file) {
        // The text is made before anything is destroyed, because sConfig::write reads the root
        // process, the game state and the timer.
        const std::string text = config->makeFileText();
        file->write(Vx::sConfig::kFilePath, text.data(), static_cast<uint32_t>(text.size()));
    }
    if (sSave* save = sSave::get()) {
        save->saveSystemData(false, 0);
        // Waits for the queued save to finish while the managers it may need are still alive.
        save->waitQueueEmpty();
    }

    // Processes go before the managers they use, and the tasks are killed next, so neither can run
    // against a deleted manager.
    destroy<Vx::sProcess>();
    if (Vx::sTask* task = Vx::sTask::get()) task->killAll();
    // A loader may be decoding a sound into a pool of the game's audio or building a table
    // into a game manager: those go next, so no load may still be running.
    if (Vx::sFile* file = Vx::sFile::get()) file->drainLoaders();

    // The game's managers go in exactly the reverse order of their creation in init, before any
    // framework manager except the process manager. Keep the two lists in step when adding one.
    destroy<sSystem>();
    destroy<sCinema>();
    destroy<sEvent>();
    destroy<sSpec>();
    destroy<::sHud>();
    destroy<sShot>();
    destroy<sBg>();
    destroy<sCharacter>();
    destroy<::sShader>();
    destroy<::sEffect>();
    destroy<::sAudio>();
    destroy<::sPhysics>();
    destroy<Vx::sAchieve>();
    destroy<Vx::sFont>();
    destroy<Vx::sHud>();
    destroy<Vx::sDebugMenu>();
    destroy<Vx::sDrm>();

    // The shared buffer belongs to the graphics device, so it is released after both HUD managers
    // are gone and well before Zarnik::shutdown.
    Vx::tHudCircle::releaseSharedIndexBuffer();

    destroy<Vx::sPad>();
    destroy<Vx::sMouseWindows>();
    destroy<Vx::sKeyboard>();
    destroy<Vx::sFile>();
    // The fixed table refers to shaders of the framework's shader manager, so it is emptied before
    // that manager is deleted.
    Vx::cModel::clearFixedShaders();
    destroy<Vx::sShader>();
    destroy<Vx::sFog>();
    destroy<Vx::sLight>();
    destroy<Vx::sTexture>();
    destroy<Vx::sShadow>();
    destroy<Vx::sRenderer>();
    destroy<Vx::sCollision>();
    destroy<Vx::sPause>();
    destroy<Vx::sAudio>();
    // No channel reads an archive any more.
    Vx::nFrameworkAudioCb::clearArchives();
    destroy<Vx::sEffect>();
    destroy<Vx::sPrim>();
    destroy<Vx::sCamera>();
    destroy<Vx::sPrint>();
    destroy<Vx::sGraphics>();

    destroy<Vx::cRandomPool>();
    destroy<Vx::sTask>();
    destroy<Vx::sTimer>();
    destroy<Vx::sLogger>();

    // Asked before the device shuts down, since afterwards the answer would no longer tell whether
    // it had ever started.
    const bool deviceStarted = Zarnik::isInitialized();
    Zarnik::shutdown();
    if (deviceStarted) VX_RECORD_LIFE("Zarnik", false);

    // The configuration and save objects were made before the device and outlive it, so managers
    // destroyed above could still read the settings.
    destroy<Vx::sConfig>();
    destroy<Vx::sSave>();
}
