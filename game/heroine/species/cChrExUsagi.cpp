#include "heroine/species/cChrExUsagi.h"

cChrExUsagi::cChrExUsagi(tCharacter& owner) : iChrEx(owner) {}

cChrExUsagi::~cChrExUsagi() = default;
