#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/cResourceCsv.h"
#include "system/Object.h"

namespace Vx {

// A table of player-visible texts: one row per text, named by the code in its first
// cell, with one column per language. Rows whose names end in '_' and digits form
// groups (conversations, lists of lines) in table order. The callback that builds the
// table calls analyze once; afterwards only the texts and groups remain and the table
// is read-only, so any thread may look texts up.
class cResourceCsvText : public cResourceCsv {
public:
    static constexpr uint8_t kLanguageCount = 6;
    // Header cells naming the language columns, by language index.
    static constexpr const char* kLanguageColumns[kLanguageCount] = {"Japanese", "English", "ChineseT",
                                                                     "ChineseS", "Korean",  "Spanish"};
    // The column read for a language the header does not name.
    static constexpr int32_t kDefaultLanguageColumn = 1;

    struct ROW_TEXT_T {
        std::vector<ROW_TEXT_T*>* mpGroup = nullptr;  // the rows of the text's group, or null
        int32_t mRow = 0;                             // position among the stored rows
        std::string mName;
        std::string mTexts[kLanguageCount];
        std::unique_ptr<Object> mpExtra;
    };
    struct GROUP_T {
        std::vector<ROW_TEXT_T*> mRows;  // in table order
        std::unique_ptr<Object> mpExtra;
    };

    using cResourceCsv::cResourceCsv;
    ~cResourceCsvText() override;

    // Builds the texts and groups from the parsed rows, then empties the base table.
    virtual void analyze();

    // The text, or a shared empty string when the name is not in the table. Languages
    // past the table read the English column.
    const std::string& findText(const std::string& name, uint8_t language) const;
    // The group, or null with a warning.
    const GROUP_T* getGroup(const std::string& name) const;
    // The text's position in its group's rows; -1 when it has no group.
    static int32_t getIndexInGroup(const ROW_TEXT_T* text);

    const std::unordered_map<std::string, ROW_TEXT_T>& getTexts() const { return mTexts; }
    const std::unordered_map<std::string, GROUP_T>& getGroups() const { return mGroups; }

    // The language a lookup for "the current language" (0xFF) reads: the configured
    // text variant through {0, 0, 1, 1, 1}; English when there is no configuration or
    // the variant is past the table.
    static uint8_t getVariantLanguage();
    // The group a code name belongs to: the part before its last '_' when only digits
    // (or nothing) follow it. False when the name forms no group.
    static bool getGroupName(const std::string& name, std::string& group);

protected:
    // Extra data of a derived table for one stored row / one group, owned by the text or
    // group; none here. The stored rows are still there for both calls; the texts' six
    // language strings are filled after them.
    virtual std::unique_ptr<Object> analyzeRowExData(const ROW_T& row);
    virtual std::unique_ptr<Object> analyzeGroupExData(const GROUP_T& group);

    std::unordered_map<std::string, ROW_TEXT_T> mTexts;
    std::unordered_map<std::string, GROUP_T> mGroups;
};

}  // namespace Vx
