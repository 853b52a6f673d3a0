#include "heroine/species/cChrExDiduvizo.h"

cChrExDiduvizo::cChrExDiduvizo(tCharacter& owner) : iChrEx(owner) {}

cChrExDiduvizo::~cChrExDiduvizo() = default;
