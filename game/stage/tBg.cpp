#include "stage/tBg.h"

#include <utility>

#include "system/Hash.h"

tBg::tBg(std::string name, uint32_t saveBgHash, uint32_t saveAreaHash)
    : mName(std::move(name)),
      mId(Vx::hashString(mName)),
      mSaveBgHash(saveBgHash),
      mSaveAreaHash(saveAreaHash) {}
