/*
 * Draws a polygon as a triangle fan with a centre and a rim colour, then an optional outline as
 * separate lines. The render method takes its points from calcFanPoints and its colours from
 * calcColors, and writes vertices into the transient ring. The outline builders work on the same
 * points without the centre, so fill and outline share one rim. Nothing is cached: points and
 * colours are computed again at each call. The shared index buffer is file-wide state with its own
 * create and release calls, and render does not use it.
 */
#include "widget/tHudCircle.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/sGraphics.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/LifeRecord.h"
#include "system/sLogger.h"

namespace Vx {

const char* const tHudCircle::kOutlineNames[OUTLINE_COUNT] = {"None", "Standard", "Dash"};

namespace {

// Empty before creation and after release. The getter hands out a reference, so a caller that
// copies the pointer keeps the buffer alive past the release.
std::shared_ptr<Zarnik::CImmutableBuffer> gIndexBuffer;

// Position (three floats) and colour (bytes red, green, blue, alpha): 16 bytes.
constexpr int32_t kColorVertexFormat = 4;

struct COLOR_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
// Vertices are written through a cast of raw ring memory, so padding or an extra field would
// misplace every vertex after the first.
static_assert(sizeof(COLOR_VERTEX_T) == 16);

COLOR_VERTEX_T makeVertex(const Vec3& p, Color c) {
    return {p.x, p.y, p.z, {c.r(), c.g(), c.b(), c.a()}};
}

// Row-vector product: r0 to r2 weigh x, y and z, and r3 is added as the translation. There is no
// divide by w.
inline Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

// The points as a line list from the transient ring, in one colour.
void drawLines(const std::vector<Vec3>& points, Color color) {
    // The outline builders return an empty list for a rim of fewer than two points, and that case
    // ends here.
    if (points.size() < 2) return;
    auto* room = static_cast<COLOR_VERTEX_T*>(
        Zarnik::allocVertices(kColorVertexFormat, static_cast<uint32_t>(points.size())));
    if (!room) return;
    for (size_t i = 0; i < points.size(); ++i) room[i] = makeVertex(points[i], color);
    // The writes must be closed before the draw reads them.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(static_cast<uint32_t>(points.size()), Zarnik::TOPOLOGY_LINE_LIST);
}

// A byte field read from a number text, taken only inside its range.
void readByte(uint8_t& field, const picojson::object& object, const char* key, int32_t max,
              const std::string& name) {
    int32_t value = 0;
    if (!jsonGetS32(value, object, key)) return;
    // Checked before the narrowing cast, which would turn 256 into 0.
    if (value < 0 || value > max) {
        VX_WARNING("tHudCircle::readJson: %s %d out of range 0-%d, kept %d (%s)", key, value, max,
                   static_cast<int>(field), name.c_str());
        return;
    }
    field = static_cast<uint8_t>(value);
}

}  // namespace

// Fan f owns vertices 17f to 17f + 16, centre first. Fan 1 starts with the triangle 17, 18, 19 and
// closes with 17, 33, 18; the highest index of all is 67.
std::array<uint16_t, tHudCircle::kIndexCount> tHudCircle::makeIndices() {
    std::array<uint16_t, kIndexCount> indices{};
    uint32_t n = 0;
    for (uint32_t fan = 0; fan < kFanCount; ++fan) {
        const uint32_t centre = (kSegments + 1) * fan;
        for (uint32_t j = 0; j < kSegments; ++j) {
            indices[n++] = static_cast<uint16_t>(centre);
            indices[n++] = static_cast<uint16_t>(centre + j + 1);
            // The last triangle closes the fan on its first rim vertex.
            indices[n++] = static_cast<uint16_t>(j + 1 < kSegments ? centre + j + 2 : centre + 1);
        }
    }
    return indices;
}

void tHudCircle::createSharedIndexBuffer() {
    const std::array<uint16_t, kIndexCount> indices = makeIndices();
    gIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(sizeof(indices)));
    VX_RECORD_LIFE("Vx::tHudCircle index buffer", true);
}

void tHudCircle::releaseSharedIndexBuffer() {
    // Without a buffer there is no release to record, so the life record stays paired with the
    // creation.
    if (!gIndexBuffer) return;
    gIndexBuffer.reset();
    VX_RECORD_LIFE("Vx::tHudCircle index buffer", false);
}

const std::shared_ptr<Zarnik::CImmutableBuffer>& tHudCircle::getSharedIndexBuffer() {
    return gIndexBuffer;
}

tHudCircle::tHudCircle() {
    mWidth = 64.0f;
    mHeight = 64.0f;
    mColor[0].setValue(Color(0xFFFFFFFFu));
    mColor[1].setValue(Color(0xFFFFFFFFu));
    mColor[2].setValue(Color(0xFF000000u));
    // The outline has a colour of its own: all four corner colours are stepped.
    mState |= STATE_FOUR_COLORS;
}

bool tHudCircle::isDrawable() const {
    return mSegment > 2 && tHudBase::isDrawable();
}

// Contrast wins over density: density 0.5 with contrast 1.2 gives 8. The caller passes both values
// as parameters whichever kind is chosen.
int32_t tHudCircle::chooseShaderKind(float density, float contrast) {
    if (contrast != 1.0f) return 8;
    return density != 1.0f ? 6 : 0;
}

