#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cQuest;
class iDatabase;
class iQuestValue;

// One thing a quest asks the player to bring, kept in a numbered requirement list of the
// quest. It may make a requirement value that shows how much of it the player owns.
class iQuestRequireData {
public:
    explicit iQuestRequireData(std::string name);
    virtual ~iQuestRequireData() = default;
    iQuestRequireData(const iQuestRequireData&) = delete;
    iQuestRequireData& operator=(const iQuestRequireData&) = delete;

    // Whether the requirement texts leave it out.
    virtual bool isTextHidden() const = 0;
    virtual bool isSatisfied() const = 0;
    // Takes what is asked from the player.
    virtual void consume() {}
    // A value of the quest showing the requirement, or null.
    virtual std::unique_ptr<iQuestValue> createValue(cQuest& quest) const;
    // Brings the first value of that name up to date.
    virtual void syncValue(const std::vector<std::unique_ptr<iQuestValue>>& values) const;
    virtual void updateValue(iQuestValue& value) const;

    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

private:
    std::string mName;
    uint32_t mNameHash;
};

// Items to hand in: a count of the first item, or of the second one when it is set. The
// name is the first item's category name, a space and its code ("Item Wood"), which is the
// name of its value and of its requirement texts.
class cQuestRequireDataItem : public iQuestRequireData {
public:
    cQuestRequireDataItem(const iDatabase& first, uint16_t count);

    static std::string makeName(const iDatabase& entry);

    bool isTextHidden() const override { return false; }
    // The first item or the second one, each counted on its own, reaches the count.
    bool isSatisfied() const override;
    // Removes the count from the first item, then the second: the inventory first, then
    // for foods the granary.
    void consume() override;
    // An int value of the data's name: the units of both items owned (added as 16-bit
    // unsigned), with the count as its quota.
    std::unique_ptr<iQuestValue> createValue(cQuest& quest) const override;
    void updateValue(iQuestValue& value) const override;

    // The owned units of both items added in 16-bit unsigned arithmetic.
    uint16_t countOwned() const;

    const iDatabase* mpItems[2] = {nullptr, nullptr};
    uint16_t mCount = 0;
};

// A numbered requirement list of a quest; it owns its data.
class cQuestRequire {
public:
    explicit cQuestRequire(uint8_t id) : mId(id) {}
    virtual ~cQuestRequire() = default;
    cQuestRequire(const cQuestRequire&) = delete;
    cQuestRequire& operator=(const cQuestRequire&) = delete;

    // Every data satisfied; an empty list is.
    bool isSatisfied() const;
    // Consumes every data in order.
    void consume() const;

    uint8_t mId;
    std::vector<std::unique_ptr<iQuestRequireData>> mDatas;
};
