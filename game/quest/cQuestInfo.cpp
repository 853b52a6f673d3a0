/*
 * Keeps track of the followed quest, queues notices about it and shows it as a title with
 * requirement lines on the HUD. Events collect in a pending list under the mutex until
 * movePendingEvents appends them to mQueue. The display is built by openHud, filled by refreshHud
 * and measured by updateBounds; updateFade tests that measured box for overlaps, so the box must
 * be brought up to date first. The quest and the HUD groups are remembered by id and looked up at
 * each use, so one that has gone is simply skipped.
 */
#include "quest/cQuestInfo.h"

#include <algorithm>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/cResourceCsvText.h"
#include "flow/sAction.h"
#include "graphics/sTexture.h"
#include "hud/cNoticeList.h"
#include "hud/sHud.h"
#include "quest/cQuest.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceQuestTicket.h"
#include "quest/iQuestValue.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

// One source shared by all displays, made on first use. It starts as an empty function, which
// collectCovers takes as a sign to use the default notice lists.
cQuestInfo::NoticeSource& noticeSource() {
    static cQuestInfo::NoticeSource source;
    return source;
}

Vx::cHudGroup* findGroup(int32_t id) {
    // Ids are positive; -1 is "none", and id 0 would name the first group of list 0.
    const Vx::sHud* hud = Vx::sHud::get();
    return hud && id > 0 ? hud->findGroup(id) : nullptr;
}

// Null for a null group, an unknown name or a widget of another type, so a findGroup result can be
// passed in unchecked.
template <class T>
T* findWidget(const Vx::cHudGroup* group, const char* name) {
    return group ? dynamic_cast<T*>(group->findHudByName(name)) : nullptr;
}

// A plain text colour: the three text colours stopped at one value.
void setTextColour(Vx::tHudBase* widget, uint32_t colour) {
    if (!widget) return;
    for (size_t i = 0; i < 3; ++i) widget->mColor[i].setValue(Vx::Color(colour));
    widget->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
}

// Widens the box to take in the widget: x from 10 to 60 followed by 40 to 90 gives 10 to 90. A
// null widget leaves it unchanged.
void growBox(float (&min)[3], float (&max)[3], const Vx::tHudBase* widget) {
    if (!widget) return;
    Vx::Vec3 bMin, bMax;
    widget->calcBounds(&bMin, &bMax);
    const float lo[3] = {bMin.x, bMin.y, bMin.z};
    const float hi[3] = {bMax.x, bMax.y, bMax.z};
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], lo[i]);
        max[i] = std::max(max[i], hi[i]);
    }
}

// The first group of a list loaded from the layout path.
Vx::cHudGroup* findLayoutGroup(const Vx::sHud& hud, uint32_t list, const char* path) {
    // Groups are compared by the hash of their path, so the layout must be named exactly as it was
    // when loaded.
    const uint32_t key = Vx::hashString(path);
    for (const auto& group : hud.getGroups(list)) {
        if (group->mPathHash == key) return group.get();
    }
    return nullptr;
}

// The in-game process is in its event state and the player answers her event query while her
// action mode (the low four bits of her mode byte) is not 4. A kind that does not answer the
// query is never held.
bool isPlayerHeldByEvent() {
    constexpr uint8_t kUnheldActionMode = 4;
    const sAction* action = sAction::getAction();
    if (!action || !(action->mScene.mSceneFlags & cActionScene::FLAG_EVENT_BLOCK_STATE)) return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // Only the low four bits count: a mode byte of 0x14 gives 4 and is not held, while 0x13 gives
    // 3 and is. Without a player the answer is false.
    return player && player->isInEvent() && (player->mPlayerMode & 0x0F) != kUnheldActionMode;
}

}  // namespace

cQuestInfo::cQuestInfo(const cSpecEvent& owner) : mOwner(owner) {}

cQuestInfo::~cQuestInfo() = default;

// The stage is copied now, so an event still waiting in the queue keeps the stage it was made in.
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

