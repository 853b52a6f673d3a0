#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cFileReadCb.h"
#include "file/cResourceCsv.h"
#include "quest/cResourceQuestTicket.h"

// One quest of an owner's quest table: its position in the table, its key (the base name of
// its script), its title and summary in the six languages and its requirement texts.
class cResourceQuest {
public:
    static constexpr uint8_t kLanguageCount = cResourceQuestTicket::kLanguageCount;

    virtual ~cResourceQuest() = default;

    // The first requirement text of the stage, sub-stage and exactly that value name, or null.
    const cResourceQuestTicket* findTicket(uint8_t stage, uint8_t subStage, const std::string& name) const;

    uint16_t mIndex = 0;
    uint8_t mOwner = 0;
    std::string mKey;
    uint32_t mKeyHash = 0;
    std::string mNames[kLanguageCount];
    std::string mSummaries[kLanguageCount];
    std::vector<std::unique_ptr<cResourceQuestTicket>> mTickets;  // in file order
};

// An owner's quest table ("Param/Game/Quest/%s.csvq"). The row key tells the rows apart:
// a key without '-' is a quest, or with "_Summary" in it the summary of the quest above it;
// a key with '-' is a requirement text "<quest key>-<stage digit><sub-stage letter>-<value
// name>" of a quest read before it.
class cResourceCsvQuest : public Vx::cResourceCsv {
public:
    static constexpr uint8_t kNoOwner = 0xFF;
    // The language columns by language index; a missing one reads column 1.
    static constexpr const char* kLanguageColumns[cResourceQuest::kLanguageCount] = {
        "Japanese", "English", "ChineseT", "ChineseS", "Korean", "Spanish"};

    using Vx::cResourceCsv::cResourceCsv;
    ~cResourceCsvQuest() override;

    virtual void initialize();

    // The owner index of a table's file name without its extension: the quest owners in
    // order, kNoOwner for any other name.
    static uint8_t ownerOfFileName(const std::string& fileName);

    const cResourceQuest* findQuest(uint32_t keyHash) const;
    const std::vector<std::unique_ptr<cResourceQuest>>& getQuests() const { return mQuests; }

    uint8_t mOwner = kNoOwner;

private:
    std::vector<std::unique_ptr<cResourceQuest>> mQuests;
};

// Builds quest tables for the "csvq" kind, with the owner taken from the file name.
class cFileReadCbCsvQuest : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvq");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
