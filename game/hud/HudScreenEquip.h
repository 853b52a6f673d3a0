#pragma once
#include <cstdint>

namespace Vx {
class cHudGroup;
class tHudBase;
}  // namespace Vx

class cDbItem;
class cSkillAttack;
class iItemDataEnchantDynamic;

// Row fillers of the pause menu's equipment, enchantment and skill pages, shared by their
// screen commands and by the plane selectors that slide through candidates.
namespace HudScreen {

// An equipment row: name, icon, attack value, the enchant slot frames and icons; away from
// the slot page "Use" marks the item worn in that slot and a missing item reads as removing.
void fillEquipRow(Vx::cHudGroup& group, uint8_t slot, const cDbItem* item, bool fromSlotScreen);
// An enchantment row. On the slot page the key is equipment slot | enchant slot << 8 of the
// heroine's item; otherwise the row shows the enchant item. The group's user object becomes
// the enchant item shown.
void fillEnchantRow(Vx::cHudGroup& group, uint32_t key, const cDbItem* item, bool fromSlotScreen);
// An enchant slot's icon cell: hidden without a slot or for a slot that does not exist;
// otherwise the empty, locked or unlocked cell.
void setEnchantSlotIcon(Vx::tHudBase* icon, const iItemDataEnchantDynamic* slot);
// A skill row for skill slot 0-7 (0-3 standard, 4-7 hagoromo); the group's user object
// becomes the skill shown.
void fillSkillRow(Vx::cHudGroup& group, uint8_t slot, const cSkillAttack* skill);

// Texture cells of the enchant slot icon.
inline constexpr float kEnchantIconEmptyU = 0.8125f;
inline constexpr float kEnchantIconLockedU = 0.6484375f;
inline constexpr float kEnchantIconOpenU = 0.484375f;

}  // namespace HudScreen
