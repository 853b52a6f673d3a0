#include "state/iSpecWorld.h"

#include "stage/sBg.h"
#include "system/Hash.h"
#include "system/sAchieve.h"

bool iSpecWorld::hasStage() const {
    const sBg* bg = sBg::get();
    return bg && bg->getCurrentTask();
}

void iSpecWorld::offerStatistic(const char* name, int32_t value) {
    if (Vx::sAchieve* achieve = Vx::sAchieve::get())
        achieve->setStatInt(Vx::hashString(name ? name : ""), value);
}
