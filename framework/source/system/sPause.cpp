/*
 * Turns the pause key, the pad and queued requests into one paused bit, and quietens or restores
 * the sound as that bit changes. Each update runs the frame hook, then the key toggle and frame
 * step, then the pad, then a queued resume, and last counts paused frames and drops the one-frame
 * requests. The steps share mFlags, so a later one sees what an earlier one did in the same
 * update.
 */
#include "system/sPause.h"

#include "audio/sAudio.h"
#include "debug/sDebugMenu.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sMain.h"

namespace Vx {

namespace {

bool padHolds(uint32_t logicalMask) {
    sPad* pad = sPad::get();
    return pad && pad->isPressed(sPad::KIND_HELD, logicalMask) != 0;
}

bool padRepeats(uint32_t logicalMask) {
    sPad* pad = sPad::get();
    return pad && pad->isPressed(sPad::KIND_REPEAT, logicalMask) != 0;
}

bool systemKeyPressed() {
    sPad* pad = sPad::get();
    return pad && (pad->getMerged().mTrigger & cPadButton::kPause) != 0;
}

}  // namespace

sPause::sPause() : mFlags(gAppSetup.mbDevelop ? uint32_t{FLAG_KEY} : 0u), mPauseKey(sKeyboard::KEY_PAUSE) {}

sPause::~sPause() {
    mFrameHook = nullptr;
    mPauseHook = nullptr;
    mResumeHook = nullptr;
}

void sPause::update() {
    if (mFrameHook) mFrameHook();

    const bool active = isApplicationActive();
    const bool menuTakesInput = sDebugMenu::isInputTakenNow();
    // Shift or START turns the system key into the game's own pause (step 3 below).
    const bool modifier = sKeyboard::heldNow(sKeyboard::KEY_SHIFT) || padHolds(sPad::kStart);

    if (mFlags & FLAG_KEY) {
        // A step lasts one update: the bit is dropped here and must be earned again by a new press
        // or repeat.
        mFlags &= ~FLAG_STEP;
        if ((mFlags & FLAG_PAUSED) && active) {
            if (padRepeats(sPad::kRightStick) || sKeyboard::repeatNow(sKeyboard::KEY_SPACE)) {
                mFlags |= FLAG_STEP;
            }
        }
        if (active && !menuTakesInput) {
            const bool toggle = sKeyboard::pressedNow(mPauseKey) || systemKeyPressed();
            if (toggle && !modifier) {
                // The key undoes only a pause it made: flags 0x45 masked with 0x44 give 0x44 and
                // resume, while 0x05, a pause from elsewhere, matches neither branch.
                if ((mFlags & (FLAG_PAUSED | FLAG_BY_KEY)) == (FLAG_PAUSED | FLAG_BY_KEY)) {
                    resume();
                } else if (!(mFlags & FLAG_PAUSED)) {
                    mFlags |= FLAG_BY_KEY;
                    pause();
                }
            }
        }
    }

    if ((mFlags & FLAG_PAD) && !menuTakesInput) {
        bool pressed = systemKeyPressed();
        // With both modes on, a plain press belongs to the toggle above; without this test a press
        // that just resumed would pause again at once.
        if (mFlags & FLAG_KEY) pressed = pressed && modifier;
        if (pressed || (mFlags & FLAG_PAUSE_REQUEST)) pause();
    }

    if ((mFlags & (FLAG_PAUSED | FLAG_RESUME_REQUEST)) == (FLAG_PAUSED | FLAG_RESUME_REQUEST)) resume();

    if ((mFlags & FLAG_STEP) || !(mFlags & FLAG_PAUSED)) {
        mPausedFrames = 0;
    } else {
        ++mPausedFrames;
    }
    mFlags &= ~(FLAG_PAUSE_REQUEST | FLAG_RESUME_REQUEST);
}

void sPause::pause() {
    if (mFlags & FLAG_PAUSED) return;
    // Set before the hook runs, so the hook already sees isPaused() true; resume() clears it only
    // after its own hook.
    mFlags |= FLAG_PAUSED;
    if (mPauseHook) {
        mPauseHook();
        return;
    }
    sAudio* audio = sAudio::get();
    if (!audio) return;
    audio->setBgmVolume(0.5f);
    cScopedLock lock(audio);
    for (cAudioChannel* channel : audio->getChannels()) {
        // Music channels keep playing, at the half volume set above.
        if (channel->isLiveChannel() && channel->mCategory != cAudioChannel::CATEGORY_BGM) {
            channel->pause(kFadeFrames);
        }
    }
}

void sPause::resume() {
    if (!(mFlags & FLAG_PAUSED)) return;
    if (mResumeHook) {
        mResumeHook();
    } else if (sAudio* audio = sAudio::get()) {
        audio->setBgmVolume(1.0f);
        audio->resumeAll(kFadeFrames, 0);
    }
    mFlags &= ~(FLAG_PAUSED | FLAG_BY_KEY);
}

}  // namespace Vx
