#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "stage/tBgHome.h"

class iBgObject;

// The living room: a home stage that lays a radial blur over its hearth ("Irori"). The blur's
// centre follows the hearth on screen and weakens as the hearth moves away from the screen's
// centre. The filter lives from start to kill; the stage owns it.
class tBgHomeIma : public tBgHome {
public:
    static constexpr float kMaxStrength = 0.5f;
    static constexpr float kFade = 0.45f;
    // Screen units over which the blur fades from the centre.
    static constexpr float kFadeDistance = 1000.0f;

    explicit tBgHomeIma(cBgDatabase& database);
    ~tBgHomeIma() override;

    bool load() override;
    void start() override;
    void updateA() override;
    void kill() override;

    // The blur's strength for a hearth at the screen point (reference units) on a screen of
    // the reference height: 0.5 at the 16:9 centre down to 0.05 from 1000 units away.
    static float calcStrength(const Vx::Vec2& point, float referenceHeight);

    iBgObject* getHearth() const { return mpHearth; }
    int32_t getBlurFilterId() const { return mBlurFilterId; }

private:
    // Places the enabled filter over the hearth; false when the screen has no height.
    bool placeBlur();
    // Takes the filter out of the renderer's list and deletes it.
    void releaseBlur();

    iBgObject* mpHearth = nullptr;
    int32_t mBlurFilterId = 0;
};
