#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/cBlurGauss.h"
#include "graphics/iFilter.h"

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

// Blurs what lies outside a band of depth: a blurred copy is blended over the scene by how
// far each pixel's depth is from the band; the screen colour difference, when it has a
// result, masks out what changed in the late layers. Made disabled.
class cDepthOfField : public iFilter {
public:
    static constexpr uint32_t kParamFloats = 5;
    static constexpr int32_t kPlainShader = 9;
    static constexpr int32_t kMaskedShader = 10;

    cDepthOfField();
    const char* getTypeName() const override { return "DepthOfField"; }
    void render() override;
    bool hasExport() const override { return true; }
    void exportToClipboard() override;
    bool readJson(const picojson::object& members) override;
    void writeJson(std::string& out, uint8_t depth) override;

    // Render size / RtScale, capped by the back buffer's width.
    void getCappedSize(int32_t& width, int32_t& height) const;
    // 0 at a capped width of 1920 / RtScale up to 1 at 7680 / RtScale.
    static float calcResolutionFactor(int32_t cappedWidth, uint8_t rtScale);
    // 10 (masked) when the screen colour difference has a result to mask with, else 9.
    int32_t chooseShader() const;
    void fillParams(float out[kParamFloats]) const;
    std::string makeExportLine() const;

    uint8_t mRtScale = 2;
    float mDepthNear = 0.975f;
    float mDepthFar = 0.99f;
    float mDepthFade = 0.01f;
    cBlurGauss mBlur;
    float mGaussScale = 4.0f;
    float mNoise = 0.12f;
    float mMaskScale = 3.0f;

private:
    // The keys of the "DepthOfField" block, shared by its reader and writer.
    std::array<JSON_FIELD_T, 4> jsonFields();
    std::shared_ptr<Zarnik::CRenderTarget> mpWork[2];
};

}  // namespace Vx
