/*
 * Holds what the kinds of quest values have in common: rebuilding from a save record, the shared
 * part of the packed form, and notices to the quest-info display. create() picks the class from
 * the record's type and then calls the virtual restore(), through which the value takes its saved
 * state. For packing, the base writes type, flags and name through a cursor that moves forward as
 * it writes. The cursor helpers do no bounds checks, so the buffer must be large enough
 * beforehand.
 */
#include "quest/iQuestValue.h"

#include <algorithm>
#include <cstring>

#include "quest/cQuest.h"
#include "quest/cQuestInfo.h"
#include "quest/cQuestValue.h"
#include "state/cBackupSpecEvent.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace questBinary {

void putU8(uint8_t*& cursor, uint8_t value) {
    *cursor++ = value;
}

void putU32(uint8_t*& cursor, uint32_t value) {
    // Written byte by byte, low byte first, so the result does not depend on the machine's byte
    // order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) *cursor++ = static_cast<uint8_t>(value >> (8 * i));
}

void putU64(uint8_t*& cursor, uint64_t value) {
    for (int i = 0; i < 8; ++i) *cursor++ = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t getU8(const uint8_t*& cursor) {
    return *cursor++;
}

uint32_t getU32(const uint8_t*& cursor) {
    uint32_t value = 0;
    // Each byte is widened to unsigned before the shift, since the top one moved up by 24 bits
    // could overflow a signed int.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(*cursor++) << (8 * i);
    return value;
}

}  // namespace questBinary

iQuestValue::iQuestValue(uint8_t type, cQuest& quest, std::string name)
    : mType(type), mQuest(quest), mName(std::move(name)), mNameHash(Vx::hashString(mName)) {}

std::unique_ptr<iQuestValue> iQuestValue::create(cQuest& quest, const cBackupSpecEvent_QuestValue& record) {
    std::unique_ptr<iQuestValue> value;
    switch (record.mType) {
        case TYPE_STANDARD: {
            const auto* standard = dynamic_cast<const cBackupSpecEvent_QuestValueStandard*>(&record);
            // A record that claims the standard type but is of another class gives an empty name
            // here, matches none of the type names and is refused below.
            const std::string typeName = standard ? standard->mTypeName : std::string();
            if (typeName == kStandardTypeNames[0]) {
                value = std::make_unique<cQuestValue<bool>>(quest, record.mName);
            } else if (typeName == kStandardTypeNames[1]) {
                value = std::make_unique<cQuestValue<int>>(quest, record.mName);
            } else if (typeName == kStandardTypeNames[2]) {
                value = std::make_unique<cQuestValue<float>>(quest, record.mName);
            } else {
                VX_ERROR("iQuestValue::create: Standard - Unknown type (%s)", record.mName.c_str());
                return nullptr;
            }
            break;
        }
        case TYPE_EVENT_FLAG:
            value = std::make_unique<cQuestValueEventFlag>(quest, record.mName);
            break;
        case TYPE_EVENT_INT:
            value = std::make_unique<cQuestValueEventInt>(quest, record.mName);
            break;
        case TYPE_EVENT_RECEIVE:
            value = std::make_unique<cQuestValueEventReceive>(quest, record.mName);
            break;
        default:
            VX_ERROR("iQuestValue::create: Unknown type (%s)", record.mName.c_str());
            return nullptr;
    }
    value->restore(record);
    return value;
}

size_t iQuestValue::getBinarySize() const {
    return getHeaderSize();
}

void iQuestValue::capture(cBackupSpecEvent_QuestValue& record) const {
    record.mType = mType;
    record.mFlag = mFlag;
    record.mName = mName;
}

void iQuestValue::writeBinary(uint8_t*& cursor) const {
    questBinary::putU8(cursor, mType);
    questBinary::putU8(cursor, mFlag);
    // The extra byte is the string's zero. With the two bytes before it this makes name length +
    // 3, as getHeaderSize() counts: a name of three letters takes 6 bytes.
    std::memcpy(cursor, mName.c_str(), mName.size() + 1);
    cursor += mName.size() + 1;
}

void iQuestValue::restore(const cBackupSpecEvent_QuestValue& record) {
    mFlag = record.mFlag;
    mName = record.mName;
    // The hash must follow the name, which may differ from the one given at construction.
    mNameHash = Vx::hashString(mName);
}

void iQuestValue::notifyChanged() {
    cQuestInfo& info = mQuest.getEvent().getQuestInfo();
    // The -1 test keeps a quest without an id from matching a display whose current id is also -1.
    if (mQuest.mId == -1 || info.mCurrent != mQuest.mId) return;
    const auto& values = mQuest.mValues;
    const auto it =
        std::find_if(values.begin(), values.end(), [this](const auto& v) { return v.get() == this; });
    // The index is found by address, so a value not yet in the quest's list sends nothing.
    if (it == values.end()) return;
    // Event indices are bytes; a value past the 255th is shown under the last index.
    const uint8_t index = static_cast<uint8_t>(std::min<std::ptrdiff_t>(it - values.begin(), 0xFE));
    QUEST_INFO_EVENT_T changed = info.makeEvent(cQuestInfo::KIND_VALUE_CHANGED, index);
    changed.mText = makeProgressText();
    // The change is queued before the completion. FLAG_SILENT holds back only the latter, so the
    // new progress text is still sent.
    info.pushEvent(changed);
    if (isComplete() && !(mFlag & FLAG_SILENT))
        info.pushEvent(info.makeEvent(cQuestInfo::KIND_VALUE_COMPLETE, index));
}
