#pragma once
#include "items/cDbItem.h"

// An attack skill the player has learnt. The heroine's skill-attack slots hold such
// objects; setting one attaches it to her (cDbItem::setOwner), taking it out releases it.
class cSkillAttack : public cDbItem {
public:
    using cDbItem::cDbItem;
};
