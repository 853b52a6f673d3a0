#include "stage/cBgObjectPath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTypes.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "math/Color.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgObjectPlane.h"
#include "stage/iBoMaterial.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {

constexpr const char* kWho = "cBgObjectPath::readJson";
constexpr uint8_t kKeyDepth = 3;
constexpr uint8_t kPointKeyDepth = 5;
constexpr float kPi = 3.14159265359f;

Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

bool isRangeSet(const Vx::cRangeValue<float>& range) {
    return std::fabs(range.mMin) > 1e-5f || std::fabs(range.mMax) > 1e-5f;
}

// A value between the range's ends at a blend drawn from 0..1.
float randomInRange(const Vx::cRangeValue<float>& range) {
    const float r = std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
    return range.mMin + (range.mMax - range.mMin) * r;
}

// The strip is built for every move of a path, so its per-sample arithmetic is kept inline
// here. Each helper does the same operations in the same order as its Vx counterpart, so the
// vertices match those the general functions give, bit for bit.
inline Vec3 normalised(const Vec3& a) {
    const float lengthSquared = Vec3::lengthSq(a);
    if (lengthSquared == std::numeric_limits<float>::infinity()) {
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        return {kNaN, kNaN, kNaN};
    }
    const float len = std::sqrt(lengthSquared);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {a.x / len, a.y / len, a.z / len};
}

inline Vec3 transformPoint(const Vec3& p, const Vx::Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

inline Vec3 transformDirection(const Vec3& v, const Vx::Matrix& m) {
    return {(v.x * m.r0.x + v.y * m.r1.x) + v.z * m.r2.x, (v.x * m.r0.y + v.y * m.r1.y) + v.z * m.r2.y,
            (v.x * m.r0.z + v.y * m.r1.z) + v.z * m.r2.z};
}

// One byte of Vx::lerpColor.
inline uint8_t lerpByte(uint32_t from, uint32_t to, float t) {
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    const float v = static_cast<float>(diff) * t + static_cast<float>(from);
    return static_cast<uint8_t>(v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v)
                                                                         : INT32_MIN);
}

// Vx::Vec3::slerp between two point normals, with the angle worked out once for the pair.
struct NormalBlend {
    Vec3 a;
    Vec3 b;
    float theta = 0.0f;
    float sinTheta = 0.0f;
    bool mbEnd = true;  // the angle is too small to blend: every sample takes b

    void set(const Vec3& from, const Vec3& to) {
        a = from;
        b = to;
        const float d = std::clamp(Vec3::dot(a, b), -1.0f, 1.0f);
        theta = std::acos(d);
        sinTheta = std::sin(theta);
        mbEnd = std::fabs(sinTheta) < Vx::kNearlyZero;
    }
    Vec3 at(float t) const {
        if (mbEnd) return b;
        const float wa = std::sin((1.0f - t) * theta);
        const float wb = std::sin(t * theta);
        return normalised({(wa * a.x + wb * b.x) / sinTheta, (wa * a.y + wb * b.y) / sinTheta,
                           (wa * a.z + wb * b.z) / sinTheta});
    }
};

// A sample's normal, in the path's space and transformed.
struct SampleNormal {
    Vec3 local;
    Vec3 world;
};

// Four lanes of float arithmetic: one SSE register where the target has one, else an array.
// Each lane operation is the single IEEE operation the scalar code would do (add, multiply,
// divide and square root are correctly rounded either way), so a lane's result is bit for
// bit the scalar one.
struct Lanes {
#if defined(__SSE2__)
    __m128 v;
    static Lanes load(const float* p) {
        return {_mm_loadu_ps(p)};
    }
    static Lanes all(float x) {
        return {_mm_set1_ps(x)};
    }
    void store(float* p) const {
        _mm_storeu_ps(p, v);
    }
    friend Lanes operator+(Lanes a, Lanes b) {
        return {_mm_add_ps(a.v, b.v)};
    }
    friend Lanes operator-(Lanes a, Lanes b) {
        return {_mm_sub_ps(a.v, b.v)};
    }
    friend Lanes operator*(Lanes a, Lanes b) {
        return {_mm_mul_ps(a.v, b.v)};
    }
    friend Lanes operator/(Lanes a, Lanes b) {
        return {_mm_div_ps(a.v, b.v)};
    }
    friend Lanes squareRoot(Lanes a) {
        return {_mm_sqrt_ps(a.v)};
    }
    friend Lanes operator-(Lanes a) {
        return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
    }
    // Masks: every bit of a lane set where the comparison holds.
    friend Lanes isLess(Lanes a, Lanes b) {
        return {_mm_cmplt_ps(a.v, b.v)};
    }
    friend Lanes isEqual(Lanes a, Lanes b) {
        return {_mm_cmpeq_ps(a.v, b.v)};
    }
    friend Lanes select(Lanes mask, Lanes a, Lanes b) {
        return {_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v))};
    }
#else
    float v[4];
    static Lanes load(const float* p) {
        return {{p[0], p[1], p[2], p[3]}};
    }
    static Lanes all(float x) {
        return {{x, x, x, x}};
    }
    void store(float* p) const {
        std::memcpy(p, v, sizeof(v));
    }
    template <typename F>
    static Lanes each(Lanes a, Lanes b, F f) {
        return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
    }
    static float mask(bool on) {
        return std::bit_cast<float>(on ? 0xFFFFFFFFu : 0u);
    }
    friend Lanes operator+(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return x + y; });
    }
    friend Lanes operator-(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return x - y; });
    }
    friend Lanes operator*(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return x * y; });
    }
    friend Lanes operator/(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return x / y; });
    }
    friend Lanes squareRoot(Lanes a) {
        return each(a, a, [](float x, float) { return std::sqrt(x); });
    }
    friend Lanes operator-(Lanes a) {
        return each(a, a, [](float x, float) { return -x; });
    }
    friend Lanes isLess(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return mask(x < y); });
    }
    friend Lanes isEqual(Lanes a, Lanes b) {
        return each(a, b, [](float x, float y) { return mask(x == y); });
    }
    friend Lanes select(Lanes m, Lanes a, Lanes b) {
        Lanes out;
        for (int i = 0; i < 4; ++i) {
            const uint32_t bits = std::bit_cast<uint32_t>(m.v[i]);
            out.v[i] = std::bit_cast<float>((bits & std::bit_cast<uint32_t>(a.v[i])) |
                                            (~bits & std::bit_cast<uint32_t>(b.v[i])));
        }
        return out;
    }
