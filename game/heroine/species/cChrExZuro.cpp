#include "heroine/species/cChrExZuro.h"

cChrExZuro::cChrExZuro(tCharacter& owner) : iChrEx(owner) {}

cChrExZuro::~cChrExZuro() = default;
