// Command group 21: quests. Finding and starting quests, their state bytes, the requirement
// values of the current stage (plain, event-flag, event-variable and message-count kinds), the
// numbered item requirements, the reward, and the quest-info display: the shown quest, its HUD
// groups and the queue of quest notices.
//
// Quests, values, requirement lists and their data items are handed to scripts by address.
// A handle is followed only while it is still found among the active quests' lists (a stage
// change deletes a quest's values, a completed quest goes with all of its lists); a notice
// handle only while it is the display's taken-notice slot or an entry of its queue. Any other
// handle does nothing, and the command's result and flag are 0.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "quest/cQuest.h"
#include "quest/cQuestInfo.h"
#include "quest/cQuestRequire.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/iQuestValue.h"
#include "script/ScriptCmdGroups.h"
#include "state/cBackupSpecEvent.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

constexpr uint8_t kFoodCategory = 1;
// Command 61 accepts either of these two subcategories, and only inside kFoodCategory.
constexpr uint8_t kMeatSubCategories[2] = {8, 9};
constexpr const char* kMeatCode = "Meat_Usagi";

// Null while there is no sSpec instance, so a caller has to test the pointer before using it; the
// commands then act as if there were no quests.
cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// Null under the same condition as eventState. The item commands then find no database entry and
// the meat test answers false.
cSpecDb* inventory() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// The object of an owning list whose address is the handle, or null.
template <class T>
T* withAddress(const std::vector<std::unique_ptr<T>>& list, uint64_t handle) {
    for (const std::unique_ptr<T>& item : list) {
        if (addressOf(item.get()) == handle) return item.get();
    }
    return nullptr;
}

// Calls find on every active quest until it answers; null without quests or for handle 0.
template <class F>
auto findInQuests(uint64_t handle, F find) -> decltype(find(std::declval<const cQuest&>())) {
    const cSpecEvent* event = eventState();
    if (!event || handle == 0) return nullptr;
    for (const std::unique_ptr<cQuest>& quest : event->getQuests()) {
        if (auto* found = find(*quest)) return found;
    }
    return nullptr;
}

// Searches the quest list itself instead of going through findInQuests, since the handle is the
// quest's own address. Handle 0 is turned away before the search.
cQuest* findQuest(uint64_t handle) {
    const cSpecEvent* event = eventState();
    return event && handle != 0 ? withAddress(event->getQuests(), handle) : nullptr;
}

iQuestValue* findValue(uint64_t handle) {
    return findInQuests(handle, [handle](const cQuest& quest) { return withAddress(quest.mValues, handle); });
}

cQuestRequire* findRequire(uint64_t handle) {
    return findInQuests(handle, [handle](const cQuest& quest) { return withAddress(quest.mRequires, handle); });
}

// Data items sit one level deeper than values: quest, then requirement list, then its data. A
// handle to another kind of requirement data fails the dynamic_cast and ends as null, so command
// 42 cannot write item slots into it.
cQuestRequireDataItem* findDataItem(uint64_t handle) {
    return findInQuests(handle, [handle](const cQuest& quest) -> cQuestRequireDataItem* {
        for (const std::unique_ptr<cQuestRequire>& list : quest.mRequires) {
            if (iQuestRequireData* data = withAddress(list->mDatas, handle))
                return dynamic_cast<cQuestRequireDataItem*>(data);
        }
        return nullptr;
    });
}

// The notice a script took last out of the display's queue (command 53), with the display it
// came from: a slot of its own, so that scripts keep reading it while the queue changes.
struct TAKEN_NOTICE_T {
    // Null until command 53 first takes a notice, so the blank notice in a fresh slot is never
    // matched. Afterwards it is compared by address with the current display, and a notice taken
    // from another display is not given out.
    const cQuestInfo* mpOwner = nullptr;
    QUEST_INFO_EVENT_T mNotice;
};

// There is one slot for the whole program, created on first use, and its address does not change.
// Each command 53 overwrites it, so a handle kept from an earlier take reads the newer notice
// afterwards.
TAKEN_NOTICE_T& takenNotice() {
    static TAKEN_NOTICE_T slot;
    return slot;
}