#endif
};

struct Vec3Lanes {
    Lanes x, y, z;
};

// Vx::lerpColor of two 0xAARRGGBB colours at four blends, with each channel's start and
// difference spread over the lanes once for a run of blends.
struct ColourLanes {
    Lanes from[4];
    Lanes diff[4];

    ColourLanes(uint32_t a, uint32_t b) {
        for (int c = 0; c < 4; ++c) {
            const uint32_t x = (a >> (8 * c)) & 0xFFu;
            const uint32_t y = (b >> (8 * c)) & 0xFFu;
            from[c] = Lanes::all(static_cast<float>(x));
            diff[c] = Lanes::all(static_cast<float>(static_cast<int>(y) - static_cast<int>(x)));
        }
    }
    void at(Lanes t, uint32_t* out) const {
#if defined(__SSE2__)
        __m128i argb = _mm_setzero_si128();
        for (int c = 0; c < 4; ++c) {
            const Lanes v = diff[c] * t + from[c];
            // Out of range and NaN truncate to INT32_MIN, as the scalar conversion is made to.
            const __m128i byte = _mm_and_si128(_mm_cvttps_epi32(v.v), _mm_set1_epi32(0xFF));
            argb = _mm_or_si128(argb, _mm_slli_epi32(byte, 8 * c));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), argb);
#else
        for (int i = 0; i < 4; ++i) {
            uint32_t argb = 0;
            for (int c = 0; c < 4; ++c) {
                const float v = diff[c].v[i] * t.v[i] + from[c].v[i];
                const int32_t whole =
                    v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MIN;
                argb |= (static_cast<uint32_t>(whole) & 0xFFu) << (8 * c);
            }
            out[i] = argb;
        }
#endif
    }
};

