#include "state/cEventFlagDm.h"

#include <algorithm>

#include "debug/cDebugMenuList.h"
#include "debug/cDebugMenuRoot.h"
#include "flow/iGame.h"
#include "flow/sRootProcess.h"
#include "input/cPadButton.h"
#include "sConfig.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"

namespace {

cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

const cSpecEvent::CHAPTER_T* findChapter(const cSpecEvent& event, uint16_t number) {
    for (const cSpecEvent::CHAPTER_T& chapter : event.mChapters) {
        if (static_cast<uint16_t>(chapter.mNumber) == number) return &chapter;
    }
    return nullptr;
}

}  // namespace

uint16_t cEventFlagDm::initialScenario() {
    if (const sConfig* config = sConfig::get(); config && config->mEventValue != kNoScenario) {
        return config->mEventValue;
    }
    const cSpecEvent* event = eventState();
    if (event && !event->getFlagGroups().empty()) return event->getFlagGroups().front().mNumber;
    return 0;
}

std::vector<uint16_t> cEventFlagDm::chapterNumbers() {
    std::vector<uint16_t> numbers;
    const cSpecEvent* event = eventState();
    if (!event) return numbers;
    bool unnumbered = false;
    for (const cSpecEvent::FLAG_GROUP_T& group : event->getFlagGroups()) {
        if (group.mNumber == kNoScenario) {
            unnumbered = true;
        } else {
            numbers.push_back(group.mNumber);
        }
    }
    if (unnumbered) numbers.push_back(kNoScenario);
    return numbers;
}

void cEventFlagDm::onOpen() {
    Vx::cDebugMenu::onOpen();
    clearItems();
    addItem(ITEM_CHAPTER);
    mChoices.clear();
    mChoiceNumbers.clear();
    const cSpecEvent* event = eventState();
    if (event) {
        for (const cSpecEvent::FLAG_GROUP_T& group : event->getFlagGroups()) {
            if (group.mNumber == kNoScenario) continue;
            std::string text = std::to_string(group.mNumber);
            if (const cSpecEvent::CHAPTER_T* chapter = findChapter(*event, group.mNumber)) text += " " + chapter->mName;
            mChoices.push_back(std::move(text));
            mChoiceNumbers.push_back(group.mNumber);
        }
    }
    mChoices.emplace_back("End");
    mChoiceNumbers.push_back(kNoScenario);
}

int32_t cEventFlagDm::getChoiceIndex() const {
    const auto found = std::find(mChoiceNumbers.begin(), mChoiceNumbers.end(), mScenario);
    return found == mChoiceNumbers.end() ? -1 : static_cast<int32_t>(found - mChoiceNumbers.begin());
}

bool cEventFlagDm::update() {
    mTitle = "EventFlag";
    return Vx::cDebugMenu::update();
}

void cEventFlagDm::execute() {
    const Vx::cDebugMenuItem* item = getCursorItem();
    if (!item || item->mKind != ITEM_CHAPTER) return;
    if (mStep != 0) {
        const std::vector<uint16_t> numbers = chapterNumbers();
        if (!numbers.empty()) {
            const auto found = std::find(numbers.begin(), numbers.end(), mScenario);
            const auto count = static_cast<int32_t>(numbers.size());
            int32_t index = 0;
            if (found == numbers.end()) {
                index = mStep < 0 ? count - 1 : 0;
            } else {
                index = static_cast<int32_t>(found - numbers.begin()) + (mStep < 0 ? -1 : 1);
                if (index < 0) index = count - 1;
                if (index >= count) index = 0;
            }
            mScenario = numbers[static_cast<size_t>(index)];
            onOpen();
        }
    }
    if ((Vx::debug_input::padPressed() & Vx::cPadButton::kOk) != 0 && iGame::get() == nullptr) {
        if (applyChapter()) {
            mResult = 1;
            mbClosed = 1;
        }
    }
}

bool cEventFlagDm::applyChapter() {
    sSpec* spec = sSpec::get();
    cSpecEvent* event = eventState();
    if (!spec || !event) return false;
    spec->clearFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START);
    event->mLastScenario = static_cast<int16_t>(mScenario);
    event->applyScenarioToFlags(mScenario);

    uint32_t stageHash = Vx::hashString("Home");
    uint32_t areaHash = 0;
    if (const cSpecEvent::CHAPTER_T* chapter = findChapter(*event, mScenario)) {
        stageHash = chapter->mStageHash;
        areaHash = chapter->mAreaHash;
    }
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getDatabase(stageHash) : nullptr;
    if (!stage) return false;
    if (sRootProcess* root = sRootProcess::get()) {
        root->mStart.mBgName = stage->mName;
        // An area the stage does not have reads as the default locator "-".
        root->mStart.mLocatorName = stage->findLocator(areaHash).mName;
        root->mStart.selectPlayerVariant();
    }
    return true;
}

void cEventFlagDm::drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) {
    if (item.mKind != ITEM_CHAPTER) return;
    Vx::cDebugMenuList list;
    list.mpPage = this;
    list.mbCursor = isCursor ? 1 : 0;
    list.mColor = static_cast<int32_t>(color);
    list.mpEntries = &mChoices;
    list.mIndex = getChoiceIndex();
    list.mpLabel = kLabel;
    list.mpSuffix = kHelp;
    list.print();
}
