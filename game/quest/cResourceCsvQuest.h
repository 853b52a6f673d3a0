#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cFileReadCb.h"
#include "file/cResourceCsv.h"

// One quest of an owner's quest table: its position in the table, its key (the base name of
// its script) and its title in the six languages.
class cResourceQuest {
public:
    static constexpr uint8_t kLanguageCount = 6;

    virtual ~cResourceQuest() = default;

    uint16_t mIndex = 0;
    uint8_t mOwner = 0;
    std::string mKey;
    uint32_t mKeyHash = 0;
    std::string mNames[kLanguageCount];
};

// An owner's quest table ("Param/Game/Quest/%s.csvq"). Rows whose key has no '-' and no
// "_Summary" are quests; summary and ticket rows are read by the quest texts.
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
