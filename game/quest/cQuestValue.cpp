/*
 * Tracks the progress of quest goals and moves it into and out of saved forms. Plain values change
 * through setCurrent, while the event kinds poll the quest's cSpecEvent in update and stop once
 * complete; both call notifyChanged only after the stored value differs. Each kind has two saved
 * forms: capture and restore exchange a typed record, writeBinary and readBinary exchange packed
 * bytes that follow a common header. Field order must agree within each write and read pair, and
 * the bytes written must add up to getBinarySize.
 */
#include "quest/cQuestValue.h"

#include <cstdlib>
#include <cstring>

#include "items/cCookingDatabase.h"
#include "quest/cQuest.h"
#include "state/cBackupSpecEvent.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "village/cEventMessage.h"

#include <typeinfo>
#include "village/cSpecFood.h"

using namespace questBinary;

namespace {

// Packs one-byte types as a byte and the rest as 32 bits, so a larger T must be exactly 4 bytes
// wide. The memcpy keeps a float's bit pattern instead of converting it: 1.0f is stored as
// 0x3F800000.
template <class T>
void putValue(uint8_t*& cursor, T value) {
    if constexpr (sizeof(T) == 1) {
        putU8(cursor, static_cast<uint8_t>(value));
    } else {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        putU32(cursor, bits);
    }
}

// The reverse of putValue; it advances the cursor by 1 or 4 bytes and checks no bounds, so callers
// compare the size first.
template <class T>
T getValue(const uint8_t*& cursor) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(getU8(cursor));
    } else {
        const uint32_t bits = getU32(cursor);
        T value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
}

// A saved standard value: bool reads 1 for any text whose first character is not '0',
// integers are base 0 ("010" is 8), floats are strtod's.
template <class STORE>
STORE parseStandard(const std::string& text) {
    if constexpr (std::is_same_v<STORE, uint8_t>) {
        // The empty test comes first, so empty text reads as 0, while "true" reads as 1.
        return !text.empty() && text[0] != '0' ? 1 : 0;
    } else if constexpr (std::is_same_v<STORE, int32_t>) {
        return Vx::parseIntBase0<int32_t>(text);
    } else {
        return static_cast<float>(std::strtod(text.c_str(), nullptr));
    }
}

cSpecEvent& eventOf(const iQuestValue& value) {
    return value.getQuest().getEvent();
}

}  // namespace

// --- the plain kinds ---

template <class T>
uint64_t cQuestValue<T>::getTypeTag() {
    // The first character lands in the lowest byte, so a name "abc" would give 0x636261.
    // Characters after the eighth are dropped, and a shorter name leaves the high bytes 0.
    uint64_t tag = 0;
    const char* name = kStandardTypeNames[kStandardIndex];
    for (size_t i = 0; name[i] != '\0' && i < 8; ++i)
        tag |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return tag;
}

template <class T>
std::string cQuestValue<T>::makeProgressText() const {
    if constexpr (std::is_same_v<T, int>) {
        return Vx::formatString("%d/%d", mCurrent, mQuota);
    } else if constexpr (std::is_same_v<T, float>) {
        return Vx::formatString("%0.2f/%0.2f", static_cast<double>(mCurrent), static_cast<double>(mQuota));
    } else {
        // A bool has no progress worth a fraction, so its text is empty.
        return std::string();
    }
}

template <class T>
void cQuestValue<T>::capture(cBackupSpecEvent_QuestValue& record) const {
    iQuestValue::capture(record);
    // The common part is already in the record at this point; a record of another kind keeps its
    // own fields untouched.
    auto* standard = dynamic_cast<cBackupSpecEvent_QuestValueStandard*>(&record);
    if (!standard) return;
    standard->mTypeName = kStandardTypeNames[kStandardIndex];
    // Numbers are saved as text that parseStandard reads back. "%f" keeps six decimals, so a float
    // near 0.1234567 returns as 0.123457, whereas the packed form keeps every bit.
    const auto text = [](STORE value) {
        if constexpr (std::is_same_v<T, float>) {
            return Vx::formatString("%f", static_cast<double>(value));
        } else {
            return Vx::formatString("%d", static_cast<int32_t>(value));
        }
    };
    standard->mValue = text(mCurrent);
    standard->mQuota = text(mQuota);
}

template <class T>
void cQuestValue<T>::writeBinary(uint8_t*& cursor) const {
    iQuestValue::writeBinary(cursor);
    // The tag precedes the two numbers, which makes the part after the header 8 + 2 bytes for bool
    // and 8 + 8 for int and float.
    putU64(cursor, getTypeTag());
    putValue(cursor, mCurrent);
    putValue(cursor, mQuota);
}

template <class T>
void cQuestValue<T>::restore(const cBackupSpecEvent_QuestValue& record) {
    iQuestValue::restore(record);
    const auto* standard = dynamic_cast<const cBackupSpecEvent_QuestValueStandard*>(&record);
    if (!standard) return;
    mCurrent = parseStandard<STORE>(standard->mValue);
    mQuota = parseStandard<STORE>(standard->mQuota);
}

