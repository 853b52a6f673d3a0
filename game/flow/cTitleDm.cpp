/*
 * Lists three settings rows and turns a chosen chapter into the start of play. A non-zero result
 * from a child page arms mbStart, and update then works through the start over several frames: it
 * hides the current stage, starts the title's countdown, waits until no stage task is current and
 * finally asks the running process to finish.
 */
#include "flow/cTitleDm.h"

#include <memory>

#include "debug/cDebugMenuRoot.h"
#include "file/sFile.h"
#include "flow/sRootProcess.h"
#include "flow/sTitle.h"
#include "input/cPadButton.h"
#include "system/sConfig.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cEventFlagDm.h"
#include "system/sProcess.h"

void cTitleDm::onOpen() {
    Vx::cDebugMenu::onOpen();
    mTitle = "Settings";
    clearItems();
    // The row kinds are 0, 3 and 4, not row positions, so execute and drawItem switch on mKind.
    addItem(LINE_CHAPTER);
    addItem(LINE_PERFORMANCE);
    addItem(LINE_ARCHIVE_INFO);
}

bool cTitleDm::update() {
    const bool back = Vx::cDebugMenu::update();
    sTitle* title = sTitle::get();
    if (!mbStart || !title) return back;
    sBg* stages = sBg::get();
    tBg* current = stages ? stages->getCurrentTask() : nullptr;
    // The title kills its stage tasks two frames after the countdown starts.
    if (current && title->mKillDelay == sTitle::kKillDelayIdle) {
        // The idle check lets this run once: with the delay at 0 the countdown is no longer idle,
        // and later frames only wait.
        current->addStageState(tBg::STATE_HIDDEN);
        title->mKillDelay = 0;
    }
    if (!current) {
        if (sRootProcess* root = sRootProcess::get()) {
            root->mNextProcess = sRootProcess::PROCESS_ACTION;
            // With the keep-state flag cleared, iGame::prepareNewGame does not skip its inventory
            // and scenario set-up on that flag's account.
            root->mStart.mFlags &= ~sRootProcess::START_T::FLAG_KEEP_STATE;
        }
        const Vx::sProcess* processes = Vx::sProcess::get();
        if (Vx::iProcess* running = processes ? processes->getRunningProcess() : nullptr) running->requestFinish();
        // Disarms the start so that the finish request is made once.
        mbStart = 0;
        mbClosed = 1;
    }
    return back;
}

void cTitleDm::execute() {
    const Vx::cDebugMenuItem* item = getCursorItem();
    if (!item) return;
    switch (item->mKind) {
        case LINE_CHAPTER:
            if ((Vx::debug_input::padPressed() & Vx::cPadButton::kOk) != 0 && getRoot()) {
                auto page = std::make_unique<cEventFlagDm>(getRoot(), cEventFlagDm::initialScenario());
                page->mRowLimit = kChapterRowLimit;
                page->onOpen();
                getRoot()->addMenu(std::move(page));
            }
            break;
        case LINE_PERFORMANCE:
            if (mStep != 0) {
                // A step in either direction flips the setting, since only zero is ruled out.
                if (Vx::sConfig* config = Vx::sConfig::get()) config->mbPerformanceDisp = !config->mbPerformanceDisp;
            }
            break;
        case LINE_ARCHIVE_INFO:
            if (mStep != 0) {
                if (Vx::sFile* files = Vx::sFile::get()) files->setArchiveListDisp(!files->isArchiveListDisp());
            }
            break;
        default:
            break;
    }
}

void cTitleDm::drawItem(Vx::cDebugMenuItem& item, bool, uint32_t color) {
    switch (item.mKind) {
        case LINE_CHAPTER:
            Vx::debug_print::text(color, "Chapter Select ...\n");
            break;
        case LINE_PERFORMANCE: {
            const Vx::sConfig* config = Vx::sConfig::get();
            Vx::debug_print::format(color, "Performance : %s\n", config && config->mbPerformanceDisp ? "On" : "Off");
            break;
        }
        case LINE_ARCHIVE_INFO: {
            const Vx::sFile* files = Vx::sFile::get();
            Vx::debug_print::format(color, "Archive Info : %s\n", files && files->isArchiveListDisp() ? "On" : "Off");
            break;
        }
        default:
            break;
    }
}

void cTitleDm::onChildClosed(uint32_t result) {
    // A zero result leaves mbStart as it was.
    if (result != 0) mbStart = 1;
}
