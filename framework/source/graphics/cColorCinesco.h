#pragma once
#include <cstdint>
#include <memory>

#include "graphics/iFilter.h"
#include "math/cRangeValue.h"

namespace Vx {

// Two masks over the screen's edges: bands (planes), a ring round the screen in two halves,
// or a disc with a half annulus beside it (flip ring). Made disabled.
class cColorCinesco : public iFilter {
public:
    enum : uint8_t { MESH_PLANE = 0, MESH_RING = 1, MESH_FLIP_RING = 2, MESH_NONE = 3 };

    class iMesh {
    public:
        explicit iMesh(uint8_t index) : mIndex(index) {}
        virtual ~iMesh() = default;
        iMesh(const iMesh&) = delete;
        iMesh& operator=(const iMesh&) = delete;
        // 0 plane, 1 ring, 2 flip ring.
        virtual uint8_t getHueFlag() const = 0;
        virtual bool isVisible(const cColorCinesco& cinesco) const;
        virtual void draw(const cColorCinesco& cinesco) = 0;

        uint8_t mIndex;
        float mScale = 1.0f;
        uint8_t mBlendMode = 2;
    };

    // A band along one edge, opaque at the edge and fading inwards with the default colours.
    class cMeshPlane : public iMesh {
    public:
        explicit cMeshPlane(uint8_t index);
        uint8_t getHueFlag() const override { return 0; }
        bool isVisible(const cColorCinesco& cinesco) const override;
        void draw(const cColorCinesco& cinesco) override;
        // The six corners (clip space x, y) of the strip, in drawing order.
        void calcStrip(const cColorCinesco& cinesco, float out[6][2]) const;

        // 0xAARRGGBB: 0-2 the edge (side, middle, side), 3-5 the inner side.
        uint32_t mColors[6];
        uint8_t mbColorEdit = 0;
    };

    // Half a ring round the screen; alpha grows from its ends to its middle.
    class cMeshRing : public iMesh {
    public:
        static constexpr uint32_t kPairs = 64;

        explicit cMeshRing(uint8_t index);
        uint8_t getHueFlag() const override { return 1; }
        bool isVisible(const cColorCinesco& cinesco) const override;
        void draw(const cColorCinesco& cinesco) override;
        // The colours of pair j: outer (edge) and inner.
        void calcPairColors(uint32_t pair, uint32_t& outer, uint32_t& inner) const;

        uint32_t mEdgeColor = 0xFFFFFFFFu;
        uint32_t mInnerColor = 0x00FFFFFFu;
        cRangeValue<float> mHueRange{0.0f, 0.0f};
    };

    // Mask 0 a disc round the turned centre, mask 1 a half annulus beside it, both coloured
    // per pixel by the ring shaders.
    class cMeshFlipRing : public iMesh {
    public:
        static constexpr uint32_t kParamFloats = 16;

        explicit cMeshFlipRing(uint8_t index);
        uint8_t getHueFlag() const override { return 2; }
        bool isVisible(const cColorCinesco&) const override { return true; }
        void draw(const cColorCinesco& cinesco) override;
        void fillParams(const cColorCinesco& cinesco, float out[kParamFloats]) const;

        uint32_t mColors[2];
    };

    explicit cColorCinesco(uint8_t meshType = MESH_PLANE);
    const char* getTypeName() const override { return "ColorCinesco"; }
    void render() override;

    // New masks of the type with their defaults; the same type keeps the masks it has.
    void setMesh(uint8_t type);
    uint8_t getMeshType() const { return mMeshType; }
    iMesh* getMesh(uint32_t index) const { return mpMeshes[index & 1].get(); }

    float mSpace = 0.75f;
    float mRotate = 0.0f;
    float mRotateRadius = 2.5f;

private:
    uint8_t mMeshType = MESH_NONE;
    std::unique_ptr<iMesh> mpMeshes[2];
};

}  // namespace Vx
