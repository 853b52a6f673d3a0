/*
 * Culls, thins and draws a field of grass blades as points. A field whose header has rows needs
 * buildCells before update, because update walks the cells made there; a field without rows shows
 * every blade. Each update rebuilds the visible index list and queues drawCallback, which leads to
 * draw. There a program row is chosen, setupShader binds it, and the surviving indices are
 * streamed to the device. The programs and their two constant buffers are shared by all fields, so
 * nothing is drawn until createShaders has run with a device present.
 */
#include "stage/cBgGrass.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "flow/sAction.h"
#include "graphics/ShaderFile.h"
#include "graphics/cResourceGrass.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "stage/cBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

using Vx::Vec3;

// The last number of a row adds up ShaderFlag bits: 6 is shadow plus geometry, 4 is geometry
// alone, 3 is shadow plus alpha coverage. shaderRowOf searches by kind and shadow bit, but a row's
// position is also its index in SHARED_T::mShaders.
const cBgGrass::SHADER_ROW_T cBgGrass::kShaderRows[kShaderCount] = {
    {"Shader/Bg/Bg_Grass.zkshd", -1, 2},
    {"Shader/Bg/Bg_GrassAtC.zkshd", -1, 3},
    {"Shader/Bg/Bg_GrassGsSingle_GS.zkshd", 0, 6},
    {"Shader/Bg/Bg_GrassGsSingle_NoShadow_GS.zkshd", 0, 4},
    {"Shader/Bg/Bg_GrassGsCross_GS.zkshd", 1, 6},
    {"Shader/Bg/Bg_GrassGsCross_NoShadow_GS.zkshd", 1, 4},
    {"Shader/Bg/Bg_GrassGsBillboard_GS.zkshd", 2, 6},
    {"Shader/Bg/Bg_GrassGsBillboard_NoShadow_GS.zkshd", 2, 4},
    {"Shader/Bg/Bg_GrassGsCross3_GS.zkshd", 3, 6},
    {"Shader/Bg/Bg_GrassGsCross3_NoShadow_GS.zkshd", 3, 4},
    {"Shader/Bg/Bg_GrassGsCross4_GS.zkshd", 4, 6},
    {"Shader/Bg/Bg_GrassGsCross4_NoShadow_GS.zkshd", 4, 4},
};

namespace {

constexpr int32_t kDepthWrite = 3;
constexpr int32_t kCullNone = 0;
constexpr int32_t kOpaque = 0;
constexpr uint32_t kWriteAll = 15;
constexpr uint32_t kEnvironmentSlot = 4;
constexpr uint8_t kEnvironmentKind = 6;
constexpr uint8_t kTimingList = 5;

struct SHARED_T {
    std::shared_ptr<Zarnik::CShader> mShaders[cBgGrass::kShaderCount];
    std::shared_ptr<Zarnik::CConstantBuffer> mLambert;
    std::shared_ptr<Zarnik::CConstantBuffer> mGrass;
};
// Empty before createShaders and after releaseShaders; getShader and setupShader both test for
// that.
std::unique_ptr<SHARED_T> gShared;

// Atomic, so fields built at the same time on different threads still get distinct ids.
std::atomic<int32_t> gNextCellId{1};

// The blade records are plain bytes with no promise of float alignment, so the value is copied out
// instead of read through a cast pointer.
float readFloat(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Reads the first 12 bytes of the record, the same place getBladeFormats gives the position.
Vec3 bladePosition(const std::array<uint8_t, Vx::cResourceGrass::kBladeSize>& blade) {
    return Vec3(readFloat(blade.data()), readFloat(blade.data() + 4), readFloat(blade.data() + 8));
}

const Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCamera(0) : nullptr;
}

// Without a running action the stage counts as shown.
bool stageHidden() {
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN) != 0;
}

// 1 keeps every blade and is the answer without an sBg; update and draw both take 0 as grass
// switched off.
uint8_t grassThinning() {
    const sBg* stages = sBg::get();
    return stages ? stages->getGrassThinning() : 1;
}

}  // namespace

cBgGrass::cBgGrass(const Vx::cResourceGrass* resource) : mpResource(resource) {}

cBgGrass::~cBgGrass() = default;

void cBgGrass::resetCellIds(int32_t next) {
    gNextCellId.store(next);
}

