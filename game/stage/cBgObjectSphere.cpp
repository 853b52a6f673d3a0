#include "stage/cBgObjectSphere.h"

void cBgObjectSphere::updateTransform() {
    const bool dirty = mbDirty;
    iBgObject::updateTransform();
    if (dirty) mWater.update();
}

void cBgObjectSphere::readJson(const picojson::object& element, const std::vector<std::string>& models,
                               const std::string& file) {
    mWater.readJson(element);
    iBgObject::readJson(element, models, file);
}

void cBgObjectSphere::writeJson(std::string& out, const std::vector<std::string>& models) {
    mWater.writeJson(out, 3);
    iBgObject::writeJson(out, models);
}