template <class T>
bool cQuestValue<T>::readBinary(const uint8_t*& cursor, size_t size) {
    if (!cursor || size < getBinarySize()) return false;
    // Steps over the header and the 8 tag bytes without comparing them, so the object must already
    // be of the matching T. Working on a copy leaves the caller's cursor unmoved when the size
    // test fails.
    const uint8_t* at = cursor + getHeaderSize() + 8;
    mCurrent = getValue<STORE>(at);
    mQuota = getValue<STORE>(at);
    cursor = at;
    return true;
}

template <class T>
bool cQuestValue<T>::setCurrent(STORE value) {
    if (value == mCurrent) return false;
    // Stored before the notification so that whoever reacts to it reads the new value.
    mCurrent = value;
    notifyChanged();
    return true;
}

// The member templates are defined only in this source, and the header declares these three
// instances extern, so they have to be instantiated here for other sources to link.
template class cQuestValue<bool>;
template class cQuestValue<int>;
template class cQuestValue<float>;

// --- event flag ---

bool cQuestValueEventFlag::update() {
    // Completion latches: once a nonzero byte is stored the flag is no longer read, so clearing it
    // later does not undo the value.
    if (isComplete()) return false;
    // Only the low byte counts: a flag of 257 is stored as 1, and one of 256 as 0.
    const uint8_t now = static_cast<uint8_t>(eventOf(*this).getInt(mFlagHash));
    if (now == mCurrent) return false;
    mCurrent = now;
    notifyChanged();
    return true;
}

void cQuestValueEventFlag::capture(cBackupSpecEvent_QuestValue& record) const {
    iQuestValue::capture(record);
    if (auto* saved = dynamic_cast<cBackupSpecEvent_QuestValueEventFlag*>(&record)) {
        saved->mEventFlagHash = mFlagHash;
        saved->mbValue = mCurrent;
    }
}

void cQuestValueEventFlag::writeBinary(uint8_t*& cursor) const {
    // Four bytes of hash and one of state follow the header, the 5 that getBinarySize adds.
    // Nothing here checks the room left, so the buffer must be sized beforehand.
    iQuestValue::writeBinary(cursor);
    putU32(cursor, mFlagHash);
    putU8(cursor, mCurrent);
}

void cQuestValueEventFlag::restore(const cBackupSpecEvent_QuestValue& record) {
    iQuestValue::restore(record);
    if (const auto* saved = dynamic_cast<const cBackupSpecEvent_QuestValueEventFlag*>(&record)) {
        mFlagHash = saved->mEventFlagHash;
        mCurrent = saved->mbValue;
    }
}

bool cQuestValueEventFlag::readBinary(const uint8_t*& cursor, size_t size) {
    if (!cursor || size < getBinarySize()) return false;
    const uint8_t* at = cursor + getHeaderSize();
    mFlagHash = getU32(at);
    mCurrent = getU8(at);
    cursor = at;
    return true;
}

// --- event integer ---

bool cQuestValueEventInt::update() {
    // The value freezes at the first reading that reaches the quota: with a quota of 5, a flag
    // that goes from 3 to 7 stays at 7 here even if it drops again. With the default quota of 0
    // the value starts complete and never polls.
    if (isComplete()) return false;
    const int32_t now = eventOf(*this).getInt(mFlagHash);
    if (now == mCurrent) return false;
    mCurrent = now;
    notifyChanged();
    return true;
}

void cQuestValueEventInt::capture(cBackupSpecEvent_QuestValue& record) const {
    iQuestValue::capture(record);
    if (auto* saved = dynamic_cast<cBackupSpecEvent_QuestValueEventInt*>(&record)) {
        saved->mEventFlagHash = mFlagHash;
        saved->mValue = mCurrent;
        saved->mQuota = mQuota;
    }
}

void cQuestValueEventInt::writeBinary(uint8_t*& cursor) const {
    iQuestValue::writeBinary(cursor);
    putU32(cursor, mFlagHash);
    putValue(cursor, mCurrent);
    putValue(cursor, mQuota);
}

void cQuestValueEventInt::restore(const cBackupSpecEvent_QuestValue& record) {
    iQuestValue::restore(record);
    if (const auto* saved = dynamic_cast<const cBackupSpecEvent_QuestValueEventInt*>(&record)) {
        // The binding is restored along with the progress, so later updates poll the saved flag
        // rather than the one given at construction.
        mFlagHash = saved->mEventFlagHash;
        mCurrent = saved->mValue;
        mQuota = saved->mQuota;
    }
}

bool cQuestValueEventInt::readBinary(const uint8_t*& cursor, size_t size) {
    if (!cursor || size < getBinarySize()) return false;
    const uint8_t* at = cursor + getHeaderSize();
    mFlagHash = getU32(at);
    mCurrent = getValue<int32_t>(at);
    mQuota = getValue<int32_t>(at);
    cursor = at;
    return true;
}