// Decodes each blade's position once here, so appendCell can measure distances every frame without
// touching the records. mIndices and mPositions are filled in step: entry i of both belongs to the
// same blade.
void cBgGrass::buildCells() {
    mCells.clear();
    if (!mpResource) return;
    const auto& blades = mpResource->getBlades();
    const auto& header = mpResource->getHeader();
    // The file's cell bounds give the ground rectangle (min x, min z, max x, max z); the
    // height comes from the blades themselves, up to the tallest a blade can grow.
    const float reach = header.mSize[1] * std::max(header.mSizeRange.mMax, 1.0f);
    size_t dropped = 0;
    for (const Vx::GRASS_CELL_T& source : mpResource->getCells()) {
        // Skipped before an id is drawn, so empty cells leave no gaps in the numbering.
        if (source.mIndices.empty()) continue;
        CELL_T cell;
        cell.mpCell = &source;
        cell.mIndices.reserve(source.mIndices.size());
        cell.mPositions.reserve(source.mIndices.size());
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        for (const uint16_t index : source.mIndices) {
            // Such an index would read past the blade array. It is only counted here, so a damaged
            // file gives one warning for the field instead of one per blade.
            if (index >= blades.size()) {
                ++dropped;
                continue;
            }
            const Vec3 p = bladePosition(blades[index]);
            cell.mIndices.push_back(index);
            cell.mPositions.push_back(p);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        // When every index was dropped, low and high still hold their extreme starting values and
        // would give an inverted box; zero gives a box of just the reach around height 0.
        if (cell.mIndices.empty()) {
            low = 0.0f;
            high = 0.0f;
        }
        const float* b = source.mBounds;
        // Taking the smaller and larger of each pair keeps the box valid whichever corner the file
        // names first. The reach is added below as well as above.
        cell.mMin = Vec3(std::min(b[0], b[2]), low - reach, std::min(b[1], b[3]));
        cell.mMax = Vec3(std::max(b[0], b[2]), high + reach, std::max(b[1], b[3]));
        // The three low bits of i choose the x, y and z side: i = 5 (binary 101) is max x, min y,
        // max z.
        for (int i = 0; i < 8; ++i) {
            cell.mCorners[i] = Vec3((i & 1) ? cell.mMax.x : cell.mMin.x, (i & 2) ? cell.mMax.y : cell.mMin.y,
                                    (i & 4) ? cell.mMax.z : cell.mMin.z);
        }
        cell.mId = gNextCellId.fetch_add(1);
        mCells.push_back(std::move(cell));
    }
    if (dropped != 0) {
        VX_WARNING("cBgGrass::buildCells: %zu blade indices past the %zu blades dropped", dropped,
                   blades.size());
    }
}

// appendCell takes the first entry a blade's distance reaches, so the farthest must come first.
// The stable sort lets the entry added earlier win among equal distances.
void cBgGrass::sortThinning() {
    std::stable_sort(mThinning.begin(), mThinning.end(),
                     [](const THINNING_T& a, const THINNING_T& b) { return a.mDistance2 > b.mDistance2; });
}

void cBgGrass::appendCell(const CELL_T& cell, const Vec3& eye) {
    // With no thinning entries the whole cell is copied and no distance is measured.
    if (mThinning.empty()) {
        mVisible.insert(mVisible.end(), cell.mIndices.begin(), cell.mIndices.end());
        return;
    }
    const THINNING_T* first = mThinning.data();
    const THINNING_T* last = first + mThinning.size();
    const size_t count = cell.mIndices.size();
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = cell.mPositions[i];
        const float dx = p.x - eye.x;
        const float dy = p.y - eye.y;
        const float dz = p.z - eye.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        uint32_t step = 1;
        // Distances are compared squared, which spares a root. With entries (900, step 4) and
        // (100, step 2), a blade at 1000 takes step 4, one at 400 takes step 2, and one at 50
        // matches nothing and keeps step 1.
        for (const THINNING_T* entry = first; entry != last; ++entry) {
            if (entry->mDistance2 <= d2) {
                step = entry->mStep;
                break;
            }
        }
        // i counts within the cell, not within the visible list, so the blades kept do not change
        // when other cells come into view. Step 0 drops the blade, and testing it first avoids a
        // division by zero.
        if (step != 0 && i % step == 0) mVisible.push_back(cell.mIndices[i]);
    }
}

