#include "items/iDatabase.h"

#include <algorithm>

#include "system/Hash.h"

iDatabase::iDatabase(std::string code, uint16_t row)
    : mRow(row), mCode(Vx::hashString(code)), mCodeText(std::move(code)) {}

iDatabase::~iDatabase() = default;

void iDatabase::setContainer(const cItemData* lines, uint8_t count) {
    mContainerCount = count;
    mpContainer.reset();
    if (count == 0) return;
    mpContainer = std::make_unique<cItemData[]>(count);
    std::copy(lines, lines + count, mpContainer.get());
}

std::unique_ptr<iDatabase> makeDatabaseEntry(uint8_t category, const std::string& code, uint16_t row) {
    switch (category) {
        case 0:
            return std::make_unique<cMaterialDatabase>(code, row);
        case 1:
            return std::make_unique<cFoodDatabase>(code, row);
        case 2:
            return std::make_unique<cCookingDatabase>(code, row);
        case 3:
            return std::make_unique<cWeaponDatabase>(code, row);
        case 4:
            return std::make_unique<cArmorDatabase>(code, row);
        case 5:
            return std::make_unique<cEnchantDatabase>(code, row);
        case 6:
            return std::make_unique<cKeyItemDatabase>(code, row);
        case 7:
            return std::make_unique<cSkillAttackDatabase>(code, row);
        case 8:
            return std::make_unique<cSkillSoilworkDatabase>(code, row);
        default:
            return nullptr;
    }
}
