#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_RIPPLE_T.h"
#include "effect/tEftBase.h"
#include "effect/tEftShine.h"
#include "math/Color.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The constant buffer of the ripple's shader entry 14 (the manager's constant buffer 4).
struct cbRipple {
    float mMatrix[16];  // the current camera's (its screen matrix for screen-space elements)
    float mAmp;
    float mFreq;
    float mPhase;
    float mAspect;     // the base texture's width / height, 1 without one
    float mCentre[2];  // the centre's place on the screen, 0 to 1 from the top left
    float mPad[2];
};
static_assert(sizeof(cbRipple) == 96 && offsetof(cbRipple, mAmp) == 64 && offsetof(cbRipple, mCentre) == 80);

// Kind 9: a disc of the screen image around the element, bent by a travelling wave in its
// shader. The centre and an inner ring carry the inner colour, an outer ring at 1.1 times the
// radius fades to nothing; the disc faces the camera or lies in a plane of its placement.
class tEftRipple final : public tEftBase {
public:
    // The shader entry of the plain variant; mFlag bit 1 names the next one.
    static constexpr uint32_t kShaderEntry = 14;
    static constexpr uint32_t kFlagStrongVariant = 0x2;
    // The index list's fixed size: 9 x 32 - 3 indices fit it.
    static constexpr uint8_t kMaxSegments = 32;
    static constexpr uint8_t kMinSegments = 2;

    // A record's mSegment outside 2-32 is brought into that range (one warning).
    tEftRipple(const EFT_RIPPLE_T* param, cEftGroup* group);
    ~tEftRipple() override;

    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_RIPPLE; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // The centre fan (0, i, i + 1), then the band between the inner ring (1..S) and the outer
    // ring (S + 1..2S), its last quad closing on the first ring vertices.
    static std::vector<uint16_t> makeIndices(uint8_t segments);

    // The shader entry the record asks for (14, or 15 with mFlag bit 1).
    uint32_t shaderEntry() const;
    // The wave's amplitude and frequency at the phase clock: the three-value curve of the record.
    float amplitude() const;
    float frequency() const;
    // The inner ring's radius, grown over the phases (kept at the first mWidth with an endless
    // life), times the group's scale.
    float radius() const;
    // The centre's and the rings' colours as drawn: hue-shifted by the group, the centre's alpha
    // times the phase rate, the outer ring's 0.
    Color innerColor() const;
    Color outerColor() const;
    // The 2S + 1 vertices (tEftShine::VTX_UV_T: position, colour, screen coordinate); returns
    // how many were written.
    uint32_t writeVertices(tEftShine::VTX_UV_T* out, const tEftShine::VIEW_T& view) const;
    void fillConstants(cbRipple& out, const tEftShine::VIEW_T& view, float aspect) const;

    uint8_t getSegments() const { return mSegment; }
    uint16_t getVertexCount() const { return mVertexCount; }
    uint16_t getIndexCount() const { return mIndexCount; }
    float getWavePhase() const { return mWavePhase; }
    const Matrix& getWorld() const { return mWorld; }

private:
    float duration() const;
    static float threeKey(const EFT_EASE3_T& desc, float time, float duration);

    const EFT_RIPPLE_T* mpParam;
    Matrix mWorld;
    float mWavePhase = 0.0f;
    uint8_t mSegment;
    uint16_t mVertexCount;
    uint16_t mIndexCount;
    // Made on the main thread at the first draw.
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
};

}  // namespace Vx
