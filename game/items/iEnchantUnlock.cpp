#include "items/iEnchantUnlock.h"

#include "items/iEquip.h"

void cEnchantUnlockXp::apply(iItemDataEnchantDynamic& slot, const iEnchantUnlockXpMessage& message) {
    mReceived.push_back(message.getType());
    if (mIndex < slot.mProgress.size()) ++slot.mProgress[mIndex];
}
