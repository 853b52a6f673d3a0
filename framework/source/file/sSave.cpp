#include "file/sSave.h"

#include "platform/Clock.h"

namespace Vx {

bool sSave::isIdle() const {
    return isQueueEmpty();
}

bool sSave::isQueueEmpty() const {
    cScopedLock lock(this);
    return true;
}

void sSave::waitQueueEmpty() const {
    while (!isQueueEmpty()) platform::sleepMs(1);
}

}  // namespace Vx
