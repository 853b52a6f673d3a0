#include "character/cChrLand.h"

void cChrLand::setupStaticData() {}
