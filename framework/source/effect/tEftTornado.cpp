/*
 * Draws a tornado as a tube whose vertices carry angle, height and constriction parameters instead
 * of positions; radius, height, flicker and roll reach the shader as constants. The mesh is built
 * in the constructor and rebuilt in updateA when mRebuild is set, while start and updateA run the
 * scale easings and the world matrix. Texture scrolling needs no rebuild: buildMesh remembers the
 * offsets it baked in, and fillConstants passes the difference from the current ones. drawBody
 * draws nothing while there is no mesh.
 */
#include "effect/tEftTornado.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "math/ScalarMath.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// The renderer's default texture kinds: white for base and mask, and for flow the flat
// normal, whose red and green of one half push nothing.
constexpr uint8_t kDefaultTextureKind = 0;
constexpr uint8_t kDefaultFlowKind = 3;

void playScale(cEasing<float>& easing, const EFT_EASE_T& desc, float duration) {
    // Equal ends leave it stopped at its start.
    easing.play(iEasing::Normal, duration, desc.mMode, decodeCurveParam(desc.mKind, desc.mMode), desc.mStart,
                desc.mEnd, false);
}

}  // namespace

tEftTornado::tEftTornado(const EFT_TORNADO_T* param, cEftGroup* group)
    : tEftBase(param, group), mpParam(param) {
    buildMesh();
}

tEftTornado::~tEftTornado() = default;

// These limits keep makeMesh from dividing by zero: it divides by mSegmentCircle and by
// mSegmentHeight - 1.
bool tEftTornado::hasMesh(const EFT_TORNADO_T& p) {
    return p.mSegmentCircle != 0 && p.mSegmentHeight >= 2;
}

// Fills a grid of (n + 1) x rows vertices, top row first, or leaves both vectors empty when
// hasMesh refuses. Eight segments and three rows give 27 vertices and 2 * 8 * 6 = 96 indices.
// Indices are narrowed to 16 bits, so the grid must not exceed 65536 vertices.
void tEftTornado::makeMesh(const EFT_TORNADO_T& p, const float (&offsets)[3][2], std::vector<VTX_T>& vertices,
                           std::vector<uint16_t>& indices) {
    vertices.clear();
    indices.clear();
    if (!hasMesh(p)) return;
    const uint32_t n = p.mSegmentCircle;
    const uint32_t rows = p.mSegmentHeight;
    const EFT_TEXTURE_T* blocks[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const Color top(p.mRgbaTop);
    const Color centre(p.mRgbaCenter);
    const Color bottom(p.mRgbaBottom);
    vertices.reserve(static_cast<size_t>(n + 1) * rows);
    for (uint32_t b = 0; b < rows; ++b) {
        // e falls from 1 at the top row to 0 at the bottom. f is 1 at both ends and shrinks
        // towards the middle; at e = 0.75 with power 2 it is 0.5 squared, 0.25.
        const float e = 1.0f - static_cast<float>(b) / static_cast<float>(rows - 1);
        const float f = std::pow(std::fabs(e - 0.5f) * 2.0f, p.mConstrictPower);
        Color c;
        // Each half has its own blend: e = 0.25 is halfway from bottom to centre, e = 0.75 halfway
        // from centre to top.
        if (2.0f * e < 1.0f) {
            lerpColor(bottom, c, centre, 2.0f * e);
        } else {
            lerpColor(centre, c, top, 2.0f * e - 1.0f);
        }
        // The rims get zero alpha, so the tube fades out instead of ending in a hard edge. With
        // two rows both are rims, and every vertex has alpha zero.
        if (b == 0 || b + 1 == rows) c.setA(0);
        VTX_T v{};
        writeColorBytes(v.mColor, c);
        v.mParam[0] = f;
        v.mParam[2] = e;
        // Runs to n inclusive: the last column repeats the first one's place at a full turn but
        // with u = 1, so the texture does not run backwards across the closing face.
        for (uint32_t k = 0; k <= n; ++k) {
            v.mParam[1] = kTwoPi / static_cast<float>(n) * static_cast<float>(k);
            const float u = static_cast<float>(k) / static_cast<float>(n);
            for (int layer = 0; layer < 3; ++layer) {
                v.mUv[layer][0] = u * blocks[layer]->mSize[0] + offsets[layer][0];
                v.mUv[layer][1] = offsets[layer][1] - e * blocks[layer]->mSize[1];
            }
            vertices.push_back(v);
        }
    }
    indices.reserve(static_cast<size_t>(rows - 1) * n * 6);
    for (uint32_t k = 0; k + 1 < rows; ++k) {
        for (uint32_t l = 0; l < n; ++l) {
            // a is a corner in row k and g the one below it. With n = 8, k = 1 and l = 2 they are
            // 11 and 20, giving triangles (11, 12, 20) and (20, 12, 21).
            const uint32_t a = l + (n + 1) * k;
            const uint32_t g = (n + 1) * (k + 1) + l;
            for (uint32_t index : {a, a + 1, g, g, a + 1, g + 1})
                indices.push_back(static_cast<uint16_t>(index));
        }
    }
}

// Clears the request first, then records the texture offsets that go into the vertices. mBuildUv
// must change together with the mesh, or the deltas in fillConstants would shift the textures.
void tEftTornado::buildMesh() {
    mRebuild = 0;
    ++mBuildCount;
    for (int layer = 0; layer < 3; ++layer) {
        mBuildUv[layer][0] = mTexAnim[layer].mUv[0];
        mBuildUv[layer][1] = mTexAnim[layer].mUv[1];
    }
    std::vector<VTX_T> vertices;
    std::vector<uint16_t> indices;
    makeMesh(*mpParam, mBuildUv, vertices, indices);
    mVertexCount = static_cast<uint32_t>(vertices.size());
    mIndexCount = static_cast<uint32_t>(indices.size());
    // Old buffers are dropped too, so a mesh that has become empty is no longer drawn.
    if (indices.empty()) {
        mVertexBuffer.reset();
        mIndexBuffer.reset();
        return;
    }
    mVertexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, vertices.data(),
                                                  static_cast<uint32_t>(vertices.size() * sizeof(VTX_T)));
    mIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
}

