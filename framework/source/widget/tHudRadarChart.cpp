/*
 * Draws radar graphs over a textured widget: each graph is a filled body, a closed outline and one
 * marker per axis, with up to two text labels beside each axis. setSegments lays the ground by
 * remaking labels, axis directions and value slots, so values have to be set after it, and reading
 * a layout ends with that call. Each frame updateA eases colours and graph scales; render then
 * takes one FRAME_T snapshot, turns values into corners and writes each piece into transient
 * vertices. buildGraphVertices puts a whole graph into one caller's buffer with the same
 * arithmetic, so the two paths must change together.
 */
#include "widget/tHudRadarChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/sGraphics.h"
#include "math/ColorEasingStep.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudCircle.h"
#include "widget/tHudFont.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vx {

// Indexed by the COLOR_ constants, and used by both writeJson and readJson: a reordered or renamed
// entry makes saved layouts lose or swap colours.
const char* const tHudRadarChart::kColorKeys[COLOR_COUNT] = {"ColorBody", "ColorOutline", "ColorPointIn",
                                                             "ColorPointOut"};
// writeJson leaves out a colour equal to its entry here, so a changed default also changes the
// look of layouts saved without that key.
const Color tHudRadarChart::kDefaultColors[COLOR_COUNT] = {Color(0x80FFFFFFu), Color(0xFFFFFFFFu),
                                                           Color(0xFF808000u), Color(0xFFFFFF00u)};

namespace {

// Position (three floats) and colour bytes: the device's 16-byte coloured vertex.
constexpr int32_t kColorVertexFormat = 4;
// storeVertex writes a full 16-byte register per vertex, so a larger or smaller struct would break
// the buffer's layout.
static_assert(sizeof(tHudRadarChart::VERTEX_T) == 16);

// Angles start at the upward axis and split this turn evenly: axis k of n stands at k/n of it.
constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
// The largest axis count the stack buffers hold (mSegment is a byte).
constexpr uint32_t kMaxAxes = 255;

inline Vec3 row3(const Vec4& r) {
    return {r.x, r.y, r.z};
}

// Treats the point as (x, y, 0, 1) times a row-vector matrix: row r2 drops out because z is 0, and
// r3 adds the translation.
inline Vec3 transformPoint(float x, float y, const Matrix& m) {
    return {x * m.r0.x + y * m.r1.x + m.r3.x, x * m.r0.y + y * m.r1.y + m.r3.y,
            x * m.r0.z + y * m.r1.z + m.r3.z};
}

// Leaves out the translation in r3, so the result can be added to a corner that transformPoint has
// already moved.
inline Vec3 transformOffset(float x, float y, const Matrix& m) {
    return {x * m.r0.x + y * m.r1.x, x * m.r0.y + y * m.r1.y, x * m.r0.z + y * m.r1.z};
}

inline tHudRadarChart::VERTEX_T makeVertex(const Vec3& p, Color c) {
    tHudRadarChart::VERTEX_T v{p.x, p.y, p.z, {}};
    // The colour arrives with red and blue swapped, so its memory bytes are the vertex's.
    std::memcpy(v.rgba, &c.value, 4);
    return v;
}

// A corner marker's five vertices: the centre (lifted by centreDepth) in the inner colour, the
// rim in the outer one.
inline void writeMarkerVertices(const Vec3& corner, const tHudRadarChart::FRAME_T& frame,
                                const Vec3& centreDepth, Color inner, Color rim,
                                tHudRadarChart::VERTEX_T* out) {
    out[0] = makeVertex(corner + centreDepth, inner);
    for (uint32_t j = 0; j < 4; ++j) out[j + 1] = makeVertex(corner + frame.mMarkerOffsets[j], rim);
}

#if defined(__SSE2__)
// A vertex is one 16-byte lane set: x, y, z and the colour's bits in the fourth lane.

// x, y and z read as two loads; the fourth lane is +0.
inline __m128 lanesOf(const float* xyz) {
    // Reads exactly twelve bytes, so nothing past z is touched when the source is a bare Vec3.
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(xyz));
    return _mm_movelh_ps(xy, _mm_load_ss(xyz + 2));
}

inline __m128 lanesOf(const Vec3& v) {
    return lanesOf(&v.x);
}

// Moves the 32 colour bits up by twelve bytes; the three lower lanes are zero and leave x, y and z
// alone when or-ed with a position.
inline __m128 colorLane(Color c) {
    return _mm_castsi128_ps(_mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(c.value)), 12));
}

// calcVertexColor of four colours (one a lane) without a hue shift or a brightness below
// full: red and blue swapped, alpha times the frame's. The alpha goes through the same float
// product and truncation, keeping the low byte.
inline __m128i vertexColors(__m128i c, float alpha) {
    // For example 0xFF808000 at alpha 0.5: green stays 0x8000, red 0x80 moves to the low byte,
    // blue is 0, and alpha 255 x 0.5 = 127.5 truncates to 127, giving 0x7F008080.
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i green = _mm_and_si128(c, _mm_set1_epi32(0x0000FF00));
    const __m128i red = _mm_and_si128(_mm_srli_epi32(c, 16), low);
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(c, low), 16);
    // The logical shift leaves alpha as 0 to 255, never negative, so its conversion to float is
    // exact.
    const __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(c, 24)), _mm_set1_ps(alpha));
    const __m128i a24 = _mm_slli_epi32(_mm_cvttps_epi32(a), 24);
    return _mm_or_si128(_mm_or_si128(green, red), _mm_or_si128(blue, a24));
}

// p's fourth lane must be +0 so that the colour's bits come through whole.
inline void storeVertex(tHudRadarChart::VERTEX_T* out, __m128 p, __m128 color) {
    // The unaligned store lets out begin at any vertex of a mapped or caller's buffer.
    _mm_storeu_ps(&out->x, _mm_or_ps(p, color));
}
#endif