// --- event receive ---

namespace {

// Whether one of the dinner's dishes has a cooking flag among the mask's bits.
bool dinnerHasCookingFlag(uint8_t mask) {
    const sSpec* spec = sSpec::get();
    const cSpecFood* food = spec ? spec->getFood() : nullptr;
    if (!food) return false;
    for (const cFoodMenu& menu : food->mMenus) {
        const iDatabase* entry = menu.mpDatabase;
        // The category has to be tested before the cast below, which itself checks nothing; empty
        // menu slots are skipped too.
        if (!entry || entry->getCategory() != 2) continue;
        if (static_cast<const cCookingDatabase*>(entry)->mCookingFlags & mask) return true;
    }
    return false;
}

}  // namespace

// Counts the matching messages of one pass and notifies once, however many there were. Completion
// is tested only on entry, so two matches in the same pass take a quota of 1 to a count of 2.
bool cQuestValueEventReceive::update() {
    if (isComplete()) return false;
    const uint8_t before = mCount;
    for (const std::unique_ptr<cEventMessage>& message : eventOf(*this).getCurrentEventMessages()) {
        if (message->mKind != mKind) continue;
        bool counts = false;
        switch (mKind) {
            case cEventMessage::KIND_DEFEAT:
            case cEventMessage::KIND_ARRIVE:
                // The order matters: a parameter must exist and be an unsigned int before the
                // static_cast may read it. A message failing either test is not counted.
                counts = message->hasParameter() &&
                         message->parameterType() == typeid(unsigned int).hash_code() &&
                         static_cast<const cEventMessageParam<unsigned int>&>(*message).mValue == mParameter1;
                break;
            case cEventMessage::KIND_DINNER:
                // A nonzero first parameter accepts a dinner without looking at its dishes.
                counts = mParameter1 != 0 || dinnerHasCookingFlag(static_cast<uint8_t>(mParameter2));
                break;
            case cEventMessage::KIND_SCRIPT:
                counts = true;
                break;
            default:
                break;
        }
        // Each message counts once, whatever its repeat count; the byte saturates.
        if (counts && mCount < 0xFF) ++mCount;
    }
    if (mCount == before) return false;
    notifyChanged();
    return true;
}

std::string cQuestValueEventReceive::makeProgressText() const {
    // A single-step goal shows no fraction; with a quota of 3 and one match the text is "1/3".
    if (mQuota == 1) return std::string();
    return Vx::formatString("%d/%d", mCount, mQuota);
}

void cQuestValueEventReceive::capture(cBackupSpecEvent_QuestValue& record) const {
    iQuestValue::capture(record);
    if (auto* saved = dynamic_cast<cBackupSpecEvent_QuestValueEventReceive*>(&record)) {
        saved->mEventMsg = mKind;
        // Both parameters share one string as signed numbers, so 0xFFFFFFFF is written as "-1";
        // the cast in restore turns it back into the same bits.
        saved->mParamI =
            Vx::formatString("%d %d", static_cast<int32_t>(mParameter1), static_cast<int32_t>(mParameter2));
        saved->mValue = mCount;
        saved->mQuota = mQuota;
    }
}

void cQuestValueEventReceive::writeBinary(uint8_t*& cursor) const {
    iQuestValue::writeBinary(cursor);
    putU8(cursor, mKind);
    putU32(cursor, mParameter1);
    putU32(cursor, mParameter2);
    putU8(cursor, mCount);
    putU8(cursor, mQuota);
}

void cQuestValueEventReceive::restore(const cBackupSpecEvent_QuestValue& record) {
    iQuestValue::restore(record);
    const auto* saved = dynamic_cast<const cBackupSpecEvent_QuestValueEventReceive*>(&record);
    if (!saved) return;
    mKind = saved->mEventMsg;
    mCount = saved->mValue;
    mQuota = saved->mQuota;
    // Up to two numbers; a missing one leaves its parameter as it is.
    uint32_t* const parameters[2] = {&mParameter1, &mParameter2};
    const char* text = saved->mParamI.c_str();
    for (uint32_t* parameter : parameters) {
        const char* end = text;
        // The end pointer shows how far parsing got: for "5 7" the first pass stops at the space
        // and the second continues from there. An end that has not moved means no number was
        // found.
        const int32_t number = Vx::parseIntBase0<int32_t>(text, &end);
        if (end == text) break;
        *parameter = static_cast<uint32_t>(number);
        text = end;
    }
}

bool cQuestValueEventReceive::readBinary(const uint8_t*& cursor, size_t size) {
    if (!cursor || size < getBinarySize()) return false;
    // Reads kind, two parameters, count and quota, 1 + 4 + 4 + 1 + 1 = 11 bytes, in the order
    // writeBinary puts them.
    const uint8_t* at = cursor + getHeaderSize();
    mKind = getU8(at);
    mParameter1 = getU32(at);
    mParameter2 = getU32(at);
    mCount = getU8(at);
    mQuota = getU8(at);
    cursor = at;
    return true;
}
