#include "stage/tBgHomeOut.h"

#include <utility>

tBgHomeOut::tBgHomeOut(std::string name, uint32_t saveBgHash, uint32_t saveAreaHash)
    : tBg(std::move(name), saveBgHash, saveAreaHash),
      mpTanbo(std::make_unique<tTanbo>(tTanbo::KIND_PADDY)),
      mpSoil(std::make_unique<tSoil>()) {}

tBgHomeOut* tBgHomeOut::asHomeOut(tBg* task) {
    if (!task || task->getState() >= Vx::Task::STATE_DYING || !task->isHomeOut()) return nullptr;
    return static_cast<tBgHomeOut*>(task);
}
