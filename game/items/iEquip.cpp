#include "items/iEquip.h"

#include "items/cSpecDb.h"
#include "state/sSpec.h"

iItemDataEnchantDynamic& iItemDataEnchantDynamic::getSource() {
    if (mhSendItem == kNone) return *this;
    const sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    auto* shikon = db ? dynamic_cast<cItemEnchant*>(db->findItemByHandle(mhSendItem)) : nullptr;
    return shikon ? shikon->mSend : *this;
}

uint8_t iItemDataEnchantDynamic::getValueIndex() const {
    const LEVEL_T* level = getLevel(mLevel);
    return level ? level->mValueIndex : 0;
}