// Room for the corners of one graph, left unset: Vec3's members start at zero, and zeroing the
// whole room on every graph would cost more than the graph.
union CORNERS_T {
    // The empty body is needed because Vec3 has a non-trivial constructor, which would otherwise
    // delete the union's own. Entries hold garbage until written, so read no index that
    // calcCorners has not filled.
    CORNERS_T() {}
    Vec3 mAt[kMaxAxes];
};

// Where a value puts its corner along the axis, as a fraction of the rim: 0 for a zero graph
// length (rather than dividing by it) and for NaN.
inline float cornerFraction(float value, float length, float scale) {
    // Value 5 with length 10 and scale 0.5 gives 0.25; value 30 with length 10 and scale 1 gives
    // 3, held at 1. Negative ratios end at the centre. The scale is applied before the clamp, so a
    // graph with oversized values stays at the rim for part of a shrinking scale.
    const float ratio = length != 0.0f ? value / length * scale : 0.0f;
    // NaN has to be replaced before the clamp: its comparisons are false for NaN, which would pass
    // straight through into the vertex.
    return std::clamp(std::isnan(ratio) ? 0.0f : ratio, 0.0f, 1.0f);
}

#if defined(__SSE2__)
// half x cornerFraction for four values, for a length that is not 0: NaN gives +0 as the
// scalar form does, and the max and min keep a -0 ratio as its clamp does.
inline __m128 cornerReach4(__m128 values, float length, float scale, float half) {
    // Divides first and multiplies second, as cornerFraction does; multiplying by a precomputed
    // scale / length could round differently.
    __m128 ratio = _mm_mul_ps(_mm_div_ps(values, _mm_set1_ps(length)), _mm_set1_ps(scale));
    // The ordered compare gives all ones for a number and all zeros for NaN, so the mask turns NaN
    // into +0 and leaves other ratios untouched.
    ratio = _mm_and_ps(ratio, _mm_cmpord_ps(ratio, ratio));
    // Operand order matters: when both are zeros the max returns its second operand, so a -0 ratio
    // survives only with ratio in that place.
    ratio = _mm_min_ps(_mm_max_ps(_mm_setzero_ps(), ratio), _mm_set1_ps(1.0f));
    return _mm_mul_ps(_mm_set1_ps(half), ratio);
}

// Floats 0 and 2 of a, then of b: one field of four 8-byte records.
inline __m128 evenLanes(__m128 a, __m128 b) {
    return _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
}

// Floats 1 and 3 of a, then of b: the second field of the same four records, used here for the
// cosines of four axis directions.
inline __m128 oddLanes(__m128 a, __m128 b) {
    return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}
#endif

// Pieces of a "," separated list; empty pieces are dropped.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size()) {
        // Without another comma, find gives npos and the min turns it into the text's end, so the
        // last piece is taken too; at then passes size() and the loop stops. "a,,b," yields "a"
        // and "b", and an empty text yields nothing.
        const size_t end = std::min(text.find(',', at), text.size());
        if (end > at) pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

// A graph colour object: an array holding one object, as the writer makes it. Another shape
// is logged and skipped so a damaged layout keeps its defaults.
const picojson::object* findFillObject(const picojson::object& object, const char* key,
                                       const std::string& name) {
    // A missing key returns null without a warning, since layouts may leave it out. The returned
    // pointer reaches into object and is valid only while that lives.
    const picojson::value* member = jsonFind(object, key);
    if (!member) return nullptr;
    if (!member->is<picojson::array>() || member->get<picojson::array>().empty() ||
        !member->get<picojson::array>().front().is<picojson::object>()) {
        VX_WARNING("tHudRadarChart::readJson: %s is not an array holding an object, skipped (%s)", key,
                   name.c_str());
        return nullptr;
    }
    return &member->get<picojson::array>().front().get<picojson::object>();
}

}  // namespace

// Gives a graph usable colours and full scale before any layout is read; setSegments later drops
// the second graph's scale to zero.
tHudRadarChart::GRAPH_T::GRAPH_T() {
    for (uint32_t i = 0; i < COLOR_COUNT; ++i) mColor[i].setValue(kDefaultColors[i]);
    mScale.setValue(1.0f);
}

// s is the sine of the axis angle, so axes within about 17.5 degrees of vertical get centred
// names. Five axes have sines 0, 0.951, 0.588, -0.588 and -0.951, giving CC, LC, LC, RC and RC.
uint8_t tHudRadarChart::nameAlign(float s) {
    if (s >= 0.3f) return LC;
    if (s <= -0.3f) return RC;
    return CC;
}

uint8_t tHudRadarChart::secondAlign(float s, float v) {
    // Laid out as three rows of three: h picks the column from the sideways part, w the row from
    // the vertical one. With s = 0.951 and v = -0.309, h is 1 and w is 6, so entry 7, LB, is
    // taken.
    static constexpr uint8_t kAlign[9] = {CC, LC, RC, CT, LT, RT, CB, LB, RB};
    const uint32_t h = s >= 0.3f ? 1u : s <= -0.3f ? 2u : 0u;
    const uint32_t w = v >= 0.3f ? 3u : v <= -0.3f ? 6u : 0u;
    return kAlign[h + w];
}

