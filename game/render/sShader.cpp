#include "render/sShader.h"

#include <algorithm>

#include "device/Buffer.h"

sShader::sShader() : mConstantBuffer(Zarnik::createConstantBuffer(kConstantBufferBytes)) {}

sShader::~sShader() = default;

void sShader::resetWind() {
    std::fill(std::begin(mWind), std::end(mWind), 0.0f);
    std::fill(std::begin(mWindHistory), std::end(mWindHistory), 0.0f);
}

void sShader::setup() {
    ++mSetupCount;
}

void sShader::updateWind() {
    // The calendar's wind drives the model shaders here once the weather exists.
}
