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

    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    // Keeps the end window after the begin cap's window and inside the texture.
    void updateDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("CapBar") + k.
    enum DebugRow : uint32_t {
        DBG_AXIS = 0,
        DBG_CAP_BEGIN,
        DBG_CAP_END,
        DBG_UV_END_COORD,
        DBG_UV_END_SIZE,
        DBG_SYNC_WIDTH,
        DBG_SYNC_OFFSET,
        DBG_CAPBAR_COUNT
    };
    // While the debug menus are on and the editor has this bar selected: a green cross on
    // each of the strip's four split points.
    void markSplits(const VERTEX_T strip[kStripVertexCount]) const;

    uint8_t mAxis = AXIS_HORIZONTAL;
    std::array<float, 2> mCapSize = {32.0f, 32.0f};
    float mUvEndCoord = 1.0f;
    float mUvEndSize = 0.0f;
    uint8_t mbParentSyncWidth = 0;
    int16_t mParentSyncWidthOffset = 0;
};

}  // namespace Vx