// At 64 x 64, align 0 gives (32, 32), align 4 gives (0, 0) and align 8 gives (-32, -32). Values
// above 8 behave like 4.
Vec3 tHudCircle::calcCentre() const {
    static constexpr uint8_t kHorizontal[9] = {1, 0, 2, 1, 0, 2, 1, 0, 2};
    static constexpr uint8_t kVertical[9] = {1, 1, 1, 0, 0, 0, 2, 2, 2};
    const uint8_t h = mAlign < 9 ? kHorizontal[mAlign] : 0;
    const uint8_t v = mAlign < 9 ? kVertical[mAlign] : 0;
    return {h == 1   ? mWidth * 0.5f
            : h == 2 ? -mWidth * 0.5f
                     : 0.0f,
            v == 1   ? mHeight * 0.5f
            : v == 2 ? -mHeight * 0.5f
                     : 0.0f,
            0.0f};
}

std::vector<Vec3> tHudCircle::calcFanPoints() const {
    const Matrix m = getDisplayMatrix();
    const Vec3 c = calcCentre();
    const uint32_t n = mSegment;
    std::vector<Vec3> points;
    points.reserve(n + 1u);
    points.push_back(transformPoint(c, m));
    // With 32 segments a step is 11.25 degrees. The first rim point lies at +y from the centre and
    // the first point is not repeated at the end. Zero segments divide by 1 and leave only the
    // centre.
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n ? n : 1u);
    for (uint32_t k = 0; k < n; ++k) {
        const float a = step * static_cast<float>(k);
        points.push_back(transformPoint(
            Vec3(std::sin(a) * mWidth * 0.5f + c.x, std::cos(a) * mHeight * 0.5f + c.y, 0.0f), m));
    }
    return points;
}

std::array<Color, 3> tHudCircle::calcColors() const {
    std::array<Color, 3> colors{mColor[0].mCurrent, mColor[1].mCurrent, mColor[2].mCurrent};
    for (Color& c : colors) {
        // The final colour is applied while the channels may still hold HSV; swapping this step
        // with the conversion would change the result.
        if (mFinalColor.value != 0xFFFFFFFFu) c = modulateColor(c, mFinalColor);
        if (mHudF & HUDF_HSV) c = hsvToRgb(c);
    }
    return colors;
}

std::vector<Vec3> tHudCircle::buildStandardOutline(const std::vector<Vec3>& rim) {
    std::vector<Vec3> lines;
    const size_t n = rim.size();
    if (n < 2) return lines;
    lines.reserve(2 * n);
    // The modulo closes the ring: three points give the pairs 0-1, 1-2, 2-0.
    for (size_t k = 0; k < n; ++k) {
        lines.push_back(rim[k]);
        lines.push_back(rim[(k + 1) % n]);
    }
    return lines;
}

std::vector<Vec3> tHudCircle::buildDashOutline(const std::vector<Vec3>& rim) {
    std::vector<Vec3> lines;
    const size_t n = rim.size();
    if (n < 2) return lines;
    // The dash points spread evenly along the closed polygon, whatever its segment count.
    Vec3 points[kDashPoints];
    for (uint32_t i = 0; i < kDashPoints; ++i) {
        const float at = static_cast<float>(n) / static_cast<float>(kDashPoints) * static_cast<float>(i);
        // The index is held at the last edge in case rounding brings the position up to n. With 32
        // rim points, dash point 1 sits at 0.32, so it lies 32% along edge 0.
        const size_t segment = std::min(static_cast<size_t>(at), n - 1);
        const float t = at - static_cast<float>(segment);
        const Vec3& a = rim[segment];
        const Vec3& b = rim[(segment + 1) % n];
        points[i] = a + (b - a) * t;
    }
    for (uint32_t i = 0; i < kDashPoints; ++i) {
        // Drops 34 of the 100 segments and keeps 66, which makes 132 line points.
        if (i % 3 == 0) continue;
        lines.push_back(points[i]);
        lines.push_back(points[(i + 1) % kDashPoints]);
    }
    return lines;
}

void tHudCircle::render() {
    if (mSegment <= 2) return;
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    const int32_t kind = chooseShaderKind(mDensity, mContrast);
    graphics->applyShader(kind, mBlend);
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    graphics->setShaderParams(kind, !is3d(), param);

    const std::vector<Vec3> points = calcFanPoints();
    const std::array<Color, 3> colors = calcColors();
    // The fill is skipped only when centre and rim are both fully transparent; with one of them
    // visible the gradient still shows.
    if (colors[0].a() != 0 || colors[1].a() != 0) {
        const auto count = static_cast<uint32_t>(points.size());
        auto* room = static_cast<COLOR_VERTEX_T*>(Zarnik::allocVertices(kColorVertexFormat, count));
        if (room) {
            room[0] = makeVertex(points[0], colors[0]);
            for (uint32_t i = 1; i < count; ++i) room[i] = makeVertex(points[i], colors[1]);
            if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
            const uint32_t indices = graphics->drawLineFan(count);
            if (indices != 0) Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        }
    }
    if (mOutline == OUTLINE_NONE) return;
    // Drops the centre. The points have already been through the display matrix, so the outline
    // needs no further transform.
    const std::vector<Vec3> rim(points.begin() + 1, points.end());
    drawLines(mOutline == OUTLINE_DASH ? buildDashOutline(rim) : buildStandardOutline(rim), colors[2]);
}

void tHudCircle::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    (void)inner;
    jsonWriteU8(text, "mSegment", mSegment, depth, ",");
    jsonWriteU8(text, "mOutline", mOutline, depth, ",");
}

void tHudCircle::readJson(const picojson::object& object) {
    // Counts of 0 to 2 are accepted and kept, but such a widget is not drawn.
    readByte(mSegment, object, "mSegment", 255, mName);
    readByte(mOutline, object, "mOutline", OUTLINE_COUNT - 1, mName);
}

}  // namespace Vx