inline Lanes dotLanes(const Vec3Lanes& a, const Vec3Lanes& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

inline Vec3Lanes crossLanes(const Vec3Lanes& a, const Vec3Lanes& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// normalised() in every lane.
inline Vec3Lanes normalisedLanes(const Vec3Lanes& a) {
    const Lanes lengthSquared = dotLanes(a, a);
    const Lanes len = squareRoot(lengthSquared);
    const Lanes overflow = isEqual(lengthSquared, Lanes::all(std::numeric_limits<float>::infinity()));
    const Lanes zero = isEqual(len, Lanes::all(0.0f));
    const Lanes nan = Lanes::all(std::numeric_limits<float>::quiet_NaN());
    const Lanes none = Lanes::all(0.0f);
    auto pick = [&](Lanes c) { return select(overflow, nan, select(zero, none, c / len)); };
    return {pick(a.x), pick(a.y), pick(a.z)};
}

// The inputs of a run of pairs, a row per value: index 1 and up hold the run's samples, index 0
// the sample before them (or, for the strip's first pair, its step). Colours are 0xAARRGGBB
// with the alpha the vertex gets (the strip's ends fade to 0). A run holds the samples of
// several spans, so that the pairs are written four at a time across the spans' ends.
struct StripRows {
    // Samples a run takes before it is written; a span adds at most 126 (mSegment is at most
    // 127), and a group's lanes past the last are read too.
    static constexpr size_t kRun = 64;
    static constexpr size_t kSize = 1 + kRun + 126 + 4;
    enum : size_t { P_X, P_Y, P_Z, NL_X, NL_Y, NL_Z, NW_X, NW_Y, NW_Z, W, C, kInputs };
    alignas(16) float in[kInputs][kSize] = {};
    uint32_t colours[kSize] = {};

    void setPosition(size_t at, const Vec3& p) {
        in[P_X][at] = p.x;
        in[P_Y][at] = p.y;
        in[P_Z][at] = p.z;
    }
    void setNormal(size_t at, const Vec3& local, const Vec3& world) {
        const float values[6] = {local.x, local.y, local.z, world.x, world.y, world.z};
        for (size_t k = 0; k < 6; ++k) in[NL_X + k][at] = values[k];
    }
    // Zeros in the four lanes from the index on: a write's last group reads that far past its
    // samples, and works those lanes out from them without writing them.
    void pad(size_t from) {
        for (auto& values : in) Lanes::all(0.0f).store(values + from);
        std::memset(colours + from, 0, 4 * sizeof(uint32_t));
    }
    // Moves the four samples from the index on to the start of the rows (the last written
    // and the three or fewer that wait).
    void carry(size_t from) {
        for (auto& values : in) Lanes::load(values + from).store(values);
        std::memcpy(colours, colours + from, 4 * sizeof(uint32_t));
    }
};

// Fills the strip pair by pair; the running length carries the v coordinate along the curve.
// Pairs are gathered four at a time and worked out in lanes: the three normalisations of a
// pair are most of its cost, and their divisions and roots run four to an instruction.
struct StripWriter {
    // The path's settings as copies: the vertex stores could otherwise overwrite them as far as
    // the compiler knows, and they would be read again for every pair.
    explicit StripWriter(const cBgObjectPath& path, cBgObjectPath::VERTEX_T* out)
        : cursor(out),
          m(path.mMatrix),
          width(path.mWidth),
          uvOffset(path.mUvOffset),
          uvRepeat(path.mUvRepeat),
          mbUFix((path.mPathFlag & cBgObjectPath::PATH_FLAG_UV_U_FIX) != 0) {}

    cBgObjectPath::VERTEX_T* cursor;
    const Vx::Matrix m;
    const float width;
    const Vx::Vec2 uvOffset;
    const Vx::Vec2 uvRepeat;
    const bool mbUFix;
    float length = 0.0f;
    // The settings spread over the lanes once: the matrix by output axis, then the scalars.
    const std::array<Lanes, 3> mx{Lanes::all(m.r0.x), Lanes::all(m.r1.x), Lanes::all(m.r2.x)};
    const std::array<Lanes, 3> my{Lanes::all(m.r0.y), Lanes::all(m.r1.y), Lanes::all(m.r2.y)};
    const std::array<Lanes, 3> mz{Lanes::all(m.r0.z), Lanes::all(m.r1.z), Lanes::all(m.r2.z)};
    const Vec3Lanes mt{Lanes::all(m.r3.x), Lanes::all(m.r3.y), Lanes::all(m.r3.z)};
    const Lanes widths = Lanes::all(width);
    const Lanes uOffsets = Lanes::all(uvOffset.x);
    const Lanes uRepeats = Lanes::all(uvRepeat.x);
    const Lanes uFixedRange = Lanes::all(uvRepeat.x * 0.5f);
    const Lanes vRepeats = Lanes::all(uvRepeat.y);
    const Lanes vOffsets = Lanes::all(uvOffset.y);

    // Writes the pairs whose inputs are at..at+count-1 in the rows, four at a time; a group's
    // lanes past the count are worked out from whatever the rows hold there and not written.
    // The first pair of the strip (first) does not move v on.
    void write(const StripRows& rows, size_t at, size_t count, bool first) {
        for (size_t done = 0; done < count; done += 4)
            writeGroup(rows, at + done, std::min<size_t>(4, count - done), first && done == 0);
    }

    void writeGroup(const StripRows& rows, size_t at, size_t count, bool first) {
        auto vec = [&](size_t row) {
            return Vec3Lanes{Lanes::load(&rows.in[row][at]), Lanes::load(&rows.in[row + 1][at]),
                             Lanes::load(&rows.in[row + 2][at])};
        };
        const Vec3Lanes p = vec(StripRows::P_X);
        const Vec3Lanes previous{Lanes::load(&rows.in[StripRows::P_X][at - 1]),
                                 Lanes::load(&rows.in[StripRows::P_Y][at - 1]),
                                 Lanes::load(&rows.in[StripRows::P_Z][at - 1])};
        // The first pair's step is its own (toward the next point), held in the row before it.
        const Vec3Lanes d =
            first ? previous : Vec3Lanes{p.x - previous.x, p.y - previous.y, p.z - previous.z};
        const Vec3Lanes normalLocal = vec(StripRows::NL_X);
        const Vec3Lanes normalWorld = vec(StripRows::NW_X);

        const Lanes dl = squareRoot(dotLanes(d, d));
        const Lanes still = isLess(dl, Lanes::all(1e-5f));
        const Vec3Lanes unit{select(still, Lanes::all(1.0f), d.x / dl),
                             select(still, Lanes::all(0.0f), d.y / dl),
                             select(still, Lanes::all(0.0f), d.z / dl)};
        const Vec3Lanes s = normalisedLanes(crossLanes(unit, normalLocal));
        const Lanes step = dl * Lanes::load(&rows.in[StripRows::C][at]);
        const Lanes h = (Lanes::load(&rows.in[StripRows::W][at]) * widths) * Lanes::all(0.5f);
        const Lanes range = mbUFix ? uFixedRange : (uRepeats * h) * Lanes::all(0.01f);
        auto turn = [](const Vec3Lanes& v, const std::array<Lanes, 3>& r) {
            return (v.x * r[0] + v.y * r[1]) + v.z * r[2];
        };
        const Vec3Lanes side{turn(s, mx), turn(s, my), turn(s, mz)};
        const Vec3Lanes cross = normalisedLanes(crossLanes(side, normalWorld));
        const Vec3Lanes offset{s.x * h, s.y * h, s.z * h};
        const Vec3Lanes ends[2] = {{p.x - offset.x, p.y - offset.y, p.z - offset.z},
                                   {p.x + offset.x, p.y + offset.y, p.z + offset.z}};

        Vec3Lanes placed[2];
        for (size_t e = 0; e < 2; ++e) {
            placed[e] = {turn(ends[e], mx) + mt.x, turn(ends[e], my) + mt.y, turn(ends[e], mz) + mt.z};
        }
        const Lanes u[2] = {uOffsets - range, uOffsets + range};

        // The length runs on from pair to pair; v follows from each pair's length in lanes.
        alignas(16) float steps[4];
        alignas(16) float lengths[4] = {};
        step.store(steps);
        for (size_t i = 0; i < count; ++i) {
            if (!first || i != 0) length += steps[i];
            lengths[i] = length;
        }
        alignas(16) float vs[4];
        ((Lanes::load(lengths) * vRepeats) * Lanes::all(0.01f) + vOffsets).store(vs);
#if defined(__SSE2__)
        // The colour word as the vertex holds it: R, G, B, A from 0xAARRGGBB.
        const __m128i argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&rows.colours[at]));
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i rgba =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 16), byte),
                                      _mm_and_si128(argb, _mm_set1_epi32(static_cast<int32_t>(0xFF00FF00u)))),
                         _mm_slli_epi32(_mm_and_si128(argb, byte), 16));
        const __m128 colour = _mm_castsi128_ps(rgba);
        const __m128 v = _mm_load_ps(vs);
        // Each vertex is written as four quads of floats, lane by lane: bytes 0, 16, 32 and 44,
        // the last overlapping the third by the cross's z, so nothing is written past a vertex.
        for (size_t e = 0; e < 2; ++e) {
            __m128 q[4][4] = {{placed[e].x.v, placed[e].y.v, placed[e].z.v, normalWorld.x.v},
                              {normalWorld.y.v, normalWorld.z.v, side.x.v, side.y.v},
                              {side.z.v, cross.x.v, cross.y.v, cross.z.v},
                              {cross.z.v, colour, u[e].v, v}};
            for (auto& quad : q) _MM_TRANSPOSE4_PS(quad[0], quad[1], quad[2], quad[3]);
            for (size_t i = 0; i < count; ++i) {
                auto* base = reinterpret_cast<float*>(reinterpret_cast<char*>(&cursor[2 * i + e]));
                _mm_storeu_ps(base, q[0][i]);
                _mm_storeu_ps(base + 4, q[1][i]);
                _mm_storeu_ps(base + 8, q[2][i]);
                _mm_storeu_ps(base + 11, q[3][i]);
            }
        }
        cursor += 2 * count;
