#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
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

    tHudRadarChart() = default;
    ~tHudRadarChart() override = default;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "RadarChart"; }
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
    void setSegments(uint8_t count, const std::vector<std::string>* paths = nullptr,
                     const std::vector<std::string>* codes = nullptr);
    // Graph 0 or 1; an index past them gives the last one.
    GRAPH_T& getGraph(uint32_t index) { return mGraphs[index < kGraphCount ? index : kGraphCount - 1]; }
    const GRAPH_T& getGraph(uint32_t index) const {
        return mGraphs[index < kGraphCount ? index : kGraphCount - 1];
    }
    const std::vector<LABEL_T>& getLabels() const { return mLabels; }
    // Axis k's name or second label; null outside the axes or when the label could not be made.
    tHudFont* getNameLabel(size_t k) const { return k < mLabels.size() ? mLabels[k].mpName : nullptr; }
    tHudFont* getSecondLabel(size_t k) const { return k < mLabels.size() ? mLabels[k].mpSecond : nullptr; }

    uint8_t mSegment = 0;
    uint8_t mGraphBlend = kDefaultGraphBlend;
    // The axis value that reaches the rim.
    float mGraphLength = 1.0f;
    float mNameRadiusOffset = 0.0f;

private:
    tHudFont* createLabel();
    void killLabels();

    std::vector<LABEL_T> mLabels;
    std::array<GRAPH_T, kGraphCount> mGraphs;
};

}  // namespace Vx
