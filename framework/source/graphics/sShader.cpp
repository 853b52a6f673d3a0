#include "graphics/sShader.h"

#include "device/ModelShader.h"

namespace Vx {

sShader::~sShader() {
    for (Zarnik::IModelShader* shader : mShaders) delete shader;
}

void sShader::add(const std::string& name, Zarnik::IModelShader* shader) {
    mNames.push_back(name);
    mShaders.push_back(shader);
}

uint32_t sShader::find(const std::string& name) const {
    for (size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) return static_cast<uint32_t>(i);
    }
    return 0xFFFFFFFFu;
}

Zarnik::IModelShader* sShader::getShader(uint32_t index) const {
    return index < mShaders.size() ? mShaders[index] : nullptr;
}

}  // namespace Vx
