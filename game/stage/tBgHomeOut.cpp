#include "stage/tBgHomeOut.h"

tBgHomeOut::tBgHomeOut(cBgDatabase& database)
    : tBgHome(database),
      mpTanbo(std::make_unique<tTanbo>(tTanbo::KIND_PADDY)),
      mpSoil(std::make_unique<tSoil>(this)) {}

tBgHomeOut* tBgHomeOut::asHomeOut(tBg* task) {
    if (!task || task->getState() >= Vx::Task::STATE_DYING || !task->isHomeOut()) return nullptr;
    return static_cast<tBgHomeOut*>(task);
}
