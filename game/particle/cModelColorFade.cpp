/*
 * Blends a model's material and rim colours toward a preset's colours, or back to the model's own.
 * setup makes one record per material and has to run first, since update pairs records with
 * materials by index. start picks the preset and restarts the clock. update then turns the elapsed
 * time into a blend fraction, moves the records toward their targets and copies them into the
 * model, until a fade that does not loop is done.
 */
#include "particle/cModelColorFade.h"

#include <algorithm>

#include "model/cModel.h"
#include "particle/cModelColorFadeData.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;

Vx::ColorF lerp(const Vx::ColorF& a, const Vx::ColorF& b, float t) {
    return Vx::ColorF(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                      a.a + (b.a - a.a) * t);
}

}  // namespace

void cModelColorFade::setup(const Vx::cModel& model) {
    mMaterials.clear();
    for (size_t i = 0; i < model.mMaterials.size(); ++i) {
        const Vx::cModel::MATERIAL_SB_T& material = model.mMaterials[i];
        MATERIAL_FADE_T record;
        record.mBase =
            Vx::ColorF(material.mColor[0], material.mColor[1], material.mColor[2], material.mColor[3]);
        record.mMaterial = record.mBase;
        mMaterials.push_back(record);
        if (material.mShaderName.view() == kOutlineShader) mOutlineMaterial = static_cast<int32_t>(i);
    }
}

void cModelColorFade::resetDefaultMaterial(const Vx::cModel& model) {
    if (mMaterials.size() != model.mMaterials.size()) {
        VX_WARNING("cModelColorFade::resetDefaultMaterial: Not setup");
        return;
    }
    for (size_t i = 0; i < mMaterials.size(); ++i) {
        const float* c = model.mMaterials[i].mColor;
        mMaterials[i].mBase = Vx::ColorF(c[0], c[1], c[2], c[3]);
        mMaterials[i].mMaterial = mMaterials[i].mBase;
    }
}

bool cModelColorFade::start(const cModelColorFadeData* data, float fadeTime) {
    // Compared by address, so starting the current preset again does not restart its clock. The
    // records are left alone below, which lets a new fade go on from the colours the last one
    // reached.
    if (data == mpData) return false;
    mpData = data;
    mTime = 0.0f;
    mFadeTime = fadeTime;
    mbActive = 1;
    return true;
}

void cModelColorFade::update(Vx::cModel& model, float dt) {
    if (!mbActive) return;
    const cModelColorFadeData* data = mpData;
    float f = 0.0f;
    if (data) {
        // A preset's own time is used whenever there is a preset, so one with 0 arrives in the
        // first frame; mFadeTime serves only the way back.
        f = data->mFadeTime < kEpsilon ? 1.0f : std::min(1.0f, mTime / data->mFadeTime);
    } else {
        f = mFadeTime < kEpsilon ? 1.0f : std::min(1.0f, mTime / mFadeTime);
    }
    const Vx::ColorF white(1.0f, 1.0f, 1.0f, 1.0f);
    const Vx::ColorF black(0.0f, 0.0f, 0.0f, 1.0f);
    Vx::ColorF materialTarget = white;
    Vx::ColorF outlineTarget = black;
    Vx::ColorF rimTarget = black;
    if (data) {
        float p = 0.0f;
        if (data->mLoopTime >= kEpsilon) {
            const float s = mTime / data->mLoopTime;
            // A triangle wave: with a loop of 10, time 2.5 gives 0.5, time 5 gives 1, and time 7.5
            // gives 1.5, which is folded back to 0.5.
            p = (s - static_cast<float>(static_cast<int64_t>(s))) * 2.0f;
            if (p >= 1.0f) p = 2.0f - p;
        }
        materialTarget = lerp(data->mBegin.mMaterial, data->mEnd.mMaterial, p);
        outlineTarget = lerp(data->mBegin.mOutline, data->mEnd.mOutline, p);
        rimTarget = lerp(data->mBegin.mRim, data->mEnd.mRim, p);
    }
    const size_t count = std::min(mMaterials.size(), model.mMaterials.size());
    for (size_t i = 0; i < count; ++i) {
        MATERIAL_FADE_T& record = mMaterials[i];
        Vx::ColorF target = record.mBase;
        Vx::ColorF rim = black;
        // A masked material still eases, but to its own colour and a black rim. The index wraps at
        // 64 to keep the shift in range.
        if (data && !((data->mMaterialMask >> (i % 64)) & 1u)) {
            target = static_cast<int32_t>(i) == mOutlineMaterial ? outlineTarget : materialTarget;
            rim = rimTarget;
        }
        // Blends from the colour reached so far, so the path is not a straight line: with a fade
        // time of 4 and steps of 1, going from 0 to 1 gives 0, 0.25, 0.625, 0.906, 1.
        record.mMaterial = lerp(record.mMaterial, target, f);
        record.mRim = lerp(record.mRim, rim, f);
        Vx::cModel::MATERIAL_SB_T& material = model.mMaterials[i];
        const float colour[4] = {record.mMaterial.r, record.mMaterial.g, record.mMaterial.b,
                                 record.mMaterial.a};
        std::copy(std::begin(colour), std::end(colour), material.mColor);
        const float rimColour[4] = {record.mRim.r, record.mRim.g, record.mRim.b, record.mRim.a};
        std::copy(std::begin(rimColour), std::end(rimColour), material.mParam.mVectors[1]);
    }
    mTime += dt;
    // A loop keeps running; a fade stops only after a frame that wrote f = 1.
    if ((!data || data->mLoopTime < kEpsilon) && f >= 1.0f) mbActive = 0;
}
