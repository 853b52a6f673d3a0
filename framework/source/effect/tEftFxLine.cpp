/*
 * Builds a line pattern once, in the constructor, then redraws it through a small constant buffer
 * filled at each draw. makeGeometry lays the vertices out around the origin in reference-height
 * pixels, and fillConstants supplies the rotation, the scale to the real target and the centre.
 * updateA refreshes the phase rate, which drawBody reads for both the blend and the constants. The
 * vertex buffer is filled from mVertices at the first draw that gets that far and then kept, so a
 * later change to mVertices would not reach the screen.
 */
#include "effect/tEftFxLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "math/ScalarMath.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// Slightly below 1, so a phase rate that rounding leaves just short of 1 still counts as full.
constexpr float kFullStrength = 0.99999f;
constexpr float kDefaultReferenceHeight = 720.0f;

// The result is positive even with no camera manager or a height of 0, because makeGeometry scales
// the pattern by it and fillConstants divides by it.
float referenceHeight() {
    const sCamera* cameras = sCamera::get();
    const int32_t h = cameras ? cameras->getReferenceHeight() : 0;
    return h > 0 ? static_cast<float>(h) : kDefaultReferenceHeight;
}

}  // namespace

// The hue offset and reference height of this moment are baked into the vertices; changing either
// later does not rebuild them. With no group the hue stays unshifted.
tEftFxLine::tEftFxLine(const EFT_FXLINE_T* param, cEftGroup* group)
    : tEftBase(param, group), mpParam(param), mRotation(param->mRotate * kDegToRad) {
    const cEftGroup* owner = getGroup();
    mVertices = makeGeometry(*param, referenceHeight(), owner ? owner->mHeader.mHueOfs : 0);
}

tEftFxLine::~tEftFxLine() = default;

uint32_t tEftFxLine::lineCount(float density) {
    // An effect file's density may be anything; the count must stay a sane buffer size.
    const float lines = density * 100.0f;
    // Written as a negated test because NaN fails every comparison and so lands here too, before
    // the cast to an integer.
    if (!(lines >= 1.0f)) return 1;
    // The fraction is dropped: density 0.257 gives 25.7 and so 25 lines, while density 5000 is
    // held at 100,000.
    return static_cast<uint32_t>(std::min(lines, kMaxLines));
}

std::vector<tEftFxLine::VTX_T> tEftFxLine::makeGeometry(const EFT_FXLINE_T& param, float referenceHeight,
                                                        int32_t hueOffset) {
    std::vector<VTX_T> out;
    const uint8_t mode = param.getMode();
    if (mode > 1) return out;
    const float h = referenceHeight;
    // The 16:9 width for the height, cut to whole pixels: 720 gives 1280.
    const float w = static_cast<float>(static_cast<int32_t>(h * 16.0f / 9.0f));
    const uint32_t n = lineCount(param.mDensity);
    VTX_T inner{};
    VTX_T outer{};
    writeColorBytes(inner.mColor, shiftHue(Color(param.mColorI), hueOffset));
    writeColorBytes(outer.mColor, shiftHue(Color(param.mColorO), hueOffset));
    // The template vertex comes in by value, so inner and outer keep their colours and only the
    // copy gets a position.
    auto vertex = [](VTX_T v, float x, float y, float z) {
        v.mPos[0] = x;
        v.mPos[1] = y;
        v.mPos[2] = z;
        return v;
    };
    if (mode == 0) {
        // The diagonal, about 1469 for 1280 x 720. No corner of a 16:9 target is farther than this
        // from a centre clamped to it, so the outer points reach the border from wherever the
        // burst sits.
        const float e = std::sqrt(w * w + h * h);
        out.reserve(3 * static_cast<size_t>(n));
        for (uint32_t i = 0; i < n; ++i) {
            const float m = randomFloat(0.0f, kTwoPi);
            // Half the wedge's angle, since the outer points sit at m - t and m + t: an mWidth of
            // 1 makes a wedge 2 degrees wide. The inner tip stands r from the centre.
            const float t = randomFloat(param.mWidth[0], param.mWidth[1]) * kDegToRad;
            const float r = randomFloat(param.mSpace[0], param.mSpace[1]);
            out.push_back(vertex(inner, std::sin(m) * r, std::cos(m) * r, 0.0f));
            out.push_back(vertex(outer, std::sin(m - t) * e, std::cos(m - t) * e, 0.0f));
            out.push_back(vertex(outer, std::sin(m + t) * e, std::cos(m + t) * e, 0.0f));
        }
    } else {
        out.reserve(2 * static_cast<size_t>(n));
        for (uint32_t i = 0; i < n; ++i) {
            // Runs from 0 up to but not including 1: four lines get 0, 0.25, 0.5 and 0.75. All
            // lines share y 0, so this fraction in z is all that tells them apart.
            const float f = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(vertex(inner, -w, 0.0f, f));
            out.push_back(vertex(outer, w, 0.0f, f));
        }
    }
    return out;
}