// The event is complete before the lock is taken, so the mutex covers nothing but the append.
void cQuestInfo::pushEvent(const QUEST_INFO_EVENT_T& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPending.push_back(event);
}

void cQuestInfo::setQuest(const cQuest* quest) {
    const int32_t id = quest ? quest->mId : -1;
    // Choosing the quest already shown queues nothing.
    if (id == mCurrent) return;
    // Queued before mCurrent changes, because makeEvent stamps the current id: this event must
    // name the quest that leaves. An old quest that is no longer active gets no such event.
    if (mOwner.findQuestById(mCurrent)) pushEvent(KIND_HIDDEN);
    mPrevious = mCurrent;
    mCurrent = id;
    // While paused (and not stepping a frame) only the last change counts.
    const Vx::sPause* pause = Vx::sPause::get();
    if (pause && (pause->getFlags() & Vx::sPause::FLAG_PAUSED) &&
        !(pause->getFlags() & Vx::sPause::FLAG_STEP)) {
        {
            // This inner scope releases the lock before pushEvent takes it again; std::mutex is
            // not recursive, so holding it on would deadlock.
            std::lock_guard<std::mutex> lock(mMutex);
            // Going from A to B to C during a pause leaves one hidden and one shown event, both
            // with C's id. Events of other kinds stay, and so do those already moved to mQueue.
            std::erase_if(mPending, [](const QUEST_INFO_EVENT_T& e) {
                return e.mKind == KIND_SHOWN || e.mKind == KIND_HIDDEN;
            });
        }
        pushEvent(KIND_HIDDEN);
    }
    pushEvent(id == -1 ? KIND_HIDDEN : KIND_SHOWN);
}

// Looked up afresh on each call instead of keeping a pointer, so a quest that has been removed
// gives null.
cQuest* cQuestInfo::getQuest() const {
    return mOwner.findQuestById(mCurrent);
}

// The new events go behind those not yet read: a queue of a with b and c pending becomes a, b, c.
void cQuestInfo::movePendingEvents() {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.insert(mQueue.end(), mPending.begin(), mPending.end());
    mPending.clear();
}

// Returns a copy made under the lock, so the caller can go through it while new events arrive.
std::vector<QUEST_INFO_EVENT_T> cQuestInfo::getPendingEvents() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPending;
}

void cQuestInfo::setNoticeSource(NoticeSource source) {
    noticeSource() = std::move(source);
}

// A title group that still exists is reused, while the line groups are always made anew, because
// the number of values may have changed. Call refreshHud afterwards: the lines get only their
// position here.
void cQuestInfo::openHud() {
    const cQuest* quest = getQuest();
    Vx::sHud* hud = Vx::sHud::get();
    if (!quest || !hud) {
        closeHud();
        return;
    }
    Vx::cHudGroup* title = findGroup(mTitleGroup);
    if (!title) {
        title = hud->createGroup(kHudList, kTitleLayout).get();
        // A missing title layout leaves the display without a title.
        if (title && title->getWidgetCount() == 0) {
            title->mAutoDelete = 1;
            title = nullptr;
        }
    }
    if (title) {
        title->mHidden = 0;
        mTitleGroup = title->getId();
        if (auto* font = findWidget<Vx::tHudFont>(title, "Title")) {
            // A language beyond the row's names falls back to the first name.
            const uint8_t language = Vx::cResourceCsvText::getVariantLanguage();
            font->setText(quest->mpRow
                              ? quest->mpRow->mNames[language < cResourceQuest::kLanguageCount ? language : 0]
                              : std::string());
        }
    } else {
        mTitleGroup = -1;
    }
    // The widgets are killed before the list is cleared, since the ids are the only way to reach
    // them.
    for (const int32_t id : mLineGroups) {
        if (Vx::cHudGroup* group = findGroup(id)) group->killAll();
    }
    mLineGroups.clear();
    // A quest without values still gets one line, which can show the text of the stage itself.
    const size_t lines = std::max<size_t>(1, quest->mValues.size());
    for (size_t i = 0; i < lines; ++i) {
        Vx::cHudGroup* group = hud->createGroup(kHudList, kLineLayout).get();
        if (!group) continue;
        group->mHidden = 0;
        mLineGroups.push_back(group->getId());
        if (Vx::tHudBase* first = group->getHud(0)) {
            // Start, current and end all get the shifted height, so the line rests there instead
            // of moving. With a layout height of 100, the third line (i = 2) sits at 164.
            const float y = first->mPos[1].mCurrent + kLineStep * static_cast<float>(i);
            first->mPos[1].mCurrent = y;
            first->mPos[1].mStart = y;
            first->mPos[1].mEnd = y;
        }
    }
}

