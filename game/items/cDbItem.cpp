/*
 * Builds the inventory object whose class fits an entry's category, and takes a worn object off
 * its owner when it is destroyed. create picks the class and then runs the virtual set on the
 * finished object. The destructor goes through releaseOwner, which a subclass destructor may
 * already have called.
 */
#include "items/cDbItem.h"

#include "items/cItemMainFood.h"
#include "items/iDatabase.h"
#include "items/iEquip.h"
#include "items/iSkill.h"
#include "state/cSpecCharacter.h"

cDbItem::cDbItem(const iDatabase* database, uint32_t handle, int32_t count)
    : mpDatabase(database),
      mOrderKey(database ? database->getOrderKey() : 0),
      mHandle(handle),
      mCount(count) {}

cDbItem::~cDbItem() {
    releaseOwner();
}

void cDbItem::releaseOwner() {
    cSpecCharacter* owner = mpOwner;
    if (!owner) return;
    owner->releaseDeletedItem(this);
    // Cleared so that a second call, from the base destructor after a subclass's, finds no owner
    // and returns.
    mpOwner = nullptr;
}

std::unique_ptr<cDbItem> cDbItem::create(const iDatabase* database, uint32_t handle) {
    if (!database) return nullptr;
    std::unique_ptr<cDbItem> item;
    switch (database->getCategory()) {
        case 1:
        case 2:
            item = std::make_unique<cItemMainFood>(database, handle);
            break;
        case 3:
            item = std::make_unique<cWeapon>(database, handle);
            break;
        case 4:
            item = std::make_unique<cArmor>(database, handle);
            break;
        case 5:
            item = std::make_unique<cItemEnchant>(database, handle);
            break;
        case 7:
            item = std::make_unique<cSkillAttack>(database, handle);
            break;
        case 8:
            item = std::make_unique<cSkillSoilwork>(database, handle);
            break;
        default:
            item = std::make_unique<cDbItem>(database, handle);
            break;
    }
    // Runs after construction, because a virtual call inside the base constructor would not reach
    // a subclass's set.
    item->set(handle);
    return item;
}
