/*
 * Turns the filter columns of a table row into settings, blends them between rows and writes them
 * to the renderer's filters. cRCBS_Filter::read fills two fixed slots, colour cinesco and god
 * rays, according to the columns the table has; the cinesco slot owns a top and a bottom mesh of
 * one kind. A working row takes copyFrom and blend, or copyBlend for both in one pass, and then
 * apply. Slots and meshes carry a kind, which must be compared before blend or copyFrom, because
 * these cast without a check.
 */
#include "stage/cRCBS_Filter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/FilterGeneration.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "math/ScalarMath.h"
#include "system/Hash.h"
#include "system/sLogger.h"

// A mode's value is its index here: readBlendMode returns the position of the matching name, so
// the order is part of the meaning.
const char* const kRcbsBlendModes[kRcbsBlendModeCount] = {
    "None",        "AlphaTest", "Normal",        "Add",        "Subtract",        "Multiply",
    "Multiply x2", "Screen",    "PreMul_Normal", "PreMul_Add", "PreMul_Subtract", "Exclusion",
    "Minimize",    "Maximize"};

namespace {

// Marks a god ray centre or tone exposure that the row does not give.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kPlaneReportColor = 600;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Vx::wrapAngle, without its fmod for angles less than a turn past the range: there fmod's
// remainder is the difference with one turn, which the subtraction gives exactly.
float wrapRotation(float angle) {
    // The result lies in [-pi, pi). An angle of 3.3 gives b = 6.4416, less one turn 0.1584, less
    // pi -2.9832. A NaN fails the range test and goes to wrapAngle.
    const float b = angle + Vx::kPi;
    if (b >= 0.0f && b < 2.0f * Vx::kTwoPi) return (b < Vx::kTwoPi ? b : b - Vx::kTwoPi) - Vx::kPi;
    return Vx::wrapAngle(angle);
}

// The rotation a blend from a toward b by t gives: the short way round, so 170 degrees toward
// -170 passes through 180.
float blendRotation(float a, float b, float t) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // In degrees, 170 toward -170 differ by 340, so a becomes -190 and halfway is -180. At exactly
    // half a turn apart a is still shifted, so 90 toward -90 rises from -270 through -180. One
    // turn at most is added or taken.
    if (a - b >= kPi) {
        a -= 2.0f * kPi;
    } else if (a - b <= -kPi) {
        a += 2.0f * kPi;
    }
    return wrapRotation(lerp(a, b, t));
}

// The filter's mesh as the mesh type T, or null: the exact type is told by its type id,
// anything else by the cast.
template <class T>
T* meshAs(Vx::cColorCinesco::iMesh* mesh) {
    // typeid on a dereferenced null pointer throws, so null leaves first. The exact comparison
    // saves the dynamic_cast when it matches, while a type derived from T still passes through the
    // cast.
    if (!mesh) return nullptr;
    if (typeid(*mesh) == typeid(T)) return static_cast<T*>(mesh);
    return dynamic_cast<T*>(mesh);
}

// The renderer's filter of the type name, kept per thread and type: every table applies each
// frame, and the lookup takes the renderer's lock, so it is redone only when the renderer or
// its filter list changed.
template <class T>
T* findFilter(const char* name) {
    // The name is not part of the key: with one cache per T, a type must be looked up under one
    // name only. mbValid tells a fresh cache from one filled with a null renderer and generation
    // 0.
    struct CACHE_T {
        Vx::sRenderer* mpRenderer = nullptr;
        uint32_t mGeneration = 0;
        bool mbValid = false;
        T* mpFilter = nullptr;
    };
    thread_local CACHE_T cache;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    const uint32_t generation = Vx::getFilterGeneration();
    if (!cache.mbValid || cache.mpRenderer != renderer || cache.mGeneration != generation) {
        cache.mpRenderer = renderer;
        cache.mGeneration = generation;
        cache.mbValid = true;
        // A null result is kept too, so a filter that is absent is not searched for again until
        // the renderer or the generation changes.
        cache.mpFilter = renderer ? dynamic_cast<T*>(renderer->findFilterByName(name)) : nullptr;
    }
    return cache.mpFilter;
}

}  // namespace

// --- cells ---

bool RCBS_CELLS_T::isBlank(const std::string& cell) {
    for (const char c : cell) {
        if (!isSpace(c)) return false;
    }
    return true;
}

bool RCBS_CELLS_T::hasColumn(const std::string& name) const {
    return mTable.findColumn(Vx::hashString(name)) >= 0;
}

