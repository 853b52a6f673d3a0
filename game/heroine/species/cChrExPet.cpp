#include "heroine/species/cChrExPet.h"

cChrExPet::cChrExPet(tCharacter& owner) : iChrEx(owner) {}

cChrExPet::~cChrExPet() = default;
