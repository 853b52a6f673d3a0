#pragma once
#include <cstdint>
#include <vector>

#include <picojson.h>

class tCharacter;

// One item of a drop-table entry: the item (category and name hash), the units per drop,
// the chance per try in thousandths before scaling, and the number of tries.
class cSpecCharacterDropItem {
public:
    // The "Category" texts, by item database category.
    static const char* const kCategoryNames[9];

    // Reads "Category", "Name", "mPermill" and "mTry"; a member of the wrong type is logged
    // and keeps its value.
    void read(const picojson::object& object);
    // Rolls the tries for the defeated character and spawns what they win beside it.
    void spawnItem(const tCharacter& defeated) const;

    uint8_t mCategory = 255;  // 255: the text names no category
    uint32_t mName = 0;
    uint16_t mCount = 1;
    int16_t mPermill = 0;  // a drop item without one never drops
    uint8_t mTry = 1;
};

// One element of a stage's "DropItem" table: which defeated characters drop (name, body and
// colour variants, stage region) and what.
struct DROP_ENTRY_T {
    // Reads the element: "Name", "Body", "Color", "Items", "BgCategory". A wrong-typed
    // member or item is logged and skipped.
    void read(const picojson::object& object);
    // Spawns the entry's items when the defeated character matches it.
    void apply(const tCharacter& defeated) const;

    uint32_t mName = 0;
    uint32_t mBody = 0xFFFFFFFFu;   // bit b: body variant b drops
    uint32_t mColor = 0xFFFFFFFFu;  // bit c: colour variant c drops
    uint32_t mBgCategory = 0;       // 0 any stage, else the region hash the entry applies in
    std::vector<cSpecCharacterDropItem> mItems;
};
