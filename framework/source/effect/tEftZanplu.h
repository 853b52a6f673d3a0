#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/cAttachment.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

namespace nEffect {
// The band's vertices by the textures: position and colour (R, G, B, A bytes), then one or
// three coordinate pairs; the distortion vertex is effect format A.
struct VTX_ZANPLU_T {
    float mPos[3];
    uint8_t mColor[4];
};
struct VTX_ZANPLU_TEX_T {
    float mPos[3];
    uint8_t mColor[4];
    float mUv[2];
};
struct VTX_ZANPLU_TEX3_T {
    float mPos[3];
    uint8_t mColor[4];
    float mUv[3][2];
};
struct VTX_ZANPLU_DIST_T {
    float mPos[3];
    uint8_t mColor[4];
    float mScreen[2];
    float mUv[2];
    float mDir[4];
};
static_assert(sizeof(VTX_ZANPLU_T) == 16 && sizeof(VTX_ZANPLU_TEX_T) == 24);
static_assert(sizeof(VTX_ZANPLU_TEX3_T) == 40 && sizeof(VTX_ZANPLU_DIST_T) == 48);
}  // namespace nEffect

// Bits of the slash-trail record's mFlag.
constexpr uint32_t EFT_ZANPLU_F_CLEAR_HEAD = 0x1;
constexpr uint32_t EFT_ZANPLU_F_POINTED = 0x4;
constexpr uint32_t EFT_ZANPLU_F_FADE_UNFOLLOW = 0x8;
constexpr uint32_t EFT_ZANPLU_F_FADE_FREEZE = 0x10;
constexpr uint32_t EFT_ZANPLU_F_DISTORTION = 0x20;

// One trail of a slash trail: the point it follows, its history (index 0 the newest), its
// last three heads and its colours at the head and the tail.
class cEftZanpluPrim {
public:
    cEftZanpluPrim() = default;
    // A source for createPrims: the point to follow, where it starts and its colours.
    cEftZanpluPrim(const cAttachment& point, const Vec3& head, uint32_t colorStart, uint32_t colorEnd)
        : mPoint(point), mHead(head), mPrevHead(head), mHead2(head), mColor{colorStart, colorEnd} {}
    virtual ~cEftZanpluPrim() = default;
    cEftZanpluPrim(const cEftZanpluPrim&) = default;
    cEftZanpluPrim& operator=(const cEftZanpluPrim&) = default;

    cAttachment mPoint;
    std::vector<Vec3> mPoints;
    Vec3 mHead;
    Vec3 mPrevHead;
    Vec3 mHead2;  // the head before the previous one
    uint32_t mColor[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

// Kind 13: the band that a blade, a cloth or a limb leaves behind. The owner hands it two to
// four trail points (createPrims); every update records where they are, smooths the newest
// span and lets the history slide, widen, drift and blow in the wind; the band between
// neighbouring trails is drawn as a strip of quads that fades along its length.
class tEftZanplu final : public tEftBase {
public:
    static constexpr uint32_t kMaxTrails = 4;
    // Counts and indices are 16-bit.
    static constexpr uint32_t kMaxCount = 65535;

    // The vertex kinds of a draw.
    enum EVertexKind : uint8_t { VERTEX_PLAIN = 0, VERTEX_TEX = 1, VERTEX_TEX3 = 2, VERTEX_DIST = 3 };

    // The camera state a draw reads.
    struct VIEW_T {
        Matrix mViewProj;
        float mRenderWidth = 1.0f;
        float mRenderHeight = 1.0f;
    };

    tEftZanplu(const EFT_ZANPLU_T* param, cEftGroup* group);
    ~tEftZanplu() override;

    // Appends one trail per source (the first four take the record's colours instead of the
    // source's) and builds the index buffer for all of them anew. Refused with a warning
    // when the counts would pass 16 bits; the element then draws nothing.
    void createPrims(const std::vector<cEftZanpluPrim>& sources);

    void updateA() override;
    void drawBody() override;
    // The trail's shape bytes, as scripts set them.
    void setTrailShape(uint8_t locus, uint8_t segment) {
        mLocus = locus;
        mSegment = segment;
    }
    uint8_t getLocus() const { return mLocus; }
    uint8_t getSegment() const { return mSegment; }
    uint8_t getKind() const override { return EFT_KIND_ZANPLU; }
    bool usesScreenCopy() const override { return isDistortion(); }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // Distortion mode: mFlag bit 5 with a named base texture.
    bool isDistortion() const;
    // The vertex kind of the record's textures.
    EVertexKind vertexKind() const;
    static uint32_t vertexStride(EVertexKind kind);
    // Points drawn from the newest: min(mSegment x updates + 1, points per trail).
    uint32_t getValidPoints() const;
    // The band's vertices of a kind (point by point, trail by trail); returns the bytes.
    uint32_t writeVertices(void* out, EVertexKind kind, const VIEW_T& view) const;
    // Where vertex (point, trail) lies, and its colour as drawn.
    Vec3 vertexPosition(uint32_t point, uint32_t trail) const;
    Color vertexColor(uint32_t point, uint32_t trail) const;
    // The indices of T trails of N points: per point i and trail pair j, n = i T + j:
    // (n, n + T, n + 1, n + T, n + T + 1, n + 1).
    static std::vector<uint16_t> makeIndices(uint32_t trails, uint32_t points);

    const std::vector<std::unique_ptr<cEftZanpluPrim>>& getTrails() const { return mTrails; }
    uint16_t getPointCount() const { return mPointCount; }
    uint16_t getVertexCount() const { return mVertexCount; }
    uint16_t getIndexCount() const { return mIndexCount; }
    const std::vector<uint16_t>& getIndices() const { return mIndices; }
    bool isRefused() const { return mbRefused; }
    // The head weights of the last update's sub-steps, and their lengths.
    const std::vector<float>& getLastWeights() const { return mLastWeights; }
    const std::vector<float>& getLastSteps() const { return mLastSteps; }

private:
    void simulate();
    float widthFactor(uint32_t e, uint32_t valid) const;

    const EFT_ZANPLU_T* mpParam;
    std::vector<std::unique_ptr<cEftZanpluPrim>> mTrails;
    uint8_t mLocus;
    uint8_t mSegment;
    uint16_t mPointCount = 0;
    uint16_t mVertexCount = 0;
    uint16_t mIndexCount = 0;
    bool mbRefused = false;
    std::vector<uint16_t> mIndices;
    // Made on the main thread at the first draw after createPrims.
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    std::vector<Vec3> mNewHeads;
    std::vector<Vec3> mOldHeads;
    std::vector<float> mLastWeights;
    std::vector<float> mLastSteps;
};

}  // namespace Vx