void tEftFxLine::updateA() {
    tEftBase::updateA();
    updatePhaseRate();
}

Vec2 tEftFxLine::centre(float width, float height) const {
    const cEftGroup* group = getGroup();
    const cAttachmentRot attachment = group ? group->getAttachment() : cAttachmentRot();
    const Vec3 at = attachment.getPosition();
    if (mpParam->getCoord() == 0) {
        // The sum is clamped before scaling: 0.3 + 0.5 on a width of 1920 gives 1536, and 0.7 +
        // 0.5 stops at 1920.
        return {std::clamp(at.x + mpParam->mPos[0], 0.0f, 1.0f) * width,
                std::clamp(at.y + mpParam->mPos[1], 0.0f, 1.0f) * height};
    }
    // The projection is a fraction of the screen, so it is scaled first and clamped in pixels; a
    // point off the screen holds the centre at the border.
    const Vec2 s = projectToScreen(at);
    return {std::clamp(s.x * width, 0.0f, width), std::clamp(s.y * height, 0.0f, height)};
}

int32_t tEftFxLine::blendMode() const {
    const int32_t blend = mpParam->mBlend;
    return (blend == 0 && mPhaseRate < kFullStrength) ? 2 : blend;
}

void tEftFxLine::fillConstants(cbFxLine& out, const Matrix& screen, float targetHeight,
                               float refHeight) const {
    // Clears what is not assigned below, such as mTransform[14] and the last column of row 3's
    // neighbours.
    std::memset(&out, 0, sizeof(out));
    screen.storeFloats(out.mScreen);
    // Brings reference pixels to target pixels: a 1080 target with a 720 reference scales by 1.5.
    // The factor is folded into the rotation rows.
    const float k = refHeight > 0.0f ? targetHeight / refHeight : 1.0f;
    const float c = std::cos(mRotation) * k;
    const float s = std::sin(mRotation) * k;
    const float rows[3][4] = {{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, k, 0.0f}};
    std::memcpy(out.mTransform, rows, sizeof(rows));
    const sCamera* cameras = sCamera::get();
    const float width = cameras ? static_cast<float>(cameras->getRenderWidth()) : 0.0f;
    const Vec2 at = centre(width, targetHeight);
    out.mTransform[12] = at.x;
    out.mTransform[13] = at.y;
    out.mTransform[15] = 1.0f;
    const sGraphics::PARAM_T params = getBillboardParams();
    for (int i = 0; i < 3; ++i) out.mIntensity[i] = params[i];
    out.mPhaseRate = mPhaseRate;
    out.mContrast = mpParam->mContrast;
    out.mTargetHeight = targetHeight;
    // In mode 0 the vertices are in reference pixels, so the spacing is divided by that height; an
    // mSpace of 36 gives 0.05 at 720. In mode 1 a target of 1080 gives 0.033.
    const float divisor = mpParam->getMode() == 0 ? refHeight : targetHeight;
    out.mSpace = divisor > 0.0f ? mpParam->mSpace[0] / divisor : 0.0f;
    out.mFrameCount = static_cast<float>(mUpdateCount);
}

void tEftFxLine::drawBody() {
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    // The list index is checked before it reaches getTotInfo. The optional lives to the end of the
    // function, so early returns are timed as well.
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    const uint8_t mode = mpParam->getMode();
    if (mode > 1 || mVertices.empty()) return;
    const sEffect* effect = sEffect::get();
    const sCamera* cameras = sCamera::get();
    if (!effect || !cameras) return;
    // Modes past 1 have to be turned away before this sum, or they would select an entry that
    // belongs to something else.
    const uint32_t entry = kShaderEntry + mode;
    const auto& shader = effect->getShader(entry);
    const auto& constants = effect->getShaderConstantBuffer(entry);
    if (!shader || !constants) return;
    shader->apply(blendMode(), 15);
    cbFxLine values;
    fillConstants(values, cameras->getCurrentMatrix(true), static_cast<float>(cameras->getRenderHeight()),
                  referenceHeight());
    // The copy is held to the smaller of the two sizes, so it cannot run past the mapped buffer.
    std::memcpy(constants->mapVsPs(0), &values, std::min<size_t>(sizeof(values), constants->getByteSize()));
    constants->unmap();
    if (!mVertexBuffer) {
        mVertexBuffer =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, mVertices.data(),
                                          static_cast<uint32_t>(mVertices.size() * sizeof(VTX_T)));
    }
    mVertexBuffer->bindVertexBuffer(Zarnik::VF_COLOR);
    // The topology must match makeGeometry's output: three vertices per wedge, two per line.
    Zarnik::draw(getVertexCount(), mode == 0 ? Zarnik::TOPOLOGY_TRIANGLE_LIST : Zarnik::TOPOLOGY_LINE_LIST);
}

}  // namespace Vx
