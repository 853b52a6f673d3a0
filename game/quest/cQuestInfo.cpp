#include "quest/cQuestInfo.h"

#include <algorithm>

#include "quest/cQuest.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/sPause.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"

cQuestInfo::cQuestInfo(const cSpecEvent& owner) : mOwner(owner) {}

cQuestInfo::~cQuestInfo() = default;

QUEST_INFO_EVENT_T cQuestInfo::makeEvent(uint8_t kind, uint8_t index) const {
    QUEST_INFO_EVENT_T event;
    const sSpec* spec = sSpec::get();
    event.mQuestId = spec && spec->isSetUp() ? mCurrent : -1;
    const cQuest* quest = mOwner.findQuestById(event.mQuestId);
    event.mStage = quest ? quest->mStage : 0xFF;
    event.mKind = kind;
    event.mIndex = index;
    return event;
}

void cQuestInfo::pushEvent(const QUEST_INFO_EVENT_T& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPending.push_back(event);
}

void cQuestInfo::setQuest(const cQuest* quest) {
    const int32_t id = quest ? quest->mId : -1;
    if (id == mCurrent) return;
    if (mOwner.findQuestById(mCurrent)) pushEvent(KIND_HIDDEN);
    mPrevious = mCurrent;
    mCurrent = id;
    // While paused (and not stepping a frame) only the last change counts.
    const Vx::sPause* pause = Vx::sPause::get();
    if (pause && (pause->getFlags() & Vx::sPause::FLAG_PAUSED) &&
        !(pause->getFlags() & Vx::sPause::FLAG_STEP)) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            std::erase_if(mPending, [](const QUEST_INFO_EVENT_T& e) {
                return e.mKind == KIND_SHOWN || e.mKind == KIND_HIDDEN;
            });
        }
        pushEvent(KIND_HIDDEN);
    }
    pushEvent(id == -1 ? KIND_HIDDEN : KIND_SHOWN);
}

cQuest* cQuestInfo::getQuest() const {
    return mOwner.findQuestById(mCurrent);
}

void cQuestInfo::movePendingEvents() {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.insert(mQueue.end(), mPending.begin(), mPending.end());
    mPending.clear();
}

std::vector<QUEST_INFO_EVENT_T> cQuestInfo::getPendingEvents() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPending;
}

void cQuestInfo::closeHud() {
    Vx::sHud* hud = Vx::sHud::get();
    const auto killGroup = [hud](int32_t id) {
        if (Vx::cHudGroup* group = hud && id != -1 ? hud->findGroup(id) : nullptr) group->killAll();
    };
    killGroup(mTitleGroup);
    for (const int32_t id : mLineGroups) killGroup(id);
    mTitleGroup = -1;
    mLineGroups.clear();
}

void cQuestInfo::resetForGame() {
    const int32_t remembered = mCurrent;
    mCurrent = -1;
    mLineGroups.clear();
    mFadeTime = 30.0f;
    mQueue.clear();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.clear();
    }
    if (const cQuest* quest = mOwner.findQuestById(remembered)) setQuest(quest);
}
