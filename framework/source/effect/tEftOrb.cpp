/*
 * Draws a sphere-like shell as an indexed grid whose vertices are computed afresh at each draw.
 * The constructor fixes the index buffer and vertex count from the record; start launches the
 * curves for size, colour and forward offset, and updateA advances them and places mWorld.
 * drawBody then picks a vertex kind and has writeVertices turn the current values into transient
 * vertices. That kind decides both the stride written and the input layout bound, so the two must
 * change together. A record without a usable grid gets no index buffer, and drawBody returns early
 * for it.
 */
#include "effect/tEftOrb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "math/ScalarMath.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// Tolerance for recognising the first and last row from their float position.
constexpr float kTiny = 0.00001f;
constexpr int32_t kFormatPlain = Zarnik::VF_COLOR;
constexpr int32_t kFormatTex = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;

// 100 stands for 1.0; a byte can go up to 255, so a rate may reach 2.55.
float percent(uint8_t value) {
    return static_cast<float>(value) * 0.01f;
}

}  // namespace

tEftOrb::VIEW_T tEftOrb::VIEW_T::current() {
    VIEW_T view;
    const sCamera* cameras = sCamera::get();
    if (!cameras) return view;
    const tCamera* camera = cameras->getActiveCamera();
    // Without an active camera, camera 0 stands in. If that is missing too, the matrices keep
    // their defaults but the render size is still filled in.
    if (!camera) camera = cameras->findCamera(0);
    if (camera) {
        view.mView = camera->getViewMatrix();
        view.mProjection = camera->getProjectionMatrix();
    }
    view.mWidth = static_cast<float>(cameras->getRenderWidth());
    view.mHeight = static_cast<float>(cameras->getRenderHeight());
    return view;
}

tEftOrb::tEftOrb(const EFT_ORB_T* param, cEftGroup* group) : tEftBase(param, group), mpParam(param) {
    const std::vector<uint16_t> indices = makeIndices(*param);
    if (indices.empty()) return;
    // One column more than there are segments, so the seam has two vertices with different texture
    // coordinates. 16 segments by 9 rows give 17 x 9 = 153 vertices and 8 x 16 x 6 = 768 indices.
    mVertexCount = (param->mSegmentU + 1u) * param->mSegmentV;
    mIndexCount = static_cast<uint32_t>(indices.size());
    mIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
}

tEftOrb::~tEftOrb() = default;

// Each condition also protects a division in writeVertices: by mSegmentU, by rows - 1 and by
// orbRate.
bool tEftOrb::hasGrid(const EFT_ORB_T& p) {
    return p.mSegmentU != 0 && p.mSegmentV >= 2 && p.mOrbRate != 0;
}

std::vector<uint16_t> tEftOrb::makeIndices(const EFT_ORB_T& p) {
    std::vector<uint16_t> out;
    if (!hasGrid(p)) return out;
    // 256 columns x 255 rows stay below 65,536 vertices.
    const uint32_t c = p.mSegmentU + 1u;
    const uint32_t rows = p.mSegmentV;
    out.reserve(static_cast<size_t>(rows - 1) * (c - 1) * 6);
    for (uint32_t i = 0; i + 1 < rows; ++i) {
        for (uint32_t j = 0; j + 1 < c; ++j) {
            // The quad's first corner; d + c is the vertex below it in the next row. With 17
            // columns, row 1 and column 2 give d = 19 and the triangles 19, 20, 36 and 20, 37, 36.
            const uint32_t d = c * i + j;
            for (uint32_t index : {d, d + 1, d + c, d + 1, d + c + 1, d + c})
                out.push_back(static_cast<uint16_t>(index));
        }
    }
    return out;
}

// The order matters: a mask or flow id wins whatever the base id is. Base ids 1 and 2 select the
// lens kind, whose texture coordinates come from the projected screen position.
tEftOrb::EVertexKind tEftOrb::vertexKind(const EFT_ORB_T& p) {
    if (p.mTexMask.mHash != 0 || p.mTexFlow.mHash != 0) return VERTEX_MASK_FLOW;
    if (p.mTexBase.mHash == 0) return VERTEX_PLAIN;
    if (p.mTexBase.mHash == 1 || p.mTexBase.mHash == 2) return VERTEX_LENS;
    return VERTEX_TEXTURED;
}

