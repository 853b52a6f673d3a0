#include "heroine/species/cChrExOmizuchiDo.h"

cChrExOmizuchiDo::cChrExOmizuchiDo(tCharacter& owner) : iChrEx(owner) {}

cChrExOmizuchiDo::~cChrExOmizuchiDo() = default;
