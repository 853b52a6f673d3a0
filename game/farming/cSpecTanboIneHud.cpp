/*
 * Puts a crop's qualities on a status panel: level number, radar chart and value labels. The
 * growing crop's version hands over to the base version once a phase has begun, blanks the panel
 * before that, and adds the phase name. Widgets are looked up by name each time, and a missing one
 * is skipped.
 */
#include <algorithm>
#include <string>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "file/cResourceCsv.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"
#include "widget/tHudRadarChart.h"

namespace {

constexpr float kLowAxisMaximum = 5000.0f;
constexpr float kHighAxisMaximum = 9999.0f;

// Gives null when the widget found is of another type, so callers test the result.
Vx::tHudFont* findFont(const Vx::cHudGroup& group, const char* name) {
    return dynamic_cast<Vx::tHudFont*>(group.findHudByName(name));
}

Vx::tHudRadarChart* findGraph(const Vx::cHudGroup& group) {
    return dynamic_cast<Vx::tHudRadarChart*>(group.findHudByName("IneGraph"));
}

}  // namespace

void cSpecTanboIne::showStatus(Vx::cHudGroup& group, uint8_t row) const {
    if (Vx::tHudFont* level = findFont(group, "Level_Value"))
        level->setText(std::to_string(cSpecTanbo::getIneLevelNumber(*this)));
    Vx::tHudRadarChart* graph = findGraph(group);
    if (!graph) return;
    // A single quality above 5000 moves the whole chart to the longer axis, so the six values stay
    // comparable; exactly 5000 keeps the short one.
    const bool high = std::any_of(std::begin(Potential), std::end(Potential),
                                  [](double quality) { return quality > kLowAxisMaximum; });
    graph->mGraphLength = high ? kHighAxisMaximum : kLowAxisMaximum;
    const uint8_t index = row == 0 ? 0 : 1;
    Vx::tHudRadarChart::GRAPH_T& data = graph->getGraph(index);
    for (uint8_t i = 0; i < kQualityCount; ++i) {
        // The cast drops the fraction, so 1234.9 reads 1234, while the chart gets the full value.
        if (Vx::tHudFont* label = graph->getSecondLabel(i))
            label->setText(std::to_string(static_cast<int32_t>(Potential[i])));
        if (i < data.mValues.size()) data.mValues[i].mValue = static_cast<float>(Potential[i]);
    }
    for (uint32_t c = 0; c < Vx::tHudRadarChart::COLOR_COUNT; ++c) {
        data.mColor[c].playFromCurrent(1, kStatusColourFrames, Vx::iEasing::Linear, 0.0f,
                                       Vx::Color(kStatusColours[index][c]), false);
    }
}

void cSpecTanboIneGrow::showStatus(Vx::cHudGroup& group, uint8_t row) const {
    if (mPhase != PHASE_NONE) {
        cSpecTanboIne::showStatus(group, 0);
    } else {
        if (Vx::tHudFont* level = findFont(group, "Level_Value")) level->setText(std::string());
        if (Vx::tHudRadarChart* graph = findGraph(group)) {
            Vx::tHudRadarChart::GRAPH_T& data = graph->getGraph(row == 0 ? 0 : 1);
            for (uint8_t i = 0; i < kQualityCount; ++i) {
                // Cleared explicitly, or the panel would keep the numbers of the crop shown
                // before.
                if (Vx::tHudFont* label = graph->getSecondLabel(i)) label->setText(std::string());
                if (i < data.mValues.size()) data.mValues[i].mValue = 0.0f;
            }
        }
    }
    if (Vx::tHudFont* phase = findFont(group, "Phase_Value")) {
        // A phase outside the table falls back to the name of PHASE_NONE, which keeps the index in
        // bounds.
        const char* name = kPhaseNames[mPhase < PHASE_COUNT ? mPhase : uint8_t{PHASE_NONE}];
        phase->setText(Vx::cResourceCsv::getResourceText("Text/Tanbo/Tanbo.csvtxt",
                                                         std::string("IneStatus_Phase_") + name));
    }
}
