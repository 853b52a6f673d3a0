#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "system/Hash.h"
#include "widget/tHudBase.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// A filled regular polygon (a circle with enough segments) of the widget's size, with an
// optional solid or dashed outline. Corner colour LT is the fill's centre, LB its rim and RT
// the outline. The shared index buffer (four triangle fans of 16 triangles around a
// centre, 17 vertices a fan) is made at start-up for the game's own round drawings.
class tHudCircle : public tHudBase {
public:
    enum Outline : uint8_t { OUTLINE_NONE = 0, OUTLINE_STANDARD, OUTLINE_DASH, OUTLINE_COUNT };
    static const char* const kOutlineNames[OUTLINE_COUNT];
    // A dashed outline always has this many points; every third of its segments is left out.
    static constexpr uint32_t kDashPoints = 100;

    static constexpr uint32_t kFanCount = 4;
    static constexpr uint32_t kSegments = 16;
    static constexpr uint32_t kIndexCount = kFanCount * kSegments * 3;  // 192, 384 bytes

    static std::array<uint16_t, kIndexCount> makeIndices();
    // Made once at start-up on the device and released at shutdown. Creation throws the
    // device layer's exception when the device refuses the buffer.
    static void createSharedIndexBuffer();
    static void releaseSharedIndexBuffer();
    static const std::shared_ptr<Zarnik::CImmutableBuffer>& getSharedIndexBuffer();

    // 64 x 64, white fill, black outline colour.
    tHudCircle();

    const char* typeName() const override { return "Circle"; }
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows: hashString("Circle") + 0 (segments) and + 1 (outline).
    static constexpr uint32_t kDebugId = hashStringConst("Circle");
    bool isDrawable() const override;
    void render() override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    // The 2D shader kind: 0 plain, 6 with a colour scale, 8 with a contrast.
    static int32_t chooseShaderKind(float density, float contrast);
    // The centre in the widget's own frame, by the alignment's classes.
    Vec3 calcCentre() const;
    // The centre and the mSegment rim points through the drawing matrix (world matrix, in 2D
    // scaled by the display scale): centre first.
    std::vector<Vec3> calcFanPoints() const;
    // The colours LT, LB, RT as drawn: modulated by the final colour, from HSV with "HSV".
    std::array<Color, 3> calcColors() const;
    // The outline as a line list (pairs of points) around the rim points.
    static std::vector<Vec3> buildStandardOutline(const std::vector<Vec3>& rim);
    static std::vector<Vec3> buildDashOutline(const std::vector<Vec3>& rim);

    uint8_t mSegment = 32;
    uint8_t mOutline = OUTLINE_NONE;
};

}  // namespace Vx
