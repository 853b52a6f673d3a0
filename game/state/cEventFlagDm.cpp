/*
 * Shows story flags and stage switches as debug menu lines and edits them in place, around one
 * line that selects a scenario. build makes the lines for that scenario; flag and switch lines
 * keep only a name or bit number, and execute and drawItem look the target up from it each time,
 * so no line holds a pointer to a flag or stage that may be gone. Stepping the chapter line
 * changes mScenario and builds again, because the flags shown depend on it. Decide on that line
 * goes through applyFlags first and then, unless only the flags are wanted, applyStart.
 */
#include "state/cEventFlagDm.h"

#include <algorithm>
#include <iterator>

#include "debug/cDebugMenuList.h"
#include "debug/cDebugMenuRoot.h"
#include "flow/iGame.h"
#include "flow/sRootProcess.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "sConfig.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"

namespace {

// Null without a game state, so callers check the result before using it.
cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// Compared as 16 unsigned bits, so a chapter numbered -1 would match 0xFFFF, the value of
// kNoScenario.
const cSpecEvent::CHAPTER_T* findChapter(const cSpecEvent& event, uint16_t number) {
    for (const cSpecEvent::CHAPTER_T& chapter : event.mChapters) {
        if (static_cast<uint16_t>(chapter.mNumber) == number) return &chapter;
    }
    return nullptr;
}

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

const char* specFlagName(int32_t bit) {
    constexpr auto count = static_cast<int32_t>(std::size(cEventFlagDm::kSpecFlagNames));
    return bit >= 0 && bit < count ? cEventFlagDm::kSpecFlagNames[bit] : "";
}

// Whatever is neither bool nor int counts as float, as in stepFlag's switch. A new flag type needs
// a case in both, since stepFlag casts by the same rule.
int32_t flagKind(const iEventFlag& flag) {
    switch (flag.getType()) {
        case iEventFlag::TYPE_BOOL:
            return cEventFlagDm::ITEM_BOOL;
        case iEventFlag::TYPE_INT:
            return cEventFlagDm::ITEM_INT;
        default:
            return cEventFlagDm::ITEM_FLOAT;
    }
}

// The page's edits: written straight into the flag (also while the game state holds the flags
// fixed), then the change notice.
void stepFlag(cSpecEvent& event, iEventFlag& flag, int32_t step) {
    {
        // The inner block ends this lock before onEventFlagChanged is called, so the notice goes
        // out after the write is finished and without this lock held.
        cSpecLock lock;
        switch (flag.getType()) {
            case iEventFlag::TYPE_BOOL:
                if (step != 0) {
                    auto& value = static_cast<cEventFlag<bool>&>(flag).mValue;
                    value = value ? 0 : 1;
                }
                break;
            case iEventFlag::TYPE_INT: {
                // Wrapping like the script values, never overflowing.
                auto& value = static_cast<cEventFlag<int>&>(flag).mValue;
                // Unsigned addition is defined where signed overflow is not: 2147483647 plus 1
                // gives -2147483648.
                value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
                break;
            }
            default:
                static_cast<cEventFlag<float>&>(flag).mValue += static_cast<float>(step) * cEventFlagDm::kFloatStep;
                break;
        }
    }
    event.onEventFlagChanged(flag, 0);
}

}  // namespace

uint16_t cEventFlagDm::initialScenario() {
    if (const sConfig* config = sConfig::get(); config && config->mEventValue != kNoScenario) {
        return config->mEventValue;
    }
    const cSpecEvent* event = eventState();
    // If the first group is the one without a number, this returns kNoScenario and the page opens
    // on "End".
    if (event && !event->getFlagGroups().empty()) return event->getFlagGroups().front().mNumber;
    return 0;
}

std::vector<uint16_t> cEventFlagDm::chapterNumbers() {
    std::vector<uint16_t> numbers;
    const cSpecEvent* event = eventState();
    if (!event) return numbers;
    // Remembered as a flag and added after the loop, so it comes last and only once: groups 100,
    // 0xFFFF, 200 give 100, 200, 0xFFFF.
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
    build();
}

bool cEventFlagDm::showsGroup(uint16_t group) const {
    if (mScenario == kNoScenario) return group == kNoScenario;
    // Integer division keeps the hundreds: scenario 312 shows groups 300 to 399. The group without
    // a number needs its own test, because 65535 / 100 is 655 and would otherwise match scenarios
    // from 65500 up.
    return group != kNoScenario && group / 100 == mScenario / 100;
}

