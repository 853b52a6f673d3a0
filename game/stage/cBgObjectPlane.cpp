#include "stage/cBgObjectPlane.h"

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

void cBgObjectPlane::updateTransform() {
    const bool dirty = mbDirty;
    iBgObject::updateTransform();
    if (dirty) mWater.update();
}

void cBgObjectPlane::readJson(const picojson::object& element, const std::vector<std::string>& models,
                              const std::string& file) {
    int8_t inf = static_cast<int8_t>(mCollisionInf);
    if (Vx::jsonGetS8(inf, element, "mCollisionInf")) mCollisionInf = static_cast<uint8_t>(inf);
    mWater.readJson(element);
    iBgObject::readJson(element, models, file);
}

void cBgObjectPlane::writeJson(std::string& out, const std::vector<std::string>& models) {
    if (mCollisionInf != 0) Vx::jsonWriteS8(out, "mCollisionInf", static_cast<int8_t>(mCollisionInf), 3);
    mWater.writeJson(out, 3);
    iBgObject::writeJson(out, models);
}
