/*
 * Turns the enchantment columns of a table row into slot definitions in two steps. readDefinitions
 * turns the columns into plain records, one per line of the first level cell, and set builds a
 * definition from one record and makes its unlock conditions. checkNextLevel later puts a slot to
 * the conditions of the level it would reach. The column hashes are shared by the reads through
 * columns().
 */
#include "items/cItemDataEnchantDb.h"

#include <algorithm>

#include "items/DatabaseCells.h"
#include "items/iEquip.h"
#include "system/Hash.h"
#include "system/StringUtil.h"

namespace {

constexpr uint8_t kMaxLevelColumns = 16;

// The hashes of the definition columns, made once.
struct COLUMNS_T {
    uint32_t mLevel[kMaxLevelColumns];
    uint32_t mUnlock[kMaxLevelColumns];
    uint32_t mName[iDatabase::kLanguageCount];
};
const COLUMNS_T& columns() {
    // Built on the first call and kept from then on; the language makes the initialization of a
    // local static run once even when threads meet here.
    static const COLUMNS_T c = [] {
        COLUMNS_T t{};
        for (uint8_t i = 0; i < kMaxLevelColumns; ++i) {
            t.mLevel[i] = Vx::hashString("Enchant_Level" + std::to_string(i));
            t.mUnlock[i] = Vx::hashString("Enchant_Unlock" + std::to_string(i));
        }
        for (uint8_t lang = 0; lang < iDatabase::kLanguageCount; ++lang) {
            t.mName[lang] = Vx::hashString(std::string("Enchant_Name") + iDatabase::kLanguageCodes[lang]);
        }
        return t;
    }();
    return c;
}

}  // namespace

std::vector<ENCHANT_DEF_T> cItemDataEnchantDb::readDefinitions(const iDatabase& entry,
                                                               const iDatabase::CREATE_T& record,
                                                               uint8_t levelColumns) {
    std::vector<ENCHANT_DEF_T> definitions;
    struct PAIR_T {
        std::vector<std::string> mLevels;
        std::vector<std::string> mUnlocks;
    };
    const COLUMNS_T& c = columns();
    std::vector<PAIR_T> pairs;
    // The second bound keeps i inside the hash arrays when a caller asks for more than 16 columns.
    // The break below means that a level column after a blank one is not read, even if it is
    // filled.
    for (uint8_t i = 0; i < levelColumns && i < kMaxLevelColumns; ++i) {
        const std::string& level = record.cell(c.mLevel[i]);
        if (dbcell::isBlank(level)) break;
        pairs.push_back(PAIR_T{dbcell::listOf(level), dbcell::listOf(record.cell(c.mUnlock[i]))});
    }
    if (pairs.empty()) return definitions;

    const std::vector<std::string> kinds = dbcell::listOf(record.cell(Vx::hashStringConst("Enchant_Kind")));
    std::vector<std::string> names[iDatabase::kLanguageCount];
    for (uint8_t lang = 0; lang < iDatabase::kLanguageCount; ++lang) {
        names[lang] = dbcell::listOf(record.cell(c.mName[lang]));
    }
    // The record, not the entry, says the category: entries read their definitions while
    // they are being built.
    const bool ownKind = record.mCategory == 5;
    // Level cell 0 alone sets how many definitions there are: extra lines in later level cells,
    // kinds or names are ignored, and missing ones are caught by the size checks below.
    const size_t count = pairs.front().mLevels.size();
    definitions.resize(count);
    for (size_t e = 0; e < count; ++e) {
        ENCHANT_DEF_T& definition = definitions[e];
        if (ownKind) {
            definition.mKind = entry.mCode;
        } else if (e < kinds.size()) {
            const std::string& kind = kinds[e];
            definition.mKind = dbcell::isNone(kind) ? iItemDataEnchant::kNone
                               : kind == "empty"    ? iItemDataEnchant::kEmpty
                                                    : Vx::hashString(kind);
        }
        for (uint8_t lang = 0; lang < iDatabase::kLanguageCount; ++lang) {
            if (e < names[lang].size()) definition.mNames[lang] = names[lang][e];
        }
        for (const PAIR_T& pair : pairs) {
            // Breaking instead of skipping keeps the position in mLevels equal to the level
            // number. With the lines "1", "2" in column 0 and "3", "-" in column 1, the first
            // definition gets two levels and the second gets one.
            if (e >= pair.mLevels.size() || dbcell::isNone(pair.mLevels[e])) break;
            const std::string& line = pair.mLevels[e];
            ENCHANT_DEF_T::LEVEL_T level;
            level.mValueIndex = Vx::parseIntBase0<uint8_t>(line);
            // The part after the colon is the item parameter: "3:20" gives 20, and a line without
            // a colon leaves it at 0.
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                level.mItemParameter = Vx::parseIntBase0<int32_t>(line.substr(colon + 1));
            if (e < pair.mUnlocks.size() && !dbcell::isNone(pair.mUnlocks[e])) {
                level.mUnlockTokens = Vx::splitString(pair.mUnlocks[e], ' ');
            }
            definition.mLevels.push_back(std::move(level));
        }
    }
    return definitions;
}

uint8_t cItemDataEnchantDb::set(const ENCHANT_DEF_T& definition) {
    mKind = definition.mKind;
    for (uint8_t lang = 0; lang < iDatabase::kLanguageCount; ++lang) {
        if (!dbcell::isNone(definition.mNames[lang])) mNames[lang] = definition.mNames[lang];
    }
    for (const ENCHANT_DEF_T::LEVEL_T& level : definition.mLevels) {
        // Levels are appended to those already present, so an object is meant to be set once.
        ENCHANT_LEVEL_T& made = mLevels.emplace_back();
        made.mValueIndex = level.mValueIndex;
        made.mItemParameter = level.mItemParameter;
        for (size_t j = 0; j < level.mUnlockTokens.size(); ++j) {
            // The position is the token's in its cell, so a dropped token leaves a gap.
            const uint8_t index = static_cast<uint8_t>(std::min<size_t>(j, 255));
            if (auto unlock = iEnchantUnlock::create(index, level.mUnlockTokens[j]))
                made.mUnlocks.push_back(std::move(unlock));
        }
    }
    return 0;
}

bool cItemDataEnchantDb::checkNextLevel(const cItemDataEnchantDb* definition,
                                        const iItemDataEnchantDynamic& slot) {
    if (!definition) return false;
    // The cast wraps 255 + 1 to 0, so a slot at 255 asks for level 0, while a slot at level 2 asks
    // for level 3.
    const uint8_t next = static_cast<uint8_t>(slot.mLevel + 1);
    if (next >= definition->mLevels.size()) return false;
    // A level without conditions is open at once, as the loop then has nothing to refuse it.
    for (const auto& unlock : definition->mLevels[next].mUnlocks) {
        if (!unlock->isSatisfied(slot)) return false;
    }
    return true;
}

uint8_t cItemDataEnchantDbEquip::set(const ENCHANT_DEF_T& definition) {
    // The base has to run first, because the next line reads the mKind it stores.
    cItemDataEnchantDb::set(definition);
    mDetachable = mKind == kEmpty ? 1 : 0;
    return mDetachable;
}
