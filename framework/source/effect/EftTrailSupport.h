#pragma once
#include <cstdint>
#include <vector>

#include "graphics/sGraphics.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

class cEftGroup;

// What the ribbon and trail kinds (bolts, spirals, sparks) share: their vertices, the camera
// state a vertex writer reads, a power-of-two trail ring and the small steps of ribbon building.
namespace nEftTrail {

// Standard format 4: position and colour (red, green, blue, alpha bytes).
struct VTX_PC_T {
    float mPos[3];
    uint8_t mColor[4];
};
// Standard format 12: position, colour and one coordinate pair.
struct VTX_PCT_T {
    float mPos[3];
    uint8_t mColor[4];
    float mUv[2];
};
// The manager's format A: position, colour, screen position (0-1), base coordinate and the pixel
// positions of the segment's two ends.
struct VTX_DIST_T {
    float mPos[3];
    uint8_t mColor[4];
    float mScreen[2];
    float mUv[2];
    float mEnds[4];
};
// The 2D set's layout 6 (mask coordinate with the mask offset as third value).
using VTX_MASK_T = nGraphics::VtxMaskVertexFlow;
static_assert(sizeof(VTX_PC_T) == 16 && sizeof(VTX_PCT_T) == 24 && sizeof(VTX_DIST_T) == 48);

constexpr int32_t kFormatPlain = 4;
constexpr int32_t kFormatTex = 12;
constexpr int32_t kMaskFlowLayout = 6;
constexpr float kTiny = 0.00001f;
// The most vertices one trail element takes from the transient ring in a frame. A record may ask
// for tens of millions (32,767 trails of 255 points); drawing that would take the ring's whole
// room and stall the frame, so such an element is left out of the frame with a warning.
constexpr uint32_t kMaxDrawVertices = 1u << 20;

// Whether a draw of this many vertices fits kMaxDrawVertices; past it, warns once per element
// (through warned) and answers false.
bool fitsDrawLimit(uint32_t vertices, const char* kind, bool& warned);

// The camera a vertex writer faces: its unit viewing direction and what screen positions need.
struct VIEW_T {
    Vec3 mDirection{0.0f, 0.0f, 1.0f};
    Matrix mView;
    Matrix mProjection;
    // Without a camera the matrices are the identity and positions are clip coordinates, taken
    // onto a screen of 1 x 1.
    float mWidth = 1.0f;
    float mHeight = 1.0f;

    // The active camera, else the current one; the defaults without a camera.
    static VIEW_T current();
    // 0 to 1 across and down.
    Vec2 toScreen(const Vec3& point) const;
    // The two points in pixels: (ax, ay, bx, by).
    Vec4 pairToScreen(const Vec3& a, const Vec3& b) const;
};

// A power-of-two ring of points: entry j (0 the newest) lies at (head + j) masked by capacity - 1.
// Made once with room for the largest count a primitive asks for and reused by its spawns.
class cTrailRing {
public:
    static constexpr uint32_t kMaxCapacity = 32768;
    // The smallest power of two not below count (at least 1, at most 32,768).
    static uint32_t capacityFor(uint32_t count);

    void make(uint32_t count);
    bool isMade() const { return !mPoints.empty(); }
    uint32_t capacity() const { return static_cast<uint32_t>(mPoints.size()); }
    uint32_t head() const { return mHead; }
    Vec3& at(uint32_t j) { return mPoints[(mHead + j) & mMask]; }
    const Vec3& at(uint32_t j) const { return mPoints[(mHead + j) & mMask]; }
    // A new newest entry in front of the others (its value is the oldest one's until written).
    void stepBack() { mHead = (mHead + mMask) & mMask; }
    void clear();
    // Entries 1 to count - 1 take the newest one's value.
    void collapse(uint32_t count);

private:
    std::vector<Vec3> mPoints;
    uint32_t mMask = 0;
    uint32_t mHead = 0;
};

// normalise(d x view) x halfWidth into side; false (side untouched) when d or the cross product
// is shorter than the ribbon kinds' threshold.
bool sideOf(const Vec3& d, const Vec3& view, float halfWidth, Vec3& side);
// The colour with the group's hue offset and its alpha times the rate, clamped.
Color drawColor(Color c, int32_t hueOffset, float rate);
// Channel by channel a + (b - a) x t, truncated.
Color mixColor(Color a, Color b, float t);
int32_t hueOf(const cEftGroup* group);
float scaleOf(const cEftGroup* group);
// Index i of a transient index list of 16- or 32-bit entries.
inline void putIndex(void* out, uint32_t i, uint32_t value, bool wide) {
    if (wide) {
        static_cast<uint32_t*>(out)[i] = value;
    } else {
        static_cast<uint16_t*>(out)[i] = static_cast<uint16_t>(value);
    }
}
void writePosColor(float (&pos)[3], uint8_t (&color)[4], const Vec3& p, Color c);

}  // namespace nEftTrail

}  // namespace Vx
