/*
 * Runs the in-game process from loading to teardown. create reads the player, stage and archive
 * files, begin enters the first area and starts the tasks, HUD scripts and overlay, update
 * advances them each frame, and exit takes them down. Managers are fetched where they are needed
 * and tested for null, so a missing one skips its step. Pausing comes in through three callables
 * given to Vx::sPause: one decides whether a pause is allowed, the others open and close the pause
 * menu. The demo flags in mDemo steer the pause permission, the overlay and the player's creation
 * flags.
 */
#include "flow/sAction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <typeinfo>

#include "PAD_CONFIG_T.h"
#include "audio/sAudio.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "character/tPlayer.h"
#include "combat/sItemObject.h"
#include "event/sEvent.h"
#include "file/sFile.h"
#include "flow/sRootProcess.h"
#include "flow/cEndroll.h"
#include "flow/setupProcessCameras.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/cColorFade.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "hud/cNoticeList.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "particle/tVignette.h"
#include "sConfig.h"
#include "stage/cBgShikonManager.h"
#include "stage/cResourceCsvBgScene.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"
#include "widget/cHudPrioritySort.h"

namespace {

const char* const kHudScripts[] = {"Script/hud/Gauge.vxs", "Script/hud/GaugeBoss.vxs", "Script/hud/Clock.vxs",
                                   "Script/hud/AburadamaUse.vxs"};
// Kept out of kHudScripts because begin spawns it only after the quest info has been reset.
constexpr const char* kQuestInfoScript = "Script/hud/QuestInfo.vxs";
constexpr uint8_t kHudScriptGroup = 1;
// Scene flags that refuse a pause.
constexpr uint32_t kNoPauseScene = 0x1 | 0x2 | 0x80000 | 0x100000;
constexpr float kLowLife = 0.25f;
constexpr float kVignetteFade = 30.0f;

tCharacter* currentPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

// Adding and removing the cursor release request must use the same key, so both take it from here.
uint32_t pauseCursorKey() {
    return Vx::hashString("Pause");
}

}  // namespace

sAction::sAction() {
    mDemo.reset();
}

sAction::~sAction() {
    deleteEnding();
    // Released by hand so that the item objects go while mStage still exists, whatever order the
    // members are declared in.
    mItemObject.reset();
}

void sAction::deleteEnding() {
    delete mEnding;
    // Cleared so that a second call, such as the destructor's after exit, deletes nothing.
    mEnding = nullptr;
}

void sAction::setStoredPair(const std::string& first, const std::string& second) {
    mStoredPair[0] = first;
    mStoredPair[1] = second;
}

sAction* sAction::getAction() {
    iGame* game = iGame::get();
    if (!game) return nullptr;
    // Every character asks this each frame; the running game is an sAction itself nearly
    // always, which its type tells without the cast's walk of the class tree.
    if (typeid(*game) == typeid(sAction)) return static_cast<sAction*>(game);
    // Reached by classes derived from sAction, which the exact type test misses, and by other
    // games, which give null.
    return dynamic_cast<sAction*>(game);
}

// The entry is used up even when its channel has ended and 0 is returned. Of several entries for
// one sound the first added goes first, and the next call takes the next.
int32_t sAction::takeCarriedChannel(int16_t soundIndex) {
    platform::ScopedLock lock(mCarriedLock);
    const auto found =
        std::find_if(mCarriedChannels.begin(), mCarriedChannels.end(),
                     [soundIndex](const CARRIED_CHANNEL_T& c) { return c.mSoundIndex == soundIndex; });
    if (found == mCarriedChannels.end()) return 0;
    const int32_t key = found->mKey;
    mCarriedChannels.erase(found);
    Vx::sAudio* audio = Vx::sAudio::get();
    return audio && audio->findChannel(key) ? key : 0;
}

void sAction::addCarriedChannel(int16_t soundIndex, int32_t key) {
    platform::ScopedLock lock(mCarriedLock);
    mCarriedChannels.push_back({soundIndex, key});
}

