/*
 * Runs the top-level flow of the program: it opens the title or the in-game process as a child and
 * finishes when the end code is set. The code sits in mNextProcess and is read again on each
 * update, so whoever wants another process must change it before the running child finishes.
 * mStart holds the start parameters that the children fill in and read. The loading indicator runs
 * beside this in updateAlways, driven by whether the file manager still has work.
 */
#include "flow/sRootProcess.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "debug/cDebugMenuRoot.h"
#include "device/Files.h"
#include "file/sFile.h"
#include "file/sResource.h"
#include "flow/sAction.h"
#include "flow/sTitle.h"
#include "graphics/sRenderer.h"
#include "sConfig.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"

namespace {

// A missing file manager counts as no work, so call does not wait forever without one.
bool isFileWorkPending() {
    const Vx::sFile* file = Vx::sFile::get();
    return file != nullptr && !file->isIdle();
}

}  // namespace

cNowLoading::~cNowLoading() {
    Vx::sHud* hud = Vx::sHud::get();
    if (Vx::cHudGroup* group = hud && mGroupId != 0 ? hud->findGroup(mGroupId) : nullptr) group->killAll();
}

void cNowLoading::update(float delta, bool loading) {
    if (!mbShow) return;
    Vx::sHud* hud = Vx::sHud::get();
    Vx::cHudGroup* group = hud && mGroupId != 0 ? hud->findGroup(mGroupId) : nullptr;
    if (!group) return;
    if (loading) {
        mTime += delta;
        // An end value near zero means the fade-in has not been started yet. Once it plays towards
        // 1 the test fails, so the fade is not restarted each frame. With a delta of 1 it begins
        // on the 60th loading frame.
        if (group->mAlpha.mEnd < 0.00001f && mTime >= kShowAfter) {
            group->mAlpha.playFromCurrent(Vx::iEasing::Normal, kFadeIn, Vx::iEasing::Linear, 0.0f, 1.0f,
                                          false);
        }
        return;
    }
    // Clearing mbShow below makes this fade-out start once, and the zeroed time gives the next
    // load its full delay again.
    group->mAlpha.playFromCurrent(Vx::iEasing::Normal, kFadeOut, Vx::iEasing::Linear, 0.0f, 0.0f, false);
    mbShow = 0;
    mTime = 0.0f;
}

void sRootProcess::START_T::selectPlayerVariant() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (event && event->getFlagByName("15_Funatsukiba")) return;
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getDatabaseByName(mBgName) : nullptr;
    // The lookup must succeed even for Event_Ukihashi: a start stage without a database entry
    // keeps its variant.
    if (!stage) return;
    if (stage->mRegionHash == Vx::hashString("Miyako") || mBgName == "Event_Ukihashi") mPlayerVariant = 2;
}

sRootProcess::sRootProcess() : Vx::iProcess("sRootProcess") {
    if (const sConfig* config = sConfig::get()) mStart.mBgName = config->mStageName;
}

sRootProcess::~sRootProcess() {
    // mWorld is a member and dies with this object, so sSpec has to let go of the pointer first. A
    // world that somebody else installed is left alone.
    if (sSpec::getInstalledWorld() == &mWorld) sSpec::setWorld(nullptr);
    delete mpResource;
}

std::string sRootProcess::getDebugMarkerName() {
    char name[16];
    std::snprintf(name, sizeof(name), "%08x", kDebugMarker);
    return name;
}

void sRootProcess::create() {
    if (!sSpec::getInstalledWorld()) sSpec::setWorld(&mWorld);
    tScriptCmd::registerCommands();
    if (!mpResource) mpResource = new sResource();
}

void sRootProcess::update() {
    if (mNextProcess == PROCESS_NONE) return;
    mCurrentProcess = mNextProcess;
    if (Vx::sPause* pause = Vx::sPause::get()) pause->clearFlag(Vx::sPause::FLAG_PAD);
    switch (mNextProcess) {
        case PROCESS_TITLE: {
            auto* title = new sTitle();
            title->mKillDelay = sTitle::kKillDelayIdle;
            if (sSpec* spec = sSpec::get()) spec->clearFlags(sSpec::FLAG_EVENT_DISABLE);
            // The title's destructor drops the debug tree, so it is made again for each title.
            if (Zarnik::fileExists(getDebugMarkerName())) sTitle::createDebugMenu();
            title->mbLoadHome = 1;
            // A child that could not be pushed has no other owner and is deleted here.
            if (!call(title)) delete title;
            return;
        }
        case PROCESS_ACTION: {
            auto* action = new sAction();
            if (!call(action)) delete action;
            return;
        }
        case PROCESS_END:
            if (Vx::sPause* pause = Vx::sPause::get()) pause->setFlag(Vx::sPause::FLAG_RESUME_REQUEST);
            setState(STATE_FINISHED);
            return;
        default:
            return;
    }
}

void sRootProcess::updateAlways() {
    Vx::sTimer* timer = Vx::sTimer::get();
    mNowLoading.update(timer ? timer->getDeltaTime() : 1.0f, isFileWorkPending());
}

void sRootProcess::draw() {
    if (sAudio* audio = sAudio::get(); audio && audio->mbDebugInfo) audio->drawDebug();
}

bool sRootProcess::call(Vx::iProcess* child) {
    while (isFileWorkPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->mClearColor = 0xFF000000u;
    return Vx::iProcess::call(child);
}
