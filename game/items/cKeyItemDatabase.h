#pragma once
#include <cstdint>

#include "items/iDatabase.h"

// A key item (category 6): its kind and the group it belongs to. Its container lines are
// the entries it stands for.
class cKeyItemDatabase : public iDatabase {
public:
    static const char* const kSubCategoryNames[4];

    explicit cKeyItemDatabase(const CREATE_T& record);
    cKeyItemDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 6; }
    bool isStackable() const override { return true; }

    uint32_t mGroup = 0;
};
