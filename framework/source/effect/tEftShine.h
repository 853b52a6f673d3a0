#pragma once
#include <cstdint>

#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "math/cEasing.h"

namespace Vx {

// The constant buffer of the depth-fade shader entries 0 and 1 (the manager's constant buffer
// 0), 96 bytes. A stored depth d turns into 1 / view depth as d x mDepthScale + mDepthOffset.
struct cbDepthFade {
    float mViewProj[4][4];  // the current camera's (the screen matrix for screen-space elements)
    float mIntensity[3];    // times the group's unless mEftF bit 7
    float mContrast;
    float mDepthScale;    // 1 / m32 of the projection
    float mDepthOffset;   // -m22 / m32
    float mFadeScale;     // 1 / mDepthFadeDistance
    float mFadeContrast;  // mDepthFadeContrast x 0.1
};
static_assert(sizeof(cbDepthFade) == 96);

// Kind 2: a glow drawn as a fan from a centre vertex in the inner colour to a ring of vertices
// in the outer colour. Its radius grows over the life, its two ellipse factors and colours ease,
// it blinks, faces the camera or lies in a plane of its placement, lenses the scene behind it
// with a screen texture as its base, and fades softly into scene depth.
class tEftShine final : public tEftBase {
public:
    // The manager's pair buffer holds this many (0, i + 1) pairs.
    static constexpr uint8_t kMaxSegments = 32;
    // The depth-fade entries: without a base texture, then with one.
    static constexpr uint32_t kDepthFadeEntry = 0;

    // The disc's vertices: position and the colour as R, G, B, A bytes, then the lens disc's
    // screen coordinate.
    struct VTX_T {
        float mPos[3];
        uint8_t mColor[4];
    };
    struct VTX_UV_T {
        float mPos[3];
        uint8_t mColor[4];
        float mUv[2];
    };
    static_assert(sizeof(VTX_T) == 16 && sizeof(VTX_UV_T) == 24);

    // The camera state a draw reads.
    struct VIEW_T {
        Matrix mViewProj;
        Matrix mView;
        Matrix mProjection;
        // The camera's own axes, which a camera-facing disc lies across.
        Vec3 mRight{1.0f, 0.0f, 0.0f};
        Vec3 mUp{0.0f, 1.0f, 0.0f};
        Vec3 mForward{0.0f, 0.0f, 1.0f};
        float mWidth = 1.0f;
        float mHeight = 1.0f;

        // The current camera's, with the screen matrix as mViewProj when screen is set.
        static VIEW_T current(bool screen);
    };

    // A record with more than 32 segments draws with 32 (one warning); below 3 it draws none.
    tEftShine(const EFT_SHINE_T* param, cEftGroup* group);

    void start() override;
    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_SHINE; }
    bool usesDepth() const override { return mpParam->mDepthFadeDistance != 0; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // The centre's and the ring's colours as drawn: eased, hue-shifted by the group, alpha
    // times the phase rate.
    Color innerColor() const;
    Color outerColor() const;
    // The width over the phase clock, then the radius: group scale x blink x width.
    float width() const;
    float radius() const;
    // The offset of the ring vertex at an angle (radians) from the element's position.
    Vec3 ringOffset(float angle, const VIEW_T& view) const;
    // The centre and getSegments() ring vertices (VTX_UV_T for the lens disc, else VTX_T) into
    // out; returns how many were written.
    uint32_t writeVertices(void* out, bool lens, const VIEW_T& view) const;
    void fillConstants(cbDepthFade& out, const VIEW_T& view) const;

    // The ring vertices drawn: mSegment up to 32, 0 below 3.
    uint8_t getSegments() const { return mSegment; }
    uint16_t getIndexCount() const { return static_cast<uint16_t>(2 * mSegment); }
    // mAxis, or 0 for values outside 0-6.
    uint8_t getAxis() const { return mAxis; }
    float getBlink() const { return mBlink; }
    const Matrix& getWorld() const { return mWorld; }
    const cEasing<float>& getOvalU() const { return mOvalU; }
    const cEasing<float>& getOvalV() const { return mOvalV; }

private:
    float duration() const;

    const EFT_SHINE_T* mpParam;
    Matrix mWorld;
    cEasing<float> mOvalU;
    cEasing<float> mOvalV;
    cEasing<Color> mInner;
    cEasing<Color> mOuter;
    cEasing<float> mBlinkEasing;
    float mBlinkLow = 1.0f;
    float mBlink = 1.0f;
    uint8_t mSegment = 0;
    uint8_t mAxis = 0;
};

}  // namespace Vx
