/*
 * Draws a flat sea as a grid whose vertices are computed anew for each draw. updateA advances the
 * scroll offsets and the flicker phase, draw queues the task with the renderer, and the queued
 * entry calls drawCallback, which uploads the constants and vertices and issues the indexed draw.
 * The index buffer and constant buffer are made once in the constructor, while the shader and
 * textures must be set from outside. The grid moves in whole cells, and its texture coordinates
 * move with it so that the pattern stays put in the world.
 */
#include "stage/tSea.h"

#include <algorithm>
#include <climits>
#include <cmath>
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
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderSupport.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"

namespace {

constexpr int32_t kDepthTest = 1;
constexpr int32_t kCullNone = 0;
constexpr uint32_t kWriteAll = 15;
constexpr uint8_t kTimingList = 5;
constexpr uint8_t kNormalKind = 3;
constexpr uint8_t kEnvironmentKind = 1;

// Nine rows of nine cells with six indices each make the 486. For row 1, column 0, v is 10 and the
// triangles are 0, 10, 1 and 10, 1, 11. The literals 10 and 9 stand for kGridSide and kGridSide -
// 1, so they have to change along with it.
std::array<uint16_t, tSea::kIndexCount> buildIndices() {
    std::array<uint16_t, tSea::kIndexCount> indices{};
    size_t n = 0;
    for (uint16_t row = 1; row < tSea::kGridSide; ++row) {
        for (uint16_t column = 0; column + 1u < tSea::kGridSide; ++column) {
            const auto v = static_cast<uint16_t>(tSea::kGridSide * row + column);
            for (const uint16_t index : {static_cast<uint16_t>(v - 10), v, static_cast<uint16_t>(v - 9), v,
                                         static_cast<uint16_t>(v - 9), static_cast<uint16_t>(v + 1)})
                indices[n++] = index;
        }
    }
    return indices;
}

}  // namespace

tSea::tSea(tBg* owner) : mpOwner(owner) {
    const std::array<uint16_t, kIndexCount>& indices = getIndices();
    mIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(sizeof(indices)));
    mConstants = Zarnik::createConstantBuffer(kConstantBytes);
}

tSea::~tSea() = default;

const std::array<uint16_t, tSea::kIndexCount>& tSea::getIndices() {
    // Built on the first call and shared by all seas; the language makes that first initialisation
    // thread-safe.
    static const std::array<uint16_t, kIndexCount> kIndices = buildIndices();
    return kIndices;
}

const Zarnik::CInputLayoutData& tSea::getVertexFormats() {
    // The byte offsets must match the order in which fillVertices writes: 3 + 2 + 2 + 2 floats, 36
    // bytes a vertex. The -1 record ends the list.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, 0},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, 12},
        {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, 20},
        {Zarnik::SEMANTIC_TEXCOORD, 2, Zarnik::ELEMENT_FLOAT2, 0, 28},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData kFormats(kRecords, 1);
    return kFormats;
}

void tSea::readJson(const picojson::object& block) {
    Vx::jsonGetFloat(mNormals[0].mRepeat, block, "mNormal[0].mRepeat");
    Vx::jsonGetVec2(mNormals[0].mSpeed, block, "mNormal[0].mSpeed");
    Vx::jsonGetFloat(mNormals[1].mRepeat, block, "mNormal[1].mRepeat");
    Vx::jsonGetVec2(mNormals[1].mSpeed, block, "mNormal[1].mSpeed");
    // Only the second layer's alpha is read, as it is the only one fillConstants passes on.
    Vx::jsonGetFloat(mNormals[1].mAlpha, block, "mNormal[1].mAlpha");
    Vx::jsonGetFloat(mAmbient, block, "mAmbient");
    Vx::jsonGetFloat(mReflection, block, "mReflection");
    Vx::jsonGetVec3(mDiffuse, block, "mDiffuse");
    Vx::jsonGetFloat(mSpecular, block, "mSpecular");
    Vx::jsonGetFloat(mSpecularPower, block, "mSpecularPower");
    Vx::jsonGetFloat(mFresnelBias, block, "mFresnelBias");
    Vx::jsonGetFloat(mFlickerSpeed, block, "mFlickerSpeed");
    Vx::jsonGetFloat(mFlickerCycle, block, "mFlickerCycle");
    Vx::jsonGetFloat(mFlickerAmplitude, block, "mFlickerAmplitude");
}