tScriptCmdWorldMap* sAction::getWorldMapTask() const {
    return dynamic_cast<tScriptCmdWorldMap*>(mStage.mStageScriptTask);
}

void sAction::create() {
    iGame::create();
    mEnding = nullptr;
    setupProcessCameras(1);

    if (sSpec* spec = sSpec::get()) {
        if (cSpecDate* date = spec->getDate()) {
            // The date runs only during the process: exit sets this flag again.
            date->mFlags &= ~cSpecDate::FLAG_STOP;
            date->mProcessParam = 20.0f;
        }
        if (cSpecNpc* npc = spec->getNpc()) npc->updateSchedules();
    }

    sRootProcess* root = sRootProcess::get();
    if (sCharacter* characters = sCharacter::get()) {
        const std::string name = root ? root->mStart.mPlayerName : std::string();
        const uint8_t variant = root ? root->mStart.mPlayerVariant : 0;
        // A failed read is only logged; the set-up goes on without the player's files.
        if (!characters->readResourceByName(name, variant, 0)) {
            VX_ERROR("sAction::initialize: Player Character read failed (%s)", name.c_str());
        }
        characters->readResource(kSecondCharacterHash, {0, 1}, 0);
    }

    if (root) {
        // The resolved name is written back because begin enters the first area from the same
        // field.
        root->mStart.mBgName = cStage::resolveBgName(root->mStart.mBgName);
        mStage.load({root->mStart.mBgName, root->mStart.mLocatorName});
    }

    // An existing manager is used as it stands and stays with its owner. The rest of the process
    // reaches either one through sItemObject::get.
    if (!sItemObject::get()) mItemObject = std::make_unique<sItemObject>();
    cBgShikonManager::setupStaticData();

    if (Vx::sFile* files = Vx::sFile::get()) mActionArchive = files->read(kActionArchive);
}

void sAction::begin() {
    startCharacterTasks();
    sRootProcess* root = sRootProcess::get();
    // Set before enterArea, so that the call already sees it.
    mStage.mMove.mFlags |= cStage::MOVE_T::FLAG_FIRST_AREA;
    if (root) mStage.enterArea({root->mStart.mBgName, root->mStart.mLocatorName});

    if (sItemObject* items = sItemObject::get()) items->setup();

    installPauseHooks();

    mPauseTable = nullptr;
    if (Vx::sFile* files = Vx::sFile::get()) {
        if (Vx::cFileContents* entry = files->findByPathHash(Vx::hashString(kPauseTablePath))) {
            mPauseTable = entry->getResource<cResourceCsvBgScene>();
        }
    }

    if (sHud* hud = sHud::get()) {
        for (const char* path : kHudScripts)
            hud->spawnInternal(Vx::hashString(path), nullptr, kHudScriptGroup, false);
    }
    cNoticeList::clearGameLists();
    if (sSpec* spec = sSpec::get()) {
        if (cSpecEvent* events = spec->getEvent()) events->getQuestInfo().resetForGame();
    }
    if (sHud* hud = sHud::get())
        hud->spawnInternal(Vx::hashString(kQuestInfoScript), nullptr, kHudScriptGroup, false);

    // The task list takes the overlay over once add succeeds, and mVignette only points at it. If
    // add fails the overlay is deleted here and mVignette keeps its value, so updateVignette has
    // nothing to drive.
    auto* vignette = new tVignette();
    vignette->mPriority = 4145;
    vignette->mInnerRadius = 700.0f;
    vignette->mInnerColor = 0x00800000u;
    vignette->mOuterRadius = 1200.0f;
    // The top byte is the alpha: 0xC0 is 192, the strongest point of the pulse in updateVignette.
    // The inner colour has alpha 0.
    vignette->mOuterColor = 0xC0C00000u;
    vignette->mStrength.setValue(0.0f);
    Vx::sTask* tasks = Vx::sTask::get();
    if (tasks && tasks->add(vignette, kVignetteTaskList)) {
        mVignette = vignette;
    } else {
        delete vignette;
    }

    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->mClearColor = 0;
    if (Vx::sMouseWindows* mouse = Vx::sMouseWindows::get()) mouse->setCursorLock(true);
}