void cBgGrass::update(const tBg* stage) {
    // Emptied before any early return, so a field that is hidden or switched off leaves no blades
    // of the last frame for draw.
    mVisible.clear();
    mDrawCount = 0;
    if (!mpResource || mpResource->getBlades().empty()) return;
    if (stageHidden() || grassThinning() == 0) return;
    const Vx::tCamera* camera = currentCamera();
    if (mpResource->getHeader().mRows != 0) {
        const Vx::sTimer* timer = Vx::sTimer::get();
        const uint64_t frame = timer ? timer->mFrameCount : 0;
        // Without a camera no cell is culled by the frustum and thinning measures from the default
        // position.
        const Vec3 eye = camera ? camera->mPosition : Vec3();
        for (CELL_T& cell : mCells) {
            if (camera && camera->cullBox(cell.mMin, cell.mMax)) continue;
            // Spreads the occluder tests over five frames: a cell with id 7 has its turn on frames
            // 2, 7, 12 and so on. A cell marked hidden is tested every frame, so it shows again in
            // the very frame the occluders stop covering it.
            const bool turn = frame % kOccluderTurns == static_cast<uint32_t>(cell.mId) % kOccluderTurns;
            if ((cell.mbHidden || turn) && stage && stage->isHiddenByOccluders(cell.mCorners)) {
                cell.mbHidden = 1;
                continue;
            }
            appendCell(cell, eye);
        }
    } else {
        // Without rows there are no cells to cull or thin by, so the list is simply every blade in
        // file order.
        const size_t count = mpResource->getBlades().size();
        mVisible.resize(count);
        for (size_t i = 0; i < count; ++i) mVisible[i] = static_cast<uint16_t>(i);
    }
    if (mVisible.empty()) return;
    // The draw list gets a bare pointer to this field, so the field must stay alive until the
    // callback has run.
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
        renderer->addDraw(kDrawLayer, kDrawPriority, mask, &cBgGrass::drawCallback, this);
    }
}

// --- drawing ---

void cBgGrass::drawCallback(void* object) {
    static_cast<cBgGrass*>(object)->draw();
}

// The buffer behind out needs room for every visible index, since n below 2 copies them all.
uint32_t cBgGrass::thinIndices(const std::vector<uint16_t>& visible, uint8_t n, uint16_t* out) {
    if (n < 2) {
        std::copy(visible.begin(), visible.end(), out);
        return static_cast<uint32_t>(visible.size());
    }
    // Rounding down keeps the reads inside the list: 10 indices with n = 3 give a count of 3,
    // taken from places 0, 3 and 6, and the remainder is left out.
    const uint32_t count = static_cast<uint32_t>(visible.size()) / n;
    for (uint32_t i = 0; i < count; ++i) out[i] = visible[static_cast<size_t>(i) * n];
    return count;
}

void cBgGrass::draw() {
    if (!mpResource || mpResource->getBlades().empty() || mVisible.empty()) return;
    if (!Zarnik::hasGpuContext() || !mpResource->getVertexBuffer()) return;
    const auto& header = mpResource->getHeader();
    // Chosen before any device state is set, so a field whose program is missing leaves the state
    // as it was.
    const int32_t row = selectShaderRow(header.mGeometry, header.mShadowReceive);
    if (row < 0) return;
    // Held to the end of the function, so the measured time covers setup and drawing; without a
    // task system nothing is measured.
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTimingList).mDraw);

    Zarnik::setDepthStencilState(kDepthWrite);
    Zarnik::setRasterizerState(kCullNone);
    SHADER_SETUP_T setup;
    setup.mRow = static_cast<uint8_t>(row);
    setup.mTextureId = mTextureOverride != 0 ? mTextureOverride : header.mTextureId;
    setup.mWindBending = header.mWindBending;
    setup.mWindCycle = header.mWindCycle;
    setup.mSizeX = header.mSize[0];
    setup.mSizeY = header.mSize[1];
    setup.mUvSegmentA = header.mUvSegment[0];
    setup.mUvSegmentB = header.mUvSegment[1];
    if (!setupShader(setup)) return;

    // Asked again at draw time. thinIndices would take 0 as no thinning and copy every index, so 0
    // has to leave here.
    const uint8_t n = grassThinning();
    if (n == 0) return;
    // Sized for the full list because the thinned count is only known after writing. The ring is
    // unmapped before the draw call that reads from it.
    auto* indices = static_cast<uint16_t*>(Zarnik::allocIndices(static_cast<uint32_t>(mVisible.size())));
    mDrawCount = static_cast<uint16_t>(thinIndices(mVisible, n, indices));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    Zarnik::bindVertexBufferRaw(0, mpResource->getVertexBuffer()->getBuffer(), 0,
                                static_cast<uint32_t>(Vx::cResourceGrass::kBladeSize));
    Zarnik::setCurrentVertexFormat(0);
    // Each index is one point; the geometry stage makes the blade from it, which is why no
    // triangle list is built.
    Zarnik::drawIndexed(mDrawCount, Zarnik::TOPOLOGY_POINT_LIST);
}

