#include "stage/tBg.h"

tBg::tBg(cBgDatabase& database) : mDatabase(database) {}

iBgObject* tBg::addObject(std::unique_ptr<iBgObject> object) {
    if (!object) return nullptr;
    object->mIndex = static_cast<int16_t>(mObjects.size());
    object->mpStage = this;
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}
