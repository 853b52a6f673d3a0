/*
 * Steps a fixed pool of rain drops on the processor and draws them as a point list, one vertex per
 * drop. The start method has to run before anything can be drawn, because it loads the program and
 * makes the constant block. After that simulate moves the drops and render copies their current
 * state into the block and the transient vertex ring, so nothing on the GPU carries over between
 * draws. Without a program, a block or a GPU context, render returns early.
 */
#include "stage/tWRRain.h"

#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "system/sLogger.h"

namespace {

constexpr int32_t kDepthTest = 1;
constexpr int32_t kCullNone = 0;
constexpr uint32_t kWriteAll = 15;

}  // namespace

tWRRain::tWRRain(tBg* owner) : iWeatherRenderer(owner) {}

tWRRain::~tWRRain() = default;

const Zarnik::CInputLayoutData& tWRRain::getVertexFormats() {
    // The byte offsets 0, 12 and 16 have to agree with the float slots 0, 3 and 4 that
    // fillVertices writes; the record with semantic -1 ends the list.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, 0},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT1, 0, 12},
        {Zarnik::SEMANTIC_NORMAL, 0, Zarnik::ELEMENT_FLOAT3, 0, 16},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData kFormats(kRecords, 1);
    return kFormats;
}

void tWRRain::start() {
    mShader = Vx::ShaderFile::load(kShaderPath, &getVertexFormats());
    if (Zarnik::hasGpuContext()) mConstants = Zarnik::createConstantBuffer(kConstantBytes);
}

void tWRRain::simulate(const FRAME_CONTEXT_T& context) {
    stepParticles(mDrops, kDropCount, context);
}

void tWRRain::fillConstants(const Vx::Matrix& viewProjection, float out[kConstantBytes / 4]) const {
    std::memset(out, 0, kConstantBytes);
    viewProjection.storeFloats(out);
    colorToFloats(mColorRange.mMin, mIntensity, true, out + 16);
    colorToFloats(mColorRange.mMax, mIntensity, true, out + 20);
}

void tWRRain::fillVertices(float* out) const {
    for (uint32_t i = 0; i < kDropCount; ++i) {
        const PARTICLE_T& drop = mDrops[i];
        out[0] = drop.mPosition.x;
        out[1] = drop.mPosition.y;
        out[2] = drop.mPosition.z;
        // The factor is 1 / 767, so drop 0 gets 0 and drop 767 gets about 1; it has to change
        // together with kDropCount.
        out[3] = static_cast<float>(i) * 0.0013037809f;
        out[4] = drop.mVelocity.x;
        out[5] = drop.mVelocity.y;
        out[6] = drop.mVelocity.z;
        out += kVertexFloats;
    }
}

void tWRRain::render() {
    if (!mShader) {
        // The flag limits the warning to one per renderer, as render would otherwise repeat it on
        // each call.
        if (!mbMissingLogged) VX_WARNING("tWRRain: no rain program (%s); the rain is not drawn", kShaderPath);
        mbMissingLogged = true;
        return;
    }
    if (!mConstants || !Zarnik::hasGpuContext()) return;
    Zarnik::setDepthStencilState(kDepthTest);
    Zarnik::setRasterizerState(kCullNone);
    mShader->apply(kBlendMode, kWriteAll);
    {
        Vx::cScopedMapCB<float> out(*mConstants, 0, true);
        fillConstants(currentViewProjection(), out.get());
    }
    fillVertices(static_cast<float*>(Zarnik::allocVertices(getVertexFormats(), 0, kDropCount)));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(kDropCount, Zarnik::TOPOLOGY_POINT_LIST);
}
