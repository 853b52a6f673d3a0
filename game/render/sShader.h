#pragma once
#include <cstdint>
#include <memory>

#include "system/Singleton.h"

namespace Zarnik {
class CConstantBuffer;
}

// The game's shaders: the model shaders' shared constant buffer and their wind state.
class sShader : public Vx::Singleton, public Vx::GlobalInstance<sShader> {
public:
    static constexpr uint32_t kConstantBufferBytes = 1088;
    static constexpr uint32_t kWindHistory = 60;

    // Makes the constant buffer on the device.
    sShader();
    ~sShader() override;

    // The wind's five values and its history back to zero.
    void resetWind();
    // Once a frame while the game is not paused.
    void updateWind();
    // Creates the game's model shaders and registers them with the framework's shader
    // manager, once the common resources are in. The shader set comes with the game's model
    // drawing; until then this only counts the calls.
    void setup();
    uint32_t mSetupCount = 0;

    const std::shared_ptr<Zarnik::CConstantBuffer>& getConstantBuffer() const { return mConstantBuffer; }

    float mWind[5] = {};
    float mWindHistory[kWindHistory] = {};

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mConstantBuffer;
};
