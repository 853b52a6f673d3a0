#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

// The colours and optical constants a water surface shares with the river materials: ambient
// and environment strength, diffuse, specular and rim colours, fresnel biases, refraction,
// depth fade and the alga layer. It reads and writes itself as one JSON block, follows the
// scene's main light when linked, and fills the water shaders' material buffer before a draw.
class cWaterMaterial {
public:
    // The material buffer: 208 bytes at slot 2 of the vertex and pixel stages.
    static constexpr uint32_t kConstantBytes = 208;
    static constexpr uint32_t kConstantFloats = kConstantBytes / 4;
    static constexpr uint32_t kConstantSlot = 2;

    cWaterMaterial() = default;

    // The block under the member name: an array whose first element is an object; absent keys
    // keep their values, and so does everything when the member is absent or the array empty.
    // A block of the wrong shape, or a key that is not a text, is logged with the owner's path
    // and skipped.
    void readJson(const picojson::object& object, const char* member, const std::string& ownerPath);
    // The block under the member name at the depth: only the keys whose values differ from the
    // start values (a NaN always differs), then the closing "e".
    void writeJson(std::string& out, const char* member, uint8_t depth) const;
    // When linked to the light: the length of the first light group's first directional light's
    // colour times its intensity. Without such a light the factor keeps its value.
    void updateLightFactor();
    // The buffer's 52 floats for a projection matrix and the bound colour target's size; the
    // two unused pairs at 136 and 200 are left as they are.
    void fillConstants(float (&out)[kConstantFloats], const Vx::Matrix& projection, float targetWidth,
                       float targetHeight) const;
    // Maps the game effect manager's material buffer at slot 2 and fills it for the active
    // camera and the bound colour target; nothing without the buffer.
    void applyConstants() const;

    float mAmbient = 0.0f;
    float mEnvIntensity = 1.0f;
    uint8_t mbLightLinked = 0;
    float mEnvTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mEnvBlend = 0.0f;
    Vx::ColorF mDiffuseColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vx::ColorF mSpecularColor{1.0f, 1.0f, 1.0f, 0.5f};
    Vx::ColorF mRimColor{1.0f, 1.0f, 1.0f, 0.0f};
    float mRimPower = 1.0f;
    float mFresnelBiasReflection = 0.04f;
    float mFresnelBiasAlpha = 0.0f;
    Vx::cRangeValue<float> mFresnelRangeAlpha{0.0f, 0.75f};
    float mRefractScale = 0.1f;
    float mDepthFadeDistance = 15.0f;
    float mDepthFadeContrast = 3.0f;
    Vx::ColorF mDepthFadeColor{1.0f, 1.0f, 1.0f, 0.0f};
    float mLightFactor = 1.0f;
    Vx::ColorF mAlgaDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vx::ColorF mAlgaSpecularColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mAlgaRoughness = 1.0f;
    Vx::Vec2 mAlgaUvScale{1.0f, 1.0f};
    Vx::Vec2 mAlgaMaskUvScale{1.0f, 1.0f};
    float mAlgaMaskOffset = 0.0f;
};
