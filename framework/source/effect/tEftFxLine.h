#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_FXLINE_T.h"
#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/Vector.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The constant buffer of the effect-line entries 16 and 17 (the manager's constant buffer 6).
struct cbFxLine {
    float mScreen[16];     // the current camera's screen matrix
    float mTransform[16];  // rotation x aspect scale in rows 0-2, the centre (x, y, 0, 1) in row 3
    float mIntensity[3];
    float mPhaseRate;
    float mContrast;
    float mTargetHeight;
    float mSpace;       // mSpace first / (reference height in mode 0, target height otherwise)
    float mFrameCount;  // the element's updates
};
static_assert(sizeof(cbFxLine) == 160 && offsetof(cbFxLine, mIntensity) == 128 &&
              offsetof(cbFxLine, mSpace) == 152);

// Kind 11: screen-space line bursts, radial focus lines converging on a point (mode 0) or a set
// of parallel lines (mode 1). The pattern is drawn at random once, at creation; each frame only
// the constant buffer moves, turns and tints it.
class tEftFxLine final : public tEftBase {
public:
    static constexpr uint32_t kShaderEntry = 16;
    // mDensity x 100 is held in this range before it becomes a count.
    static constexpr float kMaxLines = 100000.0f;

    // x, y, the line's fraction (parallel lines) and the colour as R, G, B, A bytes: vertex
    // format 4's layout.
    struct VTX_T {
        float mPos[3];
        uint8_t mColor[4];
    };
    static_assert(sizeof(VTX_T) == 16);

    tEftFxLine(const EFT_FXLINE_T* param, cEftGroup* group);
    ~tEftFxLine() override;

    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_FXLINE; }
    bool isScreenSpace() const override { return true; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // int(mDensity x 100) held in 1-100,000 (NaN gives 1).
    static uint32_t lineCount(float density);
    // The pattern of a record for a reference height: 3n vertices in mode 0, 2n in mode 1,
    // none in modes 2 and 3. Colours hue-shifted by hueOffset.
    static std::vector<VTX_T> makeGeometry(const EFT_FXLINE_T& param, float referenceHeight,
                                           int32_t hueOffset);

    // The centre in pixels of a target of width x height, clamped to it: mCoord 0 the group's
    // attachment x and y plus mPos (each clamped to 0-1) times the size, mCoord 1 the
    // attachment's world position as the current camera shows it.
    Vec2 centre(float width, float height) const;
    // mBlend, except 2 while a blend 0 pattern fades (phase rate below 0.99999).
    int32_t blendMode() const;
    void fillConstants(cbFxLine& out, const Matrix& screen, float targetHeight, float referenceHeight) const;

    const std::vector<VTX_T>& getVertices() const { return mVertices; }
    uint32_t getVertexCount() const { return static_cast<uint32_t>(mVertices.size()); }
    float getRotation() const { return mRotation; }

private:
    const EFT_FXLINE_T* mpParam;
    float mRotation;
    std::vector<VTX_T> mVertices;
    // Made on the main thread at the first draw.
    std::shared_ptr<Zarnik::CImmutableBuffer> mVertexBuffer;
};

}  // namespace Vx