// Graph scales and colours are eased here, while the label loop hands the chart's current scale to
// the texts. Label positions are not recomputed; they come from placeLabels.
void tHudRadarChart::updateA() {
    tHudTexture::updateA();
    const float delta = getFrameDelta();
    for (GRAPH_T& graph : mGraphs) {
        for (auto& color : graph.mColor) stepColorEasing(color, delta);
        graph.mScale.update(delta);
    }
    const float scales[3] = {mScale[0].mCurrent, mScale[1].mCurrent, mScale[2].mCurrent};
    // The same 0.8 stands in placeLabels. The two must agree, or names would change size at the
    // first update after being placed.
    const float nameScales[3] = {scales[0] * 0.8f, scales[1] * 0.8f, scales[2] * 0.8f};
    for (const LABEL_T& label : mLabels) {
        if (tHudFont* name = label.mpName) {
            for (uint32_t i = 0; i < 3; ++i) name->mScale[i].setValue(nameScales[i]);
        }
        if (tHudFont* second = label.mpSecond) {
            for (uint32_t i = 0; i < 3; ++i) second->mScale[i].setValue(scales[i]);
        }
    }
}

// Zeroing mSegment makes render stop early and isGraphShown false, so the emptied value lists are
// not indexed afterwards. mAxisDirs keeps its old size, which is why its users compare it with
// mSegment.
void tHudRadarChart::kill() {
    tHudTexture::kill();
    mSegment = 0;
    killLabels();
    for (GRAPH_T& graph : mGraphs) graph.mValues.clear();
}

// Either pointer may be null, because createLabel can fail for one label and succeed for the
// other.
void tHudRadarChart::collectChildren(std::vector<tHudBase*>& list) {
    for (const LABEL_T& label : mLabels) {
        if (label.mpName) list.push_back(label.mpName);
        if (label.mpSecond) list.push_back(label.mpSecond);
    }
}

tHudFont* tHudRadarChart::createLabel() {
    // The widget is made by type name with the chart as parent, then checked by a cast. Callers
    // must accept null: setSegments, placeLabels and the JSON code all test the pointers.
    cHudCreatorParent creator(hashString("Font"), this);
    tHudBase* made = creator.create();
    auto* font = dynamic_cast<tHudFont*>(made);
    // A widget of some other type has already been created under this chart, so it is killed
    // rather than left behind unreferenced.
    if (made && !font) made->kill();
    if (!font) return nullptr;
    font->mState |= STATE_GENERATED;
    // Assigned, not or-ed in: the three drawing flags come from the chart and whatever else the
    // creator set is replaced.
    font->mHudF = mHudF & (HUDF_3D | HUDF_ZTEST | HUDF_NOZWRITE);
    font->mDrawPass = mDrawPass;
    font->mCameraFlag = mCameraFlag;
    // Drawn just before the chart, so the graphs lie over neither label.
    font->DrawPriority = DrawPriority > 0 ? static_cast<uint16_t>(DrawPriority - 1) : 0;
    const sHud* hud = sHud::get();
    // Without a hud or a matching window preset the text keeps the colours it was created with.
    const auto* preset =
        hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, mPreset))
            : nullptr;
    if (preset) {
        font->mColor[0].setValue(preset->mFontColor);
        font->mOutlineColor.setValue(preset->mFontOutlineColor);
    }
    return font;
}

void tHudRadarChart::killLabels() {
    for (LABEL_T& label : mLabels) {
        if (label.mpName) label.mpName->kill();
        if (label.mpSecond) label.mpSecond->kill();
    }
    // Clearing right after the kills keeps updateA and collectChildren from reaching a killed text
    // through an old pointer.
    mLabels.clear();
}

// Resets everything that depends on the axis count, even when the count is unchanged. paths and
// codes may be null or shorter than count; the axes beyond them get a name widget without text.
void tHudRadarChart::setSegments(uint8_t count, const std::vector<std::string>* paths,
                                 const std::vector<std::string>* codes) {
    killLabels();
    mSegment = count;
    mLabels.resize(count);
    for (size_t k = 0; k < count; ++k) {
        LABEL_T& label = mLabels[k];
        label.mpName = createLabel();
        label.mpSecond = createLabel();
        // The text is set before placeLabels runs, since placement reads the name's width and
        // height.
        if (label.mpName && paths && codes && k < paths->size() && k < codes->size())
            label.mpName->setTextFromCsv((*paths)[k], (*codes)[k]);
    }
    mAxisDirs.resize(count);
    for (size_t k = 0; k < count; ++k) {
        // Axis 0 points up and the angle grows clockwise on screen: four axes give about (0, 1),
        // (1, 0), (0, -1) and (-1, 0). Kept so that drawing needs no sine or cosine per corner. A
        // count of 0 skips the loop and with it the division.
        const float a = kFullTurn / static_cast<float>(count) * static_cast<float>(k);
        mAxisDirs[k] = Vec2(std::sin(a), std::cos(a));
    }
    placeLabels();
    for (GRAPH_T& graph : mGraphs) {
        // Values and hue shifts set earlier are discarded here, so a caller has to fill them in
        // again after changing the segments.
        graph.mValues.assign(count, VALUE_T{});
        // With the develop flag on, the defaults are overwritten by random values from 0 to 1.
        if (gAppSetup.mbDevelop) {
            for (VALUE_T& value : graph.mValues) value.mValue = randomFloat(0.0f, 1.0f);
        }
    }
    // The second graph stays hidden until a screen raises its scale.
    mGraphs[1].mScale.setValue(0.0f);
}

void tHudRadarChart::rebuildLabels() {
    // The strings are copied out first because setSegments kills the labels holding them before it
    // reads the lists.
    std::vector<std::string> paths;
    std::vector<std::string> codes;
    for (const LABEL_T& label : mLabels) {
        if (!label.mpName || label.mpName->mCsvPath.empty()) continue;
        paths.push_back(label.mpName->mCsvPath);
        codes.push_back(label.mpName->mCsvCode);
    }
    setSegments(mSegment, &paths, &codes);
}

