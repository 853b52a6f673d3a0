#pragma once
#include <cstdint>

#include "farming/cManureParameter.h"
#include "items/iDatabase.h"

// A material (category 0): its sub-category, gathering flags and manure parameter.
class cMaterialDatabase : public iDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_HERB = 1u << 0,
        FLAG_MINE = 1u << 1,
        FLAG_FIBER_DYE = 1u << 2,
        FLAG_MANURE = 1u << 3,
    };
    static const char* const kSubCategoryNames[3];
    static const char* const kFlagNames[4];

    explicit cMaterialDatabase(const CREATE_T& record);
    cMaterialDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 0; }
    bool isStackable() const override { return true; }
    bool isPlantCollection() const override { return (mFlags & FLAG_HERB) != 0; }
    bool isMining() const override { return (mFlags & FLAG_MINE) != 0; }

    uint8_t mFlags = 0;
    // Left out of the menus that skip hidden entries ("Hidden" column; missing: shown).
    uint8_t mMenuHidden = 0;
    cManureParameter mManure;
};

// The position of a named column as a byte, 255 when the table lacks it (or it lies past
// the byte's range).
uint8_t databaseColumnByte(const iDatabase::CREATE_T& record, uint32_t nameHash);
