#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_ORB_T.h"
#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/cEasing.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// Kind 4: an ellipsoid shell, or a slice of one, drawn as an indexed grid of mSegmentU + 1
// columns and mSegmentV rows. It grows, changes colour along three stops from one end of its
// axis to the other, twists row by row and slides along its axis; the grid's indices are made
// once, its vertices every draw.
class tEftOrb final : public tEftBase {
public:
    // The vertices by the textures: mask and flow (the renderer's 40-byte layout 2), none
    // (position and colour), the screen-projected lens (base id 1 or 2) and a texture (one
    // coordinate pair each).
    enum EVertexKind : uint8_t {
        VERTEX_MASK_FLOW = 0,
        VERTEX_PLAIN = 1,
        VERTEX_LENS = 2,
        VERTEX_TEXTURED = 3
    };
    struct VTX_T {
        float mPos[3];
        uint8_t mColor[4];  // red, green, blue, alpha
    };
    struct VTX_UV_T {
        float mPos[3];
        uint8_t mColor[4];
        float mUv[2];
    };
    struct VTX_UV3_T {
        float mPos[3];
        uint8_t mColor[4];
        float mUv[3][2];  // base, mask, flow
    };
    static_assert(sizeof(VTX_T) == 16 && sizeof(VTX_UV_T) == 24 && sizeof(VTX_UV3_T) == 40);
    // The renderer's layout of VTX_UV3_T.
    static constexpr int32_t kMaskFlowLayout = 2;

    // The camera a lens projects through.
    struct VIEW_T {
        Matrix mView;
        Matrix mProjection;
        float mWidth = 1.0f;
        float mHeight = 1.0f;
        // The current camera's (the active one, else the first).
        static VIEW_T current();
    };

    // Makes the grid's index list and its index buffer.
    tEftOrb(const EFT_ORB_T* param, cEftGroup* group);
    ~tEftOrb() override;

    void start() override;
    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_ORB; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // Whether a record makes a grid: at least one column step, two rows and some arc. Others
    // would divide by zero in the vertex rule; they draw nothing.
    static bool hasGrid(const EFT_ORB_T& param);
    // The triangle list of a grid: two triangles per cell (d, d + 1, d + c, d + 1, d + c + 1,
    // d + c with c columns and d the cell's first corner); empty without a grid.
    static std::vector<uint16_t> makeIndices(const EFT_ORB_T& param);
    // The vertices a record's textures ask for (mask and flow ids, else the base id).
    static EVertexKind vertexKind(const EFT_ORB_T& param);
    static uint32_t vertexStride(EVertexKind kind);

    // (mSegmentU + 1) x mSegmentV, or 0 without a grid.
    uint32_t getVertexCount() const { return mVertexCount; }
    uint32_t getIndexCount() const { return mIndexCount; }
    // Stop k (0 first, 1 middle, 2 last) as drawn: eased, hue-shifted by the group, alpha times
    // the phase rate.
    Color stopColor(int k) const;
    // The eased radius and half-height times the group's scale.
    float radius() const;
    float height() const;
    // The grid's vertices of a kind, row by row, into out; returns how many were written.
    uint32_t writeVertices(void* out, EVertexKind kind, const VIEW_T& view) const;

    const Matrix& getWorld() const { return mWorld; }
    const cEasing<float>& getGeometry() const { return mGeometry; }
    const cEasing<float>& getColorEasing() const { return mColor; }
    const cEasing<float>& getForward() const { return mForward; }

private:
    const EFT_ORB_T* mpParam;
    Matrix mWorld;
    cEasing<float> mGeometry;
    cEasing<float> mColor;
    cEasing<float> mForward;
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    uint32_t mVertexCount = 0;
    // Counts of 255 x 255 grids pass 65,535; the indices themselves stay 16-bit.
    uint32_t mIndexCount = 0;
};

}  // namespace Vx
