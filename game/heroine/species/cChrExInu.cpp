#include "heroine/species/cChrExInu.h"

cChrExInu::cChrExInu(tCharacter& owner) : iChrEx(owner) {}

cChrExInu::~cChrExInu() = default;
