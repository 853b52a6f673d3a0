#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

namespace Vx {
class tHudVScroll;
}

// The end credits ("Param/Game/Credits.csvcr"): rows grouped into categories by the part
// of their code before the first '_', each entry with a post and a name text in Japanese
// and in the other languages.
class cResourceCsvCredits : public Vx::cResourceCsv {
public:
    struct ENTRY_T {
        std::string mCode;
        uint32_t mCodeHash = 0;
        std::string mPost[2];  // Japanese, other languages
        std::string mName[2];
    };
    struct CATEGORY_T {
        std::string mName;
        uint32_t mHash = 0;
        std::vector<ENTRY_T> mEntries;
    };

    // The order of the roll, by category name.
    static constexpr uint32_t kRollCount = 14;
    static const char* const kRollOrder[kRollCount];
    // Gaps below rows: the default, after a heading, between entries, after a category.
    static constexpr float kGapRow = 4.0f;
    static constexpr float kGapHeading = 28.0f;
    static constexpr float kGapEntry = 28.0f;
    static constexpr float kGapCategory = 70.0f;
    static constexpr float kScalePost = 0.8f;
    static constexpr float kNameOffset = 64.0f;

    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();
    // Replaces the widget's rows with the credits roll in the configured text language.
    void setupHud(Vx::tHudVScroll& widget) const;

    const CATEGORY_T* findCategory(uint32_t hash) const;
    const std::unordered_map<uint32_t, CATEGORY_T>& getCategories() const { return mCategories; }

private:
    std::unordered_map<uint32_t, CATEGORY_T> mCategories;
};

using cFileReadCbCsvCredits = cFileReadCbCsvTable<cResourceCsvCredits, Vx::hashStringConst("csvcr")>;