// The taken-notice slot of the display, or a queued notice of it.
const QUEST_INFO_EVENT_T* findNotice(uint64_t handle) {
    cSpecEvent* event = eventState();
    if (!event || handle == 0) return nullptr;
    const cQuestInfo& info = event->getQuestInfo();
    const TAKEN_NOTICE_T& taken = takenNotice();
    if (taken.mpOwner == &info && addressOf(&taken.mNotice) == handle) return &taken.mNotice;
    for (const QUEST_INFO_EVENT_T& notice : info.mQueue) {
        if (addressOf(&notice) == handle) return &notice;
    }
    return nullptr;
}

// A value of the same kind, name, flags and state for another quest, through the value's save
// record; null for a kind that has none.
std::unique_ptr<iQuestValue> copyValue(const iQuestValue& value, cQuest& quest) {
    std::unique_ptr<cBackupSpecEvent_QuestValue> record = cBackupSpecEvent_QuestValue::create(value.getType());
    if (!record) return nullptr;
    value.capture(*record);
    return iQuestValue::create(quest, *record);
}

// The buffer is sized before writing, so getBinarySize and writeBinary must agree for each value
// kind. bindValue compares two of these forms to learn whether anything visible changed.
std::vector<uint8_t> packedForm(const iQuestValue& value) {
    std::vector<uint8_t> bytes(value.getBinarySize());
    uint8_t* cursor = bytes.data();
    value.writeBinary(cursor);
    return bytes;
}

// Binds a value to a value list: the first value there of the same kind and name takes its
// flags and state, and the display hears of it when that changed anything it shows.
void bindValue(const iQuestValue& value, const std::vector<std::unique_ptr<iQuestValue>>& values) {
    for (const std::unique_ptr<iQuestValue>& target : values) {
        // Type and name hash must both match, so a bool and an int of the same name do not bind to
        // each other. The address test keeps a value from being bound to itself when a quest is
        // bound to its own list.
        if (!target || target.get() == &value || target->getType() != value.getType() ||
            target->getNameHash() != value.getNameHash())
            continue;
        std::unique_ptr<cBackupSpecEvent_QuestValue> record = cBackupSpecEvent_QuestValue::create(value.getType());
        if (!record) return;
        // The old form has to be taken before restore overwrites the target; taken later, both
        // sides would be equal and the display would never be told.
        const std::vector<uint8_t> before = packedForm(*target);
        value.capture(*record);
        target->restore(*record);
        if (packedForm(*target) != before) target->notifyChanged();
        // Only the first match is updated; later values of the same kind and name in the list keep
        // their state.
        return;
    }
}

// Id -1 stands for no quest and is answered before the search. The display's remembered ids and
// the ids in notices are resolved here, so they give null once the quest has left the active list.
cQuest* findQuestById(const cSpecEvent& event, int32_t id) {
    if (id == -1) return nullptr;
    for (const std::unique_ptr<cQuest>& quest : event.getQuests()) {
        if (quest->mId == id) return quest.get();
    }
    return nullptr;
}

