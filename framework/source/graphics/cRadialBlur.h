#pragma once
#include <cstdint>
#include <memory>

#include "graphics/cBlurGauss.h"
#include "graphics/iFilter.h"
#include "math/cRangeValue.h"

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

// A blur towards a centre, drawn over the scene's colour (its alpha kept) through the noisy
// composite. Made disabled.
class cRadialBlur : public iFilter {
public:
    // The radial-blur rows: 26 floats, padded to the buffer's 28.
    static constexpr uint32_t kParamFloats = 28;
    static constexpr float kMinStrength = 1e-5f;

    cRadialBlur();
    const char* getTypeName() const override { return "RadialBlur"; }
    void render() override;

    // Centre, power, the centre and sixteen tap weights, colour, the random value and noise.
    void fillParams(float random, float out[kParamFloats]) const;

    // In reference pixels (1280 x 720).
    float mCenter[2];
    float mPower = 0.5f;
    float mForce = 1.0f;
    float mNoise = 0.04f;
    uint8_t mBlendMode = 0;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;

protected:
    // The composite of the source over the scene (colour channels only) in the colour.
    void composite(const Zarnik::CRenderTarget& source, uint32_t color) const;

    std::shared_ptr<Zarnik::CRenderTarget> mpWork[2];
};

// Rays from bright sky towards a centre, added over the scene; it can also shift the tone
// map's exposure while it is on. Made disabled.
class cGodRay : public cRadialBlur {
public:
    // The god ray's key among the tone map's exposure modifiers.
    static constexpr uint32_t kExposureKey = 0x47524159u;
    static constexpr uint32_t kParamFloats = 4;

    cGodRay();
    ~cGodRay() override;
    const char* getTypeName() const override { return "GodRay"; }
    void render() override;

    bool isExposureRegistered() const { return mbExposureRegistered != 0; }

    cBlurGauss mBlur;
    uint8_t mRtScale = 4;
    uint8_t mbSkyMask = 1;
    cRangeValue<float> mMaskRange{0.98f, 0.999f};
    float mContrast = 1.0f;
    float mSaturationAdd = 0.0f;
    // A number adds itself (times alpha) to the tone map's exposure; NaN leaves it.
    float mToneExposure;

private:
    void coupleToneMap();

    std::shared_ptr<Zarnik::CRenderTarget> mpScaled[2];
    uint8_t mbExposureRegistered = 0;
};

}  // namespace Vx