// Works on the lines openHud made and adds none, so further values stay unseen until the display
// is opened again. The title is not touched; openHud sets its text.
void cQuestInfo::refreshHud() {
    const cQuest* quest = getQuest();
    if (!quest) return;
    const ::sHud* gameHud = ::sHud::get();
    const Vx::sTexture* textures = Vx::sTexture::get();
    for (size_t i = 0; i < mLineGroups.size(); ++i) {
        Vx::cHudGroup* group = findGroup(mLineGroups[i]);
        if (!group) continue;
        // A stage change empties the quest's values while the lines remain. Such a line gets an
        // unchecked box, an empty count and the open colour, and its ticket is looked up without a
        // value name.
        const iQuestValue* value = i < quest->mValues.size() ? quest->mValues[i].get() : nullptr;
        const cResourceQuestTicket* ticket =
            quest->mpRow ? quest->mpRow->findTicket(quest->mStage, quest->mSubStage,
                                                    value ? value->getName() : std::string())
                         : nullptr;
        const bool complete = value && value->isComplete();
        group->mHidden = 0;
        if (auto* box = findWidget<Vx::tHudTexture>(group, "Checkbox")) {
            const int32_t icon = gameHud ? gameHud->getCheckBoxTexture(complete) : 0;
            auto& layer = box->mLayers[Vx::tHudTexture::LAYER_BASE];
            layer.setTexture(textures ? textures->getTextureView(static_cast<uint32_t>(icon)) : nullptr,
                             static_cast<uint32_t>(icon));
            // The layer shows the whole texture, whatever part the layout had chosen.
            layer.mTU.setValue(0.0f);
            layer.mTV.setValue(0.0f);
            layer.mTW.setValue(1.0f);
            layer.mTH.setValue(1.0f);
        }
        const uint32_t colour = complete ? kCompleteColour : kOpenColour;
        if (auto* text = findWidget<Vx::tHudFont>(group, "Text")) {
            text->setText(ticket ? ticket->buildText(*quest, false) : std::string());
            setTextColour(text, colour);
        }
        if (auto* count = findWidget<Vx::tHudFont>(group, "Count")) {
            count->setText(value ? value->makeProgressText() : std::string());
            setTextColour(count, colour);
        }
    }
}

// Measures the title, texts and counts but not the check boxes, so something covering only a box
// does not hide the display.
void cQuestInfo::updateBounds() {
    constexpr float kBig = 3.4028235e38f;
    // The box starts inside out at the largest float, so the first widget sets all its sides. If
    // no widget is found it stays that way, with min above max.
    float min[3] = {kBig, kBig, kBig};
    float max[3] = {-kBig, -kBig, -kBig};
    growBox(min, max, findWidget<Vx::tHudBase>(findGroup(mTitleGroup), "Title"));
    for (const int32_t id : mLineGroups) {
        const Vx::cHudGroup* group = findGroup(id);
        growBox(min, max, findWidget<Vx::tHudBase>(group, "Text"));
        growBox(min, max, findWidget<Vx::tHudBase>(group, "Count"));
    }
    std::copy(min, min + 3, mBoxMin);
    std::copy(max, max + 3, mBoxMax);
}

