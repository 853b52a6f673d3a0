#pragma once
#include <array>
#include <cstdint>

#include "items/cTrade.h"
#include "state/cSpecCharacter.h"

namespace Vx {
class cHudGroup;
}  // namespace Vx

class cFoodBuff;
class cFoodMenu;

namespace HudScreen {

// Fills "Icon" and "Name" of a cooking item group from a menu (null: no dish). With
// useDinnerSlot the menu is dinner slot `slot` of the food state instead, and the group keeps
// that slot as its user object (borrowed, never freed).
void setupCookingItemHud(Vx::cHudGroup& group, uint8_t slot, const cFoodMenu* menu, bool useDinnerSlot);

// The seven parameter gains a food buff would give the heroine now: her equipment enchants with
// the buff's known enchants merged in, her boosts from that list, and the buff's flat values
// scaled by their percentages. All zero without a heroine.
std::array<int16_t, cSpecCharacter::kFoodValueCount> calcFoodEffectGain(const cFoodBuff& effect);

// The level shown for an enchant's power mask: trunc(log2(mask)) + 1, 1 for mask 0.
int32_t enchantDisplayLevel(uint8_t mask);

// The number of buff icons for a parameter: |percentage| / 20 when it is not 0, else
// |flat| / 4, each within 1..5, negative for a negative value; 0 when both are 0.
int32_t buffIconLevel(int16_t flat, int16_t percentage);

// The order sheet the trade screen keeps on its group: one buy count per goods line of the
// trade day the screen last saw, and the payment asked for. Null until the screen has run on
// the group.
cTrade::TRADE_ORDER_T* findTradeOrder(Vx::cHudGroup& group);

// True when some goods line of the trader's offer is asked for in more units than it has.
bool tradeOrderExceedsStock(const cTrade& trade, const cTrade::TRADE_ORDER_T& order);

}  // namespace HudScreen