// Puts each name just outside the chart's circle and its second text farther out on the same axis.
// It uses the sizes and scales of the moment, so it has to run again when those change.
void tHudRadarChart::placeLabels() {
    const size_t n = mLabels.size();
    const bool is3dHud = is3d();
    // Negative z is the side to which calcFrame moves the graph layers in 3D; a 2D chart keeps its
    // labels in its own plane.
    const float z = is3dHud ? -0.1f : 0.0f;
    const sFont* fonts = sFont::get();
    const uint8_t secondKind = fonts ? fonts->mDefaultFontKind : 0;
    for (size_t k = 0; k < n; ++k) {
        const float a = kFullTurn / static_cast<float>(n) * static_cast<float>(k);
        const float s = std::sin(a);
        const float c = std::cos(a);
        // Up on screen is -y in 2D and +y in 3D.
        const float v = is3dHud ? c : -c;
        // Serves as a blend weight: 0 on a vertical axis, where a label's height counts, and 1 on
        // a horizontal one, where its width does.
        const float as = std::fabs(s);
        float radius = mWidth * 0.5f + mNameRadiusOffset;
        if (tHudFont* name = mLabels[k].mpName) {
            for (uint32_t i = 0; i < 3; ++i) name->mScale[i].setValue(mScale[i].mCurrent * 0.8f);
            name->mAlign = nameAlign(s);
            // Adds half the name's extent along the axis. With a circle radius of 100 and a 100 x
            // 20 name, a vertical axis gives 100 + 10 = 110 and a horizontal one 100 + 50 = 150.
            radius += ((name->mWidth - name->mHeight) * as + name->mHeight) * 0.5f;
            float x = s * radius;
            // A side-aligned name is anchored at its edge, so half the width is taken back: in the
            // horizontal case 150 - 50 = 100, which puts the near edge on the circle.
            if (name->mAlign == LC) x -= name->mWidth * 0.5f;
            if (name->mAlign == RC) x += name->mWidth * 0.5f;
            name->mPos[0].setValue(x);
            name->mPos[1].setValue(v * radius);
            name->mPos[2].setValue(z);
        }
        if (tHudFont* second = mLabels[k].mpSecond) {
            second->mFontKind = secondKind;
            const float sx = mScale[0].mCurrent;
            const float sy = mScale[1].mCurrent;
            // radius still includes the name's half extent, so the second text clears it by 20
            // more. The chart's scale is blended between x and y by the axis direction: for sx 2,
            // sy 1, s 1 and radius 150, g is 2 x 170 = 340.
            const float g = ((sx - sy) * as + sy) * (radius + 20.0f);
            second->mPos[0].setValue(s * g);
            second->mPos[1].setValue(v * g);
            second->mPos[2].setValue(z);
            second->mAlign = secondAlign(s, v);
        }
    }
}

bool tHudRadarChart::isGraphShown(uint32_t g) const {
    // Fewer than three corners enclose no area. The size test is what lets calcCorners and the
    // write methods index mValues without checking, so ask this before calling them. g itself is
    // not checked.
    return mSegment > 2 && mGraphs[g].mScale.mCurrent >= kMinScale && mGraphs[g].mValues.size() >= mSegment;
}

int32_t tHudRadarChart::getShaderKind() const {
    // Depends on the same two fields that render passes as shader parameters, so shader and
    // parameters agree within a draw.
    return tHudCircle::chooseShaderKind(mDensity, mContrast);
}

