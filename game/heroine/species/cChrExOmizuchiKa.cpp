#include "heroine/species/cChrExOmizuchiKa.h"

cChrExOmizuchiKa::cChrExOmizuchiKa(tCharacter& owner) : iChrEx(owner) {}

cChrExOmizuchiKa::~cChrExOmizuchiKa() = default;