// --- the shared programs ---

const Zarnik::CInputLayoutData& cBgGrass::getBladeFormats() {
    // Position, size factor, and the record's other 32 bytes, so the stride is the record's.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, 0},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT1, 0, 12},
        {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT4, 0, 16},
        {Zarnik::SEMANTIC_TEXCOORD, 2, Zarnik::ELEMENT_FLOAT4, 0, 32},
        {-1, 0, 0, 0, 0},
    };
    // Static, so the address createShaders hands to the loader stays valid after this call.
    static const Zarnik::CInputLayoutData kFormats(kRecords, 1);
    return kFormats;
}

// Fills a new set completely and only then puts it in place, releasing any earlier set. Without a
// device the two constant buffers stay null, and setupShader then refuses every row.
void cBgGrass::createShaders() {
    auto shared = std::make_unique<SHARED_T>();
    for (uint8_t row = 0; row < kShaderCount; ++row) {
        const bool geometry = (kShaderRows[row].mFlags & SHADER_GEOMETRY) != 0;
        // A missing file is reported once here; its kind then draws nothing.
        shared->mShaders[row] =
            Vx::ShaderFile::load(kShaderRows[row].mPath, geometry ? &getBladeFormats() : nullptr);
    }
    if (Zarnik::hasGpuContext()) {
        shared->mLambert = Zarnik::createConstantBuffer(sizeof(Vx::cbLambert));
        shared->mGrass = Zarnik::createConstantBuffer(kGrassBlockBytes);
    }
    gShared = std::move(shared);
}

void cBgGrass::releaseShaders() {
    gShared.reset();
}

const std::shared_ptr<Zarnik::CShader>& cBgGrass::getShader(uint8_t row) {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::shared_ptr<Zarnik::CShader> kNone;
    return gShared && row < kShaderCount ? gShared->mShaders[row] : kNone;
}

// Kind 2 with a shadow byte of 1 stops at row 6, with 0 at row 7. Any nonzero byte counts as
// shadow.
int32_t cBgGrass::shaderRowOf(uint8_t kind, uint8_t shadowReceive) {
    const bool shadow = shadowReceive != 0;
    for (uint8_t row = 0; row < kShaderCount; ++row) {
        const SHADER_ROW_T& entry = kShaderRows[row];
        // The belt rows carry kind -1 and must never answer for a blade kind.
        if (entry.mKind < 0 || entry.mKind != static_cast<int32_t>(kind)) continue;
        if (((entry.mFlags & SHADER_SHADOW) != 0) == shadow) return row;
    }
    return -1;
}

int32_t cBgGrass::selectShaderRow(uint8_t kind, uint8_t shadowReceive) {
    const int32_t row = shaderRowOf(kind, shadowReceive);
    return row >= 0 && getShader(static_cast<uint8_t>(row)) ? row : -1;
}

void cBgGrass::fillLambertBlock(Vx::cbLambert& out, bool receiveShadow) {
    // Gives any bytes the assignments below do not reach a defined value before the block goes to
    // the device.
    std::memset(&out, 0, sizeof(out));
    // Elements 0, 5, 10 and 15 are the diagonal, so the world matrix is the identity.
    for (int i = 0; i < 4; ++i) out.mWorld[i * 5] = 1.0f;
    for (float& c : out.mColor) c = 1.0f;
    out.mScroll[0] = 0.0f;
    out.mScroll[1] = 0.0f;
    out.mAlpha = 1.0f;
    out.mReceiveShadow = receiveShadow ? 1.0f : 0.0f;
    out.mVector1[0] = 0.5f;
    out.mVector1[1] = 0.5f;
    out.mVector1[2] = 0.5f;
    out.mVector1[3] = 5.0f;
    for (float& c : out.mVector2) c = 1.0f;
    out.mScalar1 = 1.0f;
    out.mScalar2 = 1.0f;
    out.mScalar3 = 0.0f;
}

