#include "state/iSpecWorld.h"

#include "stage/sBg.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sTimer.h"

bool iSpecWorld::hasStage() const {
    const sBg* bg = sBg::get();
    return bg && bg->getCurrentTask();
}

void iSpecWorld::offerStatistic(const char* name, int32_t value) {
    if (Vx::sAchieve* achieve = Vx::sAchieve::get())
        achieve->setStatInt(Vx::hashString(name ? name : ""), value);
}

float hitStop_getTimeScale() {
    const iSpecWorld& world = sSpec::getWorld();
    if (world.hasGameProcess()) return world.getGameDeltaTime();
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}