// A second sAction kills the first one's pair before making its own.
void sAction::startCharacterTasks() {
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    // The loop walks the addresses of the manager's two fields, so it can clear them as well as
    // kill the tasks. Both are then null if no task manager exists or an add fails.
    for (Vx::Task** slot : {&characters->mPreProcess, &characters->mPostProcess}) {
        if (*slot) (*slot)->kill();
        *slot = nullptr;
    }
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) return;
    auto* pre = new tChrPreProcess();
    if (tasks->add(pre, tChrPreProcess::kTaskList)) {
        // The field is set only after the add succeeds; a refused task is deleted and never seen
        // by the manager.
        characters->mPreProcess = pre;
    } else {
        delete pre;
    }
    auto* post = new tChrPostProcess();
    if (tasks->add(post, tChrPostProcess::kTaskList)) {
        characters->mPostProcess = post;
    } else {
        delete post;
    }
}

void sAction::update() {
    iGame::update();
    if (sEvent* events = sEvent::get()) events->updateNearest();
    if (sItemObject* items = sItemObject::get()) items->update();
    mStage.update();
    mStandIn.update(currentPlayer());
    mScene.update(*this);
    Vx::sTimer* timer = Vx::sTimer::get();
    mDemo.update(timer ? timer->getDeltaTime() : 1.0f, hitStop_getTimeScale(mTime));
    if (mEnding && mEnding->mbStarted) mEnding->update();
    // Comes after mDemo.update so that the demo flag it tests is this frame's.
    updateVignette();
}

void sAction::drawActive() {
    iGame::drawActive();
    // The dinner table, while a meal is shown.
    if (sSpec* spec = sSpec::get()) {
        if (cSpecFood* food = spec->getFood()) food->drawDinner();
    }
    sItemObject* items = sItemObject::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!items || !renderer || items->getState() != sItemObject::STATE_RUNNING) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // Without a camera manager the draws go to mask bit 0 alone.
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // Each set is queued once per layer, so two sets make six draws.
    for (cItemObjectSet* set : items->getDrawnSets()) {
        for (const uint8_t layer : kItemObjectLayers)
            renderer->addDraw(layer, kItemObjectPriority, mask, &cItemObjectSet::draw, set);
    }
}

void sAction::updateVignette() {
    // A demo keeps the overlay as it stands, pulse included.
    if (!mVignette || (mDemo.mFlags & cActionDemo::FLAG_ACTIVE)) return;
    const tCharacter* player = currentPlayer();
    const iChrLife* life = player ? player->getMainLife() : nullptr;
    Vx::cEasing<float>& strength = mVignette->mStrength;
    // No player or no main life counts as healthy, so the overlay then fades out. Exactly a
    // quarter of the life left still counts as low.
    if (life && life->getHpRate() <= kLowLife) {
        const bool there = !strength.isActive() && strength.mCurrent == 1.0f;
        // A fade starts only when the overlay is neither settled at 1 nor on its way there.
        // Without this test it would restart from the current value each frame.
        if (!there && !(strength.isActive() && strength.mEnd == 1.0f)) {
            strength.playFromCurrent(Vx::iEasing::Normal, kVignetteFade, Vx::iEasing::Linear, 2.0f, 1.0f,
                                     true);
        }
    } else if (!(strength.mCurrent == 0.0f && (!strength.isActive() || strength.mEnd == 0.0f))) {
        // The outer test passes over an overlay at 0 that is idle or heading to 0. This one leaves
        // a fade to 0 alone while its value is still above 0.
        if (!(strength.isActive() && strength.mEnd == 0.0f)) {
            strength.playFromCurrent(Vx::iEasing::Normal, kVignetteFade, Vx::iEasing::Linear, 2.0f, 0.0f,
                                     true);
        }
    }
    const Vx::sTimer* timer = Vx::sTimer::get();
    const float total = timer ? timer->mTotalTime : 0.0f;
    // The sine is brought to the range 0 to 1, which moves the alpha between 192 and 64. At a
    // total time of 0 it is 0.5, giving alpha 128 and the colour 0x80C00000. One pulse takes about
    // 63 units of mTotalTime.
    const float b = (std::sin(total * 0.1f) + 1.0f) * 0.5f;
    const auto alpha = static_cast<uint32_t>(192.0f - 128.0f * b);
    mVignette->mOuterColor = (alpha << 24) | 0x00C00000u;
}

