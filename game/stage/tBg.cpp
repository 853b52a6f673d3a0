#include "stage/tBg.h"

#include <utility>

#include "system/Hash.h"

tBg::tBg(std::string name, uint32_t saveBgHash, uint32_t saveAreaHash)
    : mName(std::move(name)),
      mId(Vx::hashString(mName)),
      mSaveBgHash(saveBgHash),
      mSaveAreaHash(saveAreaHash) {}

iBgObject* tBg::addObject(std::unique_ptr<iBgObject> object) {
    if (!object) return nullptr;
    object->mIndex = static_cast<int16_t>(mObjects.size());
    object->mpStage = this;
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}
