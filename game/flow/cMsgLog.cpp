/*
 * Keeps a queue of messages and shows the oldest of them as rows of HUD widgets. New messages join
 * the queue; the next update gives them lines while there is room, and when the timer runs out it
 * drops the oldest message, moves the rest up a row and lets a waiting one in. Messages and lines
 * keep the same order, so the front line belongs to the front message. Lines hold widget ids,
 * looked up at each use, so a vanished widget is skipped. The mutex must be recursive, because
 * addGetItem calls addMessage and close calls closeAll under the lock.
 */
#include "flow/cMsgLog.h"

#include <algorithm>

#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "graphics/sTexture.h"
#include "items/cDbItem.h"
#include "items/cItemMainFood.h"
#include "items/iDatabase.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

constexpr uint8_t kCategoryFood = 1;
constexpr uint8_t kCategoryCooking = 2;
constexpr uint8_t kCategoryEnchant = 5;
constexpr const char* kNamePlace = "~ItemName~";

// A null item takes category 255, which matches neither value.
bool isFoodCategory(const iDatabase* item) {
    const uint8_t category = item ? item->getCategory() : 255;
    return category == kCategoryFood || category == kCategoryCooking;
}

bool logRefusedByScene() {
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & cActionScene::FLAG_NO_MSG_LOG) != 0;
}

bool textsHidden() {
    const Vx::sHud* hud = Vx::sHud::get();
    return hud && (hud->mGlobalFlags & Vx::sHud::kGlobalHideTexts) != 0;
}

// Id 0 stands for no widget. A widget already dying counts as gone, so nothing moves or kills it
// again.
Vx::tHudBase* findLive(uint32_t id) {
    if (id == 0) return nullptr;
    const Vx::sHud* hud = Vx::sHud::get();
    Vx::tHudBase* widget = hud ? hud->findHudByHash(id) : nullptr;
    return widget && widget->getState() < Vx::Task::STATE_DYING ? widget : nullptr;
}

Vx::cHudGroup* firstGroup(uint32_t list) {
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return nullptr;
    const auto& groups = hud->getGroups(list);
    return groups.empty() ? nullptr : groups.front().get();
}

// A new widget of the class in the first group of the list, or null without a HUD.
template <class T>
T* createWidget(const char* className, uint32_t list) {
    Vx::cHudGroup* group = firstGroup(list);
    const Vx::sHud* hud = Vx::sHud::get();
    if (!group || !hud) return nullptr;
    Vx::cHudCreatorGroup creator(Vx::hashString(className), group, hud->getBaseTaskList());
    return dynamic_cast<T*>(creator.create());
}

// Puts a widget in its row: a widget never shown comes in from one row below, a leaving one
// fades out and dies with its fade, then the widget moves to its row.
void placeWidget(Vx::tHudBase& widget, float x, int32_t row) {
    using Vx::iEasing;
    // The alpha's target, not its present value, tells a widget never shown: makeLine sets 0, and
    // once the fade-in starts the target is 1. For row 7 the widget starts at 450 + 32 * 8 = 706
    // and climbs to 674.
    if (widget.mAlpha.mEnd < 1e-5f && row >= 0) {
        widget.mPos[0].setValue(x);
        widget.mPos[1].setValue(cMsgLog::kTopY + cMsgLog::kRowHeight * static_cast<float>(row + 1));
        widget.mAlpha.playFromCurrent(iEasing::Normal, cMsgLog::kMoveFrames, iEasing::Parabolic, -1.0f, 1.0f,
                                      false);
    }
    if (row < 0) {
        widget.mAlpha.playFromCurrent(iEasing::Normal, cMsgLog::kMoveFrames, iEasing::Parabolic, -1.0f, 0.0f,
                                      false);
        widget.mHudF |= Vx::tHudBase::HUDF_ALPHAEND;
    }
    // A leaving line, at row -1, heads for 450 - 32 = 418, one row above the top.
    const float y = cMsgLog::kTopY + cMsgLog::kRowHeight * static_cast<float>(row);
    Vx::cEasing<float>& pos = widget.mPos[1];
    // A widget already at y or on its way there is left alone, so a repeated call does not restart
    // the move.
    if (pos.mEnd == y && (pos.isActive() || pos.mCurrent == y)) return;
    pos.playFromCurrent(iEasing::Normal, cMsgLog::kMoveFrames, iEasing::Parabolic, -1.0f, y, false);
}

}  // namespace

bool cMsgLog::cUserdataGetItem::isSame(const iUserdata& probe) const {
    const auto* other = dynamic_cast<const cUserdataGetItem*>(&probe);
    return other && other->mpItem == mpItem;
}

std::string cMsgLog::cUserdataGetItem::makeText(bool got) const {
    return cUserdataGetItemFood::createGetItemMessage(mpItem, mCount, nullptr, got);
}

