#pragma once
#include <cstdint>
#include <memory>
#include <string>

class cQuest;
class cBackupSpecEvent_QuestValue;

// A requirement value of a quest's current stage: a named amount with a quota. Each kind
// fills a save record of its own type and is rebuilt from one. So far only the base is
// here: quests own their values, saves carry their records, and no record rebuilds a
// value yet.
class iQuestValue {
public:
    enum TYPE : uint8_t {
        TYPE_STANDARD = 0,
        TYPE_EVENT_FLAG = 1,
        TYPE_EVENT_INT = 2,
        TYPE_EVENT_RECEIVE = 3
    };

    iQuestValue(uint8_t type, cQuest& quest, std::string name);
    virtual ~iQuestValue() = default;
    iQuestValue(const iQuestValue&) = delete;
    iQuestValue& operator=(const iQuestValue&) = delete;

    // The value rebuilt from a saved record, or null when the record does not fit.
    static std::unique_ptr<iQuestValue> create(cQuest& quest, const cBackupSpecEvent_QuestValue& record);

    // Fills a record of this value's type: the base takes type, flags and name.
    virtual void capture(cBackupSpecEvent_QuestValue& record) const;

    uint8_t getType() const { return mType; }
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }
    cQuest& getQuest() const { return mQuest; }

    uint8_t mFlag = 0;  // bit 0: completing the value queues no event

private:
    uint8_t mType;
    cQuest& mQuest;
    std::string mName;
    uint32_t mNameHash;
};
