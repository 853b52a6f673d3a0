#include "heroine/species/cChrExOmizuchi.h"

cChrExOmizuchi::cChrExOmizuchi(tCharacter& owner) : iChrEx(owner) {}

cChrExOmizuchi::~cChrExOmizuchi() = default;