// Reads once what all graphs, corners and colours of a draw share. It is a snapshot: take a new
// one after the chart's matrix, colour or brightness changes.
tHudRadarChart::FRAME_T tHudRadarChart::calcFrame() const {
    FRAME_T frame;
    frame.mb3d = is3d();
    frame.mMatrix = getDisplayMatrix();
    // A 3D chart pulls its layers toward the viewer; a 2D one draws in order instead.
    frame.mDepth = frame.mb3d ? row3(frame.mMatrix.r2) * -0.5f : Vec3();
    frame.mAlpha = static_cast<float>(mFinalColor.a()) / 255.0f;
    frame.mBrightness = getChainBrightness();
    frame.mMarker = frame.mb3d ? 2.0f : 4.0f;
    // sin(j pi / 2) and -cos(j pi / 2) for j = 0..3, exactly.
    static constexpr float kRimX[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    // In 2D the rim points run top, right, bottom, left. Their order is part of the fan, so a swap
    // would make its triangles cross.
    static constexpr float kRimY[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    for (uint32_t j = 0; j < 4; ++j)
        frame.mMarkerOffsets[j] =
            transformOffset(kRimX[j] * frame.mMarker, kRimY[j] * frame.mMarker, frame.mMatrix);
    return frame;
}

Color tHudRadarChart::calcVertexColor(Color color, int16_t hueShift, const FRAME_T& frame) {
    // The mask keeps alpha and green in place while red and blue trade ends: 0x80FF0000 becomes
    // 0x800000FF.
    Color c((color.value & 0xFF00FF00u) | ((color.value >> 16) & 0xFFu) | ((color.value & 0xFFu) << 16));
    // Truncates instead of rounding: 255 x 0.5 gives 127. vertexColors repeats this, so both have
    // to change together.
    c.setA(static_cast<uint8_t>(static_cast<float>(c.a()) * frame.mAlpha));
    // Brightness just under 1 counts as full. buildGraphVertices tests the same limit to choose
    // its fast colour path; with different limits its colours would part from these.
    if (frame.mBrightness <= 0.99999f) c = Color::scaleRgb(c, frame.mBrightness);
    if (hueShift != 0) c = shiftHue(c, hueShift);
    return c;
}

// Can be called for any indices: g is held to the last graph, and an axis without a value gets 0,
// which lands at the chart's centre. With width 200, length 10, value 5 and scale 1, q is 100 x
// 0.5 = 50.
Vec3 tHudRadarChart::calcCorner(uint32_t g, uint32_t k, const FRAME_T& frame) const {
    const GRAPH_T& graph = mGraphs[g < kGraphCount ? g : kGraphCount - 1];
    float sinA = 0.0f;
    float cosA = 1.0f;
    // The stored directions count only when their number matches mSegment; after kill or a direct
    // change of mSegment they describe another division of the circle.
    if (k < mAxisDirs.size() && mAxisDirs.size() == mSegment) {
        sinA = mAxisDirs[k].x;
        cosA = mAxisDirs[k].y;
    } else {
        // The fallback to 1 avoids dividing by zero when the chart has no segments.
        const float a = kFullTurn / static_cast<float>(mSegment ? mSegment : 1) * static_cast<float>(k);
        sinA = std::sin(a);
        cosA = std::cos(a);
    }
    const float value = k < graph.mValues.size() ? graph.mValues[k].mValue : 0.0f;
    const float q = mWidth * 0.5f * cornerFraction(value, mGraphLength, graph.mScale.mCurrent);
    const float y = frame.mb3d ? cosA * q : -cosA * q;
    return transformPoint(sinA * q, y, frame.mMatrix);
}

// corners needs room for mSegment entries, and the graph must have at least that many values,
// which isGraphShown guarantees.
void tHudRadarChart::calcCorners(uint32_t g, const FRAME_T& frame, Vec3* corners) const {
    const uint32_t n = mSegment;
    // Unmatched directions would be the wrong angles or too few to read, so each corner then
    // computes its own.
    if (mAxisDirs.size() != n) {
        for (uint32_t k = 0; k < n; ++k) corners[k] = calcCorner(g, k, frame);
        return;
    }
    // calcCorner's arithmetic with what every corner shares read once.
    const GRAPH_T& graph = mGraphs[g];
    const Vec2* dirs = mAxisDirs.data();
    const VALUE_T* values = graph.mValues.data();
    const float length = mGraphLength;
    const float scale = graph.mScale.mCurrent;
    const float half = mWidth * 0.5f;
    const Matrix& m = frame.mMatrix;
    // The 2D and 3D loops differ only in the sign of the vertical part; testing once out here
    // keeps the test out of the loops.
    if (frame.mb3d) {
        for (uint32_t k = 0; k < n; ++k) {
            const float q = half * cornerFraction(values[k].mValue, length, scale);
            corners[k] = transformPoint(dirs[k].x * q, dirs[k].y * q, m);
        }
    } else {
        for (uint32_t k = 0; k < n; ++k) {
            const float q = half * cornerFraction(values[k].mValue, length, scale);
            corners[k] = transformPoint(dirs[k].x * q, -dirs[k].y * q, m);
        }
    }
}

void tHudRadarChart::calcPlainColors(uint32_t g, const FRAME_T& frame, Color* plain) const {
    // Done once per graph, so an axis without a hue shift can reuse these four instead of
    // converting its colours again.
    for (uint32_t c = 0; c < COLOR_COUNT; ++c)
        plain[c] = calcVertexColor(mGraphs[g].mColor[c].mCurrent, 0, frame);
}

void tHudRadarChart::writeBody(uint32_t g, const FRAME_T& frame, const Vec3* corners, const Color* plain,
                               VERTEX_T* out) const {
    // Writes mSegment + 1 vertices, the centre first as the fan needs. The first axis is not
    // repeated at the end, unlike in writeOutline.
    const GRAPH_T& graph = mGraphs[g];
    // The centre belongs to no axis: no hue shift.
    out[0] = makeVertex(row3(frame.mMatrix.r3), plain[COLOR_BODY]);
    for (uint32_t k = 0; k < mSegment; ++k) {
        const int16_t hue = graph.mValues[k].mHueShift;
        out[k + 1] = makeVertex(
            corners[k] + frame.mDepth,
            hue ? calcVertexColor(graph.mColor[COLOR_BODY].mCurrent, hue, frame) : plain[COLOR_BODY]);
    }
}

void tHudRadarChart::writeOutline(uint32_t g, const FRAME_T& frame, const Vec3* corners, const Color* plain,
                                  VERTEX_T* out) const {
    const GRAPH_T& graph = mGraphs[g];
    // The layers step forward in 3D: body corners by half of row r2, the outline by one and marker
    // centres by one and a half. In 2D mDepth is zero and draw order alone decides.
    const Vec3 offset = frame.mDepth * 2.0f;
    // The extra step wraps to axis 0, position and hue shift alike, so a line strip comes back to
    // its start: five axes give six vertices.
    for (uint32_t k = 0; k <= mSegment; ++k) {
        const uint32_t axis = k < mSegment ? k : 0;
        const int16_t hue = graph.mValues[axis].mHueShift;
        out[k] = makeVertex(
            corners[axis] + offset,
            hue ? calcVertexColor(graph.mColor[COLOR_OUTLINE].mCurrent, hue, frame) : plain[COLOR_OUTLINE]);
    }
}

void tHudRadarChart::writeMarker(uint32_t g, uint32_t k, const FRAME_T& frame, const Vec3& corner,
                                 const Color* plain, VERTEX_T* out) const {
    const GRAPH_T& graph = mGraphs[g];
    const int16_t hue = graph.mValues[k].mHueShift;
    const Vec3 centreDepth = frame.mDepth * 3.0f;
    // A zero shift is the cheap case and takes the ready colours; otherwise both marker colours
    // are converted again with this axis's hue.
    if (hue == 0) {
        writeMarkerVertices(corner, frame, centreDepth, plain[COLOR_POINT_IN], plain[COLOR_POINT_OUT], out);
        return;
    }
    writeMarkerVertices(corner, frame, centreDepth,
                        calcVertexColor(graph.mColor[COLOR_POINT_IN].mCurrent, hue, frame),
                        calcVertexColor(graph.mColor[COLOR_POINT_OUT].mCurrent, hue, frame), out);
}

// Fills out with the body, the outline and then the markers, and returns the number of vertices.
// For five axes the body takes 0 to 5, the outline 6 to 11, and the markers start at 12. out must
// have room for graphVertexCount(mSegment).
uint32_t tHudRadarChart::buildGraphVertices(uint32_t g, const FRAME_T& frame, VERTEX_T* out) const {
    // The range test comes first because isGraphShown indexes mGraphs with g. A hidden graph
    // writes nothing and returns 0.
    if (g >= kGraphCount || !isGraphShown(g)) return 0;
    const uint32_t n = mSegment;
    // The corners as calcCorners makes them, here made one by one as they are written; only
    // axes made without their directions take the long way.
    const bool direct = mAxisDirs.size() == n;
    // Filled and read only when the stored directions cannot be used; otherwise it stays unset.
    CORNERS_T room;
    if (!direct) calcCorners(g, frame, room.mAt);
    // writeBody, writeOutline and writeMarker in one pass over the axes.
    const GRAPH_T& graph = mGraphs[g];
    const VALUE_T* values = graph.mValues.data();
    const Vec2* dirs = mAxisDirs.data();
    const float length = mGraphLength;
    const float scale = graph.mScale.mCurrent;
    const float half = mWidth * 0.5f;
    // Up on screen is -y in 2D: (-cos) q, as calcCorner has it.
    const float upSign = frame.mb3d ? 1.0f : -1.0f;
    VERTEX_T* body = out;
    VERTEX_T* outline = out + n + 1;
    VERTEX_T* markers = out + 2 * (n + 1);
    const Vec3 outlineDepth = frame.mDepth * 2.0f;
    const Vec3 centreDepth = frame.mDepth * 3.0f;
#if defined(__SSE2__)
    // The same sums lane by lane, in the same order, so every float is the scalar one. The
    // matrix, depths and rim offsets stay in registers: the vertex stores could otherwise
    // alias them and force a reload for every corner.
    const Matrix& m = frame.mMatrix;
    // Row r2 is not loaded because corners have z = 0 before the transform; its effect enters
    // through the depths alone.
    const __m128 row0 = lanesOf(&m.r0.x);
    const __m128 row1 = lanesOf(&m.r1.x);
    const __m128 origin = lanesOf(&m.r3.x);
    const __m128 bodyDepth = lanesOf(frame.mDepth);
    const __m128 lineDepth = lanesOf(outlineDepth);
    const __m128 pointDepth = lanesOf(centreDepth);
    const __m128 rim[4] = {lanesOf(frame.mMarkerOffsets[0]), lanesOf(frame.mMarkerOffsets[1]),
                           lanesOf(frame.mMarkerOffsets[2]), lanesOf(frame.mMarkerOffsets[3])};
    // Clears the fourth lane, which an infinite or NaN coordinate turns to NaN.
    const __m128 xyzMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    __m128i colors;
    if (frame.mBrightness <= 0.99999f) {
        Color scaled[COLOR_COUNT];
        // vertexColors does not scale brightness, so a dimmed chart takes the scalar conversion
        // and packs its results in the same lane order.
        calcPlainColors(g, frame, scaled);
        colors = _mm_setr_epi32(static_cast<int>(scaled[0].value), static_cast<int>(scaled[1].value),
                                static_cast<int>(scaled[2].value), static_cast<int>(scaled[3].value));
    } else {
        const auto& c = graph.mColor;
        colors = vertexColors(
            _mm_setr_epi32(static_cast<int>(c[0].mCurrent.value), static_cast<int>(c[1].mCurrent.value),
                           static_cast<int>(c[2].mCurrent.value), static_cast<int>(c[3].mCurrent.value)),
            frame.mAlpha);
    }
    // Each colour alone in the fourth lane.
    const __m128 plainLanes[COLOR_COUNT] = {_mm_castsi128_ps(_mm_slli_si128(colors, 12)),
                                            _mm_castsi128_ps(_mm_slli_si128(_mm_srli_si128(colors, 4), 12)),
                                            _mm_castsi128_ps(_mm_slli_si128(_mm_srli_si128(colors, 8), 12)),
                                            _mm_castsi128_ps(_mm_slli_si128(_mm_srli_si128(colors, 12), 12))};
    // origin comes from lanesOf with +0 in its fourth lane, so the centre needs no mask before its
    // colour is or-ed in.
    storeVertex(body, origin, plainLanes[COLOR_BODY]);
    // Writes all the vertices of axis k: one in the body, one in the outline and five in its
    // marker. The corner must arrive with +0 in the fourth lane; the depths and rim offsets have
    // +0 there too, so the sums keep it.
    const auto writeAxis = [&](uint32_t k, __m128 corner) {
        __m128 lanes[COLOR_COUNT] = {plainLanes[0], plainLanes[1], plainLanes[2], plainLanes[3]};
        // A shifted axis replaces all four colours, while the shared ones stay untouched for the
        // next axis.
        if (const int16_t hue = values[k].mHueShift) {
            for (uint32_t c = 0; c < COLOR_COUNT; ++c)
                lanes[c] = colorLane(calcVertexColor(graph.mColor[c].mCurrent, hue, frame));
        }
        storeVertex(body + k + 1, _mm_add_ps(corner, bodyDepth), lanes[COLOR_BODY]);
        storeVertex(outline + k, _mm_add_ps(corner, lineDepth), lanes[COLOR_OUTLINE]);
        VERTEX_T* marker = markers + k * kMarkerVertices;
        storeVertex(marker, _mm_add_ps(corner, pointDepth), lanes[COLOR_POINT_IN]);
        for (uint32_t j = 0; j < 4; ++j)
            storeVertex(marker + j + 1, _mm_add_ps(corner, rim[j]), lanes[COLOR_POINT_OUT]);
    };
    // x row0 + y row1 + origin, the fourth lane cleared.
    const auto cornerAt = [&](__m128 x, __m128 y) {
        // Adds in transformPoint's order, x part plus y part and then the origin; another grouping
        // could change the last bits.
        return _mm_and_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, row0), _mm_mul_ps(y, row1)), origin), xyzMask);
    };
    uint32_t k = 0;
    // cornerReach4 divides by length without a test, so a zero length leaves k at 0 and all axes
    // go to the loop below, where cornerFraction handles it.
    if (direct && length != 0.0f) {
        // Four axes at a time: their values and directions read as lanes.
        static_assert(sizeof(VALUE_T) == 8 && sizeof(Vec2) == 8);
        const __m128 up = _mm_set1_ps(upSign);
        // Six axes make one round here, for 0 to 3, and leave 4 and 5 to the loop below. The
        // condition also keeps the eight-float loads inside the arrays.
        for (; k + 4 <= n; k += 4) {
            const float* v = &values[k].mValue;
            const float* d = &dirs[k].x;
            // Two loads cover four VALUE_T records. The even floats are the values; the odd ones
            // hold the other bytes of each record and are dropped unread.
            const __m128 q =
                cornerReach4(evenLanes(_mm_loadu_ps(v), _mm_loadu_ps(v + 4)), length, scale, half);
            const __m128 d01 = _mm_loadu_ps(d);
            const __m128 d23 = _mm_loadu_ps(d + 4);
            const __m128 xs = _mm_mul_ps(evenLanes(d01, d23), q);
            // The sign is applied before q, matching upSign * dirs[k].y * q in the loop below.
            const __m128 ys = _mm_mul_ps(_mm_mul_ps(up, oddLanes(d01, d23)), q);
            // The shuffles 0x00, 0x55, 0xAA and 0xFF spread lane 0, 1, 2 or 3 over a whole
            // register, so one axis's x and y can multiply complete matrix rows.
            writeAxis(k, cornerAt(_mm_shuffle_ps(xs, xs, 0x00), _mm_shuffle_ps(ys, ys, 0x00)));
            writeAxis(k + 1, cornerAt(_mm_shuffle_ps(xs, xs, 0x55), _mm_shuffle_ps(ys, ys, 0x55)));
            writeAxis(k + 2, cornerAt(_mm_shuffle_ps(xs, xs, 0xAA), _mm_shuffle_ps(ys, ys, 0xAA)));
            writeAxis(k + 3, cornerAt(_mm_shuffle_ps(xs, xs, 0xFF), _mm_shuffle_ps(ys, ys, 0xFF)));
        }
    }
    // Takes up where the four-wide loop stopped: the last one to three axes, or all of them when
    // that loop was not entered.
    for (; k < n; ++k) {
        if (direct) {
            const float q = half * cornerFraction(values[k].mValue, length, scale);
            writeAxis(k, cornerAt(_mm_set1_ps(dirs[k].x * q), _mm_set1_ps(upSign * dirs[k].y * q)));
        } else {
            writeAxis(k, lanesOf(room.mAt[k]));
        }
    }
