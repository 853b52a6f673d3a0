#include "heroine/species/cChrExYorune.h"

cChrExYorune::cChrExYorune(tCharacter& owner) : iChrEx(owner) {}

cChrExYorune::~cChrExYorune() = default;
