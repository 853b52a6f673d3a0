/*
 * Shows queued texts one at a time in a single font widget, which createWidget must make first;
 * until then messages just wait in the queue. Each update looks the widget up by its id, decides
 * whether the present text has had its time, and then takes the next entry or starts the fade-out.
 * Adding, updating and closing share the queue and widget id under one lock.
 */
#include "flow/cMsgSystem.h"

#include <algorithm>

#include "flow/sAction.h"
#include "math/Color.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

void cMsgSystem::createWidget(float screenHeight) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    const auto& groups = hud->getGroups(kHudList);
    if (groups.empty()) return;
    Vx::cHudCreatorGroup creator(Vx::hashString("Font"), groups.front().get(), hud->getBaseTaskList());
    auto* font = dynamic_cast<Vx::tHudFont*>(creator.create());
    if (!font) return;
    // The layout is 16:9 on the screen's height.
    font->mPos[0].setValue(static_cast<float>(static_cast<int32_t>(screenHeight * 1.7777778f)) * 0.5f);
    // For a height of 720 the width comes to 1280, which puts the text at x 640 and y 592.
    font->mPos[1].setValue(screenHeight - kBottomMargin);
    font->mScrollSpd = kRevealSpeed;
    font->mAlpha.setValue(0.0f);
    platform::ScopedLock lock(mMutex);
    mWidgetId = static_cast<int32_t>(font->getId());
}

void cMsgSystem::addMessage(const std::string& text, int32_t colour) {
    const sAction* action = sAction::getAction();
    if (action && (action->mScene.mSceneFlags & cActionScene::FLAG_NO_SYSTEM_MESSAGE)) return;
    platform::ScopedLock lock(mMutex);
    if (mbClosed) return;
    mQueue.push_back({text, colour});
}

// For 15 characters c is 0.4 and s is 0.352, giving about 243 frames.
float cMsgSystem::getDisplayTime(uint32_t characters) {
    const float c = std::clamp((static_cast<float>(characters) - 5.0f) / 25.0f, 0.0f, 1.0f);
    const float s = c * c * (3.0f - 2.0f * c);
    return kShortTime + (kLongTime - kShortTime) * s;
}

void cMsgSystem::update(float delta) {
    platform::ScopedLock lock(mMutex);
    const Vx::sHud* hud = Vx::sHud::get();
    auto* font = hud && mWidgetId
                     ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(static_cast<uint32_t>(mWidgetId)))
                     : nullptr;
    if (!font || font->getState() >= Vx::Task::STATE_DYING) return;
    if (mQueue.empty() && font->mAlpha.mEnd < 1e-5f) return;

    // A line fading out has an alpha target of 0 and counts as not showing, so a new message
    // replaces it at once. An empty text gets no hold time either.
    const bool showing = !font->getDisplayText().empty() && font->mAlpha.mEnd >= 1e-5f;
    if (!showing || mTime >= getDisplayTime(font->getCharCount())) {
        if (mQueue.empty()) {
            font->mAlpha.playFromCurrent(Vx::iEasing::Normal, kFadeOutFrames, Vx::iEasing::Linear, 2.0f, 0.0f,
                                         false);
        } else {
            const ENTRY_T& next = mQueue.front();
            font->setText(next.mText);
            font->mColor[0].setValue(Vx::Color(static_cast<uint32_t>(next.mColour)));
            font->mAlpha.setValue(1.0f);
            mQueue.pop_front();
        }
        mTime = 0.0f;
    }
    // The hold time starts only when the reveal has reached the last character, so a slow reveal
    // does not shorten it.
    if (font->mRevealPos >= static_cast<float>(font->getCharCount())) mTime += delta;
}

void cMsgSystem::close() {
    platform::ScopedLock lock(mMutex);
    if (mbClosed) return;
    mbClosed = 1;
    Vx::sHud* hud = Vx::sHud::get();
    if (hud && mWidgetId) hud->killHud(static_cast<uint32_t>(mWidgetId));
    // With the id at 0, later updates find no widget and return.
    mWidgetId = 0;
}
