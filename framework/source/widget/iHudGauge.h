#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math/cEasing.h"
#include "math/cRangeValue.h"
#include "widget/tHudTexture.h"

namespace Vx {

// A picture that holds a value in a range. Callers set the value through the range
// (minimum, maximum, mode, current) and animate the fill factor; neither is stored in
// layouts.
class iHudGauge : public tHudTexture {
public:
    iHudGauge();
    ~iHudGauge() override = default;

    // The bar's share of its full length: current value / maximum x the fill factor; 0 for
    // a maximum of 0 or less.
    float calcFillScale() const;

    cRangeNow<float> mValue;
    cEasing<float> mFillFactor;
};

// A gauge drawn as a bar child scaled along its width by the gauge's share, with an overlay
// child above it; both grow from the gauge's left edge. The children are generated and
// stored as the inner widgets "GaugeRect" 0 (bar) and 1 (overlay).
class tHudGaugeRect : public iHudGauge {
public:
    ~tHudGaugeRect() override = default;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "GaugeRect"; }
    void onCreated() override;
    void setup() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    tHudTexture* getBar() const { return mpBar; }
    tHudTexture* getOverlay() const { return mpOverlay; }

private:
    // Generated children: the task system owns and deletes them.
    tHudTexture* mpBar = nullptr;
    tHudTexture* mpOverlay = nullptr;
};

}  // namespace Vx