const std::string& RCBS_CELLS_T::cell(const std::string& name) const {
    return mTable.getCell(mRow, Vx::hashString(name));
}

bool RCBS_CELLS_T::isEmpty(const std::string& name) const {
    return isBlank(cell(name));
}

float RCBS_CELLS_T::number(const std::string& name) const {
    // atof gives 0 for a blank cell or one that does not start with a number, so a caller that
    // must tell blank from 0 tests isEmpty first.
    return static_cast<float>(std::atof(cell(name).c_str()));
}

uint32_t RCBS_CELLS_T::readFloats(const std::string& cell, float* out, uint32_t count) {
    const char* p = cell.c_str();
    uint32_t read = 0;
    while (read < count) {
        while (isSpace(*p)) ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // No number starts here: stop, or the loop would never advance. Only white space separates
        // numbers, so "1,2" yields one value; the rest of out stays untouched.
        if (end == p) break;
        out[read++] = value;
        p = end;
    }
    return read;
}

bool RCBS_CELLS_T::readColor(const std::string& cell, uint32_t& out) {
    const char* p = cell.c_str();
    uint32_t channels[4] = {};
    uint32_t read = 0;
    while (read < 4) {
        while (isSpace(*p)) ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        // Base 0 accepts 0x for hexadecimal and a leading 0 for octal, so 010 is 8.
        const long long value = std::strtoll(p, &end, 0);
        if (end == p) break;
        // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
        channels[read++] = static_cast<uint32_t>(static_cast<unsigned long long>(value) & 0xFFu);
        p = end;
    }
    if (read < 4) return false;
    // The fourth number goes to the top byte and the first three below it: 255 128 0 64 packs to
    // 0x40FF8000. With fewer than four numbers out keeps its value.
    out = (channels[3] << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
    return true;
}

uint8_t RCBS_CELLS_T::readBlendMode(const std::string& cell) {
    // The match is exact, case and spaces included; a blank or unknown name gives 255, which the
    // mesh read stores as it is.
    for (uint8_t i = 0; i < kRcbsBlendModeCount; ++i) {
        if (cell == kRcbsBlendModes[i]) return i;
    }
    return 255;
}

void RCBS_CELLS_T::colorCell(const std::string& name, uint32_t& out) const {
    const std::string& text = cell(name);
    // Blank keeps the caller's value in silence, a malformed cell keeps it with a warning, so out
    // must hold a default beforehand.
    if (isBlank(text)) return;
    if (!readColor(text, out)) {
        VX_WARNING("ResourceCsvBgScene : %s : %s needs four numbers (%s)", mFile.c_str(), name.c_str(),
                   text.c_str());
    }
}

uint32_t blendPackedColor(uint32_t a, uint32_t b, float t) {
#if defined(__SSE2__)
    // The four channels side by side, with the same float steps as the loop below.
    const __m128i zero = _mm_setzero_si128();
    auto channels = [zero](uint32_t packed) {
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(packed));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    const __m128 ca = channels(a);
    const __m128 cb = channels(b);
    // A channel going from 10 to 20 at t 0.25 reaches 12.5 and is cut to 12, not rounded.
    const __m128 v = _mm_add_ps(ca, _mm_mul_ps(_mm_sub_ps(cb, ca), _mm_set1_ps(t)));
    // The mask makes channels wrap as in the loop below; without it the packs would saturate, and
    // 300, from a t above 1, would give 255 in place of 44.
    __m128i bytes = _mm_and_si128(_mm_cvttps_epi32(v), _mm_set1_epi32(0xFF));
    bytes = _mm_packs_epi32(bytes, bytes);
    bytes = _mm_packus_epi16(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
#else
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        const float v = ca + (cb - ca) * t;
        // Between two bytes and t in (0, 1) the value stays a byte; truncation toward zero.
        const auto byte = static_cast<int32_t>(v);
        out |= (static_cast<uint32_t>(byte) & 0xFFu) << shift;
    }
    return out;
#endif
}

namespace {

// blendPackedColor over count colours, four at a time where it can.
void blendPackedColors(uint32_t* out, const uint32_t* a, const uint32_t* b, int count, float t) {
    // out may be the same array as a, as the plane's blend has it: each group is loaded in full
    // before its store. Six colours take one group of four and then the pair.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 factor = _mm_set1_ps(t);
    // Four colours' channels as four groups of floats, one colour a group, in memory order.
    auto widen = [zero](__m128i bytes, __m128(&out)[4]) {
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
        const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
        out[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
        out[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
        out[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
        out[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
    };
    for (; i + 4 <= count; i += 4) {
        __m128 ca[4];
        __m128 cb[4];
        // Unaligned loads, since an array of 32-bit colours need not start on a 16-byte boundary.
        widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), ca);
        widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), cb);
        __m128i bytes[4];
        for (int k = 0; k < 4; ++k) {
            const __m128 v = _mm_add_ps(ca[k], _mm_mul_ps(_mm_sub_ps(cb[k], ca[k]), factor));
            bytes[k] = _mm_and_si128(_mm_cvttps_epi32(v), low);
        }
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(bytes[0], bytes[1]), _mm_packs_epi32(bytes[2], bytes[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    if (i + 2 <= count) {
        // Two more, in the low half.
        __m128 ca[4];
        __m128 cb[4];
        // Loads just 8 bytes; a full load would read past the last colour. The upper two groups
        // come out as zeros and go unused.
        widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), ca);
        widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), cb);
        __m128i bytes[2];
        for (int k = 0; k < 2; ++k) {
            const __m128 v = _mm_add_ps(ca[k], _mm_mul_ps(_mm_sub_ps(cb[k], ca[k]), factor));
            bytes[k] = _mm_and_si128(_mm_cvttps_epi32(v), low);
        }
        const __m128i packed = _mm_packs_epi32(bytes[0], bytes[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(packed, packed));
        i += 2;
    }
#endif
    for (; i < count; ++i) out[i] = blendPackedColor(a[i], b[i], t);
}

}  // namespace

// --- meshes ---

std::unique_ptr<iRCBSFD_CC_Mesh> iRCBSFD_CC_Mesh::create(uint8_t kind, const RCBS_CELLS_T& cells,
                                                         const std::string& part) {
    std::unique_ptr<iRCBSFD_CC_Mesh> mesh;
    // Any kind other than the two rings makes a plane, so there is always a mesh to read into.
    switch (kind) {
        case KIND_RING:
            mesh = std::make_unique<cRCBSFD_CC_MeshRing>();
            break;
        case KIND_FLIP_RING:
            mesh = std::make_unique<cRCBSFD_CC_MeshFlipRing>();
            break;
        default:
            mesh = std::make_unique<cRCBSFD_CC_MeshPlane>();
            break;
    }
    mesh->read(cells, "ColorCinesco_Mesh" + part + "_");
    return mesh;
}

void iRCBSFD_CC_Mesh::read(const RCBS_CELLS_T& cells, const std::string& prefix) {
    mScale = cells.number(prefix + "Scale");
    mBlendMode = RCBS_CELLS_T::readBlendMode(cells.cell(prefix + "Blend"));
}

void iRCBSFD_CC_Mesh::blend(const iRCBSFD_CC_Mesh& target, float t) {
    mScale = lerp(mScale, target.mScale, t);
    // A mode has no halfway value, so the target's is taken at once, whatever t is.
    mBlendMode = target.mBlendMode;
}

void iRCBSFD_CC_Mesh::apply(Vx::cColorCinesco& filter, uint32_t index) const {
    // The filter may have no mesh at this index; the settings are then dropped.
    if (Vx::cColorCinesco::iMesh* mesh = filter.getMesh(index)) {
        mesh->mScale = mScale;
        mesh->mBlendMode = mBlendMode;
    }
}

void iRCBSFD_CC_Mesh::copyFrom(const iRCBSFD_CC_Mesh& source) {
    mScale = source.mScale;
    mBlendMode = source.mBlendMode;
}

void cRCBSFD_CC_MeshPlane::read(const RCBS_CELLS_T& cells, const std::string& prefix) {
    iRCBSFD_CC_Mesh::read(cells, prefix);
    // Two colours suffice when both cells are filled: indexes 0 to 2 are the outer edge, 3 to 5
    // the inner. Starting from mColors[0] and mColors[3] gives a malformed cell a value to fall
    // back on.
    if (!cells.isEmpty(prefix + "ColorOut") && !cells.isEmpty(prefix + "ColorIn")) {
        uint32_t outer = mColors[0];
        uint32_t inner = mColors[3];
        cells.colorCell(prefix + "ColorOut", outer);
        cells.colorCell(prefix + "ColorIn", inner);
        for (int i = 0; i < 3; ++i) {
            mColors[i] = outer;
            mColors[3 + i] = inner;
        }
        return;
    }
    // The order is that of mColors, outer three before inner three, as the two-colour form fills
    // them.
    static const char* const kSix[6] = {"ColorCO", "ColorLO", "ColorRO", "ColorCI", "ColorLI", "ColorRI"};
    bool all = true;
    // All six or none: with one cell blank no colour is read, the warning below follows and the
    // colours keep the values they had.
    for (const char* name : kSix) all = all && !cells.isEmpty(prefix + name);
    if (all) {
        for (int i = 0; i < 6; ++i) cells.colorCell(prefix + kSix[i], mColors[i]);
        return;
    }
    VX_WARNING("cRCBSFD_CC_MeshPlane: Color not found");
    if (Vx::sPrint* print = Vx::sPrint::get()) {
        print->report(kPlaneReportColor,
                      "cRCBSFD_CC_MeshPlane: Color not found ({ColorOut, ColorIn} or {ColorLO, ColorCO, "
                      "ColorRO, ColorLI, ColorCI, ColorRI})\n");
    }
}

void cRCBSFD_CC_MeshPlane::blend(const iRCBSFD_CC_Mesh& target, float t) {
    iRCBSFD_CC_Mesh::blend(target, t);
    const auto& other = static_cast<const cRCBSFD_CC_MeshPlane&>(target);
    blendPackedColors(mColors, mColors, other.mColors, 6, t);
}

void cRCBSFD_CC_MeshPlane::apply(Vx::cColorCinesco& filter, uint32_t index) const {
    iRCBSFD_CC_Mesh::apply(filter, index);
    // Colours are written only into a mesh of the plane type; the scale and mode above go to
    // whichever mesh is there.
    if (auto* mesh = meshAs<Vx::cColorCinesco::cMeshPlane>(filter.getMesh(index))) {
        for (int i = 0; i < 6; ++i) mesh->mColors[i] = mColors[i];
    }
}

std::unique_ptr<iRCBSFD_CC_Mesh> cRCBSFD_CC_MeshPlane::clone() const {
    return std::make_unique<cRCBSFD_CC_MeshPlane>(*this);
}

void cRCBSFD_CC_MeshPlane::copyFrom(const iRCBSFD_CC_Mesh& source) {
    *this = static_cast<const cRCBSFD_CC_MeshPlane&>(source);
}

void cRCBSFD_CC_MeshRing::read(const RCBS_CELLS_T& cells, const std::string& prefix) {
    iRCBSFD_CC_Mesh::read(cells, prefix);
    // Blank colours keep their defaults, but blank hue cells read as 0.
    cells.colorCell(prefix + "ColorOut", mOuter);
    cells.colorCell(prefix + "ColorIn", mInner);
    mHueOffset.mMin = cells.number(prefix + "HueOffsetMin");
    mHueOffset.mMax = cells.number(prefix + "HueOffsetMax");
}

void cRCBSFD_CC_MeshRing::blend(const iRCBSFD_CC_Mesh& target, float t) {
    iRCBSFD_CC_Mesh::blend(target, t);
    const auto& other = static_cast<const cRCBSFD_CC_MeshRing&>(target);
    mOuter = blendPackedColor(mOuter, other.mOuter, t);
    mInner = blendPackedColor(mInner, other.mInner, t);
    // The two ends of the range blend apart, so the span can widen or narrow with t.
    mHueOffset.mMin = lerp(mHueOffset.mMin, other.mHueOffset.mMin, t);
    mHueOffset.mMax = lerp(mHueOffset.mMax, other.mHueOffset.mMax, t);
}

void cRCBSFD_CC_MeshRing::apply(Vx::cColorCinesco& filter, uint32_t index) const {
    iRCBSFD_CC_Mesh::apply(filter, index);
    if (auto* mesh = meshAs<Vx::cColorCinesco::cMeshRing>(filter.getMesh(index))) {
        mesh->mEdgeColor = mOuter;
        mesh->mInnerColor = mInner;
        mesh->mHueRange = mHueOffset;
    }
}

std::unique_ptr<iRCBSFD_CC_Mesh> cRCBSFD_CC_MeshRing::clone() const {
    return std::make_unique<cRCBSFD_CC_MeshRing>(*this);
}

void cRCBSFD_CC_MeshRing::copyFrom(const iRCBSFD_CC_Mesh& source) {
    *this = static_cast<const cRCBSFD_CC_MeshRing&>(source);
}

void cRCBSFD_CC_MeshFlipRing::read(const RCBS_CELLS_T& cells, const std::string& prefix) {
    iRCBSFD_CC_Mesh::read(cells, prefix);
    cells.colorCell(prefix + "ColorIn", mInner);
    cells.colorCell(prefix + "ColorOut", mOuter);
}

void cRCBSFD_CC_MeshFlipRing::blend(const iRCBSFD_CC_Mesh& target, float t) {
    iRCBSFD_CC_Mesh::blend(target, t);
    const auto& other = static_cast<const cRCBSFD_CC_MeshFlipRing&>(target);
    mOuter = blendPackedColor(mOuter, other.mOuter, t);
    mInner = blendPackedColor(mInner, other.mInner, t);
}

void cRCBSFD_CC_MeshFlipRing::apply(Vx::cColorCinesco& filter, uint32_t index) const {
    iRCBSFD_CC_Mesh::apply(filter, index);
    if (auto* mesh = meshAs<Vx::cColorCinesco::cMeshFlipRing>(filter.getMesh(index))) {
        mesh->mColors[0] = mOuter;
        mesh->mColors[1] = mInner;
    }
}

std::unique_ptr<iRCBSFD_CC_Mesh> cRCBSFD_CC_MeshFlipRing::clone() const {
    return std::make_unique<cRCBSFD_CC_MeshFlipRing>(*this);
}

void cRCBSFD_CC_MeshFlipRing::copyFrom(const iRCBSFD_CC_Mesh& source) {
    *this = static_cast<const cRCBSFD_CC_MeshFlipRing&>(source);
}

// --- colour cinesco ---

cRCBSFD_ColorCinesco::cRCBSFD_ColorCinesco(const RCBS_CELLS_T& cells) {
    mSpace = cells.number("ColorCinesco_Space");
    // The cell is in degrees, the member in radians.
    mRotate = cells.number("ColorCinesco_Rotate") * kDegToRad;
    mRotateRadius = cells.number("ColorCinesco_RotateRadius");
    const std::string& word = cells.cell("ColorCinesco_MeshType");
    // Plane is the fallback: silent for a blank word, with a warning for an unknown one. The word
    // must match exactly, so ring in lower case is unknown.
    uint8_t kind = iRCBSFD_CC_Mesh::KIND_PLANE;
    if (word == "Ring") {
        kind = iRCBSFD_CC_Mesh::KIND_RING;
    } else if (word == "FlipRing") {
        kind = iRCBSFD_CC_Mesh::KIND_FLIP_RING;
    } else if (word != "Plane" && !RCBS_CELLS_T::isBlank(word)) {
        VX_WARNING("ResourceCsvBgScene : %s : unknown ColorCinesco_MeshType (%s), read as Plane",
                   cells.mFile.c_str(), word.c_str());
    }
    // Both meshes get the same kind, because apply sets one mesh type for the whole filter.
    mpMeshes[0] = iRCBSFD_CC_Mesh::create(kind, cells, "Top");
    mpMeshes[1] = iRCBSFD_CC_Mesh::create(kind, cells, "Bottom");
}

cRCBSFD_ColorCinesco::cRCBSFD_ColorCinesco(const cRCBSFD_ColorCinesco& other)
    : mSpace(other.mSpace), mRotate(other.mRotate), mRotateRadius(other.mRotateRadius) {
    // The meshes are uniquely owned, so a copy clones them; a shared one would change with every
    // blend of the copy.
    for (int i = 0; i < 2; ++i) {
        if (other.mpMeshes[i]) mpMeshes[i] = other.mpMeshes[i]->clone();
    }
}

void cRCBSFD_ColorCinesco::copyFrom(const iRCBS_FilterData& source) {
    const auto& other = static_cast<const cRCBSFD_ColorCinesco&>(source);
    mSpace = other.mSpace;
    mRotate = other.mRotate;
    mRotateRadius = other.mRotateRadius;
    for (int i = 0; i < 2; ++i) {
        // With the same kind the existing mesh is overwritten in place, which saves an allocation
        // when a working row is refilled. Another kind needs a new object, and a missing source
        // mesh removes this one.
        const iRCBSFD_CC_Mesh* from = other.mpMeshes[i].get();
        if (!from) {
            mpMeshes[i].reset();
        } else if (mpMeshes[i] && mpMeshes[i]->getKind() == from->getKind()) {
            mpMeshes[i]->copyFrom(*from);
        } else {
            mpMeshes[i] = from->clone();
        }
    }
}

std::unique_ptr<iRCBS_FilterData> cRCBSFD_ColorCinesco::clone() const {
    return std::make_unique<cRCBSFD_ColorCinesco>(*this);
}

void cRCBSFD_ColorCinesco::blend(const iRCBS_FilterData& target, float t) {
    const auto& other = static_cast<const cRCBSFD_ColorCinesco&>(target);
    mSpace = lerp(mSpace, other.mSpace, t);
    mRotateRadius = lerp(mRotateRadius, other.mRotateRadius, t);
    mRotate = blendRotation(mRotate, other.mRotate, t);
    for (int i = 0; i < 2; ++i) {
        // Meshes of different kinds have different colour members, so this mesh then stays as it
        // is while the numbers above still blend.
        if (mpMeshes[i] && other.mpMeshes[i] && mpMeshes[i]->getKind() == other.mpMeshes[i]->getKind())
            mpMeshes[i]->blend(*other.mpMeshes[i], t);
    }
}

void cRCBSFD_ColorCinesco::apply() const {
    auto* filter = findFilter<Vx::cColorCinesco>("ColorCinesco");
    if (!filter) return;
    filter->setEnabled(true);
    // Before getMesh below, so that the values land in meshes of the right type; the type is set
    // only when it differs.
    if (filter->getMeshType() != getMeshKind()) filter->setMesh(getMeshKind());
    filter->mSpace = mSpace;
    filter->mRotate = mRotate;
    filter->mRotateRadius = mRotateRadius;
    for (uint32_t i = 0; i < 2; ++i) {
        const iRCBSFD_CC_Mesh* mesh = mpMeshes[i].get();
        if (!mesh) continue;
        // The plane, the usual kind, as cRCBSFD_CC_MeshPlane::apply writes it, without the calls.
        if (mesh->getKind() == iRCBSFD_CC_Mesh::KIND_PLANE) {
            const auto& plane = static_cast<const cRCBSFD_CC_MeshPlane&>(*mesh);
            Vx::cColorCinesco::iMesh* target = filter->getMesh(i);
            if (!target) continue;
            target->mScale = plane.mScale;
            target->mBlendMode = plane.mBlendMode;
            // The scale and mode are already written even if this cast fails, as in the plane's
            // own apply.
            if (auto* colors = meshAs<Vx::cColorCinesco::cMeshPlane>(target))
                std::memcpy(colors->mColors, plane.mColors, sizeof(plane.mColors));
        } else {
            mesh->apply(*filter, i);
        }
    }
}

// --- god rays ---

cRCBSFD_GodRay::cRCBSFD_GodRay(const RCBS_CELLS_T& cells) : mCenter{kNaN, kNaN}, mToneExposure(kNaN) {
    // Blank cells keep the members' initial values; for the centre and the exposure that is NaN,
    // meaning not given.
    const std::string& color = cells.cell("GodRay_Color");
    if (!RCBS_CELLS_T::isBlank(color)) {
        // Read aside first, so that a cell with three numbers changes no part of the colour.
        float values[4];
        if (RCBS_CELLS_T::readFloats(color, values, 4) == 4) {
            for (int i = 0; i < 4; ++i) mColor[i] = values[i];
        } else {
            VX_WARNING("ResourceCsvBgScene : %s : GodRay_Color needs four numbers (%s)", cells.mFile.c_str(),
                       color.c_str());
        }
    }
    const std::string& center = cells.cell("GodRay_Center");
    if (!RCBS_CELLS_T::isBlank(center)) {
        float values[2];
        if (RCBS_CELLS_T::readFloats(center, values, 2) == 2) {
            mCenter[0] = values[0];
            mCenter[1] = values[1];
        } else {
            VX_WARNING("ResourceCsvBgScene : %s : GodRay_Center needs two numbers (%s)", cells.mFile.c_str(),
                       center.c_str());
        }
    }
    // Tested for blank first, as readBlendMode would turn an empty cell into 255.
    if (!cells.isEmpty("GodRay_Blend")) mBlendMode = RCBS_CELLS_T::readBlendMode(cells.cell("GodRay_Blend"));
    if (!cells.isEmpty("GodRay_Power")) mPower = cells.number("GodRay_Power");
    if (!cells.isEmpty("GodRay_ToneExposure")) mToneExposure = cells.number("GodRay_ToneExposure");
}

bool cRCBSFD_GodRay::hasCenter() const {
    // Both coordinates count: one NaN makes the whole centre not given.
    return !std::isnan(mCenter[0]) && !std::isnan(mCenter[1]);
}

void cRCBSFD_GodRay::copyFrom(const iRCBS_FilterData& source) {
    *this = static_cast<const cRCBSFD_GodRay&>(source);
}

std::unique_ptr<iRCBS_FilterData> cRCBSFD_GodRay::clone() const {
    return std::make_unique<cRCBSFD_GodRay>(*this);
}

void cRCBSFD_GodRay::blend(const iRCBS_FilterData& target, float t) {
    const auto& other = static_cast<const cRCBSFD_GodRay&>(target);
    mBlendMode = other.mBlendMode;
    mPower = lerp(mPower, other.mPower, t);
    for (int i = 0; i < 4; ++i) mColor[i] = lerp(mColor[i], other.mColor[i], t);
    // Both rows must give a centre, since a lerp with NaN would make the result NaN. Otherwise
    // this row keeps its own state, with or without one. The exposure follows the same rule.
    if (hasCenter() && other.hasCenter()) {
        mCenter[0] = lerp(mCenter[0], other.mCenter[0], t);
        mCenter[1] = lerp(mCenter[1], other.mCenter[1], t);
    }
    if (!std::isnan(mToneExposure) && !std::isnan(other.mToneExposure))
        mToneExposure = lerp(mToneExposure, other.mToneExposure, t);
}

void cRCBSFD_GodRay::apply() const {
    auto* filter = findFilter<Vx::cGodRay>("GodRay");
    if (!filter) return;
    filter->setEnabled(true);
    filter->mBlendMode = mBlendMode;
    filter->mPower = mPower;
    for (int i = 0; i < 4; ++i) filter->mColor[i] = mColor[i];
    // Without a centre the filter keeps the one it has.
    if (hasCenter()) {
        const Vx::sGraphics* graphics = Vx::sGraphics::get();
        // The centre is a fraction of a 16:9 screen as high as the virtual height: at 720 the
        // width is 1280, and 0.5 0.5 lands on 640, 360.
        const float height = graphics ? static_cast<float>(graphics->getVirtualHeight()) : 720.0f;
        const auto width = static_cast<int32_t>(height * 1.7777778f);
        filter->mCenter[0] = static_cast<float>(width) * mCenter[0];
        filter->mCenter[1] = height * mCenter[1];
    }
    filter->mToneExposure = mToneExposure;
}

// --- the two slots ---

cRCBS_Filter::cRCBS_Filter(const cRCBS_Filter& other) {
    // Deep copy, so a working row can be blended without changing the row it came from.
    for (int i = 0; i < 2; ++i) {
        if (other.mpSlots[i]) mpSlots[i] = other.mpSlots[i]->clone();
    }
}

std::unique_ptr<cRCBS_Filter> cRCBS_Filter::read(const RCBS_CELLS_T& cells) {
    // The columns decide, not the cells: a row with blank cells still gets its slot, which keeps
    // the rows of one table alike. Without either column there is no filter at all.
    const bool cinesco = cells.hasColumn("ColorCinesco_Space");
    const bool godRay = cells.hasColumn("GodRay_Color");
    if (!cinesco && !godRay) return nullptr;
    auto filter = std::make_unique<cRCBS_Filter>();
    if (cinesco) filter->mpSlots[0] = std::make_unique<cRCBSFD_ColorCinesco>(cells);
    if (godRay) filter->mpSlots[1] = std::make_unique<cRCBSFD_GodRay>(cells);
    return filter;
}

void cRCBS_Filter::copyFrom(const cRCBS_Filter& source) {
    // A slot missing on either side stays as it is: a working row keeps the parts of the row
    // it was cloned from and never gains one (rows of one table have the same slots).
    for (int i = 0; i < 2; ++i) {
        const iRCBS_FilterData* from = source.mpSlots[i].get();
        if (!from || !mpSlots[i]) continue;
        if (mpSlots[i]->getKind() == from->getKind()) {
            mpSlots[i]->copyFrom(*from);
        } else {
            mpSlots[i] = from->clone();
        }
    }
}

void cRCBS_Filter::blend(const cRCBS_Filter& target, float t) {
    // Slots pair up by index; one that is empty or of another kind on either side is left alone.
    for (int i = 0; i < 2; ++i) {
        if (mpSlots[i] && target.mpSlots[i] && mpSlots[i]->getKind() == target.mpSlots[i]->getKind())
            mpSlots[i]->blend(*target.mpSlots[i], t);
    }
}

namespace {

// One mask mesh as copyFrom(a) then blend(b, t) leave it.
void copyBlendMesh(std::unique_ptr<iRCBSFD_CC_Mesh>& mesh, const iRCBSFD_CC_Mesh* a, const iRCBSFD_CC_Mesh* b,
                   float t) {
    // A missing mesh in a wins: the copy step would have removed it, and the blend never adds one.
    if (!a) {
        mesh.reset();
        return;
    }
    const uint8_t kind = a->getKind();
    if (mesh && mesh->getKind() == kind) {
        if (b && kind == iRCBSFD_CC_Mesh::KIND_PLANE && b->getKind() == kind) {
            // Both steps at once, on the exact type.
            auto& plane = static_cast<cRCBSFD_CC_MeshPlane&>(*mesh);
            const auto& from = static_cast<const cRCBSFD_CC_MeshPlane&>(*a);
            const auto& to = static_cast<const cRCBSFD_CC_MeshPlane&>(*b);
            plane.mScale = lerp(from.mScale, to.mScale, t);
            plane.mBlendMode = to.mBlendMode;
            blendPackedColors(plane.mColors, from.mColors, to.mColors, 6, t);
            return;
        }
        mesh->copyFrom(*a);
    } else {
        mesh = a->clone();
    }
    if (b && mesh->getKind() == b->getKind()) mesh->blend(*b, t);
}

void copyBlendCinesco(cRCBSFD_ColorCinesco& work, const cRCBSFD_ColorCinesco& a,
                      const cRCBSFD_ColorCinesco& b, float t) {
    // Each value is read from a and b, not from work, so what work held before has no effect.
    work.mSpace = lerp(a.mSpace, b.mSpace, t);
    work.mRotateRadius = lerp(a.mRotateRadius, b.mRotateRadius, t);
    work.mRotate = blendRotation(a.mRotate, b.mRotate, t);
    for (int i = 0; i < 2; ++i) copyBlendMesh(work.mpMeshes[i], a.mpMeshes[i].get(), b.mpMeshes[i].get(), t);
}

}  // namespace

void cRCBS_Filter::copyBlend(const cRCBS_Filter& a, const cRCBS_Filter& b, float t) {
    // A row blended toward itself or a copy into the row it blends toward: step by step.
    if (this == &a || this == &b) {
        // The one-pass route writes this row while it still reads a and b, so it is kept for a row
        // distinct from both.
        copyFrom(a);
        blend(b, t);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        iRCBS_FilterData* slot = mpSlots[i].get();
        const iRCBS_FilterData* from = a.mpSlots[i].get();
        const iRCBS_FilterData* to = b.mpSlots[i].get();
        if (!slot || !from) {
            // Nothing to copy: the blend alone.
            if (slot && to && slot->getKind() == to->getKind()) slot->blend(*to, t);
            continue;
        }
        const uint8_t kind = from->getKind();
        if (slot->getKind() != kind) {
            mpSlots[i] = from->clone();
            // The assignment destroyed the old object, so the pointer is fetched anew before the
            // blend at the end uses it.
            slot = mpSlots[i].get();
        } else if (to && to->getKind() == kind) {
            // Copy and blend in one pass on the exact type (one class per kind).
            if (kind == iRCBS_FilterData::KIND_COLOR_CINESCO) {
                copyBlendCinesco(static_cast<cRCBSFD_ColorCinesco&>(*slot),
                                 static_cast<const cRCBSFD_ColorCinesco&>(*from),
                                 static_cast<const cRCBSFD_ColorCinesco&>(*to), t);
            } else {
                // cRCBSFD_GodRay::blend after the copy, read from the two sources.
                auto& ray = static_cast<cRCBSFD_GodRay&>(*slot);
                const auto& first = static_cast<const cRCBSFD_GodRay&>(*from);
                const auto& second = static_cast<const cRCBSFD_GodRay&>(*to);
                // Takes everything from the first row, so a centre or exposure that only one row
                // gives is left as the first has it.
                ray = first;
                ray.mBlendMode = second.mBlendMode;
                ray.mPower = lerp(first.mPower, second.mPower, t);
                for (int c = 0; c < 4; ++c) ray.mColor[c] = lerp(first.mColor[c], second.mColor[c], t);
                if (first.hasCenter() && second.hasCenter()) {
                    ray.mCenter[0] = lerp(first.mCenter[0], second.mCenter[0], t);
                    ray.mCenter[1] = lerp(first.mCenter[1], second.mCenter[1], t);
                }
                if (!std::isnan(first.mToneExposure) && !std::isnan(second.mToneExposure))
                    ray.mToneExposure = lerp(first.mToneExposure, second.mToneExposure, t);
            }
            // The blend is already done; falling through to the last line would apply it twice,
            // taking 0 toward 10 at 0.5 to 7.5 in place of 5.
            continue;
        } else {
            // There is no target of this kind, so the plain copy is the result and the test below
            // fails.
            slot->copyFrom(*from);
        }
        if (to && slot->getKind() == to->getKind()) slot->blend(*to, t);
    }
}

void cRCBS_Filter::apply() const {
    for (const std::unique_ptr<iRCBS_FilterData>& slot : mpSlots) {
        // An empty slot leaves its filter in the renderer as it was.
        if (slot) slot->apply();
    }
}
