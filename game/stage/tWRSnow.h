#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/iWeatherRenderer.h"

namespace Zarnik {
class CConstantBuffer;
class CImmutableBuffer;
class CRenderTarget;
class CShader;
}  // namespace Zarnik

namespace Vx {
// The block of the GPU flakes' passes.
struct cbSnowGpuUpdate {
    float mLookAt[3];
    float mSpread;
    float mWind[3];
    float mHeight;
    float mLifeMin;
    float mLifeMax;
    float mElapsed;
    float mDelta;
};
static_assert(sizeof(cbSnowGpuUpdate) == 48);
}  // namespace Vx

// The snow renderer. Stages that move in three dimensions simulate 2048 flakes on the
// processor and draw them as points the snow program turns into camera-facing quads; side-view
// stages keep 128 x 128 flakes on the GPU, positions in target A and (life, velocity) in target
// B of two pairs that full-screen passes step by turns. The snow state sets the colour range
// (white with the tint's alphas), the intensity and the flake sizes.
class tWRSnow : public iWeatherRenderer {
public:
    static constexpr uint32_t kCpuFlakeCount = 2048;
    static constexpr uint16_t kGridSize = 128;
    static constexpr uint32_t kDrawBytes = 176;
    // Blend mode of the flakes: additive.
    static constexpr int32_t kBlendMode = 3;
    enum Shader : uint8_t {
        SHADER_CPU = 0,
        SHADER_INIT_WORLD = 1,
        SHADER_INIT_LOCAL = 2,
        SHADER_UPDATE_LOCAL = 3,
        SHADER_UPDATE_WORLD = 4,
        SHADER_GPU_RENDER = 5,
        SHADER_COUNT = 6,
    };
    static const char* const kShaderPaths[SHADER_COUNT];
    enum Target : uint8_t { TARGET_A = 0, TARGET_B = 1 };

    // The GPU path unless the owner stage moves in three dimensions; without a stage gpu
    // decides. Its index buffer and targets are made here when a device exists.
    explicit tWRSnow(tBg* owner = nullptr);
    tWRSnow(tBg* owner, bool gpu);
    ~tWRSnow() override;

    // The six programs and three blocks every snow shares.
    static void setupShared();
    static void releaseShared();
    static const std::shared_ptr<Zarnik::CShader>& getSharedShader(uint8_t index);
    static const Zarnik::CInputLayoutData& getCpuFormats();
    static const Zarnik::CInputLayoutData& getIndexFormats();

    Vx::cRangeValue<float> getLifeRange() const override { return {90.0f, 360.0f}; }
    float getWindFactor() const override { return 2.0f; }
    void simulate(const FRAME_CONTEXT_T& context) override;
    void render() override;

    bool isGpu() const { return mbGpu; }
    uint32_t getFlakeCount() const { return mFlakeCount; }
    PARTICLE_T* getFlakes() { return mFlakes.data(); }
    const Vx::Vec3& getCentre() const { return mCentre; }
    float getSpreadLength() const { return mSpreadLength; }
    float getHeight() const { return mHeight; }
    uint8_t getCurrentPair() const { return mCurrentPair; }
    Zarnik::CRenderTarget* getTarget(uint8_t pair, uint8_t target) const;

    // The processor flakes' block and vertices (position, index / (count - 1)).
    void fillCpuConstants(const Vx::Matrix& transform, const Vx::Matrix& viewProjection,
                          float out[kDrawBytes / 4]) const;
    void fillCpuVertices(float* out) const;
    // The GPU flakes' drawing block and the passes' block.
    void fillGpuConstants(const Vx::Matrix& viewProjection, const Vx::Matrix& transform,
                          float out[kDrawBytes / 4]) const;
    void fillUpdateBlock(Vx::cbSnowGpuUpdate& out) const;
    // Whether the GPU flakes stand still this draw.
    bool isGpuPaused() const;

    Vx::cRangeValue<float> mFlakeSize{2.0f, 6.0f};

private:
    void createGpuResources();
    void renderCpu();
    void renderGpu();
    void runPass(uint8_t shader, Zarnik::CRenderTarget* destination, Zarnik::CRenderTarget* sourceA,
                 Zarnik::CRenderTarget* sourceB);

    bool mbGpu;
    std::vector<PARTICLE_T> mFlakes;
    uint32_t mFlakeCount = 0;
    Vx::Vec3 mCentre;
    float mSpreadLength = 0.0f;
    float mHeight = kMinHeight;
    uint16_t mGridSize = 0;
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    std::shared_ptr<Zarnik::CRenderTarget> mTargets[2][2];
    uint8_t mCurrentPair = 0;
    bool mbMissingLogged = false;
};
