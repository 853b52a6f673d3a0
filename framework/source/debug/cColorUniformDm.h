#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The uniform-colour page: the multiply colour and the alpha. An edit puts the value in
// place and stops the filter's easing there.
class cColorUniformDm : public iFilterDm {
public:
    enum Line : int32_t { LINE_COLOR = 0, LINE_ALPHA };

    cColorUniformDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
