#include "file/sFile.h"

#include "system/sLogger.h"

namespace Vx {

bool sFile::isIdle() const {
    platform::ScopedLock lock(mCountLock);
    return mOutstandingReads == 0 && mFinalizeRunning.load() == 0;
}

void sFile::addOutstandingRead() {
    platform::ScopedLock lock(mCountLock);
    ++mOutstandingReads;
    ++mReadGeneration;
}

void sFile::finishOutstandingRead() {
    platform::ScopedLock lock(mCountLock);
    if (mOutstandingReads == 0) {
        VX_ERROR("sFile: a read finished while none was outstanding");
        return;
    }
    --mOutstandingReads;
}

uint32_t sFile::getOutstandingReads() const {
    platform::ScopedLock lock(mCountLock);
    return mOutstandingReads;
}

uint32_t sFile::getReadGeneration() const {
    platform::ScopedLock lock(mCountLock);
    return mReadGeneration;
}

}  // namespace Vx