void cBgGrass::fillGrassBlock(float out[kGrassBlockBytes / 4], const SHADER_SETUP_T& setup,
                              const GRASS_FRAME_T& frame) {
    // Only the first 13 of the 16 floats are set below; the last three stay zero.
    std::memset(out, 0, kGrassBlockBytes);
    out[0] = frame.mRight.x;
    out[1] = frame.mRight.y;
    out[2] = frame.mRight.z;
    out[3] = 0.0f;
    out[4] = setup.mSizeX;
    out[5] = setup.mSizeY;
    // A count of 0 in a damaged file would divide by zero: it counts as one segment.
    out[6] = 0.5f / static_cast<float>(std::max<uint8_t>(setup.mUvSegmentA, 1));
    // Four A segments give 0.5 / 4 = 0.125 in the element before; two B segments give -1 / 2 =
    // -0.5 here.
    out[7] = -1.0f / static_cast<float>(std::max<uint8_t>(setup.mUvSegmentB, 1));
    out[8] = frame.mWindX;
    out[9] = frame.mWindZ;
    out[10] = frame.mTime;
    out[11] = setup.mWindCycle * 0.001f;
    // The wind counts by its root: at bending 1 a length of 3 gives 6.3 and a length of 12 gives
    // 12.6, so four times the wind doubles the value.
    out[12] = setup.mWindBending * 6.3f * std::sqrt(std::fabs(frame.mWindLength) / 3.0f);
}

// Whatever has no source keeps its default: without a calendar the wind is zero, which also makes
// the bending value zero.
cBgGrass::GRASS_FRAME_T cBgGrass::currentFrame() {
    GRASS_FRAME_T frame;
    if (const Vx::tCamera* camera = currentCamera()) frame.mRight = camera->getRight();
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (date) {
        const Vec3& wind = date->mWindCurrent;
        const float length2 = wind.x * wind.x + wind.z * wind.z;
        // A nearly still wind is left unscaled, which avoids dividing by zero. A wind of (3, 0, 4)
        // has a squared length of 25 and becomes the direction 0.6, 0.8 with length 5.
        const float scale = length2 < 1e-5f ? 1.0f : 1.0f / std::sqrt(length2);
        frame.mWindX = wind.x * scale;
        frame.mWindZ = wind.z * scale;
        frame.mWindLength = wind.length();
    }
    frame.mTime = model_shaders::runningTime();
    return frame;
}

bool cBgGrass::setupShader(const SHADER_SETUP_T& setup) {
    if (!gShared || setup.mRow >= kShaderCount) return false;
    const std::shared_ptr<Zarnik::CShader>& shader = gShared->mShaders[setup.mRow];
    // All the refusals come before the first device call, so a false result has bound nothing.
    if (!shader || !gShared->mLambert || !gShared->mGrass || !Zarnik::hasGpuContext()) return false;
    const uint8_t flags = kShaderRows[setup.mRow].mFlags;
    const bool geometry = (flags & SHADER_GEOMETRY) != 0;
    // No multisampling here: the alpha-to-coverage row cuts at half alpha in its program.
    shader->apply(kOpaque, kWriteAll);
    Vx::sShader::bindDefaultScene(geometry);
    {
        // The inner braces end this mapping before the second block is mapped.
        Vx::cScopedMapCB<Vx::cbLambert> out(*gShared->mLambert, kLambertSlot, geometry);
        const Vx::sShadow* shadow = Vx::sShadow::get();
        // The block says whether shadows are active right now, while the row's own flag decides
        // further down whether the shadow map is bound.
        fillLambertBlock(*out, shadow && shadow->isActive());
    }
    {
        Vx::cScopedMapCB<float> out(*gShared->mGrass, kGrassSlot, geometry);
        fillGrassBlock(out.get(), setup, currentFrame());
    }
    const Vx::sTexture* textures = Vx::sTexture::get();
    model_shaders::bindTexture(
        0, textures && setup.mTextureId != 0 ? textures->findTexture(setup.mTextureId) : nullptr, 1);
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const cBgScene* scene = stage ? stage->getScene() : nullptr;
    // A missing stage, scene or cube map all end in the same null here.
    model_shaders::bindTexture(kEnvironmentSlot, scene ? scene->getEnvCube() : nullptr, kEnvironmentKind);
    if (flags & SHADER_SHADOW) model_shaders::bindShadowMap();
    return true;
}
