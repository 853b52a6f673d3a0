#include "heroine/species/cChrExBossmaru.h"

cChrExBossmaru::cChrExBossmaru(tCharacter& owner) : iChrEx(owner) {}

cChrExBossmaru::~cChrExBossmaru() = default;