void cEventFlagDm::build() {
    clearItems();
    // Added first, so the chapter line keeps its place however many flag lines a scenario brings.
    addItem(ITEM_CHAPTER);
    for (const int32_t bit : kSwitchedBits) addItem(ITEM_SPEC_FLAG).mValue = bit;
    mChoices.clear();
    mChoiceNumbers.clear();
    const cSpecEvent* event = eventState();
    if (event) {
        bool first = true;
        for (const cSpecEvent::FLAG_GROUP_T& group : event->getFlagGroups()) {
            if (!showsGroup(group.mNumber)) continue;
            for (const iEventFlag* flag : group.mFlags) {
                if (!flag) continue;
                Vx::cDebugMenuItem& item = addItem(flagKind(*flag));
                // The name is also the key by which execute and drawItem find the flag again, so
                // it must stay exactly as the flag gives it.
                item.mText = flag->getName();
                if (first) item.mHeader = kFlagHeader;
                first = false;
            }
        }
        // Lists all numbered groups, not just those shown, in the same order as chapterNumbers.
        // The two vectors are filled in pairs, because getChoiceIndex searches the numbers and the
        // result is used as an index into the texts.
        for (const cSpecEvent::FLAG_GROUP_T& group : event->getFlagGroups()) {
            if (group.mNumber == kNoScenario) continue;
            std::string text = std::to_string(group.mNumber);
            if (const cSpecEvent::CHAPTER_T* chapter = findChapter(*event, group.mNumber)) text += " " + chapter->mName;
            mChoices.push_back(std::move(text));
            mChoiceNumbers.push_back(group.mNumber);
        }
    }
    // Added even when no group without a number exists. chapterNumbers then leaves it out, so left
    // and right do not land on it.
    mChoices.emplace_back("End");
    mChoiceNumbers.push_back(kNoScenario);
    if (const tBg* stage = currentStage()) {
        bool first = true;
        for (const uint32_t hash : stage->getBgFlagOrder()) {
            const std::string* name = stage->findBgFlagName(hash);
            if (!name) continue;
            Vx::cDebugMenuItem& item = addItem(ITEM_STAGE_SWITCH);
            item.mText = *name;
            if (first) item.mHeader = kStageHeader;
            first = false;
        }
    }
}

int32_t cEventFlagDm::getChoiceIndex() const {
    // A scenario that matches no group gives -1, for example an opening value of 0 when no group
    // has that number.
    const auto found = std::find(mChoiceNumbers.begin(), mChoiceNumbers.end(), mScenario);
    return found == mChoiceNumbers.end() ? -1 : static_cast<int32_t>(found - mChoiceNumbers.begin());
}

bool cEventFlagDm::update() {
    mTitle = "EventFlag";
    // The base runs first, so the names are measured on the lines as it leaves them. The longest
    // one, flags and stage switches alike, sets the column where drawItem puts the colons.
    const bool back = Vx::cDebugMenu::update();
    uint32_t longest = 0;
    for (size_t i = 0; i < getItemCount(); ++i) {
        const Vx::cDebugMenuItem& item = *getItem(i);
        const std::string name = item.mKind == ITEM_SPEC_FLAG ? specFlagName(item.mValue) : item.mText;
        longest = std::max(longest, Vx::debugTextCells(name));
    }
    mNameLength = longest;
    return back;
}

void cEventFlagDm::execute() {
    const Vx::cDebugMenuItem* item = getCursorItem();
    if (!item) return;
    switch (item->mKind) {
        case ITEM_SPEC_FLAG:
            if (mStep != 0) {
                if (sSpec* spec = sSpec::get()) {
                    // mValue is a bit number, not a mask: 1 gives 2 and 2 gives 4.
                    const uint32_t bit = 1u << item->mValue;
                    if (spec->testFlags(bit)) {
                        spec->clearFlags(bit);
                    } else {
                        spec->setFlags(bit);
                    }
                }
            }
            break;
        case ITEM_CHAPTER:
            if (mStep != 0) {
                const std::vector<uint16_t> numbers = chapterNumbers();
                if (!numbers.empty()) {
                    const auto found = std::find(numbers.begin(), numbers.end(), mScenario);
                    const auto count = static_cast<int32_t>(numbers.size());
                    int32_t index = 0;
                    if (found == numbers.end()) {
                        // A scenario outside the list enters it at the end stepped from: left
                        // takes the last number, right the first.
                        index = mStep < 0 ? count - 1 : 0;
                    } else {
                        // Only the sign of the step counts. With three numbers, right from index 2
                        // gives 3 and wraps to 0, and left from 0 gives -1 and wraps to 2.
                        index = static_cast<int32_t>(found - numbers.begin()) + (mStep < 0 ? -1 : 1);
                        if (index < 0) index = count - 1;
                        if (index >= count) index = 0;
                    }
                    mScenario = numbers[static_cast<size_t>(index)];
                    // This deletes the line that item points to, so item must not be read after
                    // it.
                    build();
                }
            }
            // Tested after the step, so when both come in one call the jump uses the newly chosen
            // scenario.
            if ((Vx::debug_input::padPressed() & Vx::cPadButton::kOk) != 0 && iGame::get() == nullptr) {
                // Done before the modifier is looked at, so the flags move in both cases, and stay
                // moved if applyStart finds no stage and the page remains open.
                applyFlags();
                if (Vx::debug_input::shiftHeld() || (Vx::debug_input::padHeld() & kFlagsOnlyButton) != 0) {
                    Vx::debug_print::format(kSwitchedColor, "Chapter Switch \"%d\"", mScenario);
                } else if (applyStart()) {
                    mResult = 1;
                    mbClosed = 1;
                }
            }
            break;
        case ITEM_BOOL:
            // A bool without a step stops here. An int or float goes on with step 0, which keeps
            // its value but still sends the change notice.
            if (mStep == 0) break;
            [[fallthrough]];
        case ITEM_INT:
        case ITEM_FLOAT: {
            cSpecEvent* event = eventState();
            iEventFlag* flag = event ? event->findEventFlagByName(item->mText) : nullptr;
            if (flag) stepFlag(*event, *flag, mStep);
            break;
        }
        case ITEM_STAGE_SWITCH:
            if (tBg* stage = currentStage(); stage && mStep != 0) {
                // The line keeps only the name, so the hash is made again and must equal the one
                // the stage listed it under.
                const uint32_t hash = Vx::hashString(item->mText);
                stage->setBgFlag(hash, !stage->getBgFlag(hash));
            }
            break;
        default:
            break;
    }
}

