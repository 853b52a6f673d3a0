#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class cQuest;
class cBackupSpecEvent_QuestValue;

// A requirement value of a quest's current stage: a named amount with a quota, shown as a
// ticked or empty box with a text and a progress count. The quest owns its values; a
// stage change deletes them. Each kind saves into a record of its own type and into a
// packed form, and is rebuilt from either.
class iQuestValue {
public:
    enum TYPE : uint8_t {
        TYPE_STANDARD = 0,  // bool, s32 and f32: changed by the quest script only
        TYPE_EVENT_FLAG = 1,
        TYPE_EVENT_INT = 2,
        TYPE_EVENT_RECEIVE = 3
    };
    static constexpr uint8_t kStandardTypeCount = 3;
    // The type names of the standard kinds in their save records, in kind order.
    static constexpr const char* kStandardTypeNames[kStandardTypeCount] = {"bool", "s32", "f32"};
    enum FLAG : uint8_t {
        FLAG_SILENT = 1u << 0,  // completing the value queues no completion event
    };

    iQuestValue(uint8_t type, cQuest& quest, std::string name);
    virtual ~iQuestValue() = default;
    iQuestValue(const iQuestValue&) = delete;
    iQuestValue& operator=(const iQuestValue&) = delete;

    // The value rebuilt from a saved record, or null (logged) when the record's type or its
    // standard type name is unknown.
    static std::unique_ptr<iQuestValue> create(cQuest& quest, const cBackupSpecEvent_QuestValue& record);

    // Reads the value's source once a frame; true when the value changed. The plain kinds
    // have no source.
    virtual bool update() { return false; }
    virtual bool isComplete() const = 0;
    // The count shown beside the requirement text ("3/5"); empty when there is none.
    virtual std::string makeProgressText() const { return std::string(); }

    // The packed form: type, flags, the name with its zero byte, then the kind's part.
    virtual size_t getBinarySize() const;
    // Fills a record of this value's type: the base takes type, flags and name.
    virtual void capture(cBackupSpecEvent_QuestValue& record) const;
    // Writes getBinarySize() bytes at the cursor and moves it past them.
    virtual void writeBinary(uint8_t*& cursor) const;
    // Takes flags and name and the kind's part from a record of the value's own type (a record
    // of another type gives the kind nothing).
    virtual void restore(const cBackupSpecEvent_QuestValue& record);
    // Reads the kind's part of a packed value that starts at the cursor (its header and name
    // are passed over, not read). A buffer of fewer than getBinarySize() bytes is refused:
    // false, the value and the cursor unchanged. Else the cursor moves past the value.
    virtual bool readBinary(const uint8_t*& cursor, size_t size) = 0;

    // Tells the quest-info display when the value's quest is the shown one: a value-changed
    // event with the progress text, and a value-completed one when it is complete and not
    // silent.
    void notifyChanged();

    uint8_t getType() const { return mType; }
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }
    cQuest& getQuest() const { return mQuest; }

    uint8_t mFlag = 0;  // FLAG bits; set and cleared by the quest script

protected:
    // The size of the header (type, flags, name and its zero byte).
    size_t getHeaderSize() const { return mName.size() + 3; }

private:
    uint8_t mType;
    cQuest& mQuest;
    std::string mName;
    uint32_t mNameHash;
};

// Little-endian fields of the packed form.
namespace questBinary {
void putU8(uint8_t*& cursor, uint8_t value);
void putU32(uint8_t*& cursor, uint32_t value);
void putU64(uint8_t*& cursor, uint64_t value);
uint8_t getU8(const uint8_t*& cursor);
uint32_t getU32(const uint8_t*& cursor);
}  // namespace questBinary
