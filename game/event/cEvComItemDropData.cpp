/*
 * Holds a list of items with chances and turns a number from 0 to 999 into one item or none. A
 * pick walks the running sum of the chances, then looks the chosen category and code up in the
 * item database. Reading turns "Category:Name" text into an index and a hash; writing goes back
 * through the database to recover the name.
 */
#include "event/cEvComItemDropData.h"

#include <algorithm>

#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

const iDatabase* findEntry(uint8_t category, uint32_t code) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db || category >= iDatabase::kCategoryCount) return nullptr;
    return db->getDatabase(category, code, true);
}

}  // namespace

// With chances 200 and 300, draws 0-199 give the first entry, 200-499 the second and 500-999
// nothing. An entry of chance 0 is never chosen, and one that starts at a sum of 1000 or more is
// out of reach. A chosen item missing from the database ends the pick with null; the next entry is
// not tried.
const iDatabase* cEvComItemDropData::pick(int32_t draw) const {
    int32_t sum = 0;
    for (const ENTRY_T& entry : mEntries) {
        sum += entry.mPermille;
        if (draw < sum) return findEntry(entry.mCategory, entry.mCode);
    }
    return nullptr;
}

const iDatabase* cEvComItemDropData::pick() const {
    return pick(Vx::randomInt(0, kDrawRange - 1));
}

void cEvComItemDropData::write(std::string& out, uint8_t indent) const {
    // The stored order is by chance; a stable sort of a copy keeps writing free of side
    // effects and equal chances in list order.
    std::vector<ENTRY_T> sorted = mEntries;
    // Compared as unsigned, a stored -1 counts as 65535 and sorts last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ENTRY_T& a, const ENTRY_T& b) {
        return static_cast<uint16_t>(a.mPermille) < static_cast<uint16_t>(b.mPermille);
    });
    Vx::cJsonWriteScopeSqBrace list(out, "Items", indent);
    for (size_t i = 0; i < sorted.size(); ++i) {
        const ENTRY_T& entry = sorted[i];
        Vx::cJsonWriteScopeBrace element(out, indent + 1, i + 1 == sorted.size());
        std::string code;
        // A found item also proves the category is below kCategoryCount, so indexing
        // kCategoryNames stays in range.
        if (const iDatabase* item = findEntry(entry.mCategory, entry.mCode)) {
            code = std::string(iDatabase::kCategoryNames[entry.mCategory]) + ":" + item->mCodeText;
        } else {
            VX_ERROR("cEvComItemDropData::writeInternal: Item not found");
        }
        Vx::jsonWriteU16(out, "mPermille", static_cast<uint16_t>(entry.mPermille), indent + 2, ",");
        Vx::jsonWriteString(out, "Code", code, indent + 2, "");
    }
}

void cEvComItemDropData::read(const picojson::object& object, const char* who) {
    const picojson::value* value = Vx::jsonFind(object, "Items");
    if (!value) return;
    if (!value->is<picojson::array>()) {
        VX_ERROR("%s: Items: not an array", who);
        return;
    }
    // Cleared only after the type check, so an "Items" that is not an array leaves the old list in
    // place.
    mEntries.clear();
    for (const picojson::value& element : value->get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            VX_ERROR("%s: Items: an element is not an object", who);
            continue;
        }
        const picojson::object& item = element.get<picojson::object>();
        ENTRY_T entry;
        Vx::jsonGetS16(entry.mPermille, item, "mPermille");
        std::string code;
        if (Vx::jsonGetString(code, item, "Code")) {
            const size_t colon = code.find(':');
            // Exactly two parts: a second colon leaves the entry without an item.
            if (colon != std::string::npos && code.find(':', colon + 1) == std::string::npos) {
                const std::string category = code.substr(0, colon);
                // An unmatched name stays at 255, which findEntry rejects: the entry still takes
                // its share of the draws but yields nothing.
                entry.mCategory = kUnknownCategory;
                for (uint8_t i = 0; i < iDatabase::kCategoryCount; ++i) {
                    if (category == iDatabase::kCategoryNames[i]) entry.mCategory = i;
                }
                entry.mCode = Vx::hashString(code.substr(colon + 1));
            }
        }
        mEntries.push_back(entry);
    }
}
