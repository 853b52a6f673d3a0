#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/sGraphics.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "widget/tHudTexture.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

class cTexture;
class tHudFont;

// The window widget of the HUD: a picture framed as a nine-slice, its background optionally
// cut to the frame's shape by three mask textures, with an optional title bar made of two
// generated children (a picture and a text). Its look comes from the window preset of its
// mPreset. Every framed window draws its sixteen frame vertices (four per corner square:
// top-left, top-right, bottom-right, bottom-left square, each listed top-left, top-right,
// bottom-right, bottom-left) with three shared index buffers, made when the HUD manager
// starts and released when it goes.
class tHudWindow : public tHudTexture {
public:
    enum IndexBuffer : uint32_t { INDEX_CORNERS = 0, INDEX_SIDE_U, INDEX_SIDE_V, INDEX_BUFFER_COUNT };
    static constexpr uint32_t kFrameVertexCount = 16;

    // Two triangles per corner square.
    static constexpr std::array<uint16_t, 24> kCornerIndices = {0, 1, 3,  1, 2,  3,  4,  5,  7,  5,  6,  7,
                                                                8, 9, 11, 9, 10, 11, 12, 13, 15, 13, 14, 15};
    // The top strip between the two top squares, then the bottom strip.
    static constexpr std::array<uint16_t, 12> kSideUIndices = {1, 4, 2, 4, 7, 2, 13, 8, 14, 8, 11, 14};
    // The right strip between the two right squares, then the left strip.
    static constexpr std::array<uint16_t, 12> kSideVIndices = {7, 6, 8, 6, 9, 8, 3, 2, 12, 2, 13, 12};

    // The frame textures, in the order the preset and the editor list them.
    enum FrameTexture : uint32_t {
        FRAME_CORNER = 0,
        FRAME_SIDE_U,
        FRAME_SIDE_V,
        MASK_CORNER,
        MASK_SIDE_U,
        MASK_SIDE_V,
        FRAME_TEXTURE_COUNT
    };
    static const char* const kFrameTextureNames[FRAME_TEXTURE_COUNT];

    using VERTEX_T = sGraphics::TEXTURED_VERTEX_T;

    // The indices of a buffer (empty for a bad number).
    static std::span<const uint16_t> getIndices(uint32_t buffer);
    // Made on the device (or at the first use on the main thread when there is no context
    // yet); throws the device layer's exception when the device refuses a buffer. A second
    // call replaces the buffers.
    static void createIndexBuffers();
    static void releaseIndexBuffers();
    // Null before createIndexBuffers, after releaseIndexBuffers and for a bad number.
    static const Zarnik::CImmutableBuffer* getIndexBuffer(uint32_t buffer);

    tHudWindow();
    ~tHudWindow() override = default;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "Window"; }
    void setup() override;
    void render() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    // Makes the title widgets that are missing and sets mbTitle; a window already set up
    // takes the title preset at once.
    void createTitle();
    // Kills both title widgets, forgets them and clears mbTitle.
    void removeTitle();
    // Places and styles the title widgets from the window and its preset.
    void applyTitlePreset();

    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: the six frame textures share hashString("Window") (their index is the row's
    // value), then + 1 to + 6.
    enum DebugRow : uint32_t {
        DBG_FRAME_TEXTURE = 0,
        DBG_CORNER_SIZE,
        DBG_SIDE_SIZE,
        DBG_OUT_SIZE,
        DBG_MARGIN,
        DBG_TITLE,
        DBG_FOOTER,
        DBG_WINDOW_COUNT
    };

    // Render pixels per layout unit across: the render width over the HUD reference width,
    // 1 without the 2D set.
    static float getScreenScale();
    // The world matrix, in screen space scaled by the screen scale.
    Matrix calcRenderMatrix() const;
    // min(mFrameCornerSize, width / 2, height / 2).
    float calcCornerSize() const;
    // The four corner squares of edge e through the matrix, coloured, with the corner atlas
    // UVs.
    void calcCornerQuad(VERTEX_T vertices[kFrameVertexCount], const Matrix& matrix, float e) const;
    // How often the side-U and side-V textures repeat along the top and left strips (0 and 0
    // for a frame without corners); a side size of 0 repeats once.
    Vec2 calcTileCounts(const VERTEX_T vertices[kFrameVertexCount], float screenScale, float e) const;
    // The sixteen UVs of a range (uL, vT)-(uR, vB) spread over the frame lines at the corner
    // ratios.
    static void spreadFrameUv(Vec2 uv[kFrameVertexCount], const Vec2& leftTop, const Vec2& rightBottom,
                              float rx, float ry);
    // The vertices with the side-U (or side-V) coordinate running 0 to the tile count along
    // the strips.
    static void setSideU(Vec2 uv[kFrameVertexCount], float tiles);
    static void setSideV(Vec2 uv[kFrameVertexCount], float tiles);
    // All three frame textures, or all three mask textures, are there.
    bool hasFrameTextures() const;
    bool hasMaskTextures() const;

    void renderFrame(const VERTEX_T vertices[kFrameVertexCount], const Vec2& tiles);
    void renderMaskedBackground(const VERTEX_T vertices[kFrameVertexCount], float e, const Vec2& tiles);

    tHudTexture* getTitleTexture() const { return mpTitleTexture; }
    tHudFont* getTitleFont() const { return mpTitleFont; }
    // The title bar's height as derived windows reserve it: its picture's height plus the
    // text offset, 0 without a title picture.
    float getTitleHeight() const;

    // Looked up in the texture registry, never owned.
    std::array<const cTexture*, FRAME_TEXTURE_COUNT> mFrameTextures{};
    float mFrameCornerSize = 0.0f;
    Vec2 mFrameSideSize;
    float mFrameOutSize = 0.0f;
    Vec2 mFrameMargin;
    bool mbTitle = false;
    float mTitleTextOffset = 0.0f;
    float mFooterSize = 0.0f;
    // The editor's path entries of the frame textures.
    std::array<std::string, FRAME_TEXTURE_COUNT> mDebugPaths;

private:
    // Generated children: the task system owns and deletes them.
    tHudTexture* mpTitleTexture = nullptr;
    tHudFont* mpTitleFont = nullptr;
};

}  // namespace Vx
