/*
 * Decides whether an entry can be crafted by testing the obstacles in a fixed order and returning
 * the first that applies, so an owned entry is reported as owned before its materials are checked.
 */
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"

int32_t cSpecDb::getCraftState(const iDatabase* entry, std::vector<cItemData>* materials) const {
    if (materials) materials->clear();
    if (!entry) return AVAILABLE_NO_ENTRY;
    if (isOwned(entry)) return AVAILABLE_OWNED;
    // Only equipment has a recipe; anything else cannot be made from materials.
    const auto* equipment = dynamic_cast<const iEquipDatabase*>(entry);
    if (!equipment) return AVAILABLE_SHORT;
    const uint8_t check = equipment->checkMaterials(materials);
    // Shortage outranks wear: with both bits set the answer is AVAILABLE_SHORT.
    if (check & (iEquipDatabase::MATERIAL_SHORT | iEquipDatabase::MATERIAL_NOT_CRAFTABLE)) return AVAILABLE_SHORT;
    if (check & iEquipDatabase::MATERIAL_WORN) return AVAILABLE_WORN;
    return AVAILABLE_NONE;
}