#else
    // The same vertices without SSE2. A change to layout, depth or colour belongs in both branches
    // and in the three write methods that render uses.
    Color plain[COLOR_COUNT];
    calcPlainColors(g, frame, plain);
    body[0] = makeVertex(row3(frame.mMatrix.r3), plain[COLOR_BODY]);
    for (uint32_t k = 0; k < n; ++k) {
        Vec3 corner;
        if (direct) {
            const float q = half * cornerFraction(values[k].mValue, length, scale);
            corner = transformPoint(dirs[k].x * q, upSign * dirs[k].y * q, frame.mMatrix);
        } else {
            corner = room.mAt[k];
        }
        VERTEX_T* marker = markers + k * kMarkerVertices;
        if (const int16_t hue = values[k].mHueShift) {
            body[k + 1] = makeVertex(corner + frame.mDepth,
                                     calcVertexColor(graph.mColor[COLOR_BODY].mCurrent, hue, frame));
            outline[k] = makeVertex(corner + outlineDepth,
                                    calcVertexColor(graph.mColor[COLOR_OUTLINE].mCurrent, hue, frame));
            writeMarkerVertices(corner, frame, centreDepth,
                                calcVertexColor(graph.mColor[COLOR_POINT_IN].mCurrent, hue, frame),
                                calcVertexColor(graph.mColor[COLOR_POINT_OUT].mCurrent, hue, frame), marker);
            continue;
        }
        body[k + 1] = makeVertex(corner + frame.mDepth, plain[COLOR_BODY]);
        outline[k] = makeVertex(corner + outlineDepth, plain[COLOR_OUTLINE]);
        writeMarkerVertices(corner, frame, centreDepth, plain[COLOR_POINT_IN], plain[COLOR_POINT_OUT],
                            marker);
    }
