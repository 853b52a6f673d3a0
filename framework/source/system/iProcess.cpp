/*
 * Links a process to the child it calls: call() parks the caller, and finish() on the child moves
 * that caller on to the child's resume state.
 */
#include "system/iProcess.h"

#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sPause.h"
#include "system/sProcess.h"

namespace Vx {

bool iProcess::call(iProcess* child) {
    sProcess* manager = sProcess::get();
    if (!manager || !child) return false;
    manager->push(child, this);
    mState = STATE_CALLING;
    return true;
}

void iProcess::resumeCaller() {
    if (!mpCaller) return;
    // The state is set before resume(), so an override runs with the new state in place and may
    // still change it.
    mpCaller->mState = getResumeState();
    mpCaller->resume();
}

void iProcess::finish() {
    sPause::requestResume();
    mState = STATE_FINISHED;
    resumeCaller();
}

bool iProcess::isResetRequested() {
    using K = sKeyboard;
    // A held modifier rules out the pad chord below as well.
    if (K::heldNow(K::KEY_SHIFT) || K::heldNow(K::KEY_ALT) || K::heldNow(K::KEY_CTRL)) return false;
    if (K::pressedNow(K::KEY_ESCAPE) || K::pressedNow(K::KEY_F1)) return true;
    if (gAppSetup.mbDevelop) {
        sPad* pad = sPad::get();
        if (pad) {
            bool all = true;
            for (uint32_t button :
                 {sPad::kLeftShoulder, sPad::kLeftTrigger, sPad::kRightShoulder, sPad::kRightTrigger}) {
                all = all && pad->isPressed(sPad::KIND_HELD, button) != 0;
            }
            if (all) return true;
        }
    }
    return false;
}

}  // namespace Vx
