/*
 * A debug page whose rows change settings that live elsewhere: in the renderer, in the
 * configuration and in two model variables shared with other code. onOpen makes the rows, execute
 * applies the current step to the row under the cursor, and drawItem reads the same settings back
 * for printing. The renderer and the configuration may be absent, in which case their rows ignore
 * input and print zero or off.
 */
#include "debug/cSystemDmRender.h"

#include "debug/SystemDmShared.h"
#include "graphics/sRenderer.h"
#include "math/Color.h"
#include "model/cModel.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

using system_dm::nameOf;
using system_dm::onOffLower;

// The stored setting is the index into its table, so the order of the names must follow the values
// in use.
constexpr const char* kDebugShaderNames[] = {
    "Off",          "VertexColor", "VertexColorR", "VertexColorG", "VertexColorB",
    "VertexColorA", "Diffuse",     "Normal",       "Specular",     "Fresnel_Roughness"};
constexpr const char* kShadowNames[] = {"Off", "Low", "Middle", "High", "Highest"};
constexpr const char* kAntiAliasNames[] = {"Off", "FXAA"};
// These are the highest valid indices of the three tables above, not their lengths. A name added
// to a table needs its constant raised too, or execute never steps to it.
constexpr int32_t kLastDebugShader = 9;
constexpr int32_t kLastShadow = 4;
constexpr int32_t kLastAntiAlias = 1;

}  // namespace

void cSystemDmRender::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Render";
    clearItems();
    for (int32_t line = 0; line < LINE_COUNT; ++line) {
        cDebugMenuItem& item = addItem(line);
        // The header sits above the shadow row and so opens the group that the anti-alias row also
        // belongs to.
        if (line == LINE_SHADOW) item.mHeader = "Post Filter";
    }
}

void cSystemDmRender::execute() {
    cDebugMenuItem* item = getCursorItem();
    // A zero step is not turned away here as a whole, because the colour row passes its step on
    // even when it is zero. The other rows test mStep themselves.
    if (!item) return;
    sConfig* config = sConfig::get();
    switch (item->mKind) {
        case LINE_CLEAR_COLOR:
            if (sRenderer* renderer = sRenderer::get()) {
                // The edit is made on a local Color, so the renderer's packed value changes only
                // through the assignment after it.
                Color colour(renderer->mClearColor);
                item->editColorComponent(colour, mStep, false);
                renderer->mClearColor = colour.value;
            }
            break;
        case LINE_CLEAR_ONLY_DEPTH:
            if (sRenderer* renderer = sRenderer::get(); renderer && mStep != 0) {
                renderer->mbKeepColor = renderer->mbKeepColor ? 0 : 1;
            }
            break;
        case LINE_MODEL_DEBUG_SHADER:
            if (mStep != 0)
                modelDebugShader = static_cast<uint8_t>(cDebugMenu::wrapStep(modelDebugShader, mStep, 0, kLastDebugShader));
            break;
        case LINE_MODEL_WIRE_FRAME:
            if (mStep != 0) modelWireFrame = modelWireFrame ? 0 : 1;
            break;
        case LINE_SHADOW:
            if (config && mStep != 0) {
                // Shadow quality goes through its setter, while the anti-alias mode below is
                // written straight to its field.
                config->setShadowQuality(static_cast<uint8_t>(cDebugMenu::wrapStep(config->mShadow, mStep, 0, kLastShadow)));
            }
            break;
        case LINE_ANTI_ALIAS:
            if (config && mStep != 0)
                config->mAA = static_cast<uint8_t>(cDebugMenu::wrapStep(config->mAA, mStep, 0, kLastAntiAlias));
            break;
        default:
            break;
    }
}

void cSystemDmRender::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const sConfig* config = sConfig::get();
    const sRenderer* renderer = sRenderer::get();
    switch (item.mKind) {
        case LINE_CLEAR_COLOR:
            item.printColor("ClearColor : ", Color(renderer ? renderer->mClearColor : 0u), isCursor, color,
                            false);
            break;
        case LINE_CLEAR_ONLY_DEPTH:
            debug_print::format(color, "ClearOnlyDepth : %s\n",
                                onOffLower(renderer && renderer->mbKeepColor != 0));
            break;
        case LINE_MODEL_DEBUG_SHADER:
            debug_print::format(color, "Model DebugShader : %d/%d (%s)\n", modelDebugShader, kLastDebugShader,
                                nameOf(kDebugShaderNames, modelDebugShader));
            break;
        case LINE_MODEL_WIRE_FRAME:
            debug_print::format(color, "Model WireFrame : %s\n", onOffLower(modelWireFrame != 0));
            break;
        case LINE_SHADOW: {
            const int32_t level = config ? config->mShadow : 0;
            debug_print::format(color, "Shadow     : %d/%d (%s:%u)\n", level, kLastShadow,
                                nameOf(kShadowNames, level),
                                sConfig::getShadowMapSize(static_cast<uint8_t>(level)));
            break;
        }
        case LINE_ANTI_ALIAS: {
            const int32_t mode = config ? config->mAA : 0;
            debug_print::format(color, "Anti-Alias : %d/%d (%s)\n", mode, kLastAntiAlias,
                                nameOf(kAntiAliasNames, mode));
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
