#include "heroine/species/cChrExKamo.h"

cChrExKamo::cChrExKamo(tCharacter& owner) : iChrEx(owner) {}

cChrExKamo::~cChrExKamo() = default;