bool sAction::isSeenDemoRunning() const {
    return mDemo.isSeenRunning();
}

float sAction::getTimeScale() {
    Vx::sPad* pads = Vx::sPad::get();
    sConfig* config = sConfig::get();
    const PAD_CONFIG_T* pad = config ? config->getActivePadConfig() : nullptr;
    // Without a pad manager or an active pad setting the game runs at normal speed.
    if (!pads || !pad) return 1.0f;
    const uint32_t held = pads->getMerged().mData;
    const uint8_t cancel = pad->getButtonIndex(1);
    const uint8_t next = pad->getButtonIndex(5);
    // A button index of 32 or more counts as not held, since shifting a 32-bit value that far is
    // undefined. Index 5 tests 0x20.
    const auto holds = [held](uint8_t bit) { return bit < 32 && (held & (1u << bit)) != 0; };
    if (holds(cancel) && holds(next) && isSeenDemoRunning()) return 4.0f;
    return 1.0f;
}

tCharacter* sAction::createPlayer(const std::string& name, uint8_t variant, uint8_t subVariant) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    // The mark is raised to at least 2 and never lowered, so a player with a higher value keeps
    // it.
    if (tCharacter* player = characters->getPlayer()) player->mRemove = std::max<uint8_t>(player->mRemove, 2);
    cChrCreateParamPlayer param(name.c_str());
    param.mTeam = 0;
    param.mTaskList = 2;
    param.mPos = Vx::Vec3{0.0f, 0.0f, 0.0f};
    param.mAngle = Vx::Vec3{0.0f, -90.0f, 0.0f};
    param.mColor = variant;
    param.mBody = subVariant;
    param.mFlag = (mDemo.mFlags & cActionDemo::FLAG_ACTIVE) ? 0x10Fu : 0u;
    tCharacter* made = characters->createCharacterInstance(param);
    if (made) {
        mStandIn.adopt(*made);
    } else {
        mStandIn.release();
    }
    return made;
}

void sAction::installPauseHooks() {
    Vx::sPause* pause = Vx::sPause::get();
    if (!pause) return;
    // The callables capture this, so they must be taken out before the process is destroyed; exit
    // does so through removePauseHooks.
    pause->setFrameHook([this] { updatePausePermission(); });
    pause->setPauseHook([this] { onPauseStart(); });
    pause->setResumeHook([this] { onPauseEnd(); });
    mbHooksInstalled = true;
}

void sAction::removePauseHooks() {
    Vx::sPause* pause = Vx::sPause::get();
    // A process that installed no hooks leaves those of sPause alone.
    if (!pause || !mbHooksInstalled) return;
    // Withdrawn together with the frame hook, which is what keeps this flag current.
    pause->clearFlag(Vx::sPause::FLAG_PAD);
    pause->setFrameHook({});
    pause->setPauseHook({});
    pause->setResumeHook({});
    mbHooksInstalled = false;
}

