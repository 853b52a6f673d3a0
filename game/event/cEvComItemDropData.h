#pragma once
#include <picojson.h>

#include <cstdint>
#include <string>
#include <vector>

class iDatabase;

// A weighted item list: each entry a chance in thousandths and an item by category and code
// hash. The item generator and the gathering points keep one and store it as "Items".
class cEvComItemDropData {
public:
    struct ENTRY_T {
        int16_t mPermille = 0;
        uint8_t mCategory = 0;  // 0-8; 255 for a name the category list lacks
        uint32_t mCode = 0;     // hashString of the item's code name
        bool operator==(const ENTRY_T&) const = default;
    };
    static constexpr uint8_t kUnknownCategory = 255;
    static constexpr int32_t kDrawRange = 1000;

    // The entry chosen by a draw in 0..999: the first whose running sum of chances exceeds
    // it; null when no sum does, or when the chosen item is not in the item database.
    const iDatabase* pick(int32_t draw) const;
    // The same with a draw of the random pool.
    const iDatabase* pick() const;

    // "Items" at the indent, entries by ascending chance (as unsigned 16-bit), each with
    // "mPermille" and "Code" ("Category:Name"); an item the database lacks is logged and
    // written with an empty code.
    void write(std::string& out, uint8_t indent) const;
    // Replaces the list with "Items" when the member is there; absent keeps the list. A
    // member or element of the wrong JSON type is logged with who and skipped.
    void read(const picojson::object& object, const char* who);

    bool empty() const { return mEntries.empty(); }

    std::vector<ENTRY_T> mEntries;
};
