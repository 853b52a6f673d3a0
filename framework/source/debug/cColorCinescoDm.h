#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The cinesco colour-mask page: space, rotation (45-degree steps for the plane), rotation
// radius and mesh kind, then per mesh (top, bottom) its scale and blend and the colours its
// kind has: the plane's simple pair or full six with their edit mode, the ring's outer and
// inner colours and hue range, the flip ring's two colours. The lines are built again when
// the mesh kind or a plane's edit mode changes.
class cColorCinescoDm : public iFilterDm {
public:
    enum Line : int32_t {
        LINE_SPACE = 0,
        LINE_ROTATE = 1,
        LINE_ROTATE_RADIUS = 2,
        LINE_MESH_TYPE = 3,
        LINE_SCALE = 4,
        LINE_BLEND = 5,
        LINE_COLOR_EDIT = 6,
        LINE_COLOR_SIMPLE = 7,
        LINE_COLOR_FULL = 8,
        LINE_RING_OUT = 9,
        LINE_RING_IN = 10,
        LINE_HUE_OFFSET = 11,
        LINE_FLIP_IN = 12,
        LINE_FLIP_OUT = 13,
    };
    static constexpr uint8_t kMeshTypeCount = 3;
    static const char* const kMeshTypeNames[kMeshTypeCount];
    static const char* const kColorEditNames[2];
    static const char* const kMeshHeaders[2];
    static const char* const kSimpleColorNames[2];
    static const char* const kFullColorNames[6];

    cColorCinescoDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    // The lines follow the filter's mesh kind and edit modes, then the base step.
    bool update() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;

private:
    // The mesh kind and plane edit modes the lines were built for (255: none).
    uint8_t mBuiltMeshType = 255;
    uint8_t mBuiltEditModes[2] = {255, 255};
    // Whether the lines match the filter now.
    bool linesMatch() const;
};

}  // namespace Vx