#else
        auto lane = [](const Lanes& l, size_t i) { return l.v[i]; };
        for (size_t i = 0; i < count; ++i) {
            for (size_t e = 0; e < 2; ++e) {
                cBgObjectPath::VERTEX_T& vertex = cursor[e];
                const Vec3Lanes* fields[4] = {&placed[e], &normalWorld, &side, &cross};
                float* slots[4] = {vertex.mPosition, vertex.mNormal, vertex.mSide, vertex.mCross};
                for (size_t f = 0; f < 4; ++f) {
                    slots[f][0] = lane(fields[f]->x, i);
                    slots[f][1] = lane(fields[f]->y, i);
                    slots[f][2] = lane(fields[f]->z, i);
                }
                const uint32_t argb = rows.colours[at + i];
                vertex.mColor[0] = static_cast<uint8_t>(argb >> 16);
                vertex.mColor[1] = static_cast<uint8_t>(argb >> 8);
                vertex.mColor[2] = static_cast<uint8_t>(argb);
                vertex.mColor[3] = static_cast<uint8_t>(argb >> 24);
                vertex.mU = lane(u[e], i);
                vertex.mV = vs[i];
            }
            cursor += 2;
        }
#endif
    }
};

}  // namespace

cBgObjectPath::cBgObjectPath() {
    mKind = KIND_PATH;
    mPoints.resize(2);
    mPoints[1].mPosition = Vec3(0.0f, 0.0f, -100.0f);
}

cBgObjectPath::~cBgObjectPath() = default;

cBgObjectPath::cBgObjectPath(const cBgObjectPath& other)
    : iBgObject(other),
      mPathFlag(other.mPathFlag),
      mSegment(other.mSegment),
      mWidth(other.mWidth),
      mUvOffset(other.mUvOffset),
      mUvRepeat(other.mUvRepeat),
      mBeginForce(other.mBeginForce),
      mEndForce(other.mEndForce),
      mPoints(other.mPoints),
      mBoundsCentre(other.mBoundsCentre),
      mEndPoint(other.mEndPoint),
      mBoundsHalf(other.mBoundsHalf),
      mStripBox(other.mStripBox) {}

// --- curve ---

Vec3 cBgObjectPath::getPathPosition(float t) const {
    const size_t n = mPoints.size();
    if (n == 0) return {};
    if (n == 1) return mPoints[0].mPosition;
    if (n == 2) return mPoints[0].mPosition + (mPoints[1].mPosition - mPoints[0].mPosition) * t;
    const int32_t k = static_cast<int32_t>(t);
    const int32_t last = static_cast<int32_t>(n) - 1;
    auto at = [&](int32_t i) { return mPoints[static_cast<size_t>(std::clamp(i, 0, last))].mPosition; };
    return Vx::catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2), t - static_cast<float>(k));
}

namespace {
// The weights of Vx::catmullRom at the fraction f, summed by the callers in its pairs, so a
// width or a strip point comes out bit for bit as the curve's own.
inline std::array<float, 4> catmullRomWeights(float f) {
    const float f2 = f * f;
    const float f3 = f * f2;
    return {(-f3 + 2.0f * f2 - f) * 0.5f, (3.0f * f3 - 5.0f * f2 + 2.0f) * 0.5f,
            (-3.0f * f3 + 4.0f * f2 + f) * 0.5f, (f3 - f2) * 0.5f};
}
}  // namespace

float cBgObjectPath::getPathWidth(float t) const {
    const size_t n = mPoints.size();
    if (n == 0) return 0.0f;
    if (n == 1) return mPoints[0].mWidth;
    if (n == 2) return mPoints[0].mWidth + (mPoints[1].mWidth - mPoints[0].mWidth) * t;
    const int32_t k = static_cast<int32_t>(t);
    const int32_t last = static_cast<int32_t>(n) - 1;
    auto at = [&](int32_t i) { return mPoints[static_cast<size_t>(std::clamp(i, 0, last))].mWidth; };
    const auto [w0, w1, w2, w3] = catmullRomWeights(t - static_cast<float>(k));
    return (at(k - 1) * w0 + at(k) * w1) + (at(k + 1) * w2 + at(k + 2) * w3);
}

uint32_t cBgObjectPath::stripVertexCount(int32_t segment, size_t points) {
    if (points < 2) return 0;
    const uint64_t count =
        segment < 1 ? 0 : static_cast<uint64_t>(segment - 1) * (2 * static_cast<uint64_t>(points) - 2) + 2;
    if (segment < 1 || count > 0xFFFFu) {
        VX_WARNING("cBgObjectPath::rebuildMesh: mSegment %d with %zu points is out of range", segment,
                   points);
        return 0;
    }
    return static_cast<uint32_t>(count);
}

