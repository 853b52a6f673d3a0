#include "heroine/species/cChrExHomusubi.h"

cChrExHomusubi::cChrExHomusubi(tCharacter& owner) : iChrEx(owner) {}

cChrExHomusubi::~cChrExHomusubi() = default;