// The same dish with another main food stays a separate message, since the main food is part of
// the name.
bool cMsgLog::cUserdataGetItemFood::isSame(const iUserdata& probe) const {
    const auto* other = dynamic_cast<const cUserdataGetItemFood*>(&probe);
    return other && other->mpItem == mpItem && other->mpExtra == mpExtra;
}

std::string cMsgLog::cUserdataGetItemFood::makeText(bool got) const {
    return createGetItemMessage(mpItem, mCount, mpExtra, got);
}

// Builds the name first, then puts it in place of the first ~ItemName~ in the template. A count of
// 3 appends " (3)"; 0 or 1 appends nothing.
std::string cMsgLog::cUserdataGetItemFood::createGetItemMessage(const iDatabase* item, uint16_t count,
                                                                const iDatabase* extra, bool got) {
    std::string text = Vx::cResourceCsv::getResourceText(kTextTable, got ? "GetItem" : "LostItem");
    std::string name;
    if (item && item->getCategory() == kCategoryEnchant) {
        name = Vx::cResourceCsv::getResourceText(kTextTable, "Enchant_ItemHeader");
    }
    if (isFoodCategory(item)) {
        // The food's name carries its main food.
        cItemMainFood food(item, cDbItem::kNoHandle);
        food.mpMainFood = extra;
        name += food.makeName();
    } else if (item) {
        name += item->getName();
    }
    if (count > 1) name += " (" + std::to_string(count) + ")";
    const size_t at = text.find(kNamePlace);
    if (at == std::string::npos) {
        VX_WARNING(
            "cSpecDb::createGetItemMessage: Text/Event/Common.csvtxt - GetItem ItemNameCode Not Found");
        return {};
    }
    text.replace(at, std::char_traits<char>::length(kNamePlace), name);
    return text;
}

cMsgLog::~cMsgLog() = default;

// The returned pointer survives growth of the queue, but dies when update or closeAll removes the
// message.
cMsgLog::MESSAGE_T* cMsgLog::addMessage(const std::string& text, int32_t colour, uint32_t icon,
                                        uint32_t flags) {
    if (textsHidden() || logRefusedByScene()) return nullptr;
    platform::ScopedLock lock(mMutex);
    if (mbClosed) return nullptr;
    // The hash is stored only after the checks above, so a text refused while texts were hidden
    // can still appear later.
    if (flags & FLAG_ONCE) {
        const uint32_t hash = Vx::hashString(text);
        if (std::find(mOnce.begin(), mOnce.end(), hash) != mOnce.end()) return nullptr;
        mOnce.push_back(hash);
    }
    auto message = std::make_unique<MESSAGE_T>();
    message->mText = text;
    message->mColour = colour;
    message->mIcon = icon != 0 ? icon : Vx::sTexture::nameToId(kDefaultIcon);
    mMessages.push_back(std::move(message));
    // A message joining others leaves the running timer alone; only a timer at zero starts at 240.
    if (mTimer < 1e-5f) mTimer = kFirstTime;
    return mMessages.back().get();
}

// The probe serves first as the search key and then, if no message matches, as the new message's
// user data. The lock spans both steps, so a parallel job cannot add the same item in between.
cMsgLog::MESSAGE_T* cMsgLog::addGetItem(const cDbItem& item, uint16_t count, bool got) {
    if (textsHidden()) return nullptr;
    const iDatabase* entry = item.getDatabase();
    if (!entry) return nullptr;
    const bool food = isFoodCategory(entry);
    const auto* mainFood = food ? dynamic_cast<const cItemMainFood*>(&item) : nullptr;
    const iDatabase* extra = mainFood ? mainFood->mpMainFood : nullptr;
    std::unique_ptr<cUserdataGetItem> probe =
        food ? std::make_unique<cUserdataGetItemFood>(entry, count, extra)
             : std::make_unique<cUserdataGetItem>(entry, count);

    platform::ScopedLock lock(mMutex);
    for (size_t i = 0; i < mMessages.size(); ++i) {
        MESSAGE_T& message = *mMessages[i];
        // The cast is unchecked: user data put on a message must be a cUserdataGetItem or derive
        // from it.
        auto* data = static_cast<cUserdataGetItem*>(message.mpUserdata.get());
        if (!data || !data->isSame(*probe)) continue;
        data->mCount = static_cast<uint16_t>(data->mCount + count);
        message.mText = data->makeText(got);
        if (message.mpLine) {
            if (auto* font = dynamic_cast<Vx::tHudFont*>(findLive(message.mpLine->mTextId))) {
                font->setText(message.mText);
            }
        }
        // The timer belongs to the oldest message, so a merge into a later one leaves it alone.
        // With 40 frames left it rises to 150; with 200 it stays.
        if (i == 0) mTimer = std::max(mTimer, kMergedTime);
        return &message;
    }
    MESSAGE_T* message = addMessage(probe->makeText(got), -1, entry->getIconTexture(), 0);
    // A refused message takes no user data.
    if (message) message->mpUserdata = std::move(probe);
    return message;
}