void cBgObjectPath::buildStrip(std::vector<VERTEX_T>& out) const {
    const uint32_t count = stripVertexCount(mSegment, mPoints.size());
    out.resize(count);
    if (count == 0) return;
    StripWriter writer(*this, out.data());
    // The rows are scratch of the thread's own (strips are built from object jobs and physics
    // callbacks too), set to zero once: a build clears only the lanes its writes read past
    // their samples, rather than the whole set.
    thread_local StripRows rows;
    const size_t n = mPoints.size();
    const int32_t last = static_cast<int32_t>(n) - 1;
    const POINT_T& first = mPoints[0];
    rows.setPosition(0, mPoints[1].mPosition - first.mPosition);
    rows.setPosition(1, first.mPosition);
    rows.setNormal(1, first.mNormal, transformDirection(first.mNormal, mMatrix));
    rows.in[StripRows::W][1] = first.mWidth;
    rows.in[StripRows::C][1] = first.mTexcoord;
    rows.colours[1] = first.mColor & 0x00FFFFFFu;
    rows.pad(2);
    writer.write(rows, 1, 1, true);
    rows.setPosition(0, first.mPosition);
    const int32_t steps = mSegment - 1;
    // mSegment is at most 127, so a span has at most 126 steps; the tail is read by the last
    // group's spare lanes.
    alignas(16) std::array<float, 1 + 126 + 4> fractions{};
    for (int32_t j = 1; j <= steps; ++j)
        fractions[static_cast<size_t>(j)] = static_cast<float>(j) / static_cast<float>(steps);
    // The normals' blend and, while it is fixed, the transformed normal, for the pair of points
    // the samples lie between; they change only when a sample reaches the next point.
    size_t blendFrom = n;
    NormalBlend blend;
    SampleNormal fixed;
    auto blendFor = [&](size_t i, size_t next) {
        if (i == blendFrom) return;
        blendFrom = i;
        blend.set(mPoints[i].mNormal, mPoints[next].mNormal);
        if (blend.mbEnd) fixed = {mPoints[next].mNormal, transformDirection(mPoints[next].mNormal, mMatrix)};
    };
    // The rows' index of a span's sample 0: the span's samples follow the run's earlier ones.
    size_t base = 0;
    // Sample j of span k into the rows, one at a time: what getPathPosition, getPathWidth,
    // Vec3::slerp and lerpColor give at the sample's t.
    auto sampleOne = [&](size_t k, int32_t j) {
        const float t = static_cast<float>(k) + fractions[static_cast<size_t>(j)];
        const size_t i = std::min(static_cast<size_t>(t), n - 1);
        const size_t next = std::min(i + 1, n - 1);
        const float f = t - static_cast<float>(i);
        const POINT_T& a = mPoints[i];
        const POINT_T& b = mPoints[next];
        blendFor(i, next);
        const size_t at = base + static_cast<size_t>(j);
        if (blend.mbEnd) {
            rows.setNormal(at, fixed.local, fixed.world);
        } else {
            const Vec3 local = blend.at(f);
            rows.setNormal(at, local, transformDirection(local, mMatrix));
        }
        Vec3 p;
        float width;
        if (n == 2) {
            p = mPoints[0].mPosition + (mPoints[1].mPosition - mPoints[0].mPosition) * t;
            width = mPoints[0].mWidth + (mPoints[1].mWidth - mPoints[0].mWidth) * t;
        } else {
            const int32_t c = static_cast<int32_t>(t);
            const POINT_T& p0 = mPoints[static_cast<size_t>(std::clamp(c - 1, 0, last))];
            const POINT_T& p1 = mPoints[static_cast<size_t>(std::clamp(c, 0, last))];
            const POINT_T& p2 = mPoints[static_cast<size_t>(std::clamp(c + 1, 0, last))];
            const POINT_T& p3 = mPoints[static_cast<size_t>(std::clamp(c + 2, 0, last))];
            const auto [w0, w1, w2, w3] = catmullRomWeights(t - static_cast<float>(c));
            const Vec3& q0 = p0.mPosition;
            const Vec3& q1 = p1.mPosition;
            const Vec3& q2 = p2.mPosition;
            const Vec3& q3 = p3.mPosition;
            p = {(q0.x * w0 + q1.x * w1) + (q2.x * w2 + q3.x * w3),
                 (q0.y * w0 + q1.y * w1) + (q2.y * w2 + q3.y * w3),
                 (q0.z * w0 + q1.z * w1) + (q2.z * w2 + q3.z * w3)};
            width = (p0.mWidth * w0 + p1.mWidth * w1) + (p2.mWidth * w2 + p3.mWidth * w3);
        }
        rows.setPosition(at, p);
        rows.in[StripRows::W][at] = width;
        const uint32_t from = a.mColor;
        const uint32_t to = b.mColor;
        uint32_t argb = 0;
        for (int shift = 0; shift < 32; shift += 8)
            argb |= uint32_t{lerpByte((from >> shift) & 0xFF, (to >> shift) & 0xFF, f)} << shift;
        rows.colours[at] = argb;
        const float g2 = (1.0f - f) * (1.0f - f);
        const float g4 = g2 * g2;
        const float ease = 1.0f - g4 * g4;
        rows.in[StripRows::C][at] = a.mTexcoord + (b.mTexcoord - a.mTexcoord) * ease;
    };

    // The pairs after the first, a sample each: sample j of span k lies at t = k + j / steps.
    // A span's last sample (j = steps) is the next span's sample 0, so each span works out
    // j = 0 to steps - 1 (the first from 1: its sample 0 is the first pair) and the strip's
    // very last sample follows alone. Inside a span every sample lies between points k and
    // k + 1 (t stays below k + 1), so the four curve points, the colours and the normals' blend
    // are the span's: the samples are worked out four at a time. A two-point path (a straight
    // line) is worked out one sample at a time.
    if (steps < 1) return;
    // Samples in the run so far, after the one at index 0.
    size_t filled = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (n == 2) {
            base = filled;
            for (int32_t j = 1; j <= steps; ++j) sampleOne(k, j);
            filled += static_cast<size_t>(steps);
        } else {
            const int32_t from = k == 0 ? 1 : 0;
            // Sample j goes to row base + j; the span's first one to the run's next row.
            base = filled + 1 - static_cast<size_t>(from);
            const POINT_T& a = mPoints[k];
            const POINT_T& b = mPoints[k + 1];
            blendFor(k, k + 1);
            const int32_t c = static_cast<int32_t>(k);
            const POINT_T& p0 = mPoints[static_cast<size_t>(std::clamp(c - 1, 0, last))];
            const POINT_T& p3 = mPoints[static_cast<size_t>(std::clamp(c + 2, 0, last))];
            const Lanes kf = Lanes::all(static_cast<float>(k));
            // The span's curve points (x, y, z, width), colours and texture rates in lanes.
            const POINT_T* q[4] = {&p0, &a, &b, &p3};
            Lanes curvePoints[4][4];
            for (int r = 0; r < 4; ++r) {
                curvePoints[0][r] = Lanes::all(q[r]->mPosition.x);
                curvePoints[1][r] = Lanes::all(q[r]->mPosition.y);
                curvePoints[2][r] = Lanes::all(q[r]->mPosition.z);
                curvePoints[3][r] = Lanes::all(q[r]->mWidth);
            }
            const ColourLanes colours(a.mColor, b.mColor);
            const Lanes texcoord = Lanes::all(a.mTexcoord);
            const Lanes texcoordRise = Lanes::all(b.mTexcoord - a.mTexcoord);
            for (int32_t j = from; j < steps; j += 4) {
                const size_t at = base + static_cast<size_t>(j);
                const Lanes f = (kf + Lanes::load(&fractions[static_cast<size_t>(j)])) - kf;
                // catmullRomWeights in lanes.
                const Lanes f2 = f * f;
                const Lanes f3 = f * f2;
                const Lanes half = Lanes::all(0.5f);
                const Lanes w0 = ((-f3 + Lanes::all(2.0f) * f2) - f) * half;
                const Lanes w1 = ((Lanes::all(3.0f) * f3 - Lanes::all(5.0f) * f2) + Lanes::all(2.0f)) * half;
                const Lanes w2 = ((Lanes::all(-3.0f) * f3 + Lanes::all(4.0f) * f2) + f) * half;
                const Lanes w3 = (f3 - f2) * half;
                constexpr size_t kCurveRows[4] = {StripRows::P_X, StripRows::P_Y, StripRows::P_Z,
                                                  StripRows::W};
                for (int r = 0; r < 4; ++r) {
                    const Lanes(&v)[4] = curvePoints[r];
                    ((v[0] * w0 + v[1] * w1) + (v[2] * w2 + v[3] * w3)).store(&rows.in[kCurveRows[r]][at]);
                }
                colours.at(f, &rows.colours[at]);
                const Lanes g = Lanes::all(1.0f) - f;
                const Lanes g2 = g * g;
                const Lanes g4 = g2 * g2;
                const Lanes ease = Lanes::all(1.0f) - g4 * g4;
                (texcoord + texcoordRise * ease).store(&rows.in[StripRows::C][at]);
                if (blend.mbEnd) {
                    const float normal[6] = {fixed.local.x, fixed.local.y, fixed.local.z,
                                             fixed.world.x, fixed.world.y, fixed.world.z};
                    for (size_t r = 0; r < 6; ++r)
                        Lanes::all(normal[r]).store(&rows.in[StripRows::NL_X + r][at]);
                } else {
                    alignas(16) float fs[4];
                    f.store(fs);
                    for (size_t i = 0; i < 4; ++i) {
                        const Vec3 local = blend.at(fs[i]);
                        rows.setNormal(at + i, local, transformDirection(local, mMatrix));
                    }
                }
            }
            filled += static_cast<size_t>(steps - from);
            if (k + 2 == n) {
                base = filled + 1 - static_cast<size_t>(steps);
                sampleOne(k, steps);
                ++filled;
            }
        }
        if (k + 2 == n) {
            rows.colours[filled] &= 0x00FFFFFFu;
            rows.pad(filled + 1);
            writer.write(rows, 1, filled, false);
        } else if (filled >= StripRows::kRun) {
            // Whole groups now; the rest (under four) waits for the next span's samples.
            const size_t whole = filled / 4 * 4;
            writer.write(rows, 1, whole, false);
            rows.carry(whole);
            filled -= whole;
        }
    }
}

