#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sGraphics.h"
#include "widget/tHudTexture.h"

namespace Vx {

// A textured bar of three slices: two end caps of fixed layout size and a body stretched
// between them, along its width ("Horizontal") or its height ("Vertical"). The begin cap
// shows the Base layer's UV window, the end cap the texture from mUvEndCoord on, the body
// what lies between. It can take its parent's width.
class tHudCapBar : public tHudTexture {
public:
    enum Axis : uint8_t { AXIS_HORIZONTAL = 0, AXIS_VERTICAL = 1 };
    static constexpr uint32_t kStripVertexCount = 8;
    using VERTEX_T = sGraphics::TEXTURED_VERTEX_T;

    void updateA() override;
    const char* typeName() const override { return "CapBar"; }
    void render() override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    bool usesTextureLayer(uint32_t index) const override { return index == LAYER_BASE; }

    // The strip in drawing order: the begin edge's two vertices, the begin split points, the
    // end split points and the end edge (pairs top then bottom across a horizontal bar, left
    // then right across a vertical one). False when an edge is too short on screen to draw.
    bool buildStrip(VERTEX_T vertices[kStripVertexCount]) const;

    uint8_t mAxis = AXIS_HORIZONTAL;
    std::array<float, 2> mCapSize = {32.0f, 32.0f};
    float mUvEndCoord = 1.0f;
    float mUvEndSize = 0.0f;
    uint8_t mbParentSyncWidth = 0;
    int16_t mParentSyncWidthOffset = 0;
};

}  // namespace Vx
