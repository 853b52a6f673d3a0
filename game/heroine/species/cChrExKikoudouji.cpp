#include "heroine/species/cChrExKikoudouji.h"

cChrExKikoudouji::cChrExKikoudouji(tCharacter& owner) : iChrEx(owner) {}

cChrExKikoudouji::~cChrExKikoudouji() = default;
