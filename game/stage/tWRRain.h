#pragma once
#include <cstdint>
#include <memory>

#include "stage/iWeatherRenderer.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

// The rain renderer: 768 drops simulated on the processor around the camera, written each
// frame as points that the rain program's geometry stage draws as streaks along their
// velocity, coloured between the two colours of the range by the drop's index.
class tWRRain : public iWeatherRenderer {
public:
    static constexpr uint32_t kDropCount = 768;
    static constexpr const char* kShaderPath = "Shader/Bg/Bg_Rain_GS.zkshd";
    static constexpr uint32_t kConstantBytes = 96;
    static constexpr uint32_t kVertexFloats = 7;
    // Blend mode of the drawing: alpha blended.
    static constexpr int32_t kBlendMode = 2;

    explicit tWRRain(tBg* owner = nullptr);
    ~tWRRain() override;

    // Makes the rain program and its block.
    void start() override;

    Vx::cRangeValue<float> getLifeRange() const override { return {4.0f, 20.0f}; }
    float getWindFactor() const override { return 10.0f; }
    void simulate(const FRAME_CONTEXT_T& context) override;
    void render() override;

    // The block: view-projection, then the two colours with the intensity in their alpha.
    void fillConstants(const Vx::Matrix& viewProjection, float out[kConstantBytes / 4]) const;
    // Per drop: position, index / 767, velocity.
    void fillVertices(float* out) const;
    // The drops' vertex layout (28 bytes).
    static const Zarnik::CInputLayoutData& getVertexFormats();

    PARTICLE_T* getDrops() { return mDrops; }
    const std::shared_ptr<Zarnik::CShader>& getShader() const { return mShader; }

private:
    PARTICLE_T mDrops[kDropCount];
    std::shared_ptr<Zarnik::CShader> mShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mConstants;
    bool mbMissingLogged = false;
};