void cEventFlagDm::applyFlags() {
    sSpec* spec = sSpec::get();
    cSpecEvent* event = eventState();
    if (!spec || !event) return;
    spec->clearFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START);
    // kNoScenario, 0xFFFF, is stored as -1 in the signed field.
    event->mLastScenario = static_cast<int16_t>(mScenario);
    event->applyScenarioToFlags(mScenario);
}

bool cEventFlagDm::applyStart() {
    const cSpecEvent* event = eventState();
    if (!event) return false;
    // The start for a scenario with no chapter entry: stage "Home" with area 0.
    uint32_t stageHash = Vx::hashString("Home");
    uint32_t areaHash = 0;
    if (const cSpecEvent::CHAPTER_T* chapter = findChapter(*event, mScenario)) {
        stageHash = chapter->mStageHash;
        areaHash = chapter->mAreaHash;
    }
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getDatabase(stageHash) : nullptr;
    // Leaves before the root is touched, so an unknown stage keeps the earlier start setting.
    if (!stage) return false;
    if (sRootProcess* root = sRootProcess::get()) {
        root->mStart.mBgName = stage->mName;
        // An area the stage does not have reads as the default locator "-".
        root->mStart.mLocatorName = stage->findLocator(areaHash).mName;
        root->mStart.selectPlayerVariant();
    }
    return true;
}

std::string cEventFlagDm::paddedName(const std::string& name) const {
    const uint32_t cells = Vx::debugTextCells(name);
    // The comparison also guards the unsigned subtraction, which would wrap to a huge count for a
    // longer name. With a length of 12, a name of 8 cells gets 4 spaces.
    return cells < mNameLength ? name + std::string(mNameLength - cells, ' ') : name;
}

void cEventFlagDm::drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) {
    switch (item.mKind) {
        case ITEM_SPEC_FLAG: {
            const sSpec* spec = sSpec::get();
            const bool on = spec && spec->testFlags(1u << item.mValue);
            Vx::debug_print::format(color, "%s : %s\n", paddedName(specFlagName(item.mValue)).c_str(), on ? "On" : "Off");
            break;
        }
        case ITEM_CHAPTER: {
            Vx::cDebugMenuList list;
            list.mpPage = this;
            list.mbCursor = isCursor ? 1 : 0;
            list.mColor = static_cast<int32_t>(color);
            // The list borrows mChoices by address, so the vector must not change before print
            // returns.
            list.mpEntries = &mChoices;
            list.mIndex = getChoiceIndex();
            list.mpLabel = kLabel;
            list.mpSuffix = kHelp;
            list.print();
            break;
        }
        case ITEM_BOOL:
        case ITEM_INT:
        case ITEM_FLOAT: {
            const cSpecEvent* event = eventState();
            const iEventFlag* flag = event ? event->findEventFlagByName(item.mText) : nullptr;
            std::string value;
            if (flag) {
                // Held only while the value is turned into text; printing happens after it is
                // released. A flag no longer found prints an empty value.
                cSpecLock lock;
                value = flag->getDisplayText();
            }
            Vx::debug_print::format(color, "%s : %s\n", paddedName(item.mText).c_str(), value.c_str());
            break;
        }
        case ITEM_STAGE_SWITCH: {
            const tBg* stage = currentStage();
            const uint32_t hash = Vx::hashString(item.mText);
            // The current stage may have changed since build, and then a switch it does not have
            // is printed as a bare name.
            if (stage && stage->hasBgFlag(hash)) {
                Vx::debug_print::format(color, "%s : %s\n", paddedName(item.mText).c_str(),
                                        stage->getBgFlag(hash) ? "true" : "false");
            } else {
                Vx::debug_print::format(color, "%s\n", paddedName(item.mText).c_str());
            }
            break;
        }
        default:
            break;
    }
}
