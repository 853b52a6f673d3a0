#include "farming/cSpecTanbo.h"

// Committing the harvest comes with the harvest amount; until then the rice year closes
// without changing the base crop.
void cSpecTanbo::applyHarvest() {}
