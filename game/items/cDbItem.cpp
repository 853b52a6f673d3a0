#include "items/cDbItem.h"

#include "state/cSpecCharacter.h"

cDbItem::~cDbItem() {
    cSpecCharacter* owner = mpOwner;
    if (!owner) return;
    owner->releaseDeletedItem(this);
}