#endif
    // The strip closes on axis 0's vertex.
    outline[n] = outline[0];
    return graphVertexCount(n);
}

// The base draws first, so the graphs lie over the chart's own picture. Graphs are drawn whole,
// one after the other, which in 2D puts the second over the first.
void tHudRadarChart::render() {
    tHudTexture::render();
    // Returns before any shader is touched when there are too few axes for a shape.
    if (mSegment <= 2) return;
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    const FRAME_T frame = calcFrame();
    const int32_t kind = getShaderKind();
    graphics->applyShader(kind, mGraphBlend);
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    graphics->setShaderParams(kind, !frame.mb3d, param);
    Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    if (!ring) return;
    const uint32_t n = mSegment;
    // The room is shared by all graphs and overwritten for each one, so a graph's corners are good
    // only until the next calcCorners.
    CORNERS_T room;
    Vec3* const corners = room.mAt;
    Color plain[COLOR_COUNT];
    for (uint32_t g = 0; g < kGraphCount; ++g) {
        if (!isGraphShown(g)) continue;
        calcCorners(g, frame, corners);
        calcPlainColors(g, frame, plain);
        // Each piece in room of its own: the fans are indexed from vertex 0.
        auto* body = static_cast<VERTEX_T*>(Zarnik::allocVertices(kColorVertexFormat, n + 1));
        writeBody(g, frame, corners, plain, body);
        // Writing has to be finished and the ring unmapped before the draw; the pointer must not
        // be used after this.
        ring->unmap();
        // The call returns the index count for a fan of that many vertices; with 0 there is
        // nothing to draw and the piece is skipped.
        if (const uint32_t indices = graphics->drawLineFan(n + 1))
            Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        auto* outline = static_cast<VERTEX_T*>(Zarnik::allocVertices(kColorVertexFormat, n + 1));
        writeOutline(g, frame, corners, plain, outline);
        ring->unmap();
        // Needs no indices: n + 1 vertices already form the closed line, the last repeating axis
        // 0.
        Zarnik::draw(n + 1, Zarnik::TOPOLOGY_LINE_STRIP);
        for (uint32_t k = 0; k < n; ++k) {
            auto* marker = static_cast<VERTEX_T*>(Zarnik::allocVertices(kColorVertexFormat, kMarkerVertices));
            writeMarker(g, k, frame, corners[k], plain, marker);
            ring->unmap();
            if (const uint32_t indices = graphics->drawLineFan(kMarkerVertices))
                Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        }
    }
}

