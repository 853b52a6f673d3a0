#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "graphics/cBlurGauss.h"
#include "graphics/iFilter.h"
#include "math/cRangeValue.h"

namespace Zarnik {
class CRenderTarget;
class CViewBase;
}  // namespace Zarnik

namespace Vx {

class cToneMap;

// The bloom of a tone map: a bright pass into a square atlas, two or three smaller levels of
// it blurred, and their weighted sum, which the tone map's pass adds. The tone map drives it;
// its own render does nothing.
class cBloom : public iFilter {
public:
    static constexpr uint8_t kLevelMax = 3;
    static constexpr uint16_t kWorkSizes[kLevelMax + 1] = {16, 256, 512, 1024};

    explicit cBloom(cToneMap* owner);
    const char* getTypeName() const override { return "Bloom"; }
    void render() override {}
    bool hasExport() const override { return true; }
    void exportToClipboard() override;
    bool readJson(const picojson::object& members) override;
    void writeJson(std::string& out, uint8_t depth) override;

    // The work size of the level (the configuration's bloom level), its margin and atlas.
    // Levels above 3 use 3.
    void setResolution(uint8_t index);
    // Any work size (the debug page steps it past the table), with its margin and atlas.
    void setWorkSize(uint16_t size);
    // The bloom of the source into target B; false when it did not run (disabled, the level
    // 0, no GPU).
    bool process(const Zarnik::CViewBase& source);

    uint16_t getWorkSize() const { return mWorkSize; }
    float getMargin() const { return mMargin; }
    // Atlas rectangle 0-2 in texture coordinates: left, top, right, bottom.
    const float* getRect(uint32_t index) const { return mRects[index < 3 ? index : 0]; }
    uint32_t getLevelCount() const { return mWorkSize >= 1024 ? 3u : 2u; }
    // The composite density of a level.
    float getDensity(uint32_t level) const;
    uint32_t getFramesRendered() const { return mFramesRendered; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getTargetA() const { return mpTargetA; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getTargetB() const { return mpTargetB; }
    // The clipboard line.
    std::string makeExportLine() const;

    float mExposure = -3.0f;
    float mSaturationAdd = 0.0f;
    cRangeValue<float> BlendDensity{0.75f, 0.75f};
    float mContrast = 1.0f;
    float mPower = 1.0f;
    cBlurGauss mBlur;

private:
    cToneMap* mpOwner;
    std::shared_ptr<Zarnik::CRenderTarget> mpTargetA;
    std::shared_ptr<Zarnik::CRenderTarget> mpTargetB;
    float mRects[3][4] = {};
    uint16_t mWorkSize = 16;
    float mMargin = 1.0f;
    uint32_t mFramesRendered = 0;
};

// The filmic tone map with its bloom. Other filters and scripts shift the exposure through
// keyed modifiers, each adding value x weight while modifiers are applied.
class cToneMap : public iFilter {
public:
    struct MODIFIER_T {
        float mValue = 0.0f;
        float mWeight = 1.0f;
    };
    // The tone-map parameter rows (ten floats, padded to the buffer).
    static constexpr uint32_t kParamFloats = 10;

    cToneMap();
    const char* getTypeName() const override { return "ToneMap"; }
    void render() override;
    bool hasExport() const override { return true; }
    void exportToClipboard() override;
    bool readJson(const picojson::object& members) override;
    void writeJson(std::string& out, uint8_t depth) override;

    // mExposure plus every modifier's value x weight while modifiers are applied.
    float getExposure() const;
    MODIFIER_T* findModifier(uint32_t key);
    // Found, or made with value 0 and weight 1.
    MODIFIER_T& takeModifier(uint32_t key);
    void eraseModifier(uint32_t key);
    // The ten floats of the tone-map pass (and of the bloom's bright pass).
    void fillParams(float out[kParamFloats]) const;
    std::string makeExportLine() const;
    cBloom& getBloom() { return mBloom; }

    float mExposure = 0.0f;
    float mShoulderStrength = 0.25f;
    float mLinearStrength = 0.5f;
    float mLinearAngle = 0.1f;
    float mToeStrength = 0.2f;
    float mToeNumerator = 0.02f;
    float mToeDenominator = 0.3f;
    float mLinearWhite = 1.5f;
    // 0 Reinhard, 1 Filmic, 2 Uncharted2 (as the debug page names them).
    uint8_t mToneType = 2;
    uint8_t mbGamma = 0;
    uint8_t mBlendMode = 0;
    uint8_t mbApplyModifiers = 1;

private:
    // The keys of the "ToneMap" block, shared by its reader and writer.
    std::array<JSON_FIELD_T, 8> jsonFields();
    cBloom mBloom;
    std::unordered_map<uint32_t, MODIFIER_T> mModifiers;
};

}  // namespace Vx
