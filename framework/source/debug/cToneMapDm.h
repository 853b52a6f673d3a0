#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The tone-map page: curve type, gamma, exposure (with the result the modifiers give), the
// curve's strengths and the bloom switch, whose line opens the page of the tone map's own
// bloom.
class cToneMapDm : public iFilterDm {
public:
    enum Line : int32_t {
        LINE_TONE_TYPE = 0,
        LINE_GAMMA,
        LINE_EXPOSURE,
        LINE_SHOULDER_STRENGTH,
        LINE_LINEAR_STRENGTH,
        LINE_LINEAR_ANGLE,
        LINE_TOE_STRENGTH,
        LINE_TOE_NUMERATOR,
        LINE_TOE_DENOMINATOR,
        LINE_LINEAR_WHITE,
        LINE_BLOOM,
    };
    static constexpr uint8_t kToneTypeCount = 3;
    static const char* const kToneTypeNames[kToneTypeCount];

    cToneMapDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