// Members equal to their defaults are left out to be restored by the defaults on reading. mSegment
// is written regardless.
void tHudRadarChart::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    jsonWriteU8(text, "mSegment", mSegment, depth, ",");
    if (mGraphBlend != kDefaultGraphBlend) jsonWriteU8(text, "mGraphBlend", mGraphBlend, depth, ",");
    std::string paths;
    std::string codes;
    for (const LABEL_T& label : mLabels) {
        if (!label.mpName || label.mpName->mCsvPath.empty()) continue;
        // Each entry ends with a comma, so two names give "a,b,"; splitList drops the empty piece
        // after the last one.
        paths += label.mpName->mCsvPath + ",";
        codes += label.mpName->mCsvCode + ",";
    }
    jsonWriteString(text, "BarNamePath", paths, depth, ",");
    jsonWriteString(text, "BarNameCode", codes, depth, ",");
    if (mNameRadiusOffset != 0.0f) jsonWriteFloat(text, "mNameRadiusOffset", mNameRadiusOffset, depth, ",");
    for (uint32_t g = 0; g < kGraphCount; ++g) {
        const std::string key = "Fill" + std::to_string(g);
        // Opens the "Fill" member for one graph and closes it when the scope ends, so the colours
        // and the end member have to be written inside the loop body.
        const cJsonWriteScope scope(text, key.c_str(), depth);
        const uint8_t innerDepth = static_cast<uint8_t>(depth + 1);
        for (uint32_t c = 0; c < COLOR_COUNT; ++c) {
            // Saves the colour as it stands now; one caught in the middle of easing is stored at
            // that in-between value.
            const Color color = mGraphs[g].mColor[c].mCurrent;
            if (!(color == kDefaultColors[c]))
                jsonWriteHex(text, kColorKeys[c], color.value, innerDepth, ",");
        }
        jsonWriteEndMember(text, innerDepth);
    }
    // Comes last because the members above all end with a comma and need something to follow them.
    tHudTexture::writeJson(text, depth, inner);
}

// A member missing from the object leaves its field as it was, so a partial layout changes only
// what it names.
void tHudRadarChart::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    int8_t byte = 0;
    if (jsonGetS8(byte, object, "mSegment")) mSegment = static_cast<uint8_t>(byte);
    if (jsonGetS8(byte, object, "mGraphBlend")) {
        // Checked while still signed: a negative byte cast to uint8_t would become a large blend
        // number. A value outside the range is logged and the old blend kept.
        if (byte < 0 || byte > 13) {
            VX_WARNING("tHudRadarChart::readJson: mGraphBlend %d outside 0-13, kept %d (%s)", byte,
                       mGraphBlend, mName.c_str());
        } else {
            mGraphBlend = static_cast<uint8_t>(byte);
        }
    }
    std::string pathText;
    std::string codeText;
    jsonGetString(pathText, object, "BarNamePath");
    jsonGetString(codeText, object, "BarNameCode");
    jsonGetFloat(mNameRadiusOffset, object, "mNameRadiusOffset");
    for (uint32_t g = 0; g < kGraphCount; ++g) {
        const std::string key = "Fill" + std::to_string(g);
        const picojson::object* fill = findFillObject(object, key.c_str(), mName);
        if (!fill) continue;
        for (uint32_t c = 0; c < COLOR_COUNT; ++c) {
            uint32_t value = 0;
            // setValue is reached only for a key that was found, so the other colours of the graph
            // stay unchanged.
            if (jsonGetU32(value, *fill, kColorKeys[c])) mGraphs[g].mColor[c].setValue(Color(value));
        }
    }
    const std::vector<std::string> paths = splitList(pathText);
    const std::vector<std::string> codes = splitList(codeText);
    // Has to come after the members above, since it creates labels for the new count and places
    // them with the new name offset. It also clears the graph values, so a screen sets them after
    // loading.
    setSegments(mSegment, &paths, &codes);
}

}  // namespace Vx
