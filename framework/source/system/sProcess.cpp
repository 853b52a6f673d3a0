/*
 * Drives the processes in one list from push to deletion. A push creates and appends; update then
 * moves a process from pushed to loading, to running once no file load is pending, and to finished
 * when it asks to end. Finished processes are only marked during the pass and are removed and
 * deleted after it. The pause state chooses between update and updatePaused, and a finishing
 * process requests a resume that sPause acts on in its own next update.
 */
#include "system/sProcess.h"

#include "file/sFile.h"
#include "system/sLogger.h"
#include "system/sPause.h"

namespace Vx {

sProcess::sProcess() {
    mProcesses.reserve(16);
}

sProcess::~sProcess() {
    // The last pushed goes first, and as the list is tested afresh each time, a process pushed by
    // an exit is destroyed too.
    while (!mProcesses.empty()) {
        iProcess* process = mProcesses.back();
        mProcesses.pop_back();
        if (!process->mbExited) process->exit();
        delete process;
    }
}

void sProcess::push(iProcess* process, iProcess* caller) {
    if (!process) {
        VX_ERROR("sProcess::push: null process");
        return;
    }
    process->create();
    process->mState = iProcess::STATE_PUSHED;
    process->mpCaller = caller;
    mProcesses.push_back(process);
}

bool sProcess::isLoadPending() {
    const sFile* file = sFile::get();
    return file != nullptr && !file->isIdle();
}

void sProcess::update() {
    for (iProcess* process : mProcesses) {
        if (process->mState == iProcess::STATE_PUSHED) process->mState = iProcess::STATE_LOADING;
    }

    // Processes pushed from here on wait for the next update.
    const size_t count = mProcesses.size();
    // Indexed, because a push from a callback may reallocate the vector and invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        iProcess* process = mProcesses[i];
        if (process->mState == iProcess::STATE_LOADING) {
            if (isLoadPending()) {
                process->updateLoading();
            } else {
                process->mState = iProcess::STATE_RUNNING;
                process->begin();
                process->mbStarted = true;
            }
        }
        // Not an else: a process that has just begun gets its first update in the same pass.
        if (process->mState == iProcess::STATE_RUNNING) {
            // Tested before the halt, so a process can finish while the game is paused.
            if (process->mbFinishRequest) {
                sPause::requestResume();
                process->mState = iProcess::STATE_FINISHED;
                process->resumeCaller();
            } else if (sPause::isHaltedNow()) {
                process->updatePaused();
            } else {
                process->update();
            }
        }
        if (process->mState == iProcess::STATE_RUNNING || process->mState == iProcess::STATE_CALLING) {
            process->updateAlways();
        }
    }

    for (size_t i = 0; i < mProcesses.size();) {
        if (mProcesses[i]->mState == iProcess::STATE_FINISHED) {
            // The index stays put because the next entry slides into this slot: with B removed
            // from A, B, C at 1, C is checked at 1 next.
            remove(i);
        } else {
            ++i;
        }
    }
}

void sProcess::remove(size_t index) {
    iProcess* process = mProcesses[index];
    mProcesses.erase(mProcesses.begin() + static_cast<std::ptrdiff_t>(index));
    // A child still waiting to finish must not resume a caller that is gone.
    for (iProcess* other : mProcesses) {
        if (other->mpCaller == process) other->mpCaller = nullptr;
    }
    process->exit();
    delete process;
}

void sProcess::draw() {
    // Draw callbacks must not push a process, since growing the vector may invalidate this loop's
    // iterators.
    for (iProcess* process : mProcesses) {
        const uint8_t state = process->mState;
        if (state == iProcess::STATE_LOADING || state == iProcess::STATE_RUNNING) process->drawActive();
        process->draw();
    }
}

void sProcess::drawLate() {
    for (iProcess* process : mProcesses) {
        const uint8_t state = process->mState;
        if (state == iProcess::STATE_LOADING || state == iProcess::STATE_RUNNING) process->drawLateActive();
        process->drawLate();
    }
}

iProcess* sProcess::getRunningProcess() const {
    for (iProcess* process : mProcesses) {
        if (process->mState == iProcess::STATE_RUNNING) return process;
    }
    return nullptr;
}

}  // namespace Vx