void sAction::updatePausePermission() {
    Vx::sPause* pause = Vx::sPause::get();
    if (!pause) return;
    // Worked out afresh on each run: one refusal is enough, and the permission returns once none
    // applies.
    bool allowed = true;
    if ((mDemo.mFlags & cActionDemo::FLAG_ACTIVE) && !(mDemo.mFlags & cActionDemo::FLAG_PAUSABLE))
        allowed = false;
    if (mScene.mSceneFlags & kNoPauseScene) allowed = false;
    if (const Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        if (const Vx::cColorFade* fade = renderer->getColorFade(); fade && fade->isCovered()) allowed = false;
    }
    if (const sSpec* spec = sSpec::get()) {
        if (const cSpecEvent* events = spec->getEvent()) {
            // Refused from the moment the first flag is set until the second is set too; with
            // neither set, pausing is allowed.
            if (events->getFlagByName("11_Ukihashi") && !events->getFlagByName("15_Funatsukiba"))
                allowed = false;
        }
    }
    if (const tCharacter* player = currentPlayer()) {
        if (player->getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) allowed = false;
    }
    if (allowed) {
        pause->setFlag(Vx::sPause::FLAG_PAD);
    } else {
        pause->clearFlag(Vx::sPause::FLAG_PAD);
    }
}

namespace {

// A pause the key made without stepping: the sound stops, no menu opens.
bool isQuietPause() {
    const Vx::sPause* pause = Vx::sPause::get();
    if (!pause) return false;
    const uint32_t flags = pause->getFlags();
    return (flags & (Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_BY_KEY)) ==
               (Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_BY_KEY) &&
           !(flags & Vx::sPause::FLAG_STEP);
}

}  // namespace

void sAction::onPauseStart() {
    // Every live channel pauses: play() clears each channel's pausable byte, so it cannot pick.
    if (Vx::sAudio* audio = Vx::sAudio::get()) audio->pauseAll(Vx::sPause::kFadeFrames, 0);
    if (isQuietPause()) return;
    // The menu runs at a limit of 60 or more: a stage at 30 is raised to 60, one at 120 keeps 120.
    // onPauseEnd puts the stage's rate back, and a rate of 0 leaves the timer alone in both.
    if (mStage.mFrameRate != 0) {
        if (Vx::sTimer* timer = Vx::sTimer::get())
            timer->mFpsLimit = std::max<int16_t>(60, mStage.mFrameRate);
    }
    if (sHud* hud = sHud::get()) hud->setPrioritySort(std::make_unique<Vx::cHudPrioritySort>());
    if (Vx::sFile* files = Vx::sFile::get()) mPauseArchive = files->read(kPauseArchive);

    const char* path = kPauseScript;
    if (const tCharacter* player = currentPlayer()) {
        // The heroine's acts 1 to 8 bring up the other pause script; any other act or kind of
        // player gets the usual one.
        if (const auto* heroine = dynamic_cast<const tPlayer*>(player);
            heroine && heroine->mAct >= 1 && heroine->mAct <= 8) {
            path = kTanboPauseScript;
        }
    }
    if (Vx::sMouseWindows* mouse = Vx::sMouseWindows::get()) mouse->addCursorReleaseRequest(pauseCursorKey());

    // A script still present is kept, so two pause menus never stand at once.
    if (mPauseScript) return;
    auto* script = new tScriptCmdHud(path, 0, &mPauseScript);
    // Exempt from the pause, since it has to run while the rest is halted.
    script->setPausable(false);
    Vx::sTask* tasks = Vx::sTask::get();
    if (tasks && tasks->add(script, kPauseTaskList)) {
        mPauseScript = script;
    } else {
        delete script;
    }
}