void cBgObjectPath::rebuildMesh() {
    const size_t n = mPoints.size();
    if (n < 2) {
        {
            std::lock_guard<std::mutex> lock(mBufferLock);
            mpVertexBuffer.reset();
            mVertexCount = 0;
        }
        mBoundsCentre = mPosition;
        mEndPoint = mPosition;
        mBoundsHalf = Vec3();
        // The box shrinks to the position, so that culling and queries still see the object.
        mStripBox = Vx::Aabb();
        Vx::Aabb::extend(&mStripBox, &mPosition, 1);
        return;
    }
    std::vector<VERTEX_T> vertices;
    buildStrip(vertices);
    std::shared_ptr<Zarnik::CImmutableBuffer> buffer;
    if (!vertices.empty()) {
        buffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, vertices.data(),
                                               static_cast<uint32_t>(vertices.size() * sizeof(VERTEX_T)));
    }
    {
        // The old buffer leaves outside the lock; its GPU object goes on the main thread.
        std::lock_guard<std::mutex> lock(mBufferLock);
        mpVertexBuffer.swap(buffer);
        mVertexCount = static_cast<uint16_t>(vertices.size());
    }
    buffer.reset();

    Vx::Aabb box;
    for (size_t i = 0; i < n; ++i) {
        const POINT_T& p = mPoints[i];
        const Vec3 d =
            i + 1 < n ? mPoints[i + 1].mPosition - p.mPosition : p.mPosition - mPoints[i - 1].mPosition;
        const Vec3 side = Vec3::normalize(Vec3::cross(d, p.mNormal));
        const float h = mWidth * 0.5f * p.mWidth;
        const Vec3 edges[2] = {Vec3::transform(p.mPosition + side * h, mMatrix),
                               Vec3::transform(p.mPosition - side * h, mMatrix)};
        Vx::Aabb::extend(&box, edges, 2);
    }
    mEndPoint = Vec3::transform(mPoints.back().mPosition, mMatrix);
    mStripBox = box;
    mBoundsCentre = (box.mMin + box.mMax) * 0.5f;
    mBoundsHalf = box.mMax - mBoundsCentre;
}

std::shared_ptr<Zarnik::CImmutableBuffer> cBgObjectPath::getVertexBuffer() const {
    std::lock_guard<std::mutex> lock(mBufferLock);
    return mpVertexBuffer;
}

