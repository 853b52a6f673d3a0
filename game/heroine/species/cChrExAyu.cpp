#include "heroine/species/cChrExAyu.h"

cChrExAyu::cChrExAyu(tCharacter& owner) : iChrEx(owner) {}

cChrExAyu::~cChrExAyu() = default;
