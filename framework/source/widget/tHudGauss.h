#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/cBlurGauss.h"
#include "math/cEasing.h"
#include "widget/tHudTexture.h"

namespace Zarnik {
class CRenderTarget;
class CViewBase;
}  // namespace Zarnik

namespace Vx {

// A texture widget showing a Gaussian-blurred picture: its source texture or, without one,
// what has been drawn to the bound colour target so far. The picture is captured and blurred
// into the panel's own target only when the dispersion changed since the last capture, so a
// steady panel costs one textured quad a frame.
class tHudGauss : public tHudTexture {
public:
    // Dispersion changes below this are no change; a dispersion below it is no blur.
    static constexpr float kMinDispersion = 1e-5f;
    // Target sizes are kept within 1 and this.
    static constexpr uint16_t kMaxTargetSize = 4096;

    tHudGauss() = default;
    ~tHudGauss() override;

    void updateA() override;
    const char* typeName() const override { return "Gauss"; }
    bool isDrawable() const override;
    void render() override;
    void reloadTextures() override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    void collectTexturePaths(std::vector<std::string>& list) override;
    // The editor rows after the texture widget's: target size, dispersion, scale and the
    // source texture's name.
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    enum DEBUG_ROW : uint32_t { DBG_GAUSS_SIZE, DBG_GAUSS_DISPERSION, DBG_GAUSS_SCALE, DBG_GAUSS_TEXTURE };
    // A size row's step: doubled up, halved down; below 32 is automatic (0), and a step up
    // from automatic gives 32.
    static uint16_t stepTargetSize(uint16_t size, int32_t step);

    // Replaces the image and work targets by new ones of the size; a size of 0 or above
    // kMaxTargetSize is logged and brought within them.
    void createTargets(uint16_t width, uint16_t height);
    // The target size of one axis: a stored size as given; otherwise the panel's extent in
    // output pixels as a power of two from 16 up (16 for 16 pixels or fewer).
    static uint16_t calcTargetSize(uint16_t stored, float units, float pixelsPerUnit);
    // Output pixels per layout unit for the automatic size: the output height (the default
    // window height while there is none) over the HUD's 720 lines.
    static float targetPixelsPerUnit();
    // Looks the source texture up by mSrcTextureHash (null when it names nothing registered).
    void resolveSource();

    const std::shared_ptr<Zarnik::CRenderTarget>& getImageTarget() const { return mpImageTarget; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getWorkTarget() const { return mpWorkTarget; }
    const Zarnik::CViewBase* getSource() const { return mpSource; }
    float getLastDispersion() const { return mLastDispersion; }
    // Captures made so far (each a copy or blit, then a blur when the dispersion calls for one).
    uint32_t getCaptureCount() const { return mCaptureCount; }
    cBlurGauss& getFilter() { return mFilter; }

    // Width, then height; 0 is automatic.
    uint16_t mRenderTargetSize[2] = {0, 0};
    // The blur strength; scripts ease it to fade the blur in or out.
    cEasing<float> mDispersion;
    float mGaussScale = 1.0f;
    // The source texture's id; 0 captures the bound colour target instead.
    uint32_t mSrcTextureHash = 0;

private:
    void capture(float dispersion);

    std::shared_ptr<Zarnik::CRenderTarget> mpImageTarget;
    std::shared_ptr<Zarnik::CRenderTarget> mpWorkTarget;
    cBlurGauss mFilter;
    // -1 so that the first render always captures.
    float mLastDispersion = -1.0f;
    const Zarnik::CViewBase* mpSource = nullptr;
    uint32_t mCaptureCount = 0;
    // The texture name being typed on the editor's texture row.
    std::string mDebugTextureName;
};

}  // namespace Vx