void tEftTornado::start() {
    const EFT_TORNADO_T& p = *mpParam;
    const float duration =
        static_cast<float>(p.mFadeIn) + static_cast<float>(p.mLife) + static_cast<float>(p.mFadeOut);
    playScale(mScaleU, p.mScaleU, duration);
    playScale(mScaleV, p.mScaleV, duration);
}

// After the end only the phase rate goes on; while hidden or waiting, nothing does, so a requested
// rebuild waits until the element is active again. The base class runs first, and the phase is
// tested after it.
void tEftTornado::updateA() {
    tEftBase::updateA();
    if (mPhase == PHASE_END) {
        updatePhaseRate();
        return;
    }
    if (isHidden() || mPhase == PHASE_WAIT) return;
    if (mRebuild != 0) buildMesh();
    const float dt = getDeltaTime();
    mScaleU.update(dt);
    mScaleV.update(dt);
    if (cEftGroup* group = getGroup()) computeMatrix(this, mWorld, group->mAttachment, mPlaced);
    updatePhaseRate();
}

void tEftTornado::fillConstants(cbTornado& out, const VIEW_T& view) const {
    const EFT_TORNADO_T& p = *mpParam;
    std::memset(&out, 0, sizeof(out));
    mWorld.storeFloats(out.mWorld);
    view.mCamera.storeFloats(out.mCamera);
    out.mEye[0] = view.mEye.x;
    out.mEye[1] = view.mEye.y;
    out.mEye[2] = view.mEye.z;
    const sGraphics::PARAM_T params = getBillboardParams();
    for (int i = 0; i < 3; ++i) out.mIntensity[i] = params[i];
    out.mContrast = params[3];
    float* deltas[3] = {out.mBaseDelta, out.mMaskDelta, out.mFlowDelta};
    for (int layer = 0; layer < 3; ++layer) {
        deltas[layer][0] = mTexAnim[layer].mUv[0] - mBuildUv[layer][0];
        // A mesh built at offset 0.2 with the animation now at 0.35 gets 0.15, which the vertices
        // lack.
        deltas[layer][1] = mTexAnim[layer].mUv[1] - mBuildUv[layer][1];
    }
    out.mMaskOffset = params[4];
    out.mMaskFade = params[5];
    out.mDistortion = params[6];
    out.mPhase = mPhaseRate;
    // The sign of mFresnelAlpha decides which side is dimmed: 0.4 gives 0.6 facing and 1 at the
    // edge, -0.4 gives 1 and 0.6, and 0 leaves both at 1.
    out.mFresnelFacing = std::min(1.0f, 1.0f - p.mFresnelAlpha);
    out.mFresnelEdge = std::min(1.0f, p.mFresnelAlpha + 1.0f);
    out.mFresnelPower = p.mFresnelPower;
    // The waist is taken from the already scaled radius, so mScaleU changes both in proportion.
    const float radius = p.mRadius * mScaleU.mCurrent;
    out.mWaist = radius * p.mConstrictScale;
    out.mRadius = radius;
    out.mRadiusTop = p.mRadiusTop;
    out.mHeight = p.mHeight * mScaleV.mCurrent;
    const float time = getTotalTime();
    out.mFlickerTime = time * 0.1f * p.mFlickerSpeed;
    out.mFlickerCycle = p.mFlickerCycle * 10.0f;
    out.mFlickerAmplitude = p.mFlickerAmplitude * 0.1875f;
    out.mRollTime = time * 0.05f * p.mRollSpeed;
    out.mRollCycle = p.mRollCycle * 5.0f;
    out.mRollRadius = p.mRollRadius;
}

