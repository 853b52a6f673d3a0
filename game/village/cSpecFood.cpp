#include "village/cSpecFood.h"

void setupDinnerData() {}

void setupFoodBuffDopingValues() {}