// Stores a new value in the quest's list and gives it; a stale quest gives 0.
void appendValue(uint64_t* record, cQuest* quest, std::unique_ptr<iQuestValue> value) {
    if (!quest) {
        setResult(record, 0);
        return;
    }
    // The address is read before the move, because the move empties the local pointer. The object
    // itself does not move when the vector grows, so the handle stays good until the value is
    // deleted.
    setResult(record, addressOf(value.get()));
    quest->mValues.push_back(std::move(value));
}

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1, and 4294967301 (2^32 + 5)
// becomes 5. Script registers are 64 bits wide while the quest values are 32.
int32_t wrapInt(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The whole-number value kinds a script reads: the plain one and the event-variable one.
bool readInt(const iQuestValue& value, int32_t& out) {
    if (const auto* plain = dynamic_cast<const cQuestValue<int>*>(&value)) {
        out = plain->mCurrent;
        return true;
    }
    if (const auto* bound = dynamic_cast<const cQuestValueEventInt*>(&value)) {
        out = bound->mCurrent;
        return true;
    }
    return false;
}

// The yes/no counterpart of readInt, covering the plain kind and the event-flag kind. It also
// leaves out unchanged when it returns false; command 26 starts from 0 for that reason.
bool readBool(const iQuestValue& value, uint8_t& out) {
    if (const auto* plain = dynamic_cast<const cQuestValue<bool>*>(&value)) {
        out = plain->mCurrent;
        return true;
    }
    if (const auto* bound = dynamic_cast<const cQuestValueEventFlag*>(&value)) {
        out = bound->mCurrent;
        return true;
    }
    return false;
}

// Command 61: whether the inventory holds a rabbit-meat food.
bool carriesRabbitMeat() {
    const cSpecDb* db = inventory();
    if (!db) return false;
    // Held until the function returns, so the whole walk over the items happens under the lock,
    // including the early return on a match.
    cSpecLock lock;
    for (const cDbItem* item : db->getItems()) {
        const iDatabase* entry = item ? item->getDatabase() : nullptr;
        if (!entry || entry->getCategory() != kFoodCategory) continue;
        if (entry->mSubCategory != kMeatSubCategories[0] && entry->mSubCategory != kMeatSubCategories[1]) continue;
        // This is a substring test, so a longer code text that contains kMeatCode counts as well.
        // It runs last, after the category and subcategory checks have dropped the other entries.
        if (entry->mCodeText.find(kMeatCode) != std::string::npos) return true;
    }
    return false;
}

// Command 41: an item requirement for the entry of the kind and name, appended to the list.
cQuestRequireDataItem* addDataItem(cQuestRequire& list, uint8_t kind, uint16_t count, const char* name) {
    const cSpecDb* db = inventory();
    // The kind is checked against kCategoryCount before it reaches getDatabase. A missing
    // inventory, a kind out of range and an unknown name all end in the same warning and a null
    // result.
    const iDatabase* entry =
        db && kind < iDatabase::kCategoryCount ? db->getDatabase(kind, Vx::hashString(name), true) : nullptr;
    if (!entry) {
        VX_WARNING("questRequire_addDataItem: Database not found (%d, %s)", static_cast<int>(kind), name);
        return nullptr;
    }
    auto data = std::make_unique<cQuestRequireDataItem>(*entry, count);
    // The raw pointer is saved first because the unique_ptr is empty after the push. The list owns
    // the item from then on.
    cQuestRequireDataItem* made = data.get();
    list.mDatas.push_back(std::move(data));
    return made;
}

// Commands 0-20: finding and starting quests, their state bytes and their values' creation.
void questCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    cSpecEvent* event = eventState();
    switch (command) {
        case 0:
        case 1: {
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            ip = next;
            cQuest* found = nullptr;
            if (event && command == 0) {
                const uint32_t hash = Vx::hashString(name);
                for (const std::unique_ptr<cQuest>& quest : event->getQuests()) {
                    // Quests without a table row are skipped, since the name is compared through
                    // the row's key hash. Without event state the search does not run and the
                    // script gets 0.
                    if (quest->mpRow && quest->mpRow->mKeyHash == hash) {
                        found = quest.get();
                        break;
                    }
                }
            }
            // Command 0 only looks for an active quest; command 1 goes through startQuest and
            // reports whatever quest that gives, or 0 for null.
            if (event && command == 1) found = event->startQuest(name, true);
            setBoth(record, addressOf(found));
            return;
        }
        case 2:
        case 3:
        case 5:
        case 6:
        case 7: {
            cQuest* quest = findQuest(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            if (command == 2 || command == 6) {
                // Commands 2 and 6 only raise a request byte on the quest; nothing is completed or
                // advanced in this call, and no result is written.
                if (quest && command == 2) quest->mCompleteRequested = 1;
                if (quest && command == 6) quest->mAdvanceRequested = 1;
                return;
            }
            // A stale handle leaves 0 here, which a script cannot tell from a real stage 0,
            // substage 0 or empty value list.
            uint64_t result = 0;
            if (quest && command == 3) result = quest->mStage;
            if (quest && command == 5) result = quest->mSubStage;
            if (quest && command == 7) result = quest->mValues.size();
            setResult(record, result);
            return;
        }
        case 4:
        case 8: {
            uint64_t handle = 0, b = 0;
            script->getRegisterRefU(record, ip, handle, b);
            if (script->hasFault()) return;
            cQuest* quest = findQuest(handle);
            if (command == 4) {
                // The number is cut to a byte, so 258 is stored as 2. It goes into
                // mRequestedStage, not into the mStage that command 3 reads, so command 3 does not
                // show it straight after this write.
                if (quest) quest->mRequestedStage = static_cast<uint8_t>(b);
                return;
            }
            // Read as signed so that a negative index, which arrives as a huge unsigned number,
            // fails the i >= 0 test. With 3 values, 0 to 2 give a handle, and -1 or 3 give 0.
            const auto i = static_cast<int64_t>(b);
            const iQuestValue* value =
                quest && i >= 0 && i < static_cast<int64_t>(quest->mValues.size()) ? quest->mValues[i].get() : nullptr;
            setBoth(record, addressOf(value));
            return;
        }
        case 9:
        case 13:
        case 17: {
            cQuest* quest = findQuest(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            const char* second = nullptr;
            if (command != 9) {
                // The second string starts where the first one ended, so next is both the start
                // and the output here. ip is still untouched if this read fails.
                second = scriptCmd_inlineString(script, next, next);
                if (!second) return;
            }
            ip = next;
            if (command == 9) {
                const iQuestValue* found = nullptr;
                const uint32_t hash = Vx::hashString(name);
                if (quest) {
                    for (const std::unique_ptr<iQuestValue>& value : quest->mValues) {
                        // The first value with the name wins. The creating commands append without
                        // looking for an existing name, so a later value of the same name is
                        // reached by index through command 8, or by its own handle.
                        if (value->getNameHash() == hash) {
                            found = value.get();
                            break;
                        }
                    }
                }
                setBoth(record, addressOf(found));
                return;
            }
            // This test must come before the constructors below, because they take the quest by
            // reference; the null check inside appendValue would be too late for that.
            if (!quest) {
                setResult(record, 0);
                return;
            }
            if (command == 13) {
                appendValue(record, quest, std::make_unique<cQuestValueEventFlag>(*quest, name, Vx::hashString(second)));
            } else {
                // Commands 15 to 18 all build a cQuestValueEventReceive and differ in the
                // arguments after the name. The third argument is 0 for command 16, 1 for command
                // 17, 2 for command 18 and the script's own number for command 15.
                appendValue(record, quest,
                            std::make_unique<cQuestValueEventReceive>(*quest, name, 1, Vx::hashString(second), 0, 1));
            }
            return;
        }
        case 10:
        case 11:
        case 18: {
            uint64_t handle = 0, first = 0;
            script->getRegisterRefU(record, ip, handle, first);
            if (script->hasFault()) return;
            const uint64_t second = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            cQuest* quest = findQuest(handle);
            if (!quest) {
                setResult(record, 0);
            } else if (command == 10) {
                // Any nonzero operand becomes 1, so a start value of 7 is stored as 1.
                appendValue(record, quest,
                            std::make_unique<cQuestValue<bool>>(*quest, name, first != 0 ? 1 : 0, second != 0 ? 1 : 0));
            } else if (command == 11) {
                appendValue(record, quest,
                            std::make_unique<cQuestValue<int>>(*quest, name, wrapInt(first), wrapInt(second)));
            } else {
                appendValue(record, quest,
                            std::make_unique<cQuestValueEventReceive>(*quest, name, 2, static_cast<uint32_t>(first),
                                                                      static_cast<uint32_t>(second), 1));
            }
            return;
        }
        case 12: {
            int64_t handle = 0;
            double initial = 0.0;
            // The handle comes back as a signed integer next to a floating-point operand; the cast
            // back to unsigned below keeps its bits, so the address comparison still works.
            script->getPointerOperand2(record, ip, handle, initial);
            if (script->hasFault()) return;
            const double quota = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            cQuest* quest = findQuest(static_cast<uint64_t>(handle));
            if (!quest) {
                setResult(record, 0);
                return;
            }
            appendValue(record, quest,
                        std::make_unique<cQuestValue<float>>(*quest, name, static_cast<float>(initial),
                                                             static_cast<float>(quota)));
            return;
        }
        case 14:
        case 15:
        case 16: {
            uint64_t handle = 0, number = 0;
            script->getRegisterRefU(record, ip, handle, number);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            const char* second = nullptr;
            if (command != 15) {
                second = scriptCmd_inlineString(script, next, next);
                if (!second) return;
            }
            ip = next;
            cQuest* quest = findQuest(handle);
            if (!quest) {
                setResult(record, 0);
            } else if (command == 14) {
                appendValue(record, quest,
                            std::make_unique<cQuestValueEventInt>(*quest, name, Vx::hashString(second), wrapInt(number)));
            } else if (command == 15) {
                appendValue(record, quest,
                            std::make_unique<cQuestValueEventReceive>(*quest, name, static_cast<uint8_t>(number), 0, 0, 1));
            } else {
                appendValue(record, quest,
                            std::make_unique<cQuestValueEventReceive>(*quest, name, 0, Vx::hashString(second), 0,
                                                                      static_cast<uint8_t>(number)));
            }
            return;
        }
        case 19:
        case 20: {
            uint64_t targetHandle = 0, sourceHandle = 0;
            script->getRegisterRefU(record, ip, targetHandle, sourceHandle);
            if (script->hasFault()) return;
            cQuest* target = findQuest(targetHandle);
            const cQuest* source = findQuest(sourceHandle);
            if (!target || !source) return;
            if (command == 20) {
                // Values are bound in source order. If the source holds two of the same kind and
                // name, both write to the same first target value and the later one stays.
                for (const std::unique_ptr<iQuestValue>& value : source->mValues) bindValue(*value, target->mValues);
                return;
            }
            // Copied first: the source may be the target itself.
            std::vector<std::unique_ptr<iQuestValue>> copies;
            for (const std::unique_ptr<iQuestValue>& value : source->mValues) {
                // Kinds that have no save record are left out, so the target's list can end up
                // shorter than the source's and later values can sit at a lower index.
                if (std::unique_ptr<iQuestValue> copy = copyValue(*value, *target)) copies.push_back(std::move(copy));
            }
            // The assignment deletes the target's old values, so script handles to them are no
            // longer found. Handles to the new ones must be fetched again with command 8 or 9.
            target->mValues = std::move(copies);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Commands 21-42: the reward, the quest's flag byte, the values' state and the item
// requirements.
void valueCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 21: {
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            ip = next;
            // The reward is looked up by the hash of its name, and the script receives no result.
            // Without event state the command only moves past its text.
            if (cSpecEvent* event = eventState()) event->giveQuestReward(Vx::hashString(name));
            return;
        }
        case 22:
        case 23:
        case 24:
        case 38: {
            uint64_t handle = 0, mask = 0;
            script->getRegisterRefU(record, ip, handle, mask);
            if (script->hasFault()) return;
            cQuest* quest = findQuest(handle);
            // Only the low byte of the mask counts. With mFinished at 5 (binary 101) and a mask of
            // 4, command 22 sets the flag to 1 and command 24 leaves 1; with a mask of 2, command
            // 23 makes it 7.
            const auto bits = static_cast<uint8_t>(mask);
            if (command == 22) setFlag(record, quest && (quest->mFinished & bits) != 0 ? 1 : 0);
            if (quest && command == 23) quest->mFinished |= bits;
            if (quest && command == 24) quest->mFinished &= static_cast<uint8_t>(~bits);
            // Here the same byte is the number of a requirement list, not a mask. getRequire
            // returns a reference, so an active quest yields an address and only a stale quest
            // gives 0.
            if (command == 38) setResult(record, quest ? addressOf(&quest->getRequire(bits)) : 0);
            return;
        }
        case 25:
        case 26:
        case 28:
        case 32:
        case 36:
        case 37: {
            // The lookup happens before the fault check, which is fine because it only compares
            // addresses and changes nothing. The same pattern recurs in the other commands that
            // take a single handle.
            const iQuestValue* value = findValue(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            if (command == 25) {
                setFlag(record, value && value->isComplete() ? 1 : 0);
                return;
            }
            uint64_t result = 0;
            if (value && command == 26) {
                uint8_t on = 0;
                if (readBool(*value, on)) result = on != 0 ? 1 : 0;
            }
            if (value && command == 28) {
                int32_t number = 0;
                // Widened through int64_t so the sign survives: -1 reaches the script as all 64
                // bits set, not as 4294967295. A value that is not a whole-number kind leaves 0.
                if (readInt(*value, number)) result = static_cast<uint64_t>(static_cast<int64_t>(number));
            }
            if (command == 32) {
                // dynamic_cast of a null pointer gives null, so a stale handle and a value of
                // another kind both end in 0.0 without a separate test.
                const auto* real = dynamic_cast<const cQuestValue<float>*>(value);
                setFloat(record, real ? static_cast<double>(real->mCurrent) : 0.0);
                return;
            }
            if (value && command == 36) result = addressOf(&value->getQuest());
            if (value && command == 37) result = value->getType();
            setResult(record, result);
            return;
        }
        case 27:
        case 29:
        case 30:
        case 31: {
            uint64_t handle = 0, raw = 0;
            script->getRegisterRefU(record, ip, handle, raw);
            if (script->hasFault()) return;
            iQuestValue* value = findValue(handle);
            if (command == 27) {
                // Only the plain bool kind can be written. Command 26 also reads event-flag
                // values, but a write to one of those does nothing here; commands 29 to 31 treat
                // event-variable values the same way.
                if (auto* flag = dynamic_cast<cQuestValue<bool>*>(value)) flag->setCurrent(raw != 0 ? 1 : 0);
                return;
            }
            auto* number = dynamic_cast<cQuestValue<int>*>(value);
            if (!number) return;
            // The arithmetic is unsigned because signed overflow is undefined in C++, while
            // unsigned results wrap. 2147483647 + 1 becomes -2147483648, and adding -3 to 5 still
            // gives 2, since 5 + 4294967293 wraps past 2^32.
            const auto n = static_cast<uint32_t>(raw);
            const auto current = static_cast<uint32_t>(number->mCurrent);
            uint32_t next = n;
            if (command == 30) next = current + n;
            if (command == 31) next = current * n;
            number->setCurrent(static_cast<int32_t>(next));
            return;
        }
        case 33:
        case 34:
        case 35: {
            int64_t handle = 0;
            double raw = 0.0;
            script->getPointerOperand2(record, ip, handle, raw);
            if (script->hasFault()) return;
            auto* real = dynamic_cast<cQuestValue<float>*>(findValue(static_cast<uint64_t>(handle)));
            if (!real) return;
            // The operand is narrowed to float before the sum or product, so the calculation
            // starts from the same precision as the stored value.
            const auto f = static_cast<float>(raw);
            float next = f;
            if (command == 34) next = real->mCurrent + f;
            if (command == 35) next = real->mCurrent * f;
            // A NaN never equals the stored value, so it always tells the display.
            real->setCurrent(next);
            return;
        }
        case 39:
        case 40: {
            cQuestRequire* list = findRequire(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            // Testing and taking are separate commands: 39 only reports through the flag, and 40
            // calls consume without looking at that answer here.
            if (command == 39) setFlag(record, list && list->isSatisfied() ? 1 : 0);
            if (list && command == 40) list->consume();
            return;
        }
        case 41:
        case 42: {
            uint64_t handle = 0, first = 0;
            script->getRegisterRefU(record, ip, handle, first);
            if (script->hasFault()) return;
            // The two numbers mean different things per command. For 41 they are the item kind and
            // the count; for 42 they are the slot and the item kind.
            const uint64_t second = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            if (command == 41) {
                cQuestRequire* list = findRequire(handle);
                // The kind is cut to 8 bits and the count to 16, so a count of 65537 is stored as
                // 1. A stale list gives 0 without the warning that an unknown item name logs.
                const cQuestRequireDataItem* made =
                    list ? addDataItem(*list, static_cast<uint8_t>(first), static_cast<uint16_t>(second), name) : nullptr;
                setBoth(record, addressOf(made));
                return;
            }
            cQuestRequireDataItem* data = findDataItem(handle);
            // Only slots 0 and 1 are accepted. The number is unsigned, so a negative slot arrives
            // as a huge value and is refused by the same test.
            if (!data || first > 1) return;
            const cSpecDb* db = inventory();
            const auto kind = static_cast<uint8_t>(second);
            // An unknown name or a kind out of range stores null, so the command can also empty a
            // slot; unlike command 41 it logs nothing.
            data->mpItems[first] =
                db && kind < iDatabase::kCategoryCount ? db->getDatabase(kind, Vx::hashString(name), true) : nullptr;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Commands 43-61: the quest-info display and its notices, and the rabbit-meat test.
void displayCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    cSpecEvent* event = eventState();
    cQuestInfo* info = event ? &event->getQuestInfo() : nullptr;
    switch (command) {
        case 43:
            ip += 4;
            setBoth(record, info ? addressOf(info->getQuest()) : 0);
            return;
        case 44: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault() || !info) return;
            const cQuest* quest = findQuest(handle);
            // Handle 0 is a request to show no quest, while a nonzero handle that is no longer
            // found must leave the display as it is. Without this line both would clear it.
            if (handle != 0 && !quest) return;
            // Choosing the quest already shown turns it off: with mCurrent at 12, quest 12 passes
            // null to setQuest and quest 15 is shown instead.
            info->setQuest(quest && quest->mId != info->mCurrent ? quest : nullptr);
            return;
        }
        case 45:
            ip += 4;
            // If the previous quest is no longer active, findQuestById gives null and setQuest is
            // called with no quest.
            if (info) info->setQuest(findQuestById(*event, info->mPrevious));
            return;
        case 46:
        case 55: {
            const uint64_t b = script->getRegisterU(record, ip);
            if (script->hasFault() || !info) return;
            (command == 46 ? info->mHidden : info->mKeepSelection) = b != 0 ? 1 : 0;
            return;
        }
        case 47:
        case 48:
        case 49:
        case 50:
            ip += 4;
            if (!info) return;
            if (command == 47) info->closeHud();
            if (command == 48) info->openHud();
            if (command == 49) info->refreshHud();
            if (command == 50) info->updateBounds();
            return;
        case 51: {
            ip += 4;
            // -1 means no group, so the flag compares with -1 and not with 0: group id 0 is valid
            // and sets the flag to 1.
            const int32_t id = info ? info->mTitleGroup : -1;
            setSigned(record, id);
            setFlag(record, id != -1 ? 1 : 0);
            return;
        }
        case 52: {
            // Read as signed so that a negative line number is refused along with one past the
            // end; both give -1 and a flag of 0.
            const int64_t i = script->getRegister(record, ip);
            if (script->hasFault()) return;
            int32_t id = -1;
            if (info && i >= 0 && i < static_cast<int64_t>(info->mLineGroups.size())) id = info->mLineGroups[i];
            setSigned(record, id);
            setFlag(record, id != -1 ? 1 : 0);
            return;
        }
        case 53:
            ip += 4;
            if (!info || info->mQueue.empty()) {
                setBoth(record, 0);
                return;
            }
            // The notice must be copied into the slot before erase, which destroys the queue's own
            // entry. The display is stored with it so that findNotice can check where it came
            // from.
            takenNotice() = {info, info->mQueue.front()};
            info->mQueue.erase(info->mQueue.begin());
            setBoth(record, addressOf(&takenNotice().mNotice));
            return;
        case 54: {
            const auto kind = static_cast<uint8_t>(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            const QUEST_INFO_EVENT_T* found = nullptr;
            if (info) {
                for (const QUEST_INFO_EVENT_T& notice : info->mQueue) {
                    if (notice.mKind == kind) {
                        // Unlike command 53 this leaves the notice in the queue and gives the
                        // address of the queue's own entry, so the handle depends on that entry
                        // staying there. The oldest notice of the kind is taken.
                        found = &notice;
                        break;
                    }
                }
            }
            setBoth(record, addressOf(found));
            return;
        }
        case 56:
        case 57:
        case 58:
        case 59:
        case 60: {
            const QUEST_INFO_EVENT_T* notice = findNotice(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            if (command == 56) {
                // A stale notice handle and a notice for a quest that is not on display both give
                // flag 0.
                setFlag(record, notice && info && notice->mQuestId == info->mCurrent ? 1 : 0);
                return;
            }
            if (command == 58) {
                const cQuest* quest = notice ? findQuestById(*event, notice->mQuestId) : nullptr;
                const iQuestValue* value = nullptr;
                // A notice names its value by quest id, stage and index, not by pointer. The index
                // only fits the stage it was made in: a notice from stage 2 with index 1 gives 0
                // once the quest is in stage 3, where index 1 would be another value.
                if (quest && quest->mStage == notice->mStage && notice->mIndex < quest->mValues.size())
                    value = quest->mValues[notice->mIndex].get();
                setBoth(record, addressOf(value));
                return;
            }
            uint64_t result = 0;
            if (notice && command == 57) result = notice->mKind;
            if (notice && command == 59) result = notice->mIndex;
            if (notice && command == 60) result = addressOf(scriptCmd_keepText(notice->mText));
            setResult(record, result);
            return;
        }
        case 61: {
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // Only the low byte of the operand is tested: 0 and 256 both go on to search the
            // inventory, while 1 sets the flag to 0 without a search.
            setFlag(record, (v & 0xFF) == 0 && carriesRabbitMeat() ? 1 : 0);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

}  // namespace

void scriptCmd_quest(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The second byte of the instruction selects the command, and the range picks the handler, so
    // 41 goes to valueCommand. Numbers above 61 fall to displayCommand, whose default case reports
    // them as undefined; a new command has to fit these bounds as well as its switch.
    const uint8_t command = ip[1];
    if (command <= 20) {
        questCommand(script, record, ip, command);
    } else if (command <= 42) {
        valueCommand(script, record, ip, command);
    } else {
        displayCommand(script, record, ip, command);
    }
}
