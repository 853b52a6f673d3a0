/*
 * Moves a water surface's look between a JSON block, the member values and a GPU constant buffer.
 * Reading changes only members whose keys are present, and writing leaves out members still at
 * their start values, so both halves rely on the same defaults. updateLightFactor refreshes a
 * brightness that fillConstants multiplies into the environment and rim terms, so it has to run
 * before applyConstants for a new light to show in that draw.
 */
#include "particle/cWaterMaterial.h"

#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sLight.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kReadWho = "cWaterMaterial::readJson";

// A NaN never equals its reference, so it is always written.
bool differs(float a, float b) {
    return !(a == b);
}
bool differs(const Vx::ColorF& a, const Vx::ColorF& b) {
    return differs(a.r, b.r) || differs(a.g, b.g) || differs(a.b, b.b) || differs(a.a, b.a);
}
bool differs(const Vx::Vec2& a, const Vx::Vec2& b) {
    return differs(a.x, b.x) || differs(a.y, b.y);
}

void putColor(float* out, const Vx::ColorF& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

void cWaterMaterial::readJson(const picojson::object& object, const char* member,
                              const std::string& ownerPath) {
    const picojson::array* list = Vx::jsonShape::getArray(object, member, kReadWho, ownerPath);
    if (!list || list->empty()) return;
    const picojson::object* block = Vx::jsonShape::elementObject(list->front(), member, kReadWho, ownerPath);
    if (!block) return;
    const picojson::object& o = *block;
    // Only text (or number) values reach the getters; anything else is logged and skipped.
    const auto has = [&](const char* key) { return Vx::jsonShape::isValue(o, key, kReadWho, ownerPath); };
    // mbLightLinked, mEnvTint, mEnvBlend and mLightFactor have no key here or in writeJson; they
    // are run-time state that a save and load does not carry.
    if (has("mAmbient")) Vx::jsonGetFloat(mAmbient, o, "mAmbient");
    if (has("mEnvIntensity")) Vx::jsonGetFloat(mEnvIntensity, o, "mEnvIntensity");
    if (has("mDiffuseColor")) Vx::jsonGetVec4(mDiffuseColor, o, "mDiffuseColor");
    if (has("mSpecularColor")) Vx::jsonGetVec4(mSpecularColor, o, "mSpecularColor");
    if (has("mRimColor")) Vx::jsonGetVec4(mRimColor, o, "mRimColor");
    if (has("mRimPower")) Vx::jsonGetFloat(mRimPower, o, "mRimPower");
    if (has("mFresnelBiasReflection")) Vx::jsonGetFloat(mFresnelBiasReflection, o, "mFresnelBiasReflection");
    if (has("mFresnelBiasAlpha")) Vx::jsonGetFloat(mFresnelBiasAlpha, o, "mFresnelBiasAlpha");
    if (has("mFresnelRangeAlpha")) {
        // The pair starts from the current range and is handed to set() only when the getter
        // succeeds, so a failed read leaves the range as it was.
        float pair[2] = {mFresnelRangeAlpha.mMin, mFresnelRangeAlpha.mMax};
        if (Vx::jsonGetFloat2(pair, o, "mFresnelRangeAlpha")) mFresnelRangeAlpha.set(pair[0], pair[1]);
    }
    if (has("mRefractScale")) Vx::jsonGetFloat(mRefractScale, o, "mRefractScale");
    if (has("mDepthFadeDistance")) Vx::jsonGetFloat(mDepthFadeDistance, o, "mDepthFadeDistance");
    if (has("mDepthFadeContrast")) Vx::jsonGetFloat(mDepthFadeContrast, o, "mDepthFadeContrast");
    if (has("mDepthFadeColor")) Vx::jsonGetVec4(mDepthFadeColor, o, "mDepthFadeColor");
    if (has("mAlgaDiffuseColor")) Vx::jsonGetVec4(mAlgaDiffuseColor, o, "mAlgaDiffuseColor");
    if (has("mAlgaSpecularColor")) Vx::jsonGetVec4(mAlgaSpecularColor, o, "mAlgaSpecularColor");
    if (has("mAlgaRoughness")) Vx::jsonGetFloat(mAlgaRoughness, o, "mAlgaRoughness");
    if (has("mAlgaUvScale")) Vx::jsonGetVec2(mAlgaUvScale, o, "mAlgaUvScale");
    if (has("mAlgaMaskUvScale")) Vx::jsonGetVec2(mAlgaMaskUvScale, o, "mAlgaMaskUvScale");
    if (has("mAlgaMaskOffset")) Vx::jsonGetFloat(mAlgaMaskOffset, o, "mAlgaMaskOffset");
}

void cWaterMaterial::writeJson(std::string& out, const char* member, uint8_t depth) const {
    // The references are the start values, so a block read back restores every value written.
    const cWaterMaterial reference;
    const uint8_t d = static_cast<uint8_t>(depth + 1);
    Vx::cJsonWriteScope scope(out, member, depth);
    if (differs(mAmbient, reference.mAmbient)) Vx::jsonWriteFloat(out, "mAmbient", mAmbient, d, ",");
    if (differs(mEnvIntensity, reference.mEnvIntensity))
        Vx::jsonWriteFloat(out, "mEnvIntensity", mEnvIntensity, d, ",");
    if (differs(mDiffuseColor, reference.mDiffuseColor))
        Vx::jsonWriteColor(out, "mDiffuseColor", mDiffuseColor, d, ",");
    if (differs(mSpecularColor, reference.mSpecularColor))
        Vx::jsonWriteColor(out, "mSpecularColor", mSpecularColor, d, ",");
    if (differs(mRimColor, reference.mRimColor)) Vx::jsonWriteColor(out, "mRimColor", mRimColor, d, ",");
    if (differs(mRimPower, reference.mRimPower)) Vx::jsonWriteFloat(out, "mRimPower", mRimPower, d, ",");
    if (differs(mFresnelBiasReflection, reference.mFresnelBiasReflection))
        Vx::jsonWriteFloat(out, "mFresnelBiasReflection", mFresnelBiasReflection, d, ",");
    if (differs(mFresnelBiasAlpha, reference.mFresnelBiasAlpha))
        Vx::jsonWriteFloat(out, "mFresnelBiasAlpha", mFresnelBiasAlpha, d, ",");
    // The range is saved as a whole: a change of either end writes both, since readJson takes the
    // key as one pair.
    if (differs(mFresnelRangeAlpha.mMin, reference.mFresnelRangeAlpha.mMin) ||
        differs(mFresnelRangeAlpha.mMax, reference.mFresnelRangeAlpha.mMax)) {
        const float pair[2] = {mFresnelRangeAlpha.mMin, mFresnelRangeAlpha.mMax};
        Vx::jsonWriteFloat2(out, "mFresnelRangeAlpha", pair, d);
    }
    if (differs(mRefractScale, reference.mRefractScale))
        Vx::jsonWriteFloat(out, "mRefractScale", mRefractScale, d, ",");
    if (differs(mDepthFadeDistance, reference.mDepthFadeDistance))
        Vx::jsonWriteFloat(out, "mDepthFadeDistance", mDepthFadeDistance, d, ",");
    if (differs(mDepthFadeContrast, reference.mDepthFadeContrast))
        Vx::jsonWriteFloat(out, "mDepthFadeContrast", mDepthFadeContrast, d, ",");
    if (differs(mDepthFadeColor, reference.mDepthFadeColor))
        Vx::jsonWriteColor(out, "mDepthFadeColor", mDepthFadeColor, d, ",");
    if (differs(mAlgaDiffuseColor, reference.mAlgaDiffuseColor))
        Vx::jsonWriteColor(out, "mAlgaDiffuseColor", mAlgaDiffuseColor, d, ",");
    if (differs(mAlgaSpecularColor, reference.mAlgaSpecularColor))
        Vx::jsonWriteColor(out, "mAlgaSpecularColor", mAlgaSpecularColor, d, ",");
    if (differs(mAlgaRoughness, reference.mAlgaRoughness))
        Vx::jsonWriteFloat(out, "mAlgaRoughness", mAlgaRoughness, d, ",");
    if (differs(mAlgaUvScale, reference.mAlgaUvScale))
        Vx::jsonWriteVec2(out, "mAlgaUvScale", mAlgaUvScale, d, ",");
    if (differs(mAlgaMaskUvScale, reference.mAlgaMaskUvScale))
        Vx::jsonWriteVec2(out, "mAlgaMaskUvScale", mAlgaMaskUvScale, d, ",");
    if (differs(mAlgaMaskOffset, reference.mAlgaMaskOffset))
        Vx::jsonWriteFloat(out, "mAlgaMaskOffset", mAlgaMaskOffset, d, ",");
    // Written in every case and with no separator after it, so the block ends without a trailing
    // comma whichever keys came before. readJson does not look it up.
    Vx::jsonWriteU8(out, "e", 0, d, "");
}

void cWaterMaterial::updateLightFactor() {
    // Only the value 1 links; any other leaves the factor alone, so an mLightFactor set by hand
    // stays in force.
    if (mbLightLinked != 1) return;
    const Vx::sLight* lights = Vx::sLight::get();
    const Vx::cLightGroup* group = lights ? lights->selectGroup(0) : nullptr;
    // Returning here keeps the last factor rather than clearing it, so the surface does not drop
    // to zero brightness just because the light list is empty.
    if (!group || group->mDirectionalLights.empty() || !group->mDirectionalLights.front()) return;
    const Vx::ColorF& c = group->mDirectionalLights.front()->mColor;
    // The colour's alpha acts as the intensity. White with alpha 1 gives sqrt(3), about 1.73, not
    // 1; with alpha 0.5 it gives about 0.87.
    const float r = c.r * c.a;
    const float g = c.g * c.a;
    const float b = c.b * c.a;
    mLightFactor = std::sqrt(r * r + g * g + b * b);
}

// The indices are the buffer's layout and must match the shaders' declaration. Four floats make
// one 16-byte register, so out[8] starts the third. Slots 34, 35, 50 and 51 are not written, so
// the caller must clear the array first.
void cWaterMaterial::fillConstants(float (&out)[kConstantFloats], const Vx::Matrix& projection,
                                   float targetWidth, float targetHeight) const {
    out[0] = mEnvTint[0];
    out[1] = mEnvTint[1];
    out[2] = mEnvTint[2];
    // Intensity and light scale only the tint's fourth float; the three colour floats go out
    // unscaled. With a fourth float of 1, an intensity of 2 and a light factor of 1.5 give 3.
    out[3] = mEnvTint[3] * mEnvIntensity * mLightFactor;
    out[4] = mEnvBlend;
    out[5] = mAmbient;
    out[6] = mRimPower;
    out[7] = mRefractScale;
    putColor(&out[8], mDiffuseColor);
    // Replaces the diffuse alpha that putColor has just written, so mDiffuseColor.a does not reach
    // the shaders through this buffer.
    out[11] = 0.0f;
    putColor(&out[12], mSpecularColor);
    putColor(&out[16], mRimColor);
    // Overwrites the plain alpha from the line above with one scaled by the light; swapping the
    // two lines would lose the scaling.
    out[19] = mRimColor.a * mLightFactor;
    out[20] = mFresnelBiasReflection;
    out[21] = mFresnelBiasAlpha;
    out[22] = mFresnelRangeAlpha.mMin;
    out[23] = mFresnelRangeAlpha.mMax;
    // Depth-buffer value to view distance: 1 / (d / P32 - P22 / P32).
    const float p32 = projection.r3.z;
    // The distance is then 1 / (d * out[24] + out[25]). With P32 = -0.1 and P22 = 1 the pair is
    // -10 and 10: depth 0 gives 0.1 and depth 0.99 gives 10.
    const float p22 = projection.r2.z;
    out[24] = 1.0f / p32;
    out[25] = -p22 / p32;
    out[26] = 1.0f / mDepthFadeDistance;
    out[27] = mDepthFadeContrast;
    putColor(&out[28], mDepthFadeColor);
    out[32] = targetWidth;
    out[33] = targetHeight;
    out[36] = mAlgaUvScale.x;
    out[37] = mAlgaUvScale.y;
    out[38] = mAlgaMaskUvScale.x;
    out[39] = mAlgaMaskUvScale.y;
    putColor(&out[40], mAlgaDiffuseColor);
    putColor(&out[44], mAlgaSpecularColor);
    out[48] = mAlgaRoughness;
    out[49] = mAlgaMaskOffset;
}

void cWaterMaterial::applyConstants() const {
    const sEffect* effects = sEffect::get();
    Zarnik::CConstantBuffer* buffer = effects ? effects->getWaterMaterialBuffer() : nullptr;
    if (!buffer) return;
    // Without an active camera the matrix stays as default-constructed, and without a colour
    // target the size stays 0 by 0; the buffer is filled all the same.
    Vx::Matrix projection;
    if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
        if (const Vx::tCamera* camera = cameras->getActiveCamera())
            projection = camera->getProjectionMatrix();
    }
    float width = 0.0f;
    float height = 0.0f;
    if (const Zarnik::CRenderTarget* target = Zarnik::getCurrentState().colorTarget) {
        if (const Zarnik::CTextureData* data = target->getData()) {
            width = static_cast<float>(data->getWidth());
            height = static_cast<float>(data->getHeight());
        }
    }
    // Zeroed so that the slots fillConstants skips go out as 0 rather than as stack contents.
    float values[kConstantFloats] = {};
    fillConstants(values, projection, width, height);
    void* mapped = buffer->mapVsPs(kConstantSlot);
    if (!mapped) return;
    // Copies all 52 floats at once from a finished local array, so the mapped memory is written
    // but not read back. The pointer must not be used after unmap.
    std::memcpy(mapped, values, sizeof(values));
    buffer->unmap();
}
