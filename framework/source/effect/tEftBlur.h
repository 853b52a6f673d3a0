#pragma once
#include <cstdint>

#include "effect/EFT_RIPPLE_T.h"
#include "effect/tEftBase.h"
#include "math/Color.h"

namespace Vx {

// Kind 10: the whole screen under one quad, either flat in the blur's colour (base texture id
// 0) or the screen image (ids 1 and 2) stretched outward at each edge by mFBMag, which drawn
// over the frame smears it. Drawn in screen space.
class tEftBlur final : public tEftBase {
public:
    // The quad's corners in strip order: left top, left bottom, right top, right bottom.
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

    tEftBlur(const EFT_BLUR_T* param, cEftGroup* group) : tEftBase(param, group), mpParam(param) {}

    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_BLUR; }
    bool isScreenSpace() const override { return true; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // mRgba hue-shifted by the group, its alpha times the phase rate.
    Color quadColor() const;
    // The four corners on a target of width x height; nothing (0) for a base texture id
    // other than 0, 1 or 2. out holds VTX_T for id 0 and VTX_UV_T for ids 1 and 2.
    uint32_t writeVertices(void* out, float width, float height) const;

private:
    const EFT_BLUR_T* mpParam;
};

}  // namespace Vx
