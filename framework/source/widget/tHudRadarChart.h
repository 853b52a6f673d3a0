#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "widget/tHudTexture.h"

namespace Vx {

class tHudFont;

// A texture widget carrying up to two radar graphs over N axes spread around a circle, the
// first axis straight up and the others clockwise. Every axis has a name label and a second
// label, both "Font" widgets made as generated children of the chart. Screens set the values,
// colours and graph visibility through getGraph.
class tHudRadarChart : public tHudTexture {
public:
    static constexpr uint8_t kDefaultGraphBlend = 3;  // "Add"
    static constexpr uint32_t kGraphCount = 2;
    enum GraphColor : uint32_t {
        COLOR_BODY = 0,
        COLOR_OUTLINE,
        COLOR_POINT_IN,
        COLOR_POINT_OUT,
        COLOR_COUNT
    };
    static const char* const kColorKeys[COLOR_COUNT];
    static const Color kDefaultColors[COLOR_COUNT];
    // A graph's scale below this skips it.
    static constexpr float kMinScale = 0.00001f;

    // One axis of a graph: its value and a hue shift in 1/256 turns added to its vertices.
    struct VALUE_T {
        float mValue = 0.0f;
        int16_t mHueShift = 0;
    };
    struct GRAPH_T {
        GRAPH_T();
        // Body, outline, point inside, point outside.
        std::array<cEasing<Color>, COLOR_COUNT> mColor;
        // The graph's visibility and growth.
        cEasing<float> mScale;
        std::vector<VALUE_T> mValues;
    };
    // The two labels of one axis; the chart's task list owns the widgets.
    struct LABEL_T {
        tHudFont* mpName = nullptr;
        tHudFont* mpSecond = nullptr;
    };

    // A graph vertex: position and colour bytes in red, green, blue, alpha order (16 bytes).
    struct VERTEX_T {
        float x, y, z;
        uint8_t rgba[4];
    };
    // What every vertex of one render shares: the display matrix, the depth step, the colour
    // factors and the marker size.
    struct FRAME_T {
        Matrix mMatrix;
        Vec3 mDepth;
        float mAlpha = 1.0f;
        float mBrightness = 1.0f;
        float mMarker = 4.0f;
        // The four diamond rim offsets (up, right, down, left of the local frame), transformed.
        Vec3 mMarkerOffsets[4];
        bool mb3d = false;
    };
    // Vertices of one graph: body fan (N + 1), outline strip (N + 1), one 5-vertex marker per
    // corner.
    static constexpr uint32_t graphVertexCount(uint32_t n) { return 7 * n + 2; }
    static constexpr uint32_t kMarkerVertices = 5;
    // The name label alignment of an axis direction (sine of its angle).
    static uint8_t nameAlign(float s);
    // The second label alignment of an axis direction (sine, and the screen-up component).
    static uint8_t secondAlign(float s, float v);

    tHudRadarChart() = default;
    ~tHudRadarChart() override = default;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "RadarChart"; }
    void render() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("RadarChart") + k; the eight colour rows share + 4, their value being
    // graph x 4 + colour.
    enum DebugRow : uint32_t {
        DBG_SEGMENT = 0,
        DBG_BLEND,
        DBG_LENGTH,
        DBG_NAME_OFFSET,
        DBG_COLOR,
        DBG_RADAR_COUNT
    };

    // Rebuilds the labels and the value arrays for N axes. Name label k takes its text from
    // CSV path k and code k when both lists hold an entry k. Every value becomes 0 and the
    // second graph is hidden (its scale stopped at 0) until a screen shows it.
    // While the develop switch is set the values are random in [0, 1] instead, for a chart to
    // look at in the editor.
    void setSegments(uint8_t count, const std::vector<std::string>* paths = nullptr,
                     const std::vector<std::string>* codes = nullptr);
    // setSegments for the current N, keeping the CSV path and code of every name label that
    // has one.
    void rebuildLabels();
    // Graph 0 or 1; an index past them gives the last one.
    GRAPH_T& getGraph(uint32_t index) { return mGraphs[index < kGraphCount ? index : kGraphCount - 1]; }
    const GRAPH_T& getGraph(uint32_t index) const {
        return mGraphs[index < kGraphCount ? index : kGraphCount - 1];
    }
    const std::vector<LABEL_T>& getLabels() const { return mLabels; }
    // Axis k's name or second label; null outside the axes or when the label could not be made.
    tHudFont* getNameLabel(size_t k) const { return k < mLabels.size() ? mLabels[k].mpName : nullptr; }
    tHudFont* getSecondLabel(size_t k) const { return k < mLabels.size() ? mLabels[k].mpSecond : nullptr; }

    // The 2D shader kind: 0 plain, 6 with a density, 8 with a contrast.
    int32_t getShaderKind() const;
    FRAME_T calcFrame() const;
    // The vertex colour of a graph colour on an axis: red and blue swapped for the vertex
    // format, alpha and brightness applied, the axis's hue shift added.
    static Color calcVertexColor(Color color, int16_t hueShift, const FRAME_T& frame);
    // Corner k of graph g at its value, in display space, without depth offset.
    Vec3 calcCorner(uint32_t g, uint32_t k, const FRAME_T& frame) const;
    // Writes graph g's vertices (graphVertexCount(N)) in drawing order; returns the count,
    // 0 when the graph is hidden or N <= 2.
    uint32_t buildGraphVertices(uint32_t g, const FRAME_T& frame, VERTEX_T* out) const;

    uint8_t mSegment = 0;
    uint8_t mGraphBlend = kDefaultGraphBlend;
    // The axis value that reaches the rim.
    float mGraphLength = 1.0f;
    float mNameRadiusOffset = 0.0f;

private:
    tHudFont* createLabel();
    void killLabels();
    void placeLabels();
    bool isGraphShown(uint32_t g) const;
    // plain: the graph's four colours in vertex form without a hue shift (calcPlainColors);
    // only axes with a hue shift of their own compute theirs.
    void calcPlainColors(uint32_t g, const FRAME_T& frame, Color* plain) const;
    void writeBody(uint32_t g, const FRAME_T& frame, const Vec3* corners, const Color* plain,
                   VERTEX_T* out) const;
    void writeOutline(uint32_t g, const FRAME_T& frame, const Vec3* corners, const Color* plain,
                      VERTEX_T* out) const;
    void writeMarker(uint32_t g, uint32_t k, const FRAME_T& frame, const Vec3& corner, const Color* plain,
                     VERTEX_T* out) const;
    // Every corner of graph g into corners (N entries); the graph is shown.
    void calcCorners(uint32_t g, const FRAME_T& frame, Vec3* corners) const;

    std::vector<LABEL_T> mLabels;
    std::array<GRAPH_T, kGraphCount> mGraphs;
    // Sine and cosine of every axis angle, made with the axes so drawing never computes them.
    std::vector<Vec2> mAxisDirs;
};

}  // namespace Vx