void sAction::onPauseEnd() {
    if (Vx::sAudio* audio = Vx::sAudio::get()) audio->resumeAll(Vx::sPause::kFadeFrames, 0);
    if (isQuietPause()) return;
    // A hook may add another; the list is walked by index.
    for (size_t i = 0; i < mResumeHooks.size(); ++i) {
        if (mResumeHooks[i]) mResumeHooks[i]();
    }
    if (mStage.mFrameRate != 0) {
        if (Vx::sTimer* timer = Vx::sTimer::get()) timer->mFpsLimit = mStage.mFrameRate;
    }
    if (mPauseScript) {
        tScriptCmdHud* script = mPauseScript;
        // Cleared before kill, so whatever kill sets off already finds no pause script.
        mPauseScript = nullptr;
        script->kill();
    }
    if (sHud* hud = sHud::get()) hud->setPrioritySort(nullptr);
    // Waits, blocking this thread, until no file work is left, so the pause archive is not
    // released under a running load. A negative handle means nothing is held.
    if (Vx::sFile* files = Vx::sFile::get()) {
        while (!files->isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (mPauseArchive >= 0) files->release(mPauseArchive);
        mPauseArchive = -1;
    }
    if (Vx::sMouseWindows* mouse = Vx::sMouseWindows::get())
        mouse->removeCursorReleaseRequest(pauseCursorKey());
    // The stage is shown again whatever hid it during the pause.
    mScene.mSceneFlags &= ~static_cast<uint32_t>(SCENE_STAGE_HIDDEN);
}

void sAction::exit() {
    // The pause script may finish the process: the pause end must still run, or the next
    // process starts halted with its sounds paused.
    if (Vx::sPause* pause = Vx::sPause::get(); pause && pause->isPaused()) pause->resume();
    // Must follow the resume above, because the resume hook removed here is what runs onPauseEnd.
    removePauseHooks();

    if (sSpec* spec = sSpec::get()) {
        if (cSpecDate* date = spec->getDate()) date->mFlags |= cSpecDate::FLAG_STOP;
        if (cSpecEvent* events = spec->getEvent()) events->getQuestInfo().closeHud();
    }
    cNoticeList::clearGameLists();

    if (mVignette) {
        mVignette->kill();
        mVignette = nullptr;
    }
    deleteEnding();
    mStage.unloadAll();
    if (sCharacter* characters = sCharacter::get()) characters->deleteQueuedObjects();
    // onPauseEnd returns before its own kill on a quiet pause, so a script that is still set is
    // ended here.
    if (mPauseScript) {
        tScriptCmdHud* script = mPauseScript;
        mPauseScript = nullptr;
        script->kill();
    }
    if (sItemObject* items = sItemObject::get()) {
        // finishAll is left out when the manager has already finished. This also covers a manager
        // the process did not make itself.
        if (items->getState() != sItemObject::STATE_FINISHED) items->finishAll();
        items->setState(sItemObject::STATE_FINISHED);
    }
    if (Vx::sMouseWindows* mouse = Vx::sMouseWindows::get()) mouse->setCursorLock(false);
    if (Vx::sFile* files = Vx::sFile::get()) {
        if (mActionArchive >= 0) files->release(mActionArchive);
        mActionArchive = -1;
    }
    if (sCharacter* characters = sCharacter::get()) {
        // Teams and tasks go before the resources are freed below, so neither is left to use them.
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) characters->getTeam(team).clear();
        for (Vx::Task** slot : {&characters->mPreProcess, &characters->mPostProcess}) {
            if (*slot) (*slot)->kill();
            *slot = nullptr;
        }
        characters->freeAllResources();
        characters->clearNamedPlatoons();
    }
    // The base is torn down last, as the reverse of create, which sets it up first.
    iGame::exit();
}

// While a game exists its generator is used under the game's lock, so draws from several threads
// do not disturb its state. Each draw locks separately, so a run of draws by one caller can be
// interleaved with another's.
int32_t sAction::getRandomInt(int32_t a, int32_t b) {
    iGame* game = iGame::get();
    if (!game) return Vx::randomInt(a, b);
    Vx::cScopedLock lock(game);
    return game->mRandom.range(a, b);
}

float sAction::getRandomFloat(float a, float b) {
    iGame* game = iGame::get();
    // With no game the draw comes from the global pool and leaves no trace in a game's sequence.
    if (!game) return Vx::randomFloat(a, b);
    Vx::cScopedLock lock(game);
    return game->mRandom.rangeFloat(a, b);
}
