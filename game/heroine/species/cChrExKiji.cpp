#include "heroine/species/cChrExKiji.h"

cChrExKiji::cChrExKiji(tCharacter& owner) : iChrEx(owner) {}

cChrExKiji::~cChrExKiji() = default;
