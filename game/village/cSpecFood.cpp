#include "village/cSpecFood.h"

#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

std::atomic<uint8_t> cSpecFood::lockMenus{0};

void setupDinnerData() {}

void cSpecFood::clearMenus() {
    if (lockMenus.load() != 0) return;
    for (cFoodMenu& menu : mMenus) menu.clear();
}

void cSpecFood::setMenu(uint8_t slot, const std::string& cooking, const std::string* mainFood) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return;
    const iDatabase* dish = db->getDatabase(2, cooking);
    if (!dish) return;
    if (slot & 0x80) {
        slot = kMenuCount;
        for (uint8_t i = 0; i < kMenuCount; ++i) {
            if (mMenus[i].isEmpty()) {
                slot = i;
                break;
            }
        }
    }
    if (slot >= kMenuCount) return;
    cFoodMenu& menu = mMenus[slot];
    menu.mUses.clear();
    menu.mpDatabase = dish;
    menu.mpMainFood = mainFood ? db->getDatabase(1, *mainFood) : nullptr;
}

bool cSpecFood::eatDinner() {
    mHungry = 1.0f;
    const sSpec* spec = sSpec::get();
    mLastDinnerHour = spec ? static_cast<float>(spec->getDate()->getGameHours()) : 0.0f;
    return true;
}