std::vector<Vx::tHudBase*> cQuestInfo::collectCovers() const {
    std::vector<Vx::tHudBase*> covers;
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return covers;
    // Covers found by layout count only while drawable; the notices further down are added without
    // this test.
    const auto addShown = [&covers](Vx::tHudBase* widget) {
        if (widget && widget->isDrawable()) covers.push_back(widget);
    };
    if (const Vx::cHudGroup* kohaku = findLayoutGroup(*hud, 1, kKohakuLayout)) addShown(kohaku->getHud(0));
    if (const Vx::cHudGroup* soilwork = findLayoutGroup(*hud, 2, kSoilworkTitleLayout))
        addShown(soilwork->findHudByName("Hint"));
    // The source is called on each query, so the covers follow the notices of the moment.
    const std::vector<uint32_t> notices = noticeSource() ? noticeSource()() : cNoticeList::getGameFronts();
    for (const uint32_t hash : notices) {
        if (Vx::tHudBase* widget = hud->findHudByHash(hash)) covers.push_back(widget);
    }
    return covers;
}

// The script's hiding and the player's state are tested first, so the widget search runs only when
// they leave the display visible. The box is the one from the last updateBounds.
bool cQuestInfo::isUnobstructed() const {
    if (mHidden != 0) return false;
    if (isPlayerHeldByEvent()) return false;
    const std::vector<Vx::tHudBase*> covers = collectCovers();
    const Vx::Vec3 min(mBoxMin[0], mBoxMin[1], mBoxMin[2]);
    const Vx::Vec3 max(mBoxMax[0], mBoxMax[1], mBoxMax[2]);
    return !::sHud::overlapsBalloon(min, max, &covers);
}

void cQuestInfo::updateFade(float delta) {
    const bool now = isUnobstructed();
    // The clock restarts only when the answer differs from the last one, so a steady state lets
    // the fade run to its end.
    if (now != (mShown != 0)) {
        mShown = now ? 1 : 0;
        mFadeTime = 0.0f;
    }
    const float t = mFadeTime / kFadeFrames;
    // After 12 of the 30 frames, alpha is 0.4 when fading in and 0.6 when fading out.
    const float alpha = now ? std::min(1.0f, t) : std::max(0.0f, 1.0f - t);
    if (Vx::cHudGroup* title = findGroup(mTitleGroup)) title->mAlphaMultiplier = alpha;
    for (const int32_t id : mLineGroups) {
        if (Vx::cHudGroup* group = findGroup(id)) group->mAlphaMultiplier = alpha;
    }
    // The clock advances after alpha is set, so the frame of a change begins at exactly 0 or 1.
    // The cap at kFadeFrames keeps a finished fade at t = 1.
    mFadeTime = std::min(kFadeFrames, mFadeTime + delta);
}

// The followed quest stays chosen, so openHud can build the display again. A second call finds no
// groups and does nothing.
void cQuestInfo::closeHud() {
    if (Vx::cHudGroup* title = findGroup(mTitleGroup)) title->killAll();
    for (const int32_t id : mLineGroups) {
        if (Vx::cHudGroup* group = findGroup(id)) group->killAll();
    }
    mTitleGroup = -1;
    mLineGroups.clear();
}

void cQuestInfo::resetForGame() {
    const int32_t remembered = mCurrent;
    // Cleared before setQuest is called below, which would otherwise return at once on the
    // unchanged id and queue no shown event.
    mCurrent = -1;
    mLineGroups.clear();
    // Equal to kFadeFrames, so the fade counts as finished: a display still hidden stays at alpha
    // 0 instead of fading out from 1.
    mFadeTime = 30.0f;
    mQueue.clear();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.clear();
    }
    // Comes after both event lists are emptied, so the shown event queued here survives the reset.
    // A quest no longer active is not picked up again.
    if (const cQuest* quest = mOwner.findQuestById(remembered)) setQuest(quest);
}