uint16_t cBgObjectPath::getVertexCount() const {
    std::lock_guard<std::mutex> lock(mBufferLock);
    return mVertexCount;
}

Vec3 cBgObjectPath::getLocalCenter() const {
    return Vec3::transform(mBoundsCentre, Vx::inverseMatrix(mMatrix));
}

void cBgObjectPath::getCorners(Vec3 (&corners)[8]) const {
    const Vec3& lo = mStripBox.mMin;
    const Vec3& hi = mStripBox.mMax;
    corners[0] = Vec3(lo.x, lo.y, lo.z);
    corners[1] = Vec3(hi.x, lo.y, lo.z);
    corners[2] = Vec3(hi.x, lo.y, hi.z);
    corners[3] = Vec3(lo.x, lo.y, hi.z);
    corners[4] = Vec3(lo.x, hi.y, lo.z);
    corners[5] = Vec3(hi.x, hi.y, lo.z);
    corners[6] = Vec3(hi.x, hi.y, hi.z);
    corners[7] = Vec3(lo.x, hi.y, hi.z);
}

// --- frame ---

void cBgObjectPath::update() {
    iBgObject::update();
    applyForces();
}

void cBgObjectPath::applyForces() {
    sEffect* effects = sEffect::get();
    if (!effects) return;
    EFFECT_HIT_T hit;
    hit.mKind = kForceKind;
    hit.mSize = mWidth * 0.5f;
    hit.mForce = 0;
    if (isRangeSet(mBeginForce) && !mPoints.empty()) {
        hit.mStrength = randomInRange(mBeginForce);
        hit.mAngle = Vx::randomFloat(-kPi, kPi);
        effects->sendHitToReceivers(hit, Vec3::transform(mPoints[0].mPosition, mMatrix), kForceMargin);
    }
    if (isRangeSet(mEndForce)) {
        hit.mStrength = randomInRange(mEndForce);
        hit.mAngle = Vx::randomFloat(-kPi, kPi);
        effects->sendHitToReceivers(hit, mEndPoint, kForceMargin);
    }
}

// --- queries ---

std::vector<Vec3> cBgObjectPath::buildHitQuads() const {
    std::vector<Vec3> corners;
    const size_t n = mPoints.size();
    if (n < 2) {
        const float h = mWidth * 0.5f;
        for (const Vec3& c : {Vec3(-h, 0, h), Vec3(-h, 0, -h), Vec3(h, 0, h), Vec3(h, 0, -h)})
            corners.push_back(Vec3::transform(c, mMatrix));
        return corners;
    }
    corners.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const POINT_T& p = mPoints[i];
        const Vec3 d =
            i + 1 < n ? mPoints[i + 1].mPosition - p.mPosition : p.mPosition - mPoints[i - 1].mPosition;
        const Vec3 side = Vec3::normalize(Vec3::cross(d, p.mNormal));
        const float h = mWidth * 0.5f * p.mWidth;
        corners.push_back(Vec3::transform(p.mPosition + side * h, mMatrix));
        corners.push_back(Vec3::transform(p.mPosition - side * h, mMatrix));
    }
    return corners;
}

bool cBgObjectPath::firstQuadHit(const Vec3& origin, const Vec3& direction, float nearer, float& distance,
                                 Vec3 (&triangle)[3]) const {
    const std::vector<Vec3> c = buildHitQuads();
    for (size_t i = 0; 2 * i + 3 < c.size(); ++i) {
        const Vec3 quads[2][3] = {{c[2 * i], c[2 * i + 2], c[2 * i + 1]},
                                  {c[2 * i + 2], c[2 * i + 3], c[2 * i + 1]}};
        for (const auto& t : quads) {
            float d = 0.0f;
            if (!Vx::rayTestTriangle(origin, direction, t[0], t[1], t[2], &d) || !(d < nearer)) continue;
            distance = d;
            for (int k = 0; k < 3; ++k) triangle[k] = t[k];
            return true;
        }
    }
    return false;
}

bool cBgObjectPath::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    if (!isNearQuery(mPosition, origin, range)) return false;
    float d = 0.0f;
    Vec3 triangle[3];
    if (!firstQuadHit(origin, direction, Vx::Aabb::kEmpty, d, triangle)) return false;
    if (distance) *distance = d;
    return true;
}

bool cBgObjectPath::castRay(const Vec3& origin, const Vec3& direction, float length,
                            Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, false, result);
}

bool cBgObjectPath::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, (flags & RAY_QUERY_INACTIVE) != 0, result);
}

bool cBgObjectPath::castRayAny(const Vec3& origin, const Vec3& direction, float length, bool inactive,
                               Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!inactive && !isActive()) return false;
    if (!isNearQuery(mPosition, origin, length)) return false;
    float d = 0.0f;
    Vec3 triangle[3];
    if (!firstQuadHit(origin, direction, result.mDistance, d, triangle)) return false;
    result.mDistance = d;
    result.mPosition = origin + direction * d;
    result.mNormal = row(mMatrix.r1);
    for (int k = 0; k < 3; ++k) result.mVertices[k] = triangle[k];
    result.mpObject = this;
    return true;
}

// --- drawing ---

void cBgObjectPath::drawDebug() {
    drawDebugLabel(mPosition);
    if (!mPoints.empty()) return;
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    prims->addPrimPlane(Vx::cPrimPlane(mMatrix, Vx::Vec2(100.0f, 100.0f), Vx::Color(0xFF00FFFFu)), 0,
                        cameras->getCameraMask());
}

