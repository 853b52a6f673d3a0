#pragma once
#include <cstdint>
#include <string>

#include "math/Color.h"
#include "math/cEasing.h"
#include "model/iModelOption.h"

namespace Vx {

class cPointLight;

// The "PointLight" model option: a point light in the owner's light group that follows the
// option's attachment, its ranges and colour ping-ponging between start and end values over
// "Time" frames. Each option starts its pulse at a random phase so that lights of many models
// do not pulse in step; "Time" 0 holds the start values.
class cModelOptionLight : public iModelOption {
public:
    // The members readJson reads.
    static constexpr const char* kJsonKeys[] = {"Time",      "RangeMinS", "RangeMinE", "RangeMaxS",
                                                "RangeMaxE", "ColorS",    "ColorE"};

    explicit cModelOptionLight(iModelOptionOwner* owner = nullptr);

    uint8_t getType() const override { return TYPE_POINT_LIGHT; }
    // A copy for the new owner with no light yet and the pulses copied whole; a running pulse
    // is moved on by a random time within its duration.
    iModelOption* clone(iModelOptionOwner* owner) const override;
    // Enabled, and its light exists, is on and has a visible colour.
    bool isActive() const override;
    // Takes the light out of the group; the next update makes a new one.
    void reset() override;
    // Creates the light on the first enabled update (an owner without a light group retries
    // each update), then moves it to the attachment and sets its ranges and colour.
    void update(float dt) override;
    // Also switches the light itself, which stays in its group.
    void setEnable(uint8_t enable) override;
    void readJson(const picojson::object& json) override;
    void writeJson(std::string& out, uint8_t depth) const override;

    // Time below 1e-5 holds the start values; otherwise each pair that differs ping-pongs
    // over time, from a random phase.
    void setup(float time, float rangeMinStart, float rangeMinEnd, float rangeMaxStart, float rangeMaxEnd,
               const ColorF& colorStart, const ColorF& colorEnd);
    // The light this option drives in its owner's light group, or null.
    cPointLight* findLight() const;

    int32_t mLightId = 0;  // 0: no light made yet
    cEasing<float> mRangeMin;
    cEasing<float> mRangeMax;
    cEasing<ColorF> mColor;

private:
    void advance(float dt);
};

}  // namespace Vx