void tEftTornado::drawBody() {
    // The drawing counts towards the draw time of the element's task list.
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    if (mIndexCount == 0 || !mVertexBuffer || !mIndexBuffer) return;
    const sEffect* effect = sEffect::get();
    if (!effect) return;
    const auto& shader = effect->getShader(kShaderEntry);
    const auto& buffer = effect->getShaderConstantBuffer(kShaderEntry);
    // The size is checked because fillConstants writes a whole cbTornado into the mapped buffer; a
    // smaller one would be overrun.
    if (!shader || !buffer || buffer->getByteSize() < sizeof(cbTornado)) return;

    VIEW_T view;
    if (const sCamera* cameras = sCamera::get()) {
        view.mCamera = cameras->getCurrentMatrix(isScreenSpace());
        const tCamera* camera = cameras->getActiveCamera();
        // Without an active camera the eye comes from camera 0. If that is absent too, mEye keeps
        // VIEW_T's initial value and the draw still goes ahead.
        if (!camera) camera = cameras->findCamera(0);
        if (camera) {
            const Vec4& eye = camera->getWorldMatrix().r3;
            view.mEye = Vec3(eye.x, eye.y, eye.z);
        }
    }
    shader->apply(mpParam->mBlend, 15);
    {
        // The inner block ends the mapping before the draw call, which has to find the constants
        // written and unmapped.
        cScopedMapCB<cbTornado> constants(*buffer, 0);
        fillConstants(*constants, view);
    }
    const sGraphics* graphics = sGraphics::get();
    // Filling an empty slot with a default keeps the shader from sampling whatever an earlier draw
    // left bound there.
    auto bind = [graphics](const Zarnik::CViewBase* texture, uint32_t slot, uint8_t defaultKind) {
        if (!texture && graphics) texture = graphics->getDefaultTexture(defaultKind);
        if (texture) texture->bindPs(slot);
    };
    bind(mpTexBase, 0, kDefaultTextureKind);
    bind(mpTexMask, 1, kDefaultTextureKind);
    bind(mpTexFlow, 2, kDefaultFlowKind);

    Zarnik::bindVertexBufferRaw(0, mVertexBuffer->getBuffer(), 0, sizeof(VTX_T));
    Zarnik::setCurrentVertexFormat(0);
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