void cBgObjectPath::draw(uint8_t layer) {
    std::shared_ptr<Zarnik::CImmutableBuffer> buffer;
    uint16_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mBufferLock);
        buffer = mpVertexBuffer;
        count = mVertexCount;
    }
    if (count == 0 || !buffer) return;
    const bool translucent = mpMaterial && mpMaterial->mBlend > 1;
    if (translucent ? (layer != 1 && layer != 3) : (layer != 0 && layer != 2)) return;
    if (!Zarnik::hasGpuContext() || !Vx::sGraphics::get()) return;
    if (mpMaterial) {
        if (!mpMaterial->apply()) return;
    } else {
        setupBgObjectDraw(3, 2, false);
    }
    buffer->bindVertexBuffer(kVertexFormat);
    Zarnik::draw(count, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// --- JSON ---

bool cBgObjectPath::hasDefaultPoints() const {
    if (mPoints.size() != 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const POINT_T& a = mPoints[i];
        POINT_T b;
        if (i == 1) b.mPosition = Vec3(0.0f, 0.0f, -100.0f);
        if (!(a.mPosition == b.mPosition) || !(a.mNormal == b.mNormal) || a.mColor != b.mColor ||
            a.mWidth != b.mWidth || a.mTexcoord != b.mTexcoord)
            return false;
    }
    return true;
}

void cBgObjectPath::readJson(const picojson::object& element, const std::vector<std::string>& models,
                             const std::string& file) {
    std::string flags = Vx::flagsToString(mPathFlag, kPathFlagNames, 1);
    if (bgJson::getText(flags, element, "PathFlag", kWho, file))
        mPathFlag = static_cast<uint8_t>(Vx::flagsFromString(flags, kPathFlagNames, 1));
    if (bgJson::isValue(element, "mSegment", kWho, file)) Vx::jsonGetS8(mSegment, element, "mSegment");
    if (bgJson::isValue(element, "mWidth", kWho, file)) Vx::jsonGetFloat(mWidth, element, "mWidth");
    if (bgJson::isValue(element, "mUvOffset", kWho, file)) Vx::jsonGetVec2(mUvOffset, element, "mUvOffset");
    if (bgJson::isValue(element, "mUvRepeat", kWho, file)) Vx::jsonGetVec2(mUvRepeat, element, "mUvRepeat");
    if (bgJson::isValue(element, "mBeginForce", kWho, file))
        Vx::jsonGetRangeFloat(mBeginForce, element, "mBeginForce");
    if (bgJson::isValue(element, "mEndForce", kWho, file))
        Vx::jsonGetRangeFloat(mEndForce, element, "mEndForce");
    if (const picojson::array* points = bgJson::getArray(element, "Point", kWho, file)) {
        mPoints.clear();
        for (const picojson::value& entry : *points) {
            const picojson::object* object = bgJson::elementObject(entry, "Point", kWho, file);
            if (!object) continue;
            POINT_T point;
            if (bgJson::isValue(*object, "mPosition", kWho, file))
                Vx::jsonGetVec3(point.mPosition, *object, "mPosition");
            if (bgJson::isValue(*object, "mNormal", kWho, file))
                Vx::jsonGetVec3(point.mNormal, *object, "mNormal");
            if (bgJson::isValue(*object, "mColor", kWho, file))
                Vx::jsonGetU32(point.mColor, *object, "mColor");
            if (bgJson::isValue(*object, "mWidth", kWho, file))
                Vx::jsonGetFloat(point.mWidth, *object, "mWidth");
            if (bgJson::isValue(*object, "mTexcoord", kWho, file))
                Vx::jsonGetFloat(point.mTexcoord, *object, "mTexcoord");
            mPoints.push_back(point);
        }
    }
    iBgObject::readJson(element, models, file);
}

void cBgObjectPath::writeJson(std::string& out, const std::vector<std::string>& models) {
    if (mPathFlag & PATH_FLAG_UV_U_FIX)
        Vx::jsonWriteString(out, "PathFlag", Vx::flagsToString(mPathFlag, kPathFlagNames, 1), kKeyDepth, ",");
    if (mSegment != 16) Vx::jsonWriteS8(out, "mSegment", mSegment, kKeyDepth);
    if (mWidth != 100.0f) Vx::jsonWriteFloat(out, "mWidth", mWidth, kKeyDepth, ",");
    if (mUvOffset.x != 0.0f || mUvOffset.y != 0.0f)
        Vx::jsonWriteVec2(out, "mUvOffset", mUvOffset, kKeyDepth, ",");
    if (mUvRepeat.x != 1.0f || mUvRepeat.y != 1.0f)
        Vx::jsonWriteVec2(out, "mUvRepeat", mUvRepeat, kKeyDepth, ",");
    if (mBeginForce.mMin != 0.0f || mBeginForce.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mBeginForce", mBeginForce, kKeyDepth, ",");
    if (mEndForce.mMin != 0.0f || mEndForce.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mEndForce", mEndForce, kKeyDepth, ",");
    if (!hasDefaultPoints()) {
        Vx::cJsonWriteScopeSqBrace list(out, "Point", kKeyDepth);
        for (size_t i = 0; i < mPoints.size(); ++i) {
            POINT_T& p = mPoints[i];
            // Points are kept on whole units from their first save on.
            p.mPosition =
                Vec3(std::round(p.mPosition.x), std::round(p.mPosition.y), std::round(p.mPosition.z));
            Vx::cJsonWriteScopeBrace point(out, kKeyDepth + 1, i + 1 == mPoints.size());
            if (p.mColor != 0xFFFFFFFFu) Vx::jsonWriteHex(out, "mColor", p.mColor, kPointKeyDepth, ",");
            if (p.mWidth != 1.0f) Vx::jsonWriteFloat(out, "mWidth", p.mWidth, kPointKeyDepth, ",");
            if (p.mTexcoord != 1.0f) Vx::jsonWriteFloat(out, "mTexcoord", p.mTexcoord, kPointKeyDepth, ",");
            if (p.mNormal.x != 0.0f || p.mNormal.y != 1.0f || p.mNormal.z != 0.0f)
                Vx::jsonWriteVec3(out, "mNormal", p.mNormal, kPointKeyDepth, ",");
            Vx::jsonWriteVec3(out, "mPosition", p.mPosition, kPointKeyDepth, "");
        }
    }
    iBgObject::writeJson(out, models);
}
