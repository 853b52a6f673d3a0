/*
 * Runs the per-frame side of a demo scene. Each update first drops dead balloons and handles the
 * speed-up hint, which happens even with no demo active, and only then advances the demo's time
 * and its conversation. The hint depends on the seen set in sSystem: finish adds the demo's key
 * there, and isSeenRunning looks the same key up.
 */
#include "flow/cActionDemo.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "particle/sEffect.h"
#include "state/sSystem.h"
#include "system/sPause.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

cActionDemo::cActionDemo() : mTalk(std::make_unique<cDemoTalk>()) {}

cActionDemo::~cActionDemo() {
    killGuide();
}

uint32_t cActionDemo::getSeenHash() const {
    return sSystem::makeDemoKey(mName);
}

void cActionDemo::finish() {
    if (mName.empty()) return;
    if (sSystem* system = sSystem::get()) system->getSeenDemos().insert(getSeenHash());
}

void cActionDemo::reset() {
    // Must come before the name is cleared, since the seen key is built from it and finish ignores
    // an empty name.
    finish();
    mName.clear();
    mTime = 0.0f;
    mFlags = 0;
    mDemoFlags = 0;
    mValues.clear();
    mTalk->reset();
    killGuide();
    if (::sEffect* effects = ::sEffect::get()) effects->mDof.startEasing(0.0f);
}

bool cActionDemo::isSeenRunning() const {
    // One comparison tests both bits: flags 0x5 mask to 0x1 and pass, while 0x101 stays 0x101 and
    // fails.
    if ((mFlags & (FLAG_ACTIVE | FLAG_NO_FAST_FORWARD)) != FLAG_ACTIVE || mName.empty()) return false;
    const sSystem* system = sSystem::get();
    return system && system->getSeenDemos().count(getSeenHash()) != 0;
}

void cActionDemo::killGuide() {
    if (mGuideGroupId != -1) {
        const Vx::sHud* hud = Vx::sHud::get();
        if (Vx::cHudGroup* group = hud ? hud->findGroup(mGuideGroupId) : nullptr) group->killAll();
    }
    // Forgotten even when the group was not found, so a stale id is not looked up again.
    mGuideGroupId = -1;
}

void cActionDemo::pruneBalloons() {
    Vx::sHud* hud = Vx::sHud::get();
    const sCharacter* characters = sCharacter::get();
    auto& balloons = mTalk->mBalloons;
    size_t kept = 0;
    for (const cDemoTalk::BALLOON_T& balloon : balloons) {
        const Vx::tHudBase* widget = hud ? hud->findHudByHash(balloon.mHudHash) : nullptr;
        const bool widgetAlive = widget && widget->getState() < Vx::Task::STATE_DYING;
        // A speaker that is gone from the teams, or dying, takes its balloon with it.
        const bool speakerAlive =
            balloon.mSpeakerId == 0 || (characters && characters->findCharacter(balloon.mSpeakerId, true));
        if (widgetAlive && speakerAlive) {
            // Compacts in place: kept never passes the element being read. With the first balloon
            // dead and the second alive, the second moves to slot 0 and the resize leaves one.
            balloons[kept++] = balloon;
            continue;
        }
        // A widget can only have come from a non-null hud, so hud needs no check here.
        if (widget) hud->killHud(balloon.mHudHash);
    }
    balloons.resize(kept);
}

bool cActionDemo::isGuideRequested() const {
    Vx::sPad* pads = Vx::sPad::get();
    if (!pads || (pads->getMerged().mTrigger & Vx::cPadButton::kPause) == 0) return false;
    const Vx::sPause* pause = Vx::sPause::get();
    if (pause && (pause->getFlags() & Vx::sPause::FLAG_KEY) != 0) {
        // The pause key itself pauses then: only the pause request with Shift, or with the
        // pad's button of the mask, asks for the hint.
        bool withShift = false;
        if (Vx::sKeyboard* keyboard = Vx::sKeyboard::get()) {
            const auto* key = keyboard->findKey(kGuideKey);
            withShift = key && key->mDown;
        }
        if (!withShift && pads->isPressed(Vx::sPad::KIND_HELD, kGuidePadMask) == 0) return false;
    }
    return isSeenRunning();
}

void cActionDemo::startTalkAnimations() {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (cDemoTalk::ENTRY_T& entry : mTalk->mEntries) {
        if (entry.mState & cDemoTalk::ENTRY_T::STATE_ANM_STARTED) continue;
        tCharacter* speaker = entry.mSpeakerId ? characters->findCharacter(entry.mSpeakerId) : nullptr;
        // The started bit stays clear here, so the entry is tried again on the next update until
        // its speaker exists and its delay has passed.
        if (!speaker || mTalk->mStepTime < static_cast<float>(entry.mAnmDelay)) continue;
        if (entry.mAnmKey != 0xFFFFFFFFu) {
            CHR_ANM_REQUEST_T request;
            request.mKey = entry.mAnmKey;
            request.mBlend = entry.mAnmBlend;
            // A busy character takes it as its pending request.
            if (speaker->canStartAnimationRequest()) {
                chrMove_applyAnimationRequest(request, *speaker);
            } else {
                speaker->mAnmPlay = request;
            }
        }
        // Also set when the key is 0xFFFFFFFF and nothing was played, so the entry is done either
        // way.
        entry.mState |= cDemoTalk::ENTRY_T::STATE_ANM_STARTED;
    }
}

void cActionDemo::update(float delta, float scaledDelta) {
    pruneBalloons();
    if (isGuideRequested()) {
        Vx::sHud* hud = Vx::sHud::get();
        // A live group is reused, and a repeated request only restarts the countdown below.
        if (hud && (mGuideGroupId == -1 || !hud->findGroup(mGuideGroupId))) {
            mGuideGroupId = hud->createGroup(kGuideHudList, kGuidePath).getId();
        }
        mGuideTime = kGuideTime;
    }
    if (mGuideTime > 1e-5f) {
        // Uses the unscaled delta, so the game clock's scaling does not stretch the hint: at a
        // delta of 1, the 240 units last 240 updates.
        mGuideTime -= delta;
        if (mGuideTime < 1e-5f) {
            killGuide();
            mGuideTime = 0.0f;
        }
    }
    if ((mFlags & FLAG_ACTIVE) == 0) return;
    mTime += scaledDelta;
    if (!mTalk->isRunning()) return;
    // Runs before the step time advances, so an entry with delay 0 can start while the step time
    // is still 0.
    startTalkAnimations();
    mTalk->mStepTime += scaledDelta;
    mTalk->update();
}