void cMsgLog::killLine(const LINE_T& line) const {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    for (uint32_t id : {line.mTextId, line.mIconId}) {
        if (findLive(id)) hud->killHud(id);
    }
}

// The widgets are killed before the lists are cleared, since only the lines hold their ids.
// mbClosed is untouched, so the log can fill again.
void cMsgLog::closeAll() {
    platform::ScopedLock lock(mMutex);
    for (const auto& line : mLines) killLine(*line);
    for (const auto& line : mLeaving) killLine(*line);
    mMessages.clear();
    mLines.clear();
    mLeaving.clear();
    mOnce.clear();
    mbHurry = 0;
}

void cMsgLog::close() {
    platform::ScopedLock lock(mMutex);
    if (mbClosed) return;
    closeAll();
    mbClosed = 1;
}

void cMsgLog::clearOnce() {
    platform::ScopedLock lock(mMutex);
    mOnce.clear();
}

void cMsgLog::placeLine(LINE_T& line) const {
    if (Vx::tHudBase* text = findLive(line.mTextId)) placeWidget(*text, kTextX, line.mRow);
    if (Vx::tHudBase* icon = findLive(line.mIconId)) placeWidget(*icon, kIconX, line.mRow);
}

// The row must equal mLines.size() on entry, so that a line's row is also its index. The line is
// added even when no widget could be made, so the timing runs on without a HUD.
void cMsgLog::makeLine(MESSAGE_T& message, int32_t row) {
    auto line = std::make_unique<LINE_T>();
    line->mRow = row;
    if (auto* text = createWidget<Vx::tHudFont>("Font", kHudList)) {
        text->setText(message.mText);
        text->mColor[0].setValue(Vx::Color(static_cast<uint32_t>(message.mColour)));
        text->mScale[0].setValue(kTextScale);
        text->mScale[1].setValue(kTextScale);
        text->mPriorityOffset = kTextSortOrder;
        text->mAlpha.setValue(0.0f);
        line->mTextId = text->getId();
    }
    if (message.mIcon != 0) {
        if (auto* icon = createWidget<Vx::tHudTexture>("Texture", kHudList)) {
            const Vx::sTexture* textures = Vx::sTexture::get();
            icon->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(
                textures ? textures->getTextureView(message.mIcon) : nullptr, message.mIcon);
            icon->mWidth = kIconSize;
            icon->mHeight = kIconSize;
            icon->mAlpha.setValue(0.0f);
            line->mIconId = icon->getId();
        }
    }
    // The raw pointer stays good while mLines grows, as the line itself does not move in memory.
    message.mpLine = line.get();
    placeLine(*line);
    mLines.push_back(std::move(line));
}

void cMsgLog::giveWaitingLines() {
    for (const auto& message : mMessages) {
        if (mLines.size() >= kMaxLines) return;
        if (message->mpLine) continue;
        makeLine(*message, static_cast<int32_t>(mLines.size()));
        // Reaching eight lines turns the hurry on even if nothing waits behind them. It stays on
        // until the log is empty, giving 60 frames per line instead of 120.
        if (mLines.size() == kMaxLines) {
            mbHurry = 1;
            return;
        }
    }
}

void cMsgLog::update(float delta, bool paused) {
    platform::ScopedLock lock(mMutex);
    // A leaving line is kept until both its widgets are gone, so closeAll can still kill them in
    // mid-fade.
    std::erase_if(mLeaving, [](const std::unique_ptr<LINE_T>& line) {
        return !findLive(line->mTextId) && !findLive(line->mIconId);
    });
    if (!mMessages.empty() && mLines.size() < kMaxLines) giveWaitingLines();
    // The timer only runs down while a message is there to leave.
    if (mMessages.empty()) return;
    if (!paused) mTimer -= delta;
    if (mTimer > 1e-5f) return;

    // The message goes before its line does, so no message is left with an mpLine to a line
    // outside mLines.
    mMessages.erase(mMessages.begin());
    for (auto& line : mLines) {
        --line->mRow;
        placeLine(*line);
    }
    // The front line is now at row -1 and fading. Taking it out brings the indexes back in step
    // with the rows.
    if (!mLines.empty()) {
        mLeaving.push_back(std::move(mLines.front()));
        mLines.erase(mLines.begin());
    }
    // A message can still be waiting here only if there were eight lines, so one new line at row 7
    // fills the gap.
    for (const auto& message : mMessages) {
        if (message->mpLine) continue;
        makeLine(*message, static_cast<int32_t>(mLines.size()));
        break;
    }
    if (mMessages.empty()) {
        mTimer = 0.0f;
        mbHurry = 0;
    } else {
        mTimer = mbHurry ? kHurryTime : kLineTime;
    }
}
