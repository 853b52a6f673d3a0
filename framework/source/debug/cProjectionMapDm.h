#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// What a filter of type "ProjectionMap" offers its page; such a filter derives from it.
class iProjectionMapParams {
public:
    virtual ~iProjectionMapParams() = default;

    uint8_t mBlendMode = 0;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mContrast = 1.0f;
    float mUvScale[2] = {1.0f, 1.0f};
    float mUvDepthScale = 1.0f;
    float mScrollScale = 0.0f;
    float mFadePoint = 0.0f;
    float mFadeDistance = 0.0f;
};

// The projection-map page: blend mode, colour, contrast, the texture line, the UV scales,
// scroll scale and the fade.
class cProjectionMapDm : public iFilterDm {
public:
    enum Line : int32_t {
        LINE_BLEND = 0,
        LINE_COLOR,
        LINE_CONTRAST,
        LINE_TEXTURE,
        LINE_UV_SCALE,
        LINE_UV_DEPTH_SCALE,
        LINE_SCROLL_SCALE,
        LINE_FADE_POINT,
        LINE_FADE_DISTANCE,
    };

    cProjectionMapDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