uint32_t tEftOrb::vertexStride(EVertexKind kind) {
    switch (kind) {
        case VERTEX_MASK_FLOW:
            return sizeof(VTX_UV3_T);
        case VERTEX_PLAIN:
            return sizeof(VTX_T);
        default:
            return sizeof(VTX_UV_T);
    }
}

void tEftOrb::start() {
    const EFT_ORB_T& p = *mpParam;
    const float duration =
        static_cast<float>(p.mFadeIn) + static_cast<float>(p.mLife) + static_cast<float>(p.mFadeOut);
    // This curve and the colour curve run from 0 to 1 as blend factors, while the forward curve
    // runs between its own end values. All three take the whole life, both fades included, as
    // their duration.
    mGeometry.play(iEasing::Normal, duration, p.mGeometryCurve,
                   decodeCurveParam(p.mGeometryPower, p.mGeometryCurve), 0.0f, 1.0f, false);
    // Binary data may carry any byte here; modes past the known ones play once.
    const uint8_t colorMode = p.mRgbaPlay <= iEasing::Loop ? p.mRgbaPlay : uint8_t{iEasing::Normal};
    mColor.play(colorMode, duration, p.mRgbaCurve, decodeCurveParam(p.mRgbaPower, p.mRgbaCurve), 0.0f, 1.0f,
                false);
    // Equal ends leave it stopped at its start.
    mForward.play(iEasing::Normal, duration, p.mForward.mMode,
                  decodeCurveParam(p.mForward.mKind, p.mForward.mMode), p.mForward.mStart, p.mForward.mEnd,
                  false);
}

void tEftOrb::updateA() {
    tEftBase::updateA();
    // An ended element still refreshes its phase rate, but its curves and placement stay where
    // they were.
    if (mPhase == PHASE_END) {
        updatePhaseRate();
        return;
    }
    // Hidden or waiting time does not advance the curves, so they begin when the wait is over.
    if (isHidden() || mPhase == PHASE_WAIT) return;
    const float dt = getDeltaTime();
    mGeometry.update(dt);
    mColor.update(dt);
    mForward.update(dt);
    // Without a group the orb keeps its last placement.
    if (cEftGroup* group = getGroup()) computeMatrix(this, mWorld, group->mAttachment, mPlaced);
    updatePhaseRate();
}

// The colour of one of the three stops along the shell: its start and end colours blended by the
// colour curve, then hue-shifted, then faded. An index outside 0-2 takes the nearest stop.
Color tEftOrb::stopColor(int k) const {
    const uint32_t(&stop)[2] = mpParam->mRgba[std::clamp(k, 0, 2)];
    Color c;
    lerpColor(Color(stop[0]), c, Color(stop[1]), mColor.mCurrent);
    const cEftGroup* group = getGroup();
    if (group && group->mHeader.mHueOfs != 0) c = shiftHue(c, group->mHeader.mHueOfs);
    // Only alpha follows the phase rate: 200 at rate 0.5 becomes 100. The clamp keeps the cast to
    // a byte in range.
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f)));
    return c;
}

float tEftOrb::radius() const {
    const cEftGroup* group = getGroup();
    const float scale = group ? group->mHeader.mScale : 1.0f;
    return (mpParam->mRadius[0] + (mpParam->mRadius[1] - mpParam->mRadius[0]) * mGeometry.mCurrent) * scale;
}

// Reads the same curve as the radius, so both change in step.
float tEftOrb::height() const {
    const cEftGroup* group = getGroup();
    const float scale = group ? group->mHeader.mScale : 1.0f;
    return (mpParam->mHeight[0] + (mpParam->mHeight[1] - mpParam->mHeight[0]) * mGeometry.mCurrent) * scale;
}

