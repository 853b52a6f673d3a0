#pragma once
#include <cstdint>

#include "graphics/sGraphics.h"
#include "math/Vector.h"
#include "widget/iHudPreset.h"
#include "widget/tHudTexture.h"

namespace Vx {

// A vertical track with a thumb, each a three-slice strip cut from the window preset's
// scroll bar texture. Its owner (a menu, a scrolling text, a script) sets total, visible and
// position every frame: the content's whole extent, the extent visible at once and where the
// visible part begins, in rows or layout units alike.
class tHudScrollBar : public tHudTexture {
public:
    using BAR_PART_T = cHudPresetWindow::BAR_PART_T;
    using VERTEX_T = sGraphics::TEXTURED_VERTEX_T;
    static constexpr uint32_t kSliceVertexCount = 8;

    ~tHudScrollBar() override = default;

    const char* typeName() const override { return "ScrollBar"; }
    void setup() override;
    void render() override;

    // Places and sizes the bar inside its parent window, on the right of its list area and
    // below its title row; without a parent window the bar stays as it is.
    void fitToParent();
    // The thumb's centre offset and length on a track of a height.
    static void calcThumb(float total, float visible, float position, float height, float* offset,
                          float* length);
    // One strip of length L centred at offset o along the bar: eight vertices, pairs across
    // the bar from the top down.
    void buildSlice(VERTEX_T vertices[kSliceVertexCount], float offset, float length,
                    const BAR_PART_T& part) const;
    void drawSlice(float offset, float length, const BAR_PART_T& part);

    float mMargin = 4.0f;
    // Room above the track for the owner's title row.
    float mTopOffset = 0.0f;
    BAR_PART_T mTrackPart;
    BAR_PART_T mThumbPart;
    float mCapHeight = 4.0f;
    float mTotal = 0.0f;
    float mVisible = 0.0f;
    float mPosition = 0.0f;
    // What fitToParent last added to the position.
    Vec2 mAppliedOffset;
};

}  // namespace Vx
