#include "graphics/sShader.h"

#include "graphics/iModelShader.h"

namespace Vx {

sShader::~sShader() {
    for (iModelShader* shader : mShaders) delete shader;
}

void sShader::add(const std::string& name, iModelShader* shader) {
    mNames.push_back(name);
    mShaders.push_back(shader);
}

uint32_t sShader::find(const std::string& name) const {
    for (size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) return static_cast<uint32_t>(i);
    }
    return 0xFFFFFFFFu;
}

iModelShader* sShader::getShader(uint32_t index) const {
    return index < mShaders.size() ? mShaders[index] : nullptr;
}

}  // namespace Vx