// Fills the grid row by row in the order makeIndices counts on. The caller provides room for
// mVertexCount vertices of vertexStride(kind) bytes each.
uint32_t tEftOrb::writeVertices(void* out, EVertexKind kind, const VIEW_T& view) const {
    if (mVertexCount == 0) return 0;
    const EFT_ORB_T& p = *mpParam;
    // The column tables below have 256 entries, so mSegmentU may be at most 255.
    const uint32_t columns = p.mSegmentU + 1u;
    const uint32_t rows = p.mSegmentV;
    const float orbRate = percent(p.mOrbRate);
    const float r = radius();
    const float h = height();
    const float rx = percent(p.mOvalU) * r;
    const float ry = percent(p.mOvalV) * r;
    const uint32_t shiftBits = p.mFlag & EFT_ORB_F_SHIFT_MASK;
    // Moves the shell along its axis by one height. On a full shell -1 puts the first pole at the
    // origin, as cos(0) - 1 is 0, and +1 does the same for the last pole.
    const float shift = shiftBits == 1 ? -1.0f : (shiftBits == 2 ? 1.0f : 0.0f);
    const float forward = mForward.mCurrent;
    const Color stops[3] = {stopColor(0), stopColor(1), stopColor(2)};
    const float twist = static_cast<float>(p.mTwist) * (kPi / 180.0f);
    // The angle between columns: an mOrbRateU of 100 over 16 segments gives 22.5 degrees, and 50
    // closes only half the turn.
    const float step = percent(p.mOrbRateU) * 2.0f * kPi / static_cast<float>(p.mSegmentU);

    // Each column's angle once; rows turn them by the twist.
    float columnSin[256];
    float columnCos[256];
    for (uint32_t j = 0; j < columns; ++j) {
        // Starts a quarter turn back, which puts column 0 on the negative r0 side when there is no
        // twist.
        const float theta = step * static_cast<float>(j) - kPi * 0.5f;
        columnSin[j] = std::sin(theta);
        columnCos[j] = std::cos(theta);
    }
    // The axes are used at their full length, so any scale in mWorld carries over to the shell.
    const Vec3 r0(mWorld.r0.x, mWorld.r0.y, mWorld.r0.z);
    const Vec3 r1(mWorld.r1.x, mWorld.r1.y, mWorld.r1.z);
    const Vec3 r2(mWorld.r2.x, mWorld.r2.y, mWorld.r2.z);
    const Vec3 origin(mWorld.r3.x, mWorld.r3.y, mWorld.r3.z);

    const EFT_TEXTURE_T* blocks[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const int layers = kind == VERTEX_MASK_FLOW ? 3 : (kind == VERTEX_TEXTURED ? 1 : 0);
    Vec2 originUv;
    float lensScale[2] = {0.0f, 0.0f};
    if (kind == VERTEX_LENS) {
        originUv = projectToScreen(origin, view.mView, view.mProjection, view.mWidth, view.mHeight);
        // A scale of 1 leaves the screen coordinates as they are; 1.25 gives 0.75, which draws
        // them towards the projected origin.
        lensScale[0] = 2.0f - p.mTexBase.mFBScale[0];
        lensScale[1] = 2.0f - p.mTexBase.mFBScale[1];
    }
    const uint32_t stride = vertexStride(kind);
    auto* bytes = static_cast<uint8_t*>(out);

    for (uint32_t i = 0; i < rows; ++i) {
        // Runs from 0 at the first row to orbRate at the last; 1 is a full pole-to-pole sweep.
        // With 5 rows and a rate of 0.5, row 1 has w = 0.125, an angle of 22.5 degrees and g =
        // 0.5.
        const float w = static_cast<float>(i) / static_cast<float>(rows - 1) * orbRate;
        const float a = w * kPi;
        const float sinA = std::sin(a);
        const float z = (std::cos(a) + shift) * h + forward;
        // Dividing the rate out again makes g run from 0 to 2 however much of the shell is shown,
        // so the middle colour stop sits halfway along the rows.
        const float g = 2.0f * w / orbRate;
        Color c;
        if (g < 1.0f) {
            lerpColor(stops[0], c, stops[1], g);
        } else {
            lerpColor(stops[1], c, stops[2], g - 1.0f);
        }
        // Even the smallest rate, 0.01 over 255 rows, steps by about 0.00004, which is more than
        // kTiny, so just the end row matches.
        if (((p.mFlag & EFT_ORB_F_FIRST_ROW_CLEAR) != 0 && w < kTiny) ||
            ((p.mFlag & EFT_ORB_F_LAST_ROW_CLEAR) != 0 && w > orbRate - kTiny)) {
            c.setA(0);
        }
        float rowSin = 0.0f;
        float rowCos = 1.0f;
        // The twist is in degrees per row and adds up: at 10, row 3 is turned by 30. Without one,
        // the sine 0 and cosine 1 leave the columns unturned.
        if (p.mTwist != 0) {
            rowSin = std::sin(twist * static_cast<float>(i));
            rowCos = std::cos(twist * static_cast<float>(i));
        }
        const Vec3 rowBase = origin + r2 * z;
        VTX_UV3_T v{};
        writeColorBytes(v.mColor, c);
        for (uint32_t j = 0; j < columns; ++j) {
            // The angle-sum formulas for the sine and cosine of column plus row angle, which spare
            // a sine and cosine call per vertex.
            const float s = columnSin[j] * rowCos + columnCos[j] * rowSin;
            const float k = columnCos[j] * rowCos - columnSin[j] * rowSin;
            // sinA narrows the ring towards the poles, where all columns of the row meet in one
            // point.
            const Vec3 pos = rowBase + r0 * (s * rx * sinA) + r1 * (k * ry * sinA);
            v.mPos[0] = pos.x;
            v.mPos[1] = pos.y;
            v.mPos[2] = pos.z;
            if (kind == VERTEX_LENS) {
                const Vec2 screen =
                    projectToScreen(pos, view.mView, view.mProjection, view.mWidth, view.mHeight);
                v.mUv[0][0] = originUv.x + lensScale[0] * (screen.x - originUv.x);
                v.mUv[0][1] = originUv.y + lensScale[1] * (screen.y - originUv.y);
            } else if (layers != 0) {
                // Reaches exactly 1 in the extra last column. It spans the whole texture width
                // whatever mOrbRateU is, whereas v follows w, so a partial sweep shows part of the
                // texture height instead of squeezing it.
                const float u = static_cast<float>(j) / static_cast<float>(p.mSegmentU);
                for (int b = 0; b < layers; ++b) {
                    v.mUv[b][0] = u * blocks[b]->mSize[0] + mTexAnim[b].mUv[0];
                    v.mUv[b][1] = w * blocks[b]->mSize[1] + mTexAnim[b].mUv[1];
                }
            }
            // Copies just the first stride bytes, so the smaller vertex types must match the
            // beginning of VTX_UV3_T.
            std::memcpy(bytes, &v, stride);
            bytes += stride;
        }
    }
    return mVertexCount;
}

void tEftOrb::drawBody() {
    // The drawing counts towards the draw time of the element's task list.
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    if (mIndexCount == 0 || !mIndexBuffer) return;
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    EVertexKind kind = vertexKind(*mpParam);
    // The billboard shader takes its kind from the textures bound, so the vertices do too: a
    // mask or flow id whose textures are not there draws by the base id.
    if (kind == VERTEX_MASK_FLOW && !mpTexMask && !mpTexFlow) {
        const uint32_t base = mpParam->mTexBase.mHash;
        kind = base == 0 ? VERTEX_PLAIN : (base <= 2 ? VERTEX_LENS : VERTEX_TEXTURED);
    }
    const Zarnik::CInputLayoutData* formats = &Zarnik::CInputLayoutData::standard();
    int32_t format = kind == VERTEX_PLAIN ? int32_t{kFormatPlain} : int32_t{kFormatTex};
    if (kind == VERTEX_MASK_FLOW) {
        formats = graphics->getLayout(kMaskFlowLayout).get();
        format = 0;
        // Leaves before any vertex memory is taken when the layout is not there.
        if (!formats) return;
    }
    setBillboardParams(false);
    // Only the lens kind projects its vertices, so the other kinds skip the camera lookup.
    const VIEW_T view = kind == VERTEX_LENS ? VIEW_T::current() : VIEW_T();
    void* vertices = Zarnik::allocVertices(*formats, format, mVertexCount);
    writeVertices(vertices, kind, view);
    // The vertices must be fully written before the unmap, and the unmap has to come before the
    // draw that reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
