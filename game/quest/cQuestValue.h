#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "quest/iQuestValue.h"

// A plain value that only the quest script changes: bool (kept as a byte 0/1), int (32-bit)
// or float. Complete when current reaches the quota.
template <class T>
class cQuestValue : public iQuestValue {
public:
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float>);
    using STORE = std::conditional_t<std::is_same_v<T, bool>, uint8_t,
                                     std::conditional_t<std::is_same_v<T, int>, int32_t, float>>;
    // The kind's index in kStandardTypeNames.
    static constexpr uint8_t kStandardIndex = std::is_same_v<T, bool> ? 0 : (std::is_same_v<T, int> ? 1 : 2);
    // The packed form's 8-byte tag of the value type: the type name's bytes, zero-padded.
    static uint64_t getTypeTag();

    cQuestValue(cQuest& quest, std::string name, STORE current = STORE{}, STORE quota = STORE{})
        : iQuestValue(TYPE_STANDARD, quest, std::move(name)), mCurrent(current), mQuota(quota) {}

    bool isComplete() const override { return mCurrent >= mQuota; }
    std::string makeProgressText() const override;
    size_t getBinarySize() const override { return getHeaderSize() + 8 + 2 * sizeof(STORE); }
    void capture(cBackupSpecEvent_QuestValue& record) const override;
    void writeBinary(uint8_t*& cursor) const override;
    void restore(const cBackupSpecEvent_QuestValue& record) override;
    bool readBinary(const uint8_t*& cursor, size_t size) override;

    // The script's store: the display hears of it only when the value differs (floats
    // compared by value). True when it changed.
    bool setCurrent(STORE value);

    STORE mCurrent;
    STORE mQuota;
};

extern template class cQuestValue<bool>;
extern template class cQuestValue<int>;
extern template class cQuestValue<float>;

// A value bound to an event flag: the flag's low byte, complete when it is not 0.
class cQuestValueEventFlag : public iQuestValue {
public:
    cQuestValueEventFlag(cQuest& quest, std::string name, uint32_t flagHash = 0)
        : iQuestValue(TYPE_EVENT_FLAG, quest, std::move(name)), mFlagHash(flagHash) {}

    bool update() override;
    bool isComplete() const override { return mCurrent != 0; }
    size_t getBinarySize() const override { return getHeaderSize() + 5; }
    void capture(cBackupSpecEvent_QuestValue& record) const override;
    void writeBinary(uint8_t*& cursor) const override;
    void restore(const cBackupSpecEvent_QuestValue& record) override;
    bool readBinary(const uint8_t*& cursor, size_t size) override;

    uint32_t mFlagHash;
    uint8_t mCurrent = 0;
};

// A value bound to an integer event flag, complete when the flag reaches the quota.
class cQuestValueEventInt : public iQuestValue {
public:
    cQuestValueEventInt(cQuest& quest, std::string name, uint32_t flagHash = 0, int32_t quota = 0)
        : iQuestValue(TYPE_EVENT_INT, quest, std::move(name)), mFlagHash(flagHash), mQuota(quota) {}

    bool update() override;
    bool isComplete() const override { return mCurrent >= mQuota; }
    size_t getBinarySize() const override { return getHeaderSize() + 12; }
    void capture(cBackupSpecEvent_QuestValue& record) const override;
    void writeBinary(uint8_t*& cursor) const override;
    void restore(const cBackupSpecEvent_QuestValue& record) override;
    bool readBinary(const uint8_t*& cursor, size_t size) override;

    uint32_t mFlagHash;
    int32_t mCurrent = 0;
    int32_t mQuota;
};

// A value that counts the event messages of one kind that the game state gathered in the
// previous frame: 0 a character defeated (parameter 1: its identifier), 1 a place reached
// (parameter 1: the place's name hash), 2 a dinner eaten (any dinner when parameter 1 is not
// 0, else one with a dish whose cooking flags share a bit with parameter 2's low byte),
// 3 a script's signal.
class cQuestValueEventReceive : public iQuestValue {
public:
    cQuestValueEventReceive(cQuest& quest, std::string name, uint8_t kind = 0, uint32_t parameter1 = 0,
                            uint32_t parameter2 = 0, uint8_t quota = 1)
        : iQuestValue(TYPE_EVENT_RECEIVE, quest, std::move(name)),
          mKind(kind),
          mParameter1(parameter1),
          mParameter2(parameter2),
          mQuota(quota) {}

    bool update() override;
    bool isComplete() const override { return mCount >= mQuota; }
    std::string makeProgressText() const override;
    size_t getBinarySize() const override { return getHeaderSize() + 11; }
    void capture(cBackupSpecEvent_QuestValue& record) const override;
    void writeBinary(uint8_t*& cursor) const override;
    void restore(const cBackupSpecEvent_QuestValue& record) override;
    bool readBinary(const uint8_t*& cursor, size_t size) override;

    uint8_t mKind;
    uint32_t mParameter1;
    uint32_t mParameter2;
    uint8_t mCount = 0;
    uint8_t mQuota;
};