// A depth of 25000 leaves zr 5000 and takes 2 cells; -25000 leaves -5000 and takes -2. An exact
// 20000 leaves 10000 and takes 1, and 0 leaves 0 and takes none.
void tSea::followCamera(float lookAtZ, float& zr, int32_t& cells) {
    zr = 0.0f;
    cells = 0;
    // Non-finite depths have no cell; they leave the grid where it is.
    if (!std::isfinite(lookAtZ)) return;
    // Whole cells come off towards zero until at most one is left, so the depth keeps its sign
    // and an exact multiple keeps a whole cell rather than none. The remainder is exact in
    // double and always fits a float. Taking the cells off one at a time instead rounds every
    // step from 2^28 (where the float's spacing no longer divides a cell) and stops moving at
    // 2^38 (where a cell is under half the spacing).
    const double z = lookAtZ;
    double rest = std::fmod(z, static_cast<double>(kCellSize));
    if (rest == 0.0 && z != 0.0) rest = std::copysign(static_cast<double>(kCellSize), z);
    // Rounding guards the count against a quotient that falls a hair short of a whole number,
    // which truncation would turn into one cell too few.
    const double taken = std::round((z - rest) / kCellSize);
    zr = static_cast<float>(rest);
    // Beyond some 2e13 the count no longer fits; the grid's texture has no precision there.
    cells = static_cast<int32_t>(
        std::clamp(taken, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void tSea::fillVertices(const Vx::Vec3& lookAt, float* out) const {
    float zr = 0.0f;
    int32_t cells = 0;
    followCamera(lookAt.z, zr, cells);
    // What remains after subtracting zr is the whole-cell part of the depth, so the grid jumps by
    // 10000 at a time and does not slide with the camera.
    const float shift = std::isfinite(lookAt.z) ? lookAt.z - zr : 0.0f;
    for (uint32_t j = 0; j < kGridSide; ++j) {
        for (uint32_t k = 0; k < kGridSide; ++k) {
            const float fj = static_cast<float>(j);
            // Adding the cells to the column ties texture coordinates to world depth. With no
            // cells taken, k = 4 lies at z -5000 and has column 4; with one cell taken, k = 3 lies
            // at the same z and again has column 4. The 64-bit sum cannot overflow when cells is
            // at its clamped limit.
            const float column = static_cast<float>(static_cast<int64_t>(k) + cells);
            out[0] = fj * kCellSize - kHalfExtent;
            out[1] = mHeight;
            out[2] = static_cast<float>(k) * kCellSize - kHalfExtent + shift;
            for (int i = 0; i < 2; ++i) {
                const NORMAL_LAYER_T& layer = mNormals[i];
                // At the default repeat of 10 the coordinate grows by 1 per cell, so the normal
                // map repeats once every 10000 units.
                out[3 + i * 2] = layer.mRepeat / 10.0f * column + layer.mOffset.x;
                out[4 + i * 2] = layer.mRepeat / 10.0f * fj + layer.mOffset.y;
            }
            out[7] = column * 0.1f + mFlickerPhase;
            out[8] = fj * 0.1f + mFlickerPhase;
            out += kVertexFloats;
        }
    }
}

// The shader finds these values by position, so the order is part of its interface. Eleven floats
// are written, 44 of the block's 48 bytes.
void tSea::fillConstants(float* out) const {
    out[0] = mAmbient;
    out[1] = mDiffuse.x;
    out[2] = mDiffuse.y;
    out[3] = mDiffuse.z;
    out[4] = mSpecular;
    out[5] = mSpecularPower;
    out[6] = mReflection;
    out[7] = mNormals[1].mAlpha;
    out[8] = mFresnelBias;
    out[9] = mFlickerCycle;
    out[10] = mFlickerAmplitude;
}

void tSea::updateA() {
    if (!mbEnabled) return;
    if (const iGame* game = iGame::get(); game && game->mTime.isStopped()) return;
    // The owner's delta time is preferred, so the waves keep the stage's pace.
    const float d = mpOwner ? mpOwner->getDeltaTime() : getDeltaTime();
    for (NORMAL_LAYER_T& layer : mNormals) {
        // A speed of 1 moves the coordinate by 0.0001 per unit of delta time, one full texture
        // repeat in 10000.
        layer.mOffset.x += d * layer.mSpeed.x * 0.0001f;
        layer.mOffset.y += d * layer.mSpeed.y * 0.0001f;
    }
    mFlickerPhase += d * mFlickerSpeed * 0.0001f;
}

void tSea::draw() {
    if (!mbEnabled) return;
    if (const sAction* action = sAction::getAction();
        action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN) != 0)
        return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const uint32_t mask = mpOwner ? mpOwner->getCameraMask() : 1u;
    // The renderer is given a bare pointer to this task, which therefore has to be alive when the
    // queued entry runs.
    renderer->addDraw(kDrawLayer, mDrawPriority, mask, &tSea::drawEntry, this);
}

void tSea::drawEntry(void* object) {
    static_cast<tSea*>(object)->drawCallback();
}

void tSea::drawCallback() {
    // The draw runs later than the queueing, so the enabled state is tested again, together with
    // the resources it needs.
    if (!mbEnabled || !mShader || !mConstants || !mIndexBuffer || !Zarnik::hasGpuContext()) return;
    std::unique_ptr<Vx::cScopedPerformance> timing;
    // The timer lives until the function returns and so covers the early return below as well.
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTimingList).mDraw);
    Zarnik::setDepthStencilState(kDepthTest);
    Zarnik::setRasterizerState(kCullNone);
    mShader->apply(kBlendVariant, kWriteAll);
    Vx::sShader::bindDefaultScene();
    {
        // The inner scope ends the mapping before the draw call uses the buffer.
        Vx::cScopedMapCB<float> block(*mConstants, kConstantSlot);
        fillConstants(block.get());
    }
    model_shaders::bindView(0, mpNormalMaps[0], kNormalKind);
    model_shaders::bindView(1, mpNormalMaps[1], kNormalKind);
    model_shaders::bindView(2, mpEnvSphere, kEnvironmentKind);
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // With no camera the grid is laid out as if looking at the origin.
    const Vx::Vec3 lookAt = camera ? camera->mTarget : Vx::Vec3();
    auto* vertices = static_cast<float*>(Zarnik::allocVertices(getVertexFormats(), 0, kVertexCount));
    if (!vertices) return;
    fillVertices(lookAt, vertices);
    // The vertices are written into mapped ring memory, which must be unmapped before the GPU
    // draws from it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0);
    Zarnik::drawIndexed(kIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}
